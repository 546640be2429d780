#include "platform/ResultLoader.h"

#include "platform/DatabaseBackend.h"
#include "platform/Exceptions.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cctype>
#include <sqlite3.h>

namespace ResultLoader {

namespace {

constexpr int TextWidth = 20;
constexpr int NumberWidth = 10;
constexpr int MaxDefaultWidth = 64;

QString NoStatement()
{
    return QStringLiteral("No SQL statement to run");
}

int ClampWidth(int width)
{
    return std::clamp(width, 1, MaxDefaultWidth);
}

// "VARCHAR(30)" gives 30, "INTEGER" a number's width. Read by hand: this runs for every
// column of every result, and a pattern match costs more than stepping a small result.
Column SqliteColumn(sqlite3_stmt* stmt, int i)
{
    Column c;
    c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
    const QByteArray declared = QByteArray(sqlite3_column_decltype(stmt, i)).toUpper();
    c.numeric = false;
    for (const char* numeric : {"INT", "NUM", "REAL", "FLOA", "DOUB", "DEC"})
        c.numeric = c.numeric || declared.contains(numeric);
    const qsizetype open = declared.indexOf('(');
    int size = 0;
    for (qsizetype k = open + 1; open >= 0 && k < declared.size() && std::isdigit(uchar(declared[k])); ++k)
        size = std::min(size * 10 + (declared[k] - '0'), MaxDefaultWidth);
    if (size > 0 && !c.numeric)
        c.displayWidth = ClampWidth(size);
    else
        c.displayWidth = c.numeric ? NumberWidth : TextWidth;
    return c;
}

// SQLite is stepped with its own API: the driver's per-value QVariant is most of the cost
// of loading a big table, and the values go straight into the buffer's arenas.
std::vector<Column> LoadSqlite(sqlite3* handle, const QString& sql, RecordBuffer& buffer)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)));
    if (!stmt) // only a comment
        throw EDatabaseError(NoStatement());
    const int count = sqlite3_column_count(stmt);
    std::vector<Column> columns;
    for (int i = 0; i < count; ++i)
        columns.push_back(SqliteColumn(stmt, i));
    buffer.Reset(count);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL:
                buffer.AppendNull();
                break;
            case SQLITE_INTEGER:
                buffer.AppendInteger(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                buffer.AppendReal(sqlite3_column_double(stmt, i));
                break;
            default: {
                // SQLite keeps texts as UTF-8: asking it for UTF-16 would convert and allocate per value.
                const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                buffer.AppendUtf8(QByteArrayView(chars, sqlite3_column_bytes(stmt, i)));
            }
            }
        }
    }
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    if (!error.isEmpty())
        throw EDatabaseError(error);
    return columns;
}

bool IsNumericField(const QSqlField& field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::vector<Column> LoadGeneric(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw EDatabaseError(DatabaseBackend::ErrorText(query.lastError(), db));
    const QSqlRecord record = query.record();
    std::vector<Column> columns;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        Column c{field.name(), IsNumericField(field), 0};
        c.displayWidth = c.numeric ? NumberWidth : field.length() > 0 ? ClampWidth(field.length()) : TextWidth;
        columns.push_back(c);
    }
    buffer.Reset(record.count());
    while (query.next())
        for (int i = 0; i < record.count(); ++i)
            buffer.AppendVariant(query.value(i), columns[size_t(i)].numeric);
    if (query.lastError().isValid())
        throw EDatabaseError(DatabaseBackend::ErrorText(query.lastError(), db));
    return columns;
}

} // namespace

std::vector<Column> Load(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer)
{
    // Drivers answer a blank statement with an empty message or none at all.
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(NoStatement());
    if (db.driverName() == QLatin1String("QSQLITE"))
        return LoadSqlite(DatabaseBackend::SqliteHandle(db), sql, buffer);
    return LoadGeneric(db, sql, buffer);
}

} // namespace ResultLoader
