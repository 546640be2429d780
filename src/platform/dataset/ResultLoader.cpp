/*
 * Both ways of running a statement go through Start, which refuses a blank text and fits the
 * buffer to the result. Load then reads the source to its end, while StartStream hands it back
 * unread.
 */
#include "platform/dataset/ResultLoader.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/dispatch/RowSources.h"

#include <QCoreApplication>

namespace ResultLoader {

namespace {

template <class Run>
std::unique_ptr<RowSource> Start(const QString& sql, RecordBuffer& buffer, Run&& run)
{
    // Drivers answer a blank statement with an empty message or none at all.
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(QCoreApplication::translate("Dataset", "No SQL statement to run"));
    // This comes before the reset: the column count is known only from the result, and a run that
    // throws leaves the buffer as it was.
    auto source = run();
    buffer.Reset(int(source->Columns().size()));
    return source;
}

} // namespace

std::unique_ptr<RowSource> StartStream(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer)
{
    return Start(sql, buffer, [&] { return RowSources::Stream(db, sql); });
}

std::vector<ResultColumn> Load(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer)
{
    const auto source = Start(sql, buffer, [&] { return RowSources::Execute(db, sql); });
    source->FetchAll(buffer);
    return source->Columns();
}

} // namespace ResultLoader
