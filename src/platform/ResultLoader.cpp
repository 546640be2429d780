#include "platform/ResultLoader.h"

#include "platform/Exceptions.h"

namespace ResultLoader {

std::unique_ptr<RowSource> Start(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer, bool streamed)
{
    // Drivers answer a blank statement with an empty message or none at all.
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No SQL statement to run"));
    auto source = streamed ? RowSource::Stream(db, sql) : RowSource::Run(db, sql);
    buffer.Reset(int(source->Columns().size()));
    return source;
}

std::vector<Column> Load(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer)
{
    const auto source = Start(db, sql, buffer);
    source->FetchAll(buffer);
    return source->Columns();
}

} // namespace ResultLoader
