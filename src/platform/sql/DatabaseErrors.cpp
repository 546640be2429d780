#include "platform/sql/DatabaseErrors.h"

#include "platform/sql/Connections.h"

#include <QCoreApplication>
#include <algorithm>
#include <sqlite3.h>

namespace DatabaseErrors {

namespace {

QString LockWaitText(const QString& driverText)
{
    return QCoreApplication::translate(
        "Sql", "Gave up after waiting %1 s for data that another session holds locked: %2")
        .arg(Connections::CurrentLimits().lockWait.count())
        .arg(driverText);
}

bool IsSqliteLockCode(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// The SQLSTATE or code a driver gives when a lock wait, or a statement that waited, hit
// its limit.
bool IsLockWaitLimit(const QString& code, const QSqlDatabase& db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QPSQL"))
        return code == QLatin1String("55P03");
    if (driver == QLatin1String("QSQLITE"))
        return !code.isEmpty() && IsSqliteLockCode(code.toInt());
    return code.contains(QLatin1String("HYT00")) || code.contains(QLatin1String("57014"))
        || code.contains(QLatin1String("55P03"));
}

// Some drivers give no text at all (a connection gone under a transaction): the box must
// still say something.
QString TextOfSilentError(const QSqlDatabase& db, const QString& codes)
{
    if (Connections::Ended(db, codes))
        return QCoreApplication::translate("Sql", "The connection to the database was lost");
    return QCoreApplication::translate("Sql", "The database reported an error but gave no message");
}

// The password as typed, which is what a driver's error text would echo.
QString PlainPassword(const QSqlDatabase& db)
{
    QString password = db.password();
    if (db.driverName() == QLatin1String("QODBC") && password.startsWith(u'{')) {
        password = password.mid(1, password.size() - 2);
        password.replace(QStringLiteral("}}"), QStringLiteral("}"));
    }
    return password;
}

bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool IsBlankOrEdge(const QString& text, qsizetype at)
{
    return at < 0 || at >= text.size() || text[at].isSpace();
}

bool IsPlainWord(const QString& password)
{
    return std::all_of(password.begin(), password.end(), [](QChar c) { return c.isLetter(); });
}

// Where the password's first (last) character is part of a word, the text before (after) it
// must not be, so "a" is not masked inside "password" while "-x" still is inside "a-x". A
// password of letters alone between blanks reads as a word of the message ("connection to
// server at"): drivers echo a secret quoted or after "=", where it is still masked.
bool StandsAlone(const QString& text, qsizetype at, const QString& password)
{
    const qsizetype end = at + password.size();
    const bool startOk = at == 0 || !IsWordCharacter(password.front()) || !IsWordCharacter(text[at - 1]);
    const bool endOk = end == text.size() || !IsWordCharacter(password.back()) || !IsWordCharacter(text[end]);
    const bool word = IsPlainWord(password) && IsBlankOrEdge(text, at - 1) && IsBlankOrEdge(text, end);
    return startOk && endOk && !word;
}

} // namespace

QString MaskPassword(const QString& text, const QString& password)
{
    if (password.isEmpty())
        return text;
    const QString mask = QStringLiteral("***");
    QString masked;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(password); at >= 0; at = text.indexOf(password, at + 1)) {
        if (at < from || !StandsAlone(text, at, password))
            continue;
        masked.append(QStringView(text).mid(from, at - from)).append(mask);
        from = at + password.size();
    }
    return masked.append(QStringView(text).mid(from));
}

EDatabaseError Error(const QSqlError& error, const QSqlDatabase& db)
{
    const QString text = error.databaseText().trimmed();
    return Error(text.isEmpty() ? error.driverText() : text, error.nativeErrorCode(), db);
}

EDatabaseError Error(const QString& text, const QString& codes, const QSqlDatabase& db)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return EDatabaseError(TextOfSilentError(db, codes), codes);
    const QString masked = MaskPassword(trimmed, PlainPassword(db));
    return EDatabaseError(IsLockWaitLimit(codes, db) ? LockWaitText(masked) : masked, codes);
}

EDatabaseError SqliteError(sqlite3* handle)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
    const int code = sqlite3_errcode(handle);
    return EDatabaseError(IsSqliteLockCode(code) ? LockWaitText(text) : text, QString::number(code));
}

} // namespace DatabaseErrors
