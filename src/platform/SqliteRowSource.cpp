/*
 * Reads SQLite results through the C API on the handle of an open Qt connection. The constructor
 * prepares the statement, binds the values and describes the columns; Fetch then steps it and
 * copies every row into the buffer until the result ends. Running and streaming share this one
 * source, since stepping already yields rows in pieces. The statement belongs to the source, the
 * connection does not, so the source has to go before the connection closes.
 */
#include "platform/DatabaseBackend.h"
#include "platform/Exceptions.h"
#include "platform/RowSource.h"

#include <cctype>
#include <sqlite3.h>

namespace {

// "VARCHAR(30)" gives 30, "INTEGER" a number's width. Read by hand: this runs for every
// column of every result, and a pattern match costs more than stepping a small result.
ResultColumn SqliteColumn(sqlite3_stmt* stmt, int i)
{
    ResultColumn c;
    c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
    // An expression has no declared type; the null pointer then gives an empty array, and the
    // column counts as text.
    const QByteArray declared = QByteArray(sqlite3_column_decltype(stmt, i)).toUpper();
    for (const char* numeric : {"INT", "NUM", "REAL", "FLOA", "DOUB", "DEC"})
        c.numeric = c.numeric || declared.contains(numeric);
    const qsizetype open = declared.indexOf('(');
    int size = 0;
    // Reads the digits right after the bracket: "VARCHAR(30)" goes 3, then 30. The cap of 1000
    // keeps a long run of digits from overflowing.
    for (qsizetype k = open + 1; open >= 0 && k < declared.size() && std::isdigit(uchar(declared[k])); ++k)
        size = std::min(size * 10 + (declared[k] - '0'), 1000);
    if (size > 0 && !c.numeric)
        c.displayWidth = RowSources::ClampWidth(size);
    else
        c.displayWidth = c.numeric ? RowSources::NumberWidth : RowSources::TextWidth;
    return c;
}

// SQLite is stepped with its own API: the driver's per-value QVariant is most of the cost
// of loading a big table, and the values go straight into the buffer's arenas.
class SqliteRowSource : public RowSource {
public:
    SqliteRowSource(sqlite3* handle, const QString& sql, const QVariantList& values) : handle_(handle)
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* prepared = nullptr;
        const int rc = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &prepared, nullptr);
        // Owned before the result is checked, so that every throw below still finalizes it.
        statement_.reset(prepared);
        if (rc != SQLITE_OK)
            Fail();
        if (!stmt()) // only a comment
            throw EDatabaseError(QStringLiteral("No SQL statement to run"));
        // SQLite counts parameters from 1, the list from 0.
        for (int i = 0; i < values.size(); ++i)
            Bind(i + 1, values[i]);
        const int count = sqlite3_column_count(stmt());
        for (int i = 0; i < count; ++i)
            columns_.push_back(SqliteColumn(stmt(), i));
    }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override
    {
        // The finished statement has been reset, so another step would run it again from the
        // start.
        if (done_)
            return false;
        const int count = int(columns_.size());
        for (qsizetype row = 0; row < maxRows; ++row) {
            const int rc = sqlite3_step(stmt());
            if (rc == SQLITE_DONE) {
                done_ = true;
                // The connection keeps the count of its latest insert, update or delete, so it is
                // read at once, before another statement can change it. After a query it says
                // nothing about that query.
                affected_ = sqlite3_changes64(handle_);
                // Ends the statement's read now rather than when the source is destroyed.
                sqlite3_reset(stmt());
                return false;
            }
            if (rc != SQLITE_ROW)
                Fail();
            for (int i = 0; i < count; ++i)
                AppendValue(buffer, i);
        }
        // The limit was reached, which does not prove that more rows exist: with exactly maxRows
        // left, the next call appends nothing and returns false.
        return true;
    }

    qint64 AffectedRows() const override { return affected_; }

private:
    [[noreturn]] void Fail() const { throw EDatabaseError(DatabaseBackend::SqliteErrorText(handle_)); }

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
            // SQLITE_TRANSIENT makes SQLite take its own copy, since utf8 is gone at the end of
            // this block and the statement is stepped later.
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
            // The length is asked for after the text, so it counts the bytes of the UTF-8 form
            // just fetched.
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
    bool done_ = false;
    qint64 affected_ = 0;
};

} // namespace

namespace RowSources {

std::unique_ptr<RowSource> RunSqlite(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    return std::make_unique<SqliteRowSource>(DatabaseBackend::SqliteHandle(db), sql, values);
}

} // namespace RowSources

namespace RowSources {

std::unique_ptr<RowSource> StreamSqlite(QSqlDatabase& db, const QString& sql)
{
    return RunSqlite(db, sql, {});
}

} // namespace RowSources
