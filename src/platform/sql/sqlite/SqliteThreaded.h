#pragma once

#include "platform/sql/RowSource.h"

#include <functional>
#include <memory>

struct sqlite3;

namespace SqliteReads {

// Tells a pager, on the query's own connection, the rows the user writes there. It lives and
// ends on the window's thread, where that connection is used; the pager may read on another.
class OwnWritesWatch {
public:
    virtual ~OwnWritesWatch() = default;
};

// Steps rows, which read on reader (a connection of the load's own that they keep open), on a
// thread of their own once the first rows are in: the window never waits for a lock or the
// disk. handle is the query's own connection, used on the window's thread only: it keeps
// watch (none where the user's writes need no watching), and tells whether the changes that
// the read saw (changes, asked on the load's thread) were more than the user's own commits.
std::unique_ptr<RowSource> ReadOnThread(std::unique_ptr<RowSource> rows, sqlite3* reader, sqlite3* handle,
    std::function<qint64()> changes, std::unique_ptr<OwnWritesWatch> watch);

} // namespace SqliteReads
