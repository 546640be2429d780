#pragma once

#include "platform/RecordBuffer.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

// One column of a result, as its row source describes it.
struct ResultColumn {
    QString name;            // as the result gives it
    bool numeric = false;    // a number column, so a numeric text still reads as a number
    bool comparable = true;  // the database has "=" for its values (json, xml and the like have none)
    int displayWidth = 0;    // characters, from the declared size where the driver tells one
};

// Runs one statement on one backend's own interface and reads its rows exactly as the
// database gives them: whole numbers as integers, doubles as doubles, decimals, instants
// and everything else as the database's own text. Values bound to the statement's
// placeholders travel in their own types (whole number, double, text, NULL).
class RowSource {
public:
    virtual ~RowSource() = default;

    // Throws EDatabaseError with the driver's text (any password masked).
    static std::unique_ptr<RowSource> Run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
    // A query's whole result, read in the pieces that an incremental load asks for while the
    // user goes on working: the read keeps no other session's writes waiting and holds no
    // more of the result than the load has not yet taken.
    static std::unique_ptr<RowSource> Stream(QSqlDatabase& db, const QString& sql);
    // The placeholder for the value at index (0-based) in a statement for db.
    static QString Placeholder(const QSqlDatabase& db, int index);

    const std::vector<ResultColumn>& Columns() const { return columns_; }
    // Appends up to maxRows whole rows to buffer; false once the result has no more rows.
    virtual bool Fetch(RecordBuffer& buffer, qsizetype maxRows) = 0;
    // Rows that a data change affected, once its rows are fetched.
    virtual qint64 AffectedRows() const = 0;

    // Every remaining row.
    void FetchAll(RecordBuffer& buffer);

protected:
    std::vector<ResultColumn> columns_;
};

namespace RowSources {
// Default display widths, in characters.
constexpr int TextWidth = 20;
constexpr int NumberWidth = 10;
int ClampWidth(int width);

std::unique_ptr<RowSource> RunSqlite(QSqlDatabase& db, const QString& sql, const QVariantList& values);
std::unique_ptr<RowSource> RunPostgres(QSqlDatabase& db, const QString& sql, const QVariantList& values);
std::unique_ptr<RowSource> RunOdbc(QSqlDatabase& db, const QString& sql, const QVariantList& values);
std::unique_ptr<RowSource> StreamSqlite(QSqlDatabase& db, const QString& sql);
std::unique_ptr<RowSource> StreamPostgres(QSqlDatabase& db, const QString& sql);
std::unique_ptr<RowSource> StreamOdbc(QSqlDatabase& db, const QString& sql);
} // namespace RowSources
