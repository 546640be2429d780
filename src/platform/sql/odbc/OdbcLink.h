#pragma once

#include "platform/core/Exceptions.h"
#include "platform/sql/RowSource.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sql.h>
#include <vector>

// What a row source needs of an ODBC connection, none of it bound to the thread that opened
// the connection: Qt's connection may be used only on its own thread, a driver's handle on any.
struct OdbcLink {
    SQLHDBC connection = SQL_NULL_HDBC;
    bool postgres = false; // PostgreSQL behind the driver
    bool sqlite = false;   // SQLite behind the driver
    // A driver's message and codes as the error the user reads.
    std::function<EDatabaseError(const QString& text, const QString& codes)> error;
};

// The link of one of Qt's ODBC connections, its errors with the connection's password masked.
OdbcLink LinkOf(const QSqlDatabase& db);

// A statement handle on a connection, freed with its owner.
class OdbcStatement {
public:
    explicit OdbcStatement(const OdbcLink& link);
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;
    ~OdbcStatement();
    SQLHSTMT Handle() const { return handle_; }

private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

namespace OdbcRows {

// The columns of a query's result as they will come, told without producing its rows, or
// nothing for a statement that must run to be described. Throws the driver's error for a
// statement the database refuses.
std::optional<std::vector<ResultColumn>> Describe(const OdbcLink& link, const QString& sql);
// Runs a statement on a handle of the caller's, which outlives the returned source.
std::unique_ptr<RowSource> Run(const OdbcLink& link, SQLHSTMT statement, const QString& sql);

} // namespace OdbcRows
