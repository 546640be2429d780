#include "platform/sql/sqlite/SqliteRowSource.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/DatabaseErrors.h"
#include "platform/sql/NativeHandles.h"
#include "platform/sql/RowSource.h"
#include "platform/sql/sqlite/SqliteDecode.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <sqlite3.h>

namespace {

// "VARCHAR(30)" gives 30, "INTEGER" a number's width. Read by hand: this runs for every
// column of every result, and a pattern match costs more than stepping a small result.
ResultColumn SqliteColumn(sqlite3_stmt* stmt, int i)
{
    ResultColumn c;
    c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
    const QByteArray declared = QByteArray(sqlite3_column_decltype(stmt, i)).toUpper();
    for (const char* numeric : {"INT", "NUM", "REAL", "FLOA", "DOUB", "DEC"})
        c.numeric = c.numeric || declared.contains(numeric);
    const qsizetype open = declared.indexOf('(');
    int size = 0;
    for (qsizetype k = open + 1; open >= 0 && k < declared.size() && std::isdigit(uchar(declared[k])); ++k)
        size = std::min(size * 10 + (declared[k] - '0'), 1000);
    if (size > 0 && !c.numeric)
        c.displayWidth = ColumnWidths::Clamp(size);
    else
        c.displayWidth = c.numeric ? ColumnWidths::Number : ColumnWidths::Text;
    return c;
}

// The first column of a statement's first row, as text; empty when it gives no row.
QByteArray FirstValue(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw DatabaseErrors::SqliteError(handle);
    const int rc = sqlite3_step(stmt);
    const QByteArray value =
        rc == SQLITE_ROW ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) : QByteArray();
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DatabaseErrors::SqliteError(handle);
    return value;
}

QString QuotedIdentifier(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A table named by a statement, as SQLite's catalogue names it.
struct TableName {
    QString schema; // empty when the statement leaves it to SQLite
    QString table;

    QString Quoted() const
    {
        return (schema.isEmpty() ? QString() : QuotedIdentifier(schema) + u'.') + QuotedIdentifier(table);
    }
};

// SQLite is stepped with its own API: the driver's per-value QVariant is most of the cost
// of loading a big table, and the values go straight into the buffer's arenas.
class SqliteRowSource : public RowSource {
public:
    SqliteRowSource(sqlite3* handle, const QString& sql, const QVariantList& values) : handle_(handle)
    {
        Prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            Bind(i + 1, values[i]);
        Describe(0);
    }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override
    {
        if (done_)
            return false;
        for (qsizetype row = 0; row < maxRows; ++row) {
            if (!Step()) {
                affected_ = sqlite3_changes64(handle_);
                sqlite3_reset(stmt());
                return false;
            }
            AppendRow(buffer);
        }
        return true;
    }

    qint64 AffectedRows() const override { return affected_; }

protected:
    explicit SqliteRowSource(sqlite3* handle) : handle_(handle) {}

    [[noreturn]] void Fail() const { throw DatabaseErrors::SqliteError(handle_); }

    void Prepare(const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* prepared = nullptr;
        const int rc = sqlite3_prepare_v2(handle_, text.constData(), int(text.size()), &prepared, nullptr);
        statement_.reset(prepared);
        if (rc != SQLITE_OK)
            Fail();
        if (!stmt()) // only a comment
            throw EDatabaseError(QStringLiteral("No SQL statement to run"));
    }

    // The result's columns from first on (those before are the source's own).
    void Describe(int first)
    {
        first_ = first;
        const int count = sqlite3_column_count(stmt());
        for (int i = first; i < count; ++i)
            columns_.push_back(SqliteColumn(stmt(), i));
    }

    // Moves to the next row; false, and done, at the end.
    bool Step()
    {
        const int rc = sqlite3_step(stmt());
        if (rc == SQLITE_DONE)
            done_ = true;
        else if (rc != SQLITE_ROW)
            Fail();
        return rc == SQLITE_ROW;
    }

    void AppendRow(RecordBuffer& buffer)
    {
        for (int i = first_; i < first_ + int(columns_.size()); ++i)
            AppendValue(buffer, i);
    }

    sqlite3* handle_;
    sqlite3_stmt* stmt() const { return statement_.get(); }
    bool done_ = false;

private:
    void Bind(int index, const QVariant& value)
    {
        int rc;
        switch (value.typeId()) {
        case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Bool:
            rc = value.isNull() ? sqlite3_bind_null(stmt(), index) : sqlite3_bind_int64(stmt(), index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = value.isNull() ? sqlite3_bind_null(stmt(), index) : sqlite3_bind_double(stmt(), index, value.toDouble());
            break;
        default: {
            if (value.isNull()) {
                rc = sqlite3_bind_null(stmt(), index);
                break;
            }
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt(), index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
        if (rc != SQLITE_OK)
            Fail();
    }

    void AppendValue(RecordBuffer& buffer, int i)
    {
        switch (sqlite3_column_type(stmt(), i)) {
        case SQLITE_NULL:
            buffer.AppendNull();
            break;
        case SQLITE_INTEGER:
            buffer.AppendInteger(sqlite3_column_int64(stmt(), i));
            break;
        case SQLITE_FLOAT:
            buffer.AppendReal(sqlite3_column_double(stmt(), i));
            break;
        default: {
            // SQLite keeps texts as UTF-8: asking it for UTF-16 would convert and allocate per value.
            const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt(), i));
            buffer.AppendUtf8(QByteArrayView(chars, sqlite3_column_bytes(stmt(), i)));
        }
        }
    }

    struct Finalize {
        void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
    };

    std::unique_ptr<sqlite3_stmt, Finalize> statement_; // finalized also when the constructor fails
    int first_ = 0;
    qint64 affected_ = 0;
};

// Holds SQLite's shared lock, and so one state of the database, for as long as it lives.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* handle) : handle_(handle)
    {
        // A savepoint rather than BEGIN: it nests in a transaction the connection may have open.
        if (sqlite3_exec(handle_, "savepoint dictview_page", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseErrors::SqliteError(handle_);
    }
    ~ReadTransaction() { sqlite3_exec(handle_, "release dictview_page", nullptr, nullptr, nullptr); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* handle_;
};

// Reads a table in pages on the query's own connection: between two pages the read holds no
// lock, so another session's write gets in at once, even with a rollback journal. The price
// is that pages may see different states of the table; SQLite tells when another connection
// committed (data_version), and the load says so. The user's own writes go through this same
// connection, which SQLite does not isolate from its own reads: a row the user inserts or
// re-keys beyond the pages read so far is left out when the pages reach it, as the grid holds
// it already.
class PagedRowSource : public SqliteRowSource {
public:
    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override
    {
        if (done_)
            return false;
        const ReadTransaction page(handle_);
        NoteOtherWriters();
        BindPlace();
        bool stepped = false;
        for (qsizetype row = 0; row < maxRows && Step();) {
            stepped = true;
            if (!TakeOwnRow()) {
                AppendRow(buffer);
                ++row;
            }
        }
        // A page that ended before the table did: the next one starts after its last row.
        if (stepped && !done_)
            done_ = !KeepPlace();
        sqlite3_reset(stmt());
        return !done_;
    }

    bool ChangedWhileRead() const override { return changed_; }

protected:
    using SqliteRowSource::SqliteRowSource;

    // Binds where the next page starts.
    virtual void BindPlace() = 0;
    // Keeps the current row as the last one read; false when no row can follow it.
    virtual bool KeepPlace() = 0;
    // Whether the current row is one the user wrote beyond the pages read, and forgets it.
    virtual bool TakeOwnRow() = 0;

private:
    void NoteOtherWriters()
    {
        const QByteArray version = FirstValue(handle_, "pragma data_version");
        changed_ = changed_ || (!version_.isEmpty() && version != version_);
        version_ = version;
    }

    QByteArray version_; // data_version when the last page was read
    bool changed_ = false;
};

// Pages by row number, from the smallest a table can hold to the largest; SQLite's update
// hook tells the user's own writes.
class RowidPagedRowSource : public PagedRowSource {
public:
    RowidPagedRowSource(sqlite3* handle, const TableName& name, QLatin1String alias)
        : PagedRowSource(handle), name_(name)
    {
        Prepare(QStringLiteral("select %1, * from %2 where %1 >= ?1 order by %1").arg(alias, name.Quoted()));
        Describe(1);
        sqlite3_update_hook(handle_, &RowidPagedRowSource::OwnWrite, this);
    }

    ~RowidPagedRowSource() override { sqlite3_update_hook(handle_, nullptr, nullptr); }

private:
    void BindPlace() override
    {
        if (sqlite3_bind_int64(stmt(), 1, next_) != SQLITE_OK)
            Fail();
    }

    bool KeepPlace() override
    {
        const sqlite3_int64 rowid = RowNumber();
        // The largest row number has no next: the table holds no row beyond it.
        if (rowid == std::numeric_limits<sqlite3_int64>::max())
            return false;
        next_ = rowid + 1;
        return true;
    }

    bool TakeOwnRow() override { return ownRows_.erase(RowNumber()) > 0; }

    sqlite3_int64 RowNumber() const { return sqlite3_column_int64(stmt(), 0); }

    static void OwnWrite(void* self, int operation, const char* schema, const char* table, sqlite3_int64 rowid)
    {
        auto* source = static_cast<RowidPagedRowSource*>(self);
        if (source->done_ || rowid < source->next_ || !source->IsTable(schema, table))
            return;
        if (operation == SQLITE_DELETE)
            source->ownRows_.erase(rowid);
        else
            source->ownRows_.insert(rowid);
    }

    // SQLite compares names without case in the ASCII range only, as sqlite3_stricmp does.
    bool IsTable(const char* schema, const char* table) const
    {
        return sqlite3_stricmp(table, name_.table.toUtf8().constData()) == 0
            && (name_.schema.isEmpty() || sqlite3_stricmp(schema, name_.schema.toUtf8().constData()) == 0);
    }

    TableName name_;
    sqlite3_int64 next_ = std::numeric_limits<sqlite3_int64>::min(); // the smallest row number not yet read
    std::set<sqlite3_int64> ownRows_;                                // written by the user beyond the pages read so far
};

// A column of a table's primary key, as the statements that page by the key name it.
struct KeyColumn {
    QString name;
    QString collation; // the one the key's index orders by
    bool columnsOwn;   // the column itself collates so too

    QString Ordered() const
    {
        return QuotedIdentifier(name)
            + (columnsOwn ? QString() : QStringLiteral(" collate ") + QuotedIdentifier(collation));
    }
};

// Every row of a small catalogue statement, as texts.
QList<QStringList> CatalogueRows(sqlite3* handle, const QString& sql, const QVariantList& values)
{
    SqliteRowSource rows(handle, sql, values);
    RecordBuffer buffer;
    buffer.Reset(int(rows.Columns().size()));
    rows.FetchAll(buffer);
    QList<QStringList> texts;
    for (int row = 0; row < buffer.RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < buffer.ColumnCount(); ++column)
            cells << buffer.DisplayText(row, column);
        texts << cells;
    }
    return texts;
}

// The primary key's columns in key order; empty for a view, which has none.
std::vector<KeyColumn> PrimaryKey(sqlite3* handle, const TableName& name)
{
    const QVariant schema = name.schema.isEmpty() ? QVariant() : QVariant(name.schema);
    const QList<QStringList> index = CatalogueRows(
        handle, QStringLiteral("select name from pragma_index_list(?1, ?2) where origin = 'pk'"), {name.table, schema});
    if (index.isEmpty())
        return {};
    std::vector<KeyColumn> key;
    for (const QStringList& column : CatalogueRows(handle,
             QStringLiteral("select name, coll from pragma_index_xinfo(?1, ?2) where key order by seqno"),
             {index.at(0).at(0), schema})) {
        const char* declared = nullptr;
        if (sqlite3_table_column_metadata(handle, name.schema.isEmpty() ? nullptr : name.schema.toUtf8().constData(),
                name.table.toUtf8().constData(), column.at(0).toUtf8().constData(), nullptr, &declared, nullptr,
                nullptr, nullptr)
            != SQLITE_OK)
            throw DatabaseErrors::SqliteError(handle);
        key.push_back(
            {column.at(0), column.at(1), column.at(1).compare(QString::fromUtf8(declared), Qt::CaseInsensitive) == 0});
    }
    return key;
}

// One key as SQLite tells keys apart: numbers by value (5 and 5.0, 0 and -0 are one key),
// texts and blobs by their bytes. Both keys compared are values as stored, and no two stored
// keys are equal under the key's collation, so a stored text matches only its own bytes.
QByteArray KeyBytes(std::span<sqlite3_value* const> values)
{
    QByteArray key;
    const auto put = [&](char kind, const void* data, qint64 size) {
        key.append(kind).append(reinterpret_cast<const char*>(&size), sizeof size);
        key.append(static_cast<const char*>(data), size);
    };
    for (sqlite3_value* value : values) {
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 whole = sqlite3_value_int64(value);
            put('i', &whole, sizeof whole);
            break;
        }
        case SQLITE_FLOAT: {
            const double real = sqlite3_value_double(value);
            if (std::trunc(real) == real && real >= -0x1p63 && real < 0x1p63) {
                const sqlite3_int64 whole = sqlite3_int64(real);
                put('i', &whole, sizeof whole);
            } else {
                put('r', &real, sizeof real);
            }
            break;
        }
        default:
            put(sqlite3_value_type(value) == SQLITE_BLOB ? 'b' : 't', sqlite3_value_blob(value),
                sqlite3_value_bytes(value));
        }
    }
    return key;
}

// Keys the user's own writes gave rows during the load (the grid holds those rows already),
// told by temporary triggers that call back into this process. A temporary trigger lives in
// this connection's temp schema only: it fires for the user's writes, never for another
// client's.
class OwnKeyTriggers {
public:
    OwnKeyTriggers(sqlite3* handle, const TableName& name, const std::vector<KeyColumn>& key)
        : handle_(handle), function_(QStringLiteral("dictview_own_keys_%1").arg(++created_).toUtf8())
    {
        // SQLite owns a share of the keys until it lets go of the function, which it may do
        // later than this object (a trigger that could not be dropped still calls it).
        if (sqlite3_create_function_v2(handle_, function_.constData(), -1, SQLITE_UTF8,
                new std::shared_ptr<std::set<QByteArray>>(keys_), &Note, nullptr, nullptr, &Release)
            != SQLITE_OK)
            throw DatabaseErrors::SqliteError(handle_);
        const auto call = [&](const char* row, Change change) {
            QStringList arguments = {QString::number(change)};
            for (const KeyColumn& column : key)
                arguments << QLatin1String(row) + u'.' + QuotedIdentifier(column.name);
            return QStringLiteral("select %1(%2);").arg(QLatin1String(function_), arguments.join(u','));
        };
        QStringList keyNames;
        for (const KeyColumn& column : key)
            keyNames << QuotedIdentifier(column.name);
        const QString on = name.Quoted();
        // All or none: a savepoint takes back the triggers made before one that fails.
        Run(QStringLiteral("savepoint dictview_own_keys;\n"
                           "create temp trigger %1 after insert on %2 begin %3 end;\n"
                           "create temp trigger %4 after update of %5 on %2 begin %6 %3 end;\n"
                           "create temp trigger %7 after delete on %2 begin %6 end;\n"
                           "release dictview_own_keys;")
                .arg(Trigger("insert"), on, call("new", Written), Trigger("rekey"), keyNames.join(u','),
                    call("old", Gone), Trigger("delete")),
            "rollback to dictview_own_keys; release dictview_own_keys;");
    }

    ~OwnKeyTriggers()
    {
        const QString drop = QStringLiteral("drop trigger if exists temp.%1;");
        if (sqlite3_exec(handle_,
                (drop.arg(Trigger("insert")) + drop.arg(Trigger("rekey")) + drop.arg(Trigger("delete"))).toUtf8(),
                nullptr, nullptr, nullptr)
            == SQLITE_OK)
            sqlite3_create_function_v2(
                handle_, function_.constData(), -1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    OwnKeyTriggers(const OwnKeyTriggers&) = delete;
    OwnKeyTriggers& operator=(const OwnKeyTriggers&) = delete;

    bool Any() const { return !keys_->empty(); }
    // Whether the user wrote this key and it was not read since; forgets it.
    bool Take(std::span<sqlite3_value* const> key) { return keys_->erase(KeyBytes(key)) > 0; }

private:
    enum Change { Gone = 0, Written = 1 };

    QString Trigger(const char* change) const
    {
        return QStringLiteral("\"%1_%2\"").arg(QLatin1String(function_), QLatin1String(change));
    }

    void Run(const QString& sql, const char* undo)
    {
        if (sqlite3_exec(handle_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            return;
        const EDatabaseError error = DatabaseErrors::SqliteError(handle_);
        sqlite3_exec(handle_, undo, nullptr, nullptr, nullptr);
        throw error;
    }

    static void Note(sqlite3_context* context, int count, sqlite3_value** values)
    {
        auto& keys = **static_cast<std::shared_ptr<std::set<QByteArray>>*>(sqlite3_user_data(context));
        const QByteArray key = KeyBytes({values + 1, std::size_t(count - 1)});
        if (sqlite3_value_int(values[0]) == Written)
            keys.insert(key);
        else
            keys.erase(key);
    }

    static void Release(void* keys) { delete static_cast<std::shared_ptr<std::set<QByteArray>>*>(keys); }

    static inline int created_ = 0; // names each load's function and triggers apart on a connection

    sqlite3* handle_;
    QByteArray function_;
    std::shared_ptr<std::set<QByteArray>> keys_ = std::make_shared<std::set<QByteArray>>();
};

// Pages a table without row numbers by its primary key, compared and ordered with each key
// column's collation as the key's index is. SQLite's update hook is silent for such a table,
// so the user's own writes are told by triggers.
class KeyPagedRowSource : public PagedRowSource {
public:
    KeyPagedRowSource(sqlite3* handle, const TableName& name, const std::vector<KeyColumn>& key)
        : PagedRowSource(handle), ownKeys_(handle, name, key), keyColumns_(int(key.size()))
    {
        QStringList names, ordered, places;
        for (const KeyColumn& column : key) {
            names << QuotedIdentifier(column.name);
            ordered << column.Ordered();
            places << QStringLiteral("?%1").arg(places.size() + 1);
        }
        const QString select = QStringLiteral("select %1, * from %2 ").arg(names.join(u','), name.Quoted());
        const QString order = QStringLiteral(" order by ") + ordered.join(u',');
        Prepare(select + order);
        QString after = QStringLiteral("(%1) > (%2)").arg(ordered.join(u','), places.join(u','));
        // SQLite seeks to a row value only when it holds bare columns; where the key collates a
        // column otherwise, a range on the first column keeps each page from reading the table
        // from its start.
        if (ordered != names)
            after.prepend(ordered.first() + QStringLiteral(" >= ?1 and "));
        afterPlace_ = select + QStringLiteral("where ") + after + order;
        Describe(keyColumns_);
    }

private:
    void BindPlace() override
    {
        if (place_.empty())
            return; // the first page, from the table's start
        if (!afterPlace_.isEmpty()) {
            Prepare(afterPlace_);
            afterPlace_.clear();
        }
        for (std::size_t i = 0; i < place_.size(); ++i)
            if (sqlite3_bind_value(stmt(), int(i) + 1, place_[i].get()) != SQLITE_OK)
                Fail();
    }

    bool KeepPlace() override
    {
        place_.clear();
        for (sqlite3_value* value : Key()) {
            place_.emplace_back(sqlite3_value_dup(value));
            if (!place_.back())
                throw std::bad_alloc();
        }
        return true;
    }

    bool TakeOwnRow() override { return ownKeys_.Any() && ownKeys_.Take(Key()); }

    // The current row's key, as the statement gives it ahead of the table's columns.
    std::vector<sqlite3_value*> Key() const
    {
        std::vector<sqlite3_value*> key;
        for (int i = 0; i < keyColumns_; ++i)
            key.push_back(sqlite3_column_value(stmt(), i));
        return key;
    }

    struct Free {
        void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
    };

    OwnKeyTriggers ownKeys_;
    int keyColumns_;
    QString afterPlace_; // the statement of every page but the first, until it is prepared
    std::vector<std::unique_ptr<sqlite3_value, Free>> place_; // the key of the last row read
};

// A pager for a whole table; null when it has nothing to page by (a view, or a table whose
// columns hide every name of its row number).
std::unique_ptr<RowSource> OpenPaged(sqlite3* handle, const TableName& name)
{
    const SqliteRowSource whole(handle, QStringLiteral("select * from ") + name.Quoted(), {});
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        const auto hidden = std::find_if(whole.Columns().begin(), whole.Columns().end(),
            [&](const ResultColumn& c) { return c.name.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0; });
        if (hidden != whole.Columns().end())
            continue;
        // Names the row number of a table that has one; an error for a view or a table
        // without row numbers, whose primary key has no NULL in it.
        if (sqlite3_table_column_metadata(handle, name.schema.isEmpty() ? nullptr : name.schema.toUtf8().constData(),
                name.table.toUtf8().constData(), alias, nullptr, nullptr, nullptr, nullptr, nullptr)
            == SQLITE_OK)
            return std::make_unique<RowidPagedRowSource>(handle, name, QLatin1String(alias));
        const std::vector<KeyColumn> key = PrimaryKey(handle, name);
        if (key.empty())
            return nullptr;
        return std::make_unique<KeyPagedRowSource>(handle, name, key);
    }
    return nullptr;
}

// Reads one statement on a read-only connection of the load's own, in one read transaction
// held for the whole load. In WAL mode that is one state of the database, which writers on
// other connections (the query's own among them, so the user's edits too) never wait for.
class SnapshotRowSource : public RowSource {
public:
    // Null when the database is not in WAL mode or the statement does not run on a fresh
    // connection (a temporary or attached table).
    static std::unique_ptr<SnapshotRowSource> Open(sqlite3* handle, const QString& sql)
    {
        const char* file = sqlite3_db_filename(handle, "main");
        if (!file || !*file || FirstValue(handle, "pragma main.journal_mode").toLower() != "wal")
            return nullptr;
        sqlite3* own = nullptr;
        const int rc = sqlite3_open_v2(file, &own, SQLITE_OPEN_READONLY, nullptr);
        std::unique_ptr<sqlite3, Close> connection(own);
        if (rc != SQLITE_OK)
            return nullptr;
        sqlite3_busy_timeout(own, FirstValue(handle, "pragma busy_timeout").toInt());
        RegisterSqliteDecode(own);
        try {
            if (sqlite3_exec(own, "begin", nullptr, nullptr, nullptr) != SQLITE_OK)
                return nullptr;
            auto rows = std::make_unique<SqliteRowSource>(own, sql, QVariantList());
            return std::unique_ptr<SnapshotRowSource>(new SnapshotRowSource(std::move(connection), std::move(rows)));
        } catch (const EDatabaseError&) {
            return nullptr;
        }
    }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override { return rows_->Fetch(buffer, maxRows); }
    qint64 AffectedRows() const override { return rows_->AffectedRows(); }

private:
    struct Close {
        void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
    };

    SnapshotRowSource(std::unique_ptr<sqlite3, Close> connection, std::unique_ptr<SqliteRowSource> rows)
        : connection_(std::move(connection)), rows_(std::move(rows))
    {
        columns_ = rows_->Columns();
    }

    std::unique_ptr<sqlite3, Close> connection_; // declared first: closed after the statement
    std::unique_ptr<SqliteRowSource> rows_;
};

// The table of a statement that reads one whole table, as F5's does.
std::optional<TableName> WholeTable(const QString& sql)
{
    // An unquoted part takes every character a table name may hold, SQLite's own and "#",
    // which SQLite reads only inside quotes.
    static const QString name = QStringLiteral(R"(("(?:[^"]|"")+"|[^\W\d][\w$#]*))");
    static const QRegularExpression wholeTable(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+%1(?:\s*\.\s*%1)?\s*$)").arg(name),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = wholeTable.match(sql);
    if (!match.hasMatch())
        return std::nullopt;
    const auto unquoted = [](const QString& part) {
        return part.startsWith(u'"')
            ? part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
            : part;
    };
    const bool qualified = match.hasCaptured(2);
    return TableName {qualified ? unquoted(match.captured(1)) : QString(), unquoted(match.captured(qualified ? 2 : 1))};
}

} // namespace

namespace SqliteRows {

std::unique_ptr<RowSource> Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    return std::make_unique<SqliteRowSource>(NativeHandles::SqliteHandle(db), sql, values);
}

std::unique_ptr<RowSource> Stream(QSqlDatabase& db, const QString& sql)
{
    sqlite3* handle = NativeHandles::SqliteHandle(db);
    // A whole table is read by its quoted name: the statement itself may not parse ("#").
    const std::optional<TableName> table = WholeTable(sql);
    if (auto snapshot =
            SnapshotRowSource::Open(handle, table ? QStringLiteral("select * from ") + table->Quoted() : sql))
        return snapshot;
    if (table)
        if (auto paged = OpenPaged(handle, *table))
            return paged;
    // Any other query with a rollback journal holds its read, and so SQLite's shared lock,
    // until its last row is in.
    return Execute(db, sql, {});
}

} // namespace SqliteRows
