#pragma once

#include "platform/sql/RecordBuffer.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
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

    const std::vector<ResultColumn>& Columns() const { return columns_; }
    // Appends up to maxRows whole rows to buffer; false once the result has no more rows.
    virtual bool Fetch(RecordBuffer& buffer, qsizetype maxRows) = 0;
    // Rows that a data change affected, once its rows are fetched.
    virtual qint64 AffectedRows() const = 0;
    // Whether another session changed the database between two pieces of this read, so that
    // its rows are no one state of the result: some may be missing, some there twice.
    virtual bool ChangedWhileRead() const { return false; }
    // Whether a write made on the connection this read runs on may show in the rows still to
    // come, so that a row written meanwhile could show twice.
    virtual bool SeesOwnWrites() const { return false; }
    // Appends the result's last rows, at most maxRows of them in the result's order, read from
    // the state of the database this read reads, for a view that shows the end before the
    // read gets there; false where this read cannot tell its last rows apart.
    virtual bool FetchLast(RecordBuffer&, qsizetype) { return false; }
    // Once the rows fetched reach the first of those FetchLast gave: the buffer row it went to.
    virtual std::optional<int> LastReachedAt() const { return std::nullopt; }

    // Every remaining row.
    void FetchAll(RecordBuffer& buffer);

protected:
    std::vector<ResultColumn> columns_;
};

// Default display widths, in characters.
namespace ColumnWidths {
constexpr int Text = 20;
constexpr int Number = 10;
int Clamp(int width);
} // namespace ColumnWidths
