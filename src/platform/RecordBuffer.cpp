/*
 * Stores a result table as two parallel arrays, a kind and a 64-bit payload for each cell, and
 * keeps the characters of texts in separate chunks. Appends add cells at the end, left to right
 * and row by row, so a row is complete after as many appends as Reset was given columns. Integers
 * and reals sit in the payload itself, while a text's payload is a reference that TextAt follows
 * into the chunks. Edits write new text and leave the old characters where they are until Reset
 * makes that space usable again.
 */
#include "platform/RecordBuffer.h"

#include <QLocale>
#include <cstring>

namespace {
// A text cell packs its chunk (high 24 bits) and its offset in the chunk (low 40 bits);
// the arena holds the length (two UTF-16 units) in front of the characters.
constexpr int OffsetBits = 40;
constexpr std::uint64_t OffsetMask = (std::uint64_t(1) << OffsetBits) - 1;

// Booleans count as integers and are stored as 1 or 0. Double and float are absent because Encode
// stores them as reals.
bool IsNumericType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// Views obtained from TextAt must not be used after this: their characters get overwritten by new
// texts, or their chunks are freed.
void RecordBuffer::Reset(int columnCount)
{
    columns_ = columnCount;
    kinds_.clear();
    cells_.clear();
    for (Chunk& chunk : chunks_)
        chunk.used = 0;
    activeChunk_ = 0;
    // Clearing a vector keeps its capacity, so this measures memory still held, not cells in use.
    // Up to the limit it stays for the next result.
    if (HeldBytes() > RetainedBytes) {
        kinds_.shrink_to_fit();
        cells_.shrink_to_fit();
        chunks_.clear();
        chunks_.shrink_to_fit();
    }
}

size_t RecordBuffer::HeldBytes() const
{
    size_t bytes = kinds_.capacity() * sizeof(Kind) + cells_.capacity() * sizeof(std::uint64_t);
    for (const Chunk& chunk : chunks_)
        bytes += size_t(chunk.capacity) * sizeof(char16_t);
    return bytes;
}

void RecordBuffer::Append(Kind kind, std::uint64_t payload)
{
    kinds_.push_back(kind);
    cells_.push_back(payload);
}

void RecordBuffer::AppendReal(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Append(Kind::Real, bits);
}

double RecordBuffer::RealAt(int row, int column) const
{
    double v;
    std::memcpy(&v, &cells_[Index(row, column)], sizeof v);
    return v;
}

// Finds space for a text and its two length units, but does not claim it: the caller must advance
// used by what it really wrote. The search moves forward, so room left in a skipped chunk stays
// idle until Reset.
RecordBuffer::Chunk& RecordBuffer::ChunkWithRoom(qsizetype units, std::uint64_t& reference)
{
    const qsizetype need = units + 2;
    while (activeChunk_ < chunks_.size() && chunks_[activeChunk_].used + need > chunks_[activeChunk_].capacity)
        ++activeChunk_;
    if (activeChunk_ == chunks_.size()) {
        // A text longer than a standard chunk gets a chunk of exactly its own size, so a text is
        // never split.
        const qsizetype capacity = std::max(ChunkSize, need);
        chunks_.push_back({std::make_unique_for_overwrite<char16_t[]>(size_t(capacity)), 0, capacity});
    }
    Chunk& chunk = chunks_[activeChunk_];
    // Offset 7 in chunk 2 becomes (2 << 40) | 7. The index stays valid when the chunk vector
    // grows.
    reference = (std::uint64_t(activeChunk_) << OffsetBits) | std::uint64_t(chunk.used);
    return chunk;
}

namespace {
void WriteLength(char16_t* at, qsizetype length)
{
    // A length of 70000 (0x11170) is stored as 0x1170 and then 1; TextAt joins the halves again.
    at[0] = char16_t(std::uint32_t(length) & 0xFFFF);
    at[1] = char16_t(std::uint32_t(length) >> 16);
}
} // namespace

std::uint64_t RecordBuffer::StoreText(QStringView text)
{
    std::uint64_t reference;
    Chunk& chunk = ChunkWithRoom(text.size(), reference);
    char16_t* at = chunk.data.get() + chunk.used;
    WriteLength(at, text.size());
    std::copy(text.utf16(), text.utf16() + text.size(), at + 2);
    chunk.used += text.size() + 2;
    return reference;
}

namespace {
// Latin and Cyrillic texts, all a dictionary holds, decode here at a few instructions a
// character; -1 hands anything else (4-byte sequences, invalid bytes) to Qt's decoder.
qsizetype DecodeCommonUtf8(QByteArrayView utf8, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype n = utf8.size();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned c = in[i];
        if (c < 0x80) {
            out[o++] = char16_t(c);
            ++i;
        } else if (c >= 0xC2 && c < 0xE0 && i + 1 < n && (in[i + 1] & 0xC0) == 0x80) {
            // The bytes D0 96 give (0x10 << 6) | 0x16 = 0x416, the letter Ж. Lead bytes C0 and C1
            // are excluded above because they could only start overlong forms.
            out[o++] = char16_t(((c & 0x1F) << 6) | (in[i + 1] & 0x3F));
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n && (in[i + 1] & 0xC0) == 0x80 && (in[i + 2] & 0xC0) == 0x80) {
            const unsigned v = ((c & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
            // Overlong forms and surrogate code points are invalid in UTF-8 even when their
            // continuation bytes look right.
            if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))
                return -1;
            out[o++] = char16_t(v);
            i += 3;
        } else {
            return -1;
        }
    }
    return o;
}
} // namespace

void RecordBuffer::AppendText(QStringView text, Kind kind)
{
    Append(kind, StoreText(text));
}

void RecordBuffer::AppendUtf8(QByteArrayView utf8, Kind kind)
{
    // A UTF-8 text never needs more UTF-16 units than it has bytes.
    std::uint64_t reference;
    // Room is reserved for the worst case before the length is known. Ten bytes holding five
    // Cyrillic letters reserve 12 units but use 7, and the next text starts right after those.
    Chunk& chunk = ChunkWithRoom(utf8.size(), reference);
    char16_t* text = chunk.data.get() + chunk.used + 2;
    qsizetype length = DecodeCommonUtf8(utf8, text);
    if (length < 0) {
        // The fast decoder may have written part of the text before giving up, so Qt's decoder
        // starts again at the same place and overwrites it.
        QChar* start = reinterpret_cast<QChar*>(text);
        length = utf8_.appendToBuffer(start, utf8) - start;
    }
    WriteLength(text - 2, length);
    chunk.used += length + 2;
    Append(kind, reference);
}

QStringView RecordBuffer::TextAt(int row, int column) const
{
    const std::uint64_t ref = cells_[Index(row, column)];
    const char16_t* at = chunks_[size_t(ref >> OffsetBits)].data.get() + (ref & OffsetMask);
    const std::uint32_t length = std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 16);
    return QStringView(at + 2, qsizetype(length));
}

void RecordBuffer::Encode(const QVariant& value, bool numericColumn, Kind& kind, std::uint64_t& payload)
{
    if (value.isNull()) {
        kind = Kind::Null;
        payload = 0;
    } else if (IsNumericType(value.typeId())) {
        kind = Kind::Integer;
        payload = std::uint64_t(value.toLongLong());
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        kind = Kind::Real;
        std::memcpy(&payload, &d, sizeof d);
    } else {
        kind = numericColumn ? Kind::NumericText : Kind::Text;
        payload = StoreText(value.toString());
    }
}


QVariant RecordBuffer::ValueAt(int row, int column) const
{
    switch (KindAt(row, column)) {
    case Kind::Null: return {};
    case Kind::Integer: return QVariant(qlonglong(IntegerAt(row, column)));
    case Kind::Real: return QVariant(RealAt(row, column));
    case Kind::Text:
    case Kind::NumericText: return QVariant(TextAt(row, column).toString());
    }
    return {};
}

QString RecordBuffer::DisplayText(int row, int column) const
{
    switch (KindAt(row, column)) {
    case Kind::Null: return {};
    case Kind::Integer: return QString::number(IntegerAt(row, column));
    // The shortest form that reads back to the same double, so 0.1 shows as 0.1 without trailing
    // noise digits.
    case Kind::Real: return QString::number(RealAt(row, column), 'g', QLocale::FloatingPointShortest);
    case Kind::Text:
    case Kind::NumericText: return TextAt(row, column).toString();
    }
    return {};
}

void RecordBuffer::SetValue(int row, int column, const QVariant& value, bool numericColumn)
{
    const size_t i = Index(row, column);
    // The references into both arrays stay valid during the call, since storing text grows the
    // chunks and not these arrays.
    Encode(value, numericColumn, kinds_[i], cells_[i]);
}

// The source may be this same buffer: adding a chunk moves the chunk records but not their
// characters, so the view being copied stays valid.
void RecordBuffer::CopyCell(int row, int column, const RecordBuffer& from, int fromRow, int fromColumn)
{
    const size_t i = Index(row, column);
    const Kind kind = from.KindAt(fromRow, fromColumn);
    kinds_[i] = kind;
    if (kind == Kind::Text || kind == Kind::NumericText)
        cells_[i] = StoreText(from.TextAt(fromRow, fromColumn));
    else
        cells_[i] = from.cells_[from.Index(fromRow, fromColumn)];
}

void RecordBuffer::InsertRow(int row)
{
    const auto at = std::ptrdiff_t(Index(row, 0));
    // A row's cells are contiguous, so one block of nulls makes the new row. Both arrays must
    // shift alike, or kinds would no longer match their payloads.
    kinds_.insert(kinds_.begin() + at, size_t(columns_), Kind::Null);
    cells_.insert(cells_.begin() + at, size_t(columns_), 0);
}

void RecordBuffer::RemoveRow(int row)
{
    const auto at = std::ptrdiff_t(Index(row, 0));
    kinds_.erase(kinds_.begin() + at, kinds_.begin() + at + columns_);
    cells_.erase(cells_.begin() + at, cells_.begin() + at + columns_);
}
