#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUtf8StringView>
#include <QVariant>
#include <cstdint>
#include <vector>

#include "platform/sql/RowIndex.h"

// A whole result held client-side. Each row is a run of packed cells in chunked byte arenas:
// a tag byte, then a whole number as a variable-length integer, a double as its 8 bytes, or
// a text as the database's own UTF-8, decoded only for the cells that are shown or read. A
// million-row table so costs little more than its texts, and growing it never copies a row.
//
// A result bigger than its residence's budget goes on in a spill file: memory stays flat and
// the disk holds the rest, while every row stays reachable by its number.
//
// A text that Utf8At gives stays where it is until the buffer is changed or reset, or until
// MinMappedChunks - 1 more rows of other chunks have been read: two cells read together, as
// a comparison reads them, are both valid. One thread at a time, readers included.
class RecordBuffer {
public:
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, NumericText };

    // How much of a result is held in memory.
    struct Residence {
        size_t chunkBytes; // of rows' cells; past it new chunks go to the spill file
        size_t indexRows;  // of row references, likewise
        int mappedChunks;  // chunks of the spill file mapped at once
        int mappedIndexPages;
        QString folder; // of the spill file; empty for the user's cache folder
    };
    // A few tens of megabytes, which most results never reach, so that nothing changes for
    // them; a hundred million rows then hold under a hundred megabytes of memory.
    static Residence DefaultResidence() { return {size_t(48) << 20, size_t(2) << 20, 8, 8, {}}; }
    // An edit reads a cell of one chunk, the row it replaces, and stores the row in the last
    // chunk, which may move to a fresh one: all of them at once.
    static constexpr int MinMappedChunks = 4;

    RecordBuffer() : RecordBuffer(DefaultResidence()) { }
    explicit RecordBuffer(const Residence& residence);
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;

    // Empties the buffer for a result of columnCount columns. The memory of a modest result
    // is kept for the next: a view refreshed again and again then never waits for the
    // allocator or for fresh pages; a big one is given back, its spill file emptied.
    void Reset(int columnCount);
    int ColumnCount() const { return columns_; }
    int RowCount() const { return int(rows_.Count()); }

    // Appending, cell by cell in row-major order, while a result is loaded; a row counts once
    // its last cell is in. A spill file that cannot take more throws EDatabaseError, and the
    // row being appended is dropped: the rows before it stay as they are.
    void AppendNull();
    void AppendInteger(std::int64_t v);
    void AppendReal(double v);
    void AppendUtf8(QByteArrayView utf8, Kind kind = Kind::Text);
    void AppendText(QStringView text, Kind kind);
    // A whole row of another buffer of as many columns, as it stands there.
    void AppendRow(const RecordBuffer& from, int row);

    Kind KindAt(int row, int column) const;
    std::int64_t IntegerAt(int row, int column) const;
    double RealAt(int row, int column) const;
    // A text cell as stored.
    QUtf8StringView Utf8At(int row, int column) const;
    QVariant ValueAt(int row, int column) const;
    // A whole number as its decimal digits, a real as the shortest text that reads back to
    // the same double, NULL as empty.
    QString DisplayText(int row, int column) const;

    // Row edits made by the write-back of a grid.
    void SetValue(int row, int column, const QVariant& value, bool numericColumn);
    // Takes a cell of another buffer as it stands (a row as the database stored it).
    void CopyCell(int row, int column, const RecordBuffer& from, int fromRow, int fromColumn);
    void InsertRow(int row);
    void RemoveRow(int row);

private:
    // Where a cell's bytes are and how many there are.
    struct Cell {
        const char* at;
        size_t size;
    };
    Cell CellAt(int row, int column) const;
    const char* RowAt(int row) const;
    // Room for bytes more of the row being appended, which moves whole to a fresh chunk when
    // the active one is full.
    char* Room(size_t bytes);
    size_t NextChunk(size_t need);
    void CellAppended(size_t bytes);
    void AppendTextCell(Kind kind, QByteArrayView utf8);
    // Stores a whole row's cells and gives its reference.
    std::uint64_t StoreRow(QByteArrayView cells);
    void ReplaceCell(int row, int column, QByteArrayView cell);

    // The first chunk is small, for the many small results.
    static constexpr size_t FirstChunkSize = size_t(256) << 10;
    static constexpr size_t ChunkSize = size_t(2) << 20;
    static constexpr size_t RetainedBytes = size_t(32) << 20;

    int columns_ = 0;
    int appendColumn_ = 0;         // the next cell's column while a row is appended
    size_t rowStart_ = 0;          // where that row begins in the active chunk
    SpillFile spill_;              // declared first: the stores below map it
    BlockStore chunks_;
    std::vector<size_t> used_; // bytes used of each chunk
    size_t activeChunk_ = 0;
    // Row references (chunk << 40 | offset).
    RowIndex rows_;
};
