#pragma once

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// A broken property ends the run like a crash, so libFuzzer keeps the input that broke it.
inline void Require(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

inline QString Utf8Text(const char* data, std::size_t size)
{
    return QString::fromUtf8(data, qsizetype(size));
}

// SQLite serves as the judge of what a statement text means.
using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

inline Database OpenMemoryDatabase()
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    return Database(db, &sqlite3_close);
}

inline QString Quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

inline bool Exec(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// SQLite's names of a result column's origin, against ours; SQLite ignores case in names.
inline bool SameName(const char* sqliteName, const QString& ours)
{
    return sqliteName && QString::fromUtf8(sqliteName).compare(ours, Qt::CaseInsensitive) == 0;
}
