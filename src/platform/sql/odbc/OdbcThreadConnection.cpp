#include "platform/sql/odbc/OdbcThreadConnection.h"

#include "platform/sql/odbc/OdbcValues.h"

#include <QCoreApplication>
#include <sqlext.h>

namespace OdbcReads {

Login LoginOf(const QSqlDatabase& db, const OdbcLink& link)
{
    // The string Qt's ODBC driver connects with; the data source is always a bare name.
    Login login {QStringLiteral("DSN=") + db.databaseName(), 0, link.postgres, link.sqlite};
    if (!db.userName().isEmpty())
        login.connectionString += QStringLiteral(";UID=") + db.userName();
    if (!db.password().isEmpty())
        login.connectionString += QStringLiteral(";PWD=") + db.password();
    // psqlODBC's default reads a whole result into the driver's memory before its first row,
    // whatever the data source's size; through a cursor, in blocks, a connection of a load's
    // own streams whatever the data source says. The cursor's transaction is one snapshot, as the
    // whole read was.
    if (link.postgres)
        login.connectionString += QStringLiteral(";UseDeclareFetch=1;Fetch=4096");
    SQLGetConnectAttr(link.connection, SQL_ATTR_LOGIN_TIMEOUT, &login.loginTimeout, 0, nullptr);
    return login;
}

std::mutex& LoginLock()
{
    static std::mutex lock;
    return lock;
}

EDatabaseError RawError(const QString& text, const QString& codes)
{
    return EDatabaseError(text, codes);
}

ThreadConnection::ThreadConnection(const Login& login)
{
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_), SQL_HANDLE_ENV, environment_);
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_), SQL_HANDLE_ENV, environment_);
    SQLSetConnectAttr(connection_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(login.loginTimeout), 0);
    std::u16string text = login.connectionString.toStdU16String();
    const std::lock_guard lock(LoginLock());
    Check(SQLDriverConnectW(connection_, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
              SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, connection_);
    connected_ = true;
}

ThreadConnection::~ThreadConnection()
{
    if (connected_)
        SQLDisconnect(connection_);
    if (connection_ != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    if (environment_ != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

void ThreadConnection::Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle)
{
    if (SQL_SUCCEEDED(rc))
        return;
    const Diagnosis diagnosis = handle == SQL_NULL_HANDLE
        ? Diagnosis {QCoreApplication::translate("Sql", "The ODBC driver manager cannot make a connection"),
            QString()}
        : Diagnose(handleType, handle);
    throw RawError(diagnosis.text, diagnosis.codes);
}

} // namespace OdbcReads
