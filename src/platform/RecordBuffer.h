#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

// A whole result held client-side, row-major, one tagged 8-byte cell per value and the texts
// in chunked UTF-16 arenas, so a million-row table costs a fraction of a QVariant per cell
// and a text is read back without a copy.
class RecordBuffer {
public:
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, NumericText };

    // Empties the buffer for a result of columnCount columns. The memory of a modest result
    // is kept for the next: a view refreshed again and again then never waits for the
    // allocator or for fresh pages; a big one is given back.
    void Reset(int columnCount);
    int ColumnCount() const { return columns_; }
    int RowCount() const { return columns_ == 0 ? 0 : int(kinds_.size() / size_t(columns_)); }

    // Appending, cell by cell in row-major order, while a result is loaded.
    void AppendNull() { Append(Kind::Null, 0); }
    void AppendInteger(std::int64_t v) { Append(Kind::Integer, std::uint64_t(v)); }
    void AppendReal(double v);
    // Decodes straight into the arena: no intermediate string per value.
    void AppendUtf8(QByteArrayView utf8, Kind kind = Kind::Text);
    void AppendText(QStringView text, Kind kind);

    Kind KindAt(int row, int column) const { return kinds_[Index(row, column)]; }
    std::int64_t IntegerAt(int row, int column) const { return std::int64_t(cells_[Index(row, column)]); }
    double RealAt(int row, int column) const;
    QStringView TextAt(int row, int column) const;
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
    size_t Index(int row, int column) const { return size_t(row) * size_t(columns_) + size_t(column); }
    void Append(Kind kind, std::uint64_t payload);
    struct Chunk {
        std::unique_ptr<char16_t[]> data;
        qsizetype used = 0;
        qsizetype capacity = 0;
    };
    // A chunk with room for units more UTF-16 units, and where the cell's reference points.
    Chunk& ChunkWithRoom(qsizetype units, std::uint64_t& reference);
    std::uint64_t StoreText(QStringView text);
    void Encode(const QVariant& value, bool numericColumn, Kind& kind, std::uint64_t& payload);

    size_t HeldBytes() const;

    static constexpr qsizetype ChunkSize = qsizetype(1) << 20;
    static constexpr size_t RetainedBytes = size_t(32) << 20;

    int columns_ = 0;
    std::vector<Kind> kinds_;
    std::vector<std::uint64_t> cells_;
    std::vector<Chunk> chunks_;
    size_t activeChunk_ = 0;
    QStringDecoder utf8_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};
