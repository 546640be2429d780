#include "platform/sql/sqlite/SqlitePages.h"

#include <QList>
#include <QStringList>
#include <cmath>
#include <mutex>
#include <set>
#include <span>

namespace SqliteReads {

namespace {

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
    StatementSource rows(handle, sql, values);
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
// told on the window's thread and passed over by the pages, which may be read on another.
class OwnKeys {
public:
    void Note(bool written, const QByteArray& key)
    {
        const std::lock_guard lock(mutex_);
        if (written)
            keys_.insert(key);
        else
            keys_.erase(key);
    }
    // Whether the user wrote this key and it was not read since; forgets it.
    bool Take(std::span<sqlite3_value* const> key)
    {
        const std::lock_guard lock(mutex_);
        return !keys_.empty() && keys_.erase(KeyBytes(key)) > 0;
    }

private:
    std::mutex mutex_;
    std::set<QByteArray> keys_;
};

// Tells the user's own writes by temporary triggers that call back into this process. A
// temporary trigger lives in this connection's temp schema only: it fires for the user's
// writes, never for another client's.
class OwnKeyTriggers : public OwnWritesWatch {
public:
    OwnKeyTriggers(sqlite3* handle, const TableName& name, const std::vector<KeyColumn>& key,
        std::shared_ptr<OwnKeys> keys)
        : handle_(handle), function_(QStringLiteral("dictview_own_keys_%1").arg(++created_).toUtf8())
    {
        // SQLite owns a share of the keys until it lets go of the function, which it may do
        // later than this object (a trigger that could not be dropped still calls it).
        if (sqlite3_create_function_v2(handle_, function_.constData(), -1, SQLITE_UTF8,
                new std::shared_ptr<OwnKeys>(std::move(keys)), &Note, nullptr, nullptr, &Release)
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

    ~OwnKeyTriggers() override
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
        auto& keys = **static_cast<std::shared_ptr<OwnKeys>*>(sqlite3_user_data(context));
        keys.Note(sqlite3_value_int(values[0]) == Written, KeyBytes({values + 1, std::size_t(count - 1)}));
    }

    static void Release(void* keys) { delete static_cast<std::shared_ptr<OwnKeys>*>(keys); }

    static inline int created_ = 0; // names each load's function and triggers apart on a connection

    sqlite3* handle_;
    QByteArray function_;
};

// Pages a table without row numbers by its primary key, compared and ordered with each key
// column's collation as the key's index is. SQLite's update hook is silent for such a table,
// so the user's own writes are told by triggers.
class KeyPagedRowSource : public PagedRowSource {
public:
    KeyPagedRowSource(sqlite3* handle, OwnConnection reader, const TableName& name,
        const std::vector<KeyColumn>& key, std::shared_ptr<OwnKeys> ownKeys)
        : PagedRowSource(handle, std::move(reader)), ownKeys_(std::move(ownKeys)), keyColumns_(int(key.size()))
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

    bool TakeOwnRow() override { return ownKeys_->Take(Key()); }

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

    std::shared_ptr<OwnKeys> ownKeys_;
    int keyColumns_;
    QString afterPlace_; // the statement of every page but the first, until it is prepared
    std::vector<std::unique_ptr<sqlite3_value, Free>> place_; // the key of the last row read
};

} // namespace

Pager OpenKeyPager(sqlite3* handle, const TableName& name, OwnConnection reader)
{
    const std::vector<KeyColumn> key = PrimaryKey(handle, name);
    if (key.empty())
        return {};
    auto ownKeys = std::make_shared<OwnKeys>();
    auto rows = std::make_unique<KeyPagedRowSource>(handle, std::move(reader), name, key, ownKeys);
    return {std::move(rows), std::make_unique<OwnKeyTriggers>(handle, name, key, std::move(ownKeys))};
}

} // namespace SqliteReads
