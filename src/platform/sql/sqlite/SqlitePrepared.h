#pragma once

#include <QString>
#include <sqlite3.h>

// Statements kept prepared on a named connection from one run to the next. SQLite's parse
// and plan of a statement cost as much as its run on a small result, and a dictionary is read
// by the same statements for one number after another: a statement that ends in
// "= <integer>" is kept with the number as a parameter, bound anew on each run. A kept
// statement goes before its connection closes; a change of the schema makes SQLite prepare
// it again by itself.
namespace SqlitePrepared {

// A statement taken for one run: it goes back to its connection's kept statements when the
// run is done, reset and with its parameters cleared, or is finalized when it was not kept.
class Lease {
public:
    Lease() = default;
    // A statement of one run only, finalized when the run is done.
    static Lease Alone(sqlite3_stmt* stmt);
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&& other) noexcept;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();

    sqlite3_stmt* get() const { return stmt_; }

private:
    friend Lease Take(const QString&, sqlite3*, const QString&);
    Lease(sqlite3_stmt* stmt, QString connectionName, QString key);
    void release();

    sqlite3_stmt* stmt_ = nullptr;
    QString connectionName_; // empty when the statement is not kept
    QString key_;
};

// The statement for sql on the named connection, prepared and with any number taken out of
// its text bound; nullptr in the lease with SQLite's error on the handle when sql fails to
// prepare. A statement in use by another run is not shared: this run gets one of its own.
Lease Take(const QString& connectionName, sqlite3* handle, const QString& sql);

} // namespace SqlitePrepared
