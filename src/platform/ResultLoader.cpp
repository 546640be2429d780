#include "platform/ResultLoader.h"

#include "platform/Exceptions.h"

namespace ResultLoader {

std::vector<Column> Load(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer)
{
    // Drivers answer a blank statement with an empty message or none at all.
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No SQL statement to run"));
    const auto source = RowSource::Run(db, sql);
    buffer.Reset(int(source->Columns().size()));
    source->FetchAll(buffer);
    return source->Columns();
}

} // namespace ResultLoader
