#include "platform/sql/sqlite/SqliteRowSource.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/DatabaseErrors.h"
#include "platform/sql/NativeHandles.h"
#include "platform/sql/RowSource.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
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

    // Reads the table in pages by its row number: between two fetches the statement is
    // reset, so the read holds no lock and another session's write gets in at once. Null
    // when the table has no row number to page by (a view, a WITHOUT ROWID table, a table
    // whose columns hide every name of it).
    static std::unique_ptr<SqliteRowSource> Paged(sqlite3* handle, const QString& schema, const QString& table)
    {
        const auto quoted = [](QString name) { return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
        const QString name = (schema.isEmpty() ? QString() : quoted(schema) + u'.') + quoted(table);
        SqliteRowSource whole(handle, QStringLiteral("select * from ") + name, {});
        for (const char* alias : {"rowid", "_rowid_", "oid"}) {
            const auto hidden = std::find_if(whole.columns_.begin(), whole.columns_.end(), [&](const ResultColumn& c) {
                return c.name.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0;
            });
            if (hidden != whole.columns_.end())
                continue;
            // Names the row number of a table that has one; an error for a view or a table
            // without row numbers.
            if (sqlite3_table_column_metadata(handle, schema.isEmpty() ? nullptr : qPrintable(schema),
                                              table.toUtf8().constData(), alias, nullptr, nullptr, nullptr, nullptr,
                                              nullptr)
                != SQLITE_OK)
                return nullptr;
            auto paged = std::unique_ptr<SqliteRowSource>(new SqliteRowSource(handle));
            paged->Prepare(QStringLiteral("select %1, * from %2 where %1 > ?1 order by %1").arg(QLatin1String(alias), name));
            paged->Describe(1);
            paged->after_ = std::numeric_limits<sqlite3_int64>::min();
            return paged;
        }
        return nullptr;
    }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override
    {
        if (done_)
            return false;
        if (after_ && sqlite3_bind_int64(stmt(), 1, *after_) != SQLITE_OK)
            Fail();
        const int count = int(columns_.size());
        for (qsizetype row = 0; row < maxRows; ++row) {
            const int rc = sqlite3_step(stmt());
            if (rc == SQLITE_DONE) {
                done_ = true;
                affected_ = sqlite3_changes64(handle_);
                sqlite3_reset(stmt());
                return false;
            }
            if (rc != SQLITE_ROW)
                Fail();
            if (after_)
                after_ = sqlite3_column_int64(stmt(), 0);
            for (int i = 0; i < count; ++i)
                AppendValue(buffer, first_ + i);
        }
        if (after_)
            sqlite3_reset(stmt());
        return true;
    }

    qint64 AffectedRows() const override { return affected_; }

private:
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

    sqlite3* handle_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_; // finalized also when the constructor fails
    sqlite3_stmt* stmt() const { return statement_.get(); }
    int first_ = 0;
    std::optional<sqlite3_int64> after_; // the last row number read, when paging
    bool done_ = false;
    qint64 affected_ = 0;
};

} // namespace

namespace SqliteRows {

std::unique_ptr<RowSource> Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    return std::make_unique<SqliteRowSource>(NativeHandles::SqliteHandle(db), sql, values);
}

std::unique_ptr<RowSource> Stream(QSqlDatabase& db, const QString& sql)
{
    // A whole table, as F5 reads it, is read in pages; any other query holds its read, and so
    // SQLite's shared lock, until its last row is in.
    static const QString name = QStringLiteral(R"(("(?:[^"]|"")+"|[A-Za-z_][A-Za-z0-9_$]*))");
    static const QRegularExpression wholeTable(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+%1(?:\s*\.\s*%1)?\s*$)").arg(name),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = wholeTable.match(sql);
    if (match.hasMatch()) {
        const auto unquoted = [](const QString& part) {
            return part.startsWith(u'"') ? part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                                         : part;
        };
        const bool qualified = match.hasCaptured(2);
        const QString schema = qualified ? unquoted(match.captured(1)) : QString();
        const QString table = unquoted(match.captured(qualified ? 2 : 1));
        if (auto paged = SqliteRowSource::Paged(NativeHandles::SqliteHandle(db), schema, table))
            return paged;
    }
    return Execute(db, sql, {});
}

} // namespace SqliteRows
