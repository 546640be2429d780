#pragma once

#include "platform/core/Exceptions.h"
#include "platform/sql/DatabaseErrors.h"
#include "platform/sql/RowSource.h"
#include "platform/sql/sqlite/SqlitePrepared.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <utility>

// The statement reader that every SQLite row source is built on, and what they share.
namespace SqliteReads {

// A result column as SQLite declares it.
ResultColumn SqliteColumn(sqlite3_stmt* stmt, int i);
// The first column of a statement's first row, as text; empty when it gives no row.
QByteArray FirstValue(sqlite3* handle, const char* sql);
QString QuotedIdentifier(QString name);

// A table named by a statement, as SQLite's catalogue names it.
struct TableName {
    QString schema; // empty when the statement leaves it to SQLite
    QString table;

    QString Quoted() const
    {
        return (schema.isEmpty() ? QString() : QuotedIdentifier(schema) + u'.') + QuotedIdentifier(table);
    }
};

// A table read whole in the order of its row number, by the name that none of its columns hides.
struct NumberedTable {
    TableName name;
    QLatin1String rowNumber;
};

// SQLite is stepped with its own API: the driver's per-value QVariant is most of the cost
// of loading a big table, and the values go straight into the buffer's arenas.
class StatementSource : public RowSource {
public:
    StatementSource(sqlite3* handle, const QString& sql, const QVariantList& values) : handle_(handle)
    {
        Prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            Bind(i + 1, values[i]);
        Describe(0);
    }
    // A statement kept on its connection from run to run (SqlitePrepared::Take). Its first
    // step comes before its columns are read: a statement prepared before another session
    // changed the schema is prepared again by that step, and "*" may then stand for other
    // columns.
    StatementSource(sqlite3* handle, SqlitePrepared::Lease statement) : handle_(handle), statement_(std::move(statement))
    {
        Check();
        firstStep_ = Run();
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
    // SQLite steps on through the table as it stands, the connection's own writes included.
    bool SeesOwnWrites() const override { return true; }
    // For a read by row number (NumberRows): from now on notes the place, among the rows this
    // read appends, of the first one from row number from on; false when the read is past
    // from already, as a read ahead of the window may be. The read may step on another thread.
    bool WatchFor(sqlite3_int64 from)
    {
        watched_.store(from);
        watching_.store(true);
        // Sequentially consistent on both sides: either the read sees the watch before it
        // appends the row from on, or this sees that row's number.
        return lastNumber_.load() < from;
    }
    std::optional<qint64> ReachedAt() const
    {
        const qint64 at = reachedAt_.load();
        return at < 0 ? std::nullopt : std::optional<qint64>(at);
    }

protected:
    explicit StatementSource(sqlite3* handle) : handle_(handle) { }

    [[noreturn]] void Fail() const { throw DatabaseErrors::SqliteError(handle_); }

    void Prepare(const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* prepared = nullptr;
        sqlite3_prepare_v2(handle_, text.constData(), int(text.size()), &prepared, nullptr);
        statement_ = SqlitePrepared::Lease::Alone(prepared);
        Check();
    }

    // A statement that did not prepare fails with SQLite's error; a text of only a comment
    // prepares to no statement at all.
    void Check() const
    {
        if (stmt())
            return;
        if (sqlite3_errcode(handle_) != SQLITE_OK)
            Fail();
        throw EDatabaseError(QCoreApplication::translate("Sql", "No SQL statement to run"));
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
        const int rc = firstStep_ ? std::exchange(firstStep_, 0) : Run();
        done_ = rc == SQLITE_DONE;
        return rc == SQLITE_ROW;
    }

    // The first column is the row number, by which WatchFor finds its row.
    void NumberRows() { numbered_ = true; }

    void AppendRow(RecordBuffer& buffer)
    {
        if (numbered_) {
            const sqlite3_int64 number = sqlite3_column_int64(stmt(), 0);
            lastNumber_.store(number);
            if (watching_.load() && reachedAt_.load() < 0 && number >= watched_.load())
                reachedAt_.store(appended_);
        }
        ++appended_;
        for (int i = first_; i < first_ + int(columns_.size()); ++i)
            AppendValue(buffer, i);
    }

    sqlite3* handle_;
    sqlite3_stmt* stmt() const { return statement_.get(); }
    bool done_ = false;

private:
    // SQLITE_ROW or SQLITE_DONE.
    int Run() const
    {
        const int rc = sqlite3_step(stmt());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            Fail();
        return rc;
    }

    void Bind(int index, const QVariant& value)
    {
        int rc;
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = value.isNull() ? sqlite3_bind_null(stmt(), index)
                                : sqlite3_bind_int64(stmt(), index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = value.isNull() ? sqlite3_bind_null(stmt(), index)
                                : sqlite3_bind_double(stmt(), index, value.toDouble());
            break;
        default: {
            if (value.isNull()) {
                rc = sqlite3_bind_null(stmt(), index);
                break;
            }
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(
                stmt(), index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
        if (rc != SQLITE_OK)
            Fail();
    }

    void AppendValue(RecordBuffer& buffer, int i)
    {
        switch (sqlite3_column_type(stmt(), i)) {
        case SQLITE_NULL: buffer.AppendNull(); break;
        case SQLITE_INTEGER: buffer.AppendInteger(sqlite3_column_int64(stmt(), i)); break;
        case SQLITE_FLOAT: buffer.AppendReal(sqlite3_column_double(stmt(), i)); break;
        default: {
            // SQLite keeps texts as UTF-8: asking it for UTF-16 would convert and allocate per value.
            const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt(), i));
            buffer.AppendUtf8(QByteArrayView(chars, sqlite3_column_bytes(stmt(), i)));
        }
        }
    }

    SqlitePrepared::Lease statement_; // given back also when the constructor fails
    int first_ = 0;
    int firstStep_ = 0; // taken before the columns were read, not yet handed out
    qint64 affected_ = 0;
    bool numbered_ = false;
    qint64 appended_ = 0; // rows this read appended, in every buffer it was given
    std::atomic<sqlite3_int64> lastNumber_ {std::numeric_limits<sqlite3_int64>::min()};
    std::atomic<bool> watching_ {false};
    std::atomic<sqlite3_int64> watched_ {0};
    std::atomic<qint64> reachedAt_ {-1};
};

// A whole table in the order of its row number, which the first column holds.
class NumberedSource : public StatementSource {
public:
    NumberedSource(sqlite3* handle, const NumberedTable& table) : StatementSource(handle)
    {
        Prepare(QStringLiteral("select %1, * from %2 order by %1").arg(table.rowNumber, table.name.Quoted()));
        Describe(1);
        NumberRows();
    }
};

// Appends the last rows of a table, at most maxRows of them in the order of their row
// number, passing over those skip names; gives the row number of the first one appended,
// none when none is. The caller holds the read that the rows are to come from.
std::optional<sqlite3_int64> ReadLastRows(sqlite3* handle, const NumberedTable& table, RecordBuffer& buffer,
    qsizetype maxRows, const std::function<bool(sqlite3_int64)>& skip = {});

} // namespace SqliteReads
