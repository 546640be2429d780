#pragma once

#include <QString>

struct pg_conn;

// The benchmark's dictionary, copied from its SQLite file into a PostgreSQL database.
namespace ServerData {

// Replaces the tables of the SQLite file at path in the database of connection, with the
// same columns in PostgreSQL's types and the same rows. False with a message on stderr.
bool CopyToPostgres(const QString& path, pg_conn* connection);

} // namespace ServerData
