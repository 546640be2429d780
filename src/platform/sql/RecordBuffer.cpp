/*
 * Packs result cells into byte chunks and finds them again by walking. To append, a method asks
 * Room for space, writes a header and payload there, and has CellAppended count the bytes; a row's
 * last cell files the row's reference in the index. Reading starts at that reference and steps
 * over cells with SkipCell, since no cell offsets are kept. An edit stores a new copy of the row
 * after the used bytes and repoints the reference. Appends and edits share activeChunk_, rowStart_
 * and appendColumn_, so an edit must not fall between the cells of a row being appended.
 */
#include "platform/sql/RecordBuffer.h"

#include "platform/core/Exceptions.h"

#include <QLocale>
#include <algorithm>
#include <cstring>

namespace {

// A cell begins with a tag byte: its kind in the low bits and, above them, a text's length
// or a whole number (zigzagged) when it is small, else a mark that a varint follows.
constexpr unsigned KindBits = 3;
// The highest value of the five bits above the kind is the mark itself, so only 0 to 30 fit in the
// tag byte.
constexpr std::uint64_t Inline = 31;
// The tag, then at most ten varint bytes: 64 bits at seven a byte.
constexpr size_t MaxHeader = 1 + 10;
// Leaves 24 bits of a reference for the chunk number: offset 100 in chunk 2 is (2 << 40) | 100.
constexpr int OffsetBits = 40;
constexpr std::uint64_t OffsetMask = (std::uint64_t(1) << OffsetBits) - 1;

using Kind = RecordBuffer::Kind;

// Gives the number of bytes written. A Text of 200 bytes gets the tag 0xFB (kind 3, mark 31), then
// 0xC8 0x01: the low seven bits come first, and the high bit says that more follow.
size_t PutHeader(char* out, Kind kind, std::uint64_t n)
{
    if (n < Inline) {
        out[0] = char(std::uint8_t(kind) | (n << KindBits));
        return 1;
    }
    out[0] = char(std::uint8_t(kind) | (Inline << KindBits));
    size_t i = 1;
    for (; n >= 0x80; n >>= 7)
        out[i++] = char(n | 0x80);
    out[i++] = char(n);
    return i;
}

Kind KindOf(const char* cell)
{
    return Kind(std::uint8_t(*cell) & ((1u << KindBits) - 1));
}

// The number of a cell's header; at is moved past the header.
std::uint64_t HeaderNumber(const char*& at)
{
    const std::uint64_t small = std::uint8_t(*at++) >> KindBits;
    if (small < Inline)
        return small;
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = std::uint8_t(*at++);
        n |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return n;
    }
}

// Interleaves the signs so that small negatives stay short too: 0, -1, 1, -2 become 0, 1, 2, 3.
// Whole numbers from -15 to 15 therefore take a single byte.
std::uint64_t ZigZag(std::int64_t v)
{
    return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
}

std::int64_t UnZigZag(std::uint64_t z)
{
    return std::int64_t(z >> 1) ^ -std::int64_t(z & 1);
}

const char* SkipCell(const char* at)
{
    const Kind kind = KindOf(at);
    // A Real's tag has zeros above its kind, so this moves past the tag alone, leaving the eight
    // bytes to skip; an Integer is all header and needs no further step.
    const std::uint64_t n = HeaderNumber(at);
    switch (kind) {
    case Kind::Real: return at + sizeof(double);
    case Kind::Text:
    case Kind::NumericText: return at + n;
    default: return at;
    }
}

size_t PutReal(char* out, double v)
{
    out[0] = char(Kind::Real);
    std::memcpy(out + 1, &v, sizeof v);
    return 1 + sizeof v;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, as any converter makes it.
size_t Utf8Length(QStringView text)
{
    size_t n = 0;
    const char16_t* s = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = s[i];
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(s[i + 1]))
            n += 4, ++i;
        else
            n += 3;
    }
    return n;
}

// Writes exactly the bytes that Utf8Length counted, without a terminator. The branches of the two
// must stay in step, since the caller has made room and written the header from that count.
void EncodeUtf8(QStringView text, char* out)
{
    const char16_t* s = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = s[i];
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(s[i + 1])) {
            // Takes the low half of the pair as well, so the loop goes on after it.
            c = QChar::surrogateToUcs4(char16_t(c), s[++i]);
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
        } else {
            if (QChar::isSurrogate(c))
                c = QChar::ReplacementCharacter;
            *out++ = char(0xE0 | (c >> 12));
        }
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
}

bool IsWholeNumberType(int typeId)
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

// One cell's bytes for a value typed into the grid or bound back.
QByteArray EncodeCell(const QVariant& value, bool numericColumn)
{
    // Large enough for any header or a double, so each branch writes first and then cuts the array
    // to what it used.
    QByteArray cell(MaxHeader + sizeof(double), Qt::Uninitialized);
    if (value.isNull()) {
        cell.truncate(PutHeader(cell.data(), Kind::Null, 0));
    } else if (IsWholeNumberType(value.typeId())) {
        cell.truncate(PutHeader(cell.data(), Kind::Integer, ZigZag(value.toLongLong())));
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        cell.truncate(PutReal(cell.data(), value.toDouble()));
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        // The column's type matters only here: whole numbers and reals have kinds of their own
        // whatever the column.
        const Kind kind = numericColumn ? Kind::NumericText : Kind::Text;
        cell.truncate(PutHeader(cell.data(), kind, std::uint64_t(utf8.size())));
        cell.append(utf8);
    }
    return cell;
}

} // namespace

// Raises the mapping counts to a minimum whatever the residence asks: an edit holds pointers into
// several chunks at once, and splitting an index page copies from one page to another.
RecordBuffer::RecordBuffer(const Residence& residence)
    : spill_(residence.folder),
      chunks_(spill_, residence.chunkBytes, std::max(residence.mappedChunks, MinMappedChunks)),
      rows_(spill_, residence.indexRows, std::max(residence.mappedIndexPages, 2))
{ }

void RecordBuffer::Reset(int columnCount)
{
    columns_ = columnCount;
    appendColumn_ = 0;
    rowStart_ = 0;
    activeChunk_ = 0;
    if (chunks_.Spilled() || rows_.Spilled() || chunks_.HeldBytes() + rows_.HeldBytes() > RetainedBytes) {
        // Both stores map the spill file, so they let go of it before it is emptied.
        chunks_.Clear();
        used_.clear();
        rows_.Clear(RowIndex::Pages::Release);
        spill_.Clear();
        return;
    }
    // The chunks stay allocated with their counts at zero, so used_ still has one entry for each
    // chunk.
    std::fill(used_.begin(), used_.end(), 0);
    rows_.Clear(RowIndex::Pages::Keep);
}

size_t RecordBuffer::NextChunk(size_t need)
{
    // Chunks kept by Reset are used again in order. One too small for need is passed over and
    // stays empty until the next Reset; a row larger than ChunkSize gets a chunk of its own size.
    size_t next = chunks_.Count() == 0 ? 0 : activeChunk_ + 1;
    while (next < chunks_.Count() && chunks_.Capacity(next) < need)
        ++next;
    if (next == chunks_.Count()) {
        chunks_.Add(std::max(chunks_.Count() == 0 ? FirstChunkSize : ChunkSize, need));
        // Comes after Add, so that a failed Add leaves used_ as long as the list of chunks.
        used_.push_back(0);
    }
    return next;
}

// Only finds the place: used_ does not move until CellAppended or StoreRow counts what was
// written, so a caller may ask for more than it fills. The pointer should be used before the next
// call.
char* RecordBuffer::Room(size_t bytes)
{
    if (chunks_.Count() == 0 || used_[activeChunk_] + bytes > chunks_.Capacity(activeChunk_)) {
        // Cells of the row being appended move along, so that a row never spans two chunks.
        const bool moving = chunks_.Count() > 0 && appendColumn_ > 0;
        // With a chunk of 262144 bytes, a row begun at 262000 with 100 bytes in and a cell needing
        // 60 does not fit: the 100 bytes go to offset 0 of the next chunk, and the old one ends at
        // 262000 again.
        const size_t partialBytes = moving ? used_[activeChunk_] - rowStart_ : 0;
        size_t next;
        try {
            next = NextChunk(partialBytes + bytes);
        } catch (const EDatabaseError&) {
            // Cuts the unfinished row off, so that the next cell appended starts a new row in
            // column 0.
            if (moving)
                used_[activeChunk_] = rowStart_;
            appendColumn_ = 0;
            throw;
        }
        if (moving) {
            std::memcpy(chunks_.Writable(next), chunks_.Bytes(activeChunk_) + rowStart_, partialBytes);
            used_[activeChunk_] = rowStart_;
        }
        used_[next] = partialBytes;
        rowStart_ = 0;
        activeChunk_ = next;
    }
    // The first cell fixes where the row begins; later cells must leave it alone, as the row's
    // reference is made from it.
    if (appendColumn_ == 0)
        rowStart_ = used_[activeChunk_];
    return chunks_.Writable(activeChunk_) + used_[activeChunk_];
}

void RecordBuffer::CellAppended(size_t bytes)
{
    used_[activeChunk_] += bytes;
    if (++appendColumn_ < columns_)
        return;
    // Set back before the index grows: should that throw, the next cell still starts a new row,
    // and the bytes just written simply have no reference.
    appendColumn_ = 0;
    rows_.Append((std::uint64_t(activeChunk_) << OffsetBits) | std::uint64_t(rowStart_));
}

void RecordBuffer::AppendNull()
{
    CellAppended(PutHeader(Room(1), Kind::Null, 0));
}

void RecordBuffer::AppendInteger(std::int64_t v)
{
    // Asks for the longest header but counts only the bytes written, so a row may move to a new
    // chunk slightly before the old one is full.
    CellAppended(PutHeader(Room(MaxHeader), Kind::Integer, ZigZag(v)));
}

void RecordBuffer::AppendReal(double v)
{
    CellAppended(PutReal(Room(1 + sizeof v), v));
}

void RecordBuffer::AppendTextCell(Kind kind, QByteArrayView utf8)
{
    char* out = Room(MaxHeader + size_t(utf8.size()));
    const size_t header = PutHeader(out, kind, std::uint64_t(utf8.size()));
    if (!utf8.isEmpty()) // an empty text may have no bytes at all to copy from
        std::memcpy(out + header, utf8.data(), size_t(utf8.size()));
    CellAppended(header + size_t(utf8.size()));
}

void RecordBuffer::AppendUtf8(QByteArrayView utf8, Kind kind)
{
    AppendTextCell(kind, utf8);
}

void RecordBuffer::AppendText(QStringView text, Kind kind)
{
    // The length stands before the text, so it has to be known before the first byte is encoded.
    const size_t length = Utf8Length(text);
    char* out = Room(MaxHeader + length);
    const size_t header = PutHeader(out, kind, length);
    EncodeUtf8(text, out + header);
    CellAppended(header + length);
}

void RecordBuffer::AppendRow(const RecordBuffer& from, int row)
{
    const char* begin = from.RowAt(row);
    // Cells lie end to end, so the row's bytes run from its first cell to the end of its last and
    // are copied without decoding.
    const Cell last = from.CellAt(row, from.columns_ - 1);
    rows_.Append(StoreRow(QByteArrayView(begin, last.at + last.size - begin)));
}

const char* RecordBuffer::RowAt(int row) const
{
    const std::uint64_t ref = rows_.At(size_t(row));
    return chunks_.Bytes(size_t(ref >> OffsetBits)) + (ref & OffsetMask);
}

// Costs a step for each cell before the column. Nothing marks a row's end, so a column past the
// last would run on into whatever bytes follow.
RecordBuffer::Cell RecordBuffer::CellAt(int row, int column) const
{
    const char* at = RowAt(row);
    for (int c = 0; c < column; ++c)
        at = SkipCell(at);
    return {at, size_t(SkipCell(at) - at)};
}

namespace {
// A cell's value, from the start of its bytes.
std::int64_t IntegerOf(const char* at)
{
    return UnZigZag(HeaderNumber(at));
}

double RealOf(const char* at)
{
    double v;
    // Copied out because a cell can begin at any offset, where a double might be misaligned.
    std::memcpy(&v, at + 1, sizeof v);
    return v;
}

// Views the stored bytes without copying them; HeaderNumber has moved at to the text's first byte.
QUtf8StringView Utf8Of(const char* at)
{
    const std::uint64_t length = HeaderNumber(at);
    return QUtf8StringView(at, qsizetype(length));
}
} // namespace

RecordBuffer::Kind RecordBuffer::KindAt(int row, int column) const
{
    return KindOf(CellAt(row, column).at);
}

// Does not check the kind, so ask KindAt first: on a text of 6 bytes it would decode the length
// and give 3.
std::int64_t RecordBuffer::IntegerAt(int row, int column) const
{
    return IntegerOf(CellAt(row, column).at);
}

double RecordBuffer::RealAt(int row, int column) const
{
    return RealOf(CellAt(row, column).at);
}

QUtf8StringView RecordBuffer::Utf8At(int row, int column) const
{
    return Utf8Of(CellAt(row, column).at);
}

// The row is walked once for the kind and the value together: a painted cell asks for both.
QVariant RecordBuffer::ValueAt(int row, int column) const
{
    const char* at = CellAt(row, column).at;
    switch (KindOf(at)) {
    case Kind::Null: return {};
    case Kind::Integer: return QVariant(qlonglong(IntegerOf(at)));
    case Kind::Real: return QVariant(RealOf(at));
    case Kind::Text:
    case Kind::NumericText: return QVariant(Utf8Of(at).toString());
    }
    return {};
}

QString RecordBuffer::DisplayText(int row, int column) const
{
    const char* at = CellAt(row, column).at;
    switch (KindOf(at)) {
    case Kind::Null: return {};
    case Kind::Integer: return QString::number(IntegerOf(at));
    case Kind::Real: return QString::number(RealOf(at), 'g', QLocale::FloatingPointShortest);
    case Kind::Text:
    case Kind::NumericText: return Utf8Of(at).toString();
    }
    return {};
}

// Needs appendColumn_ at 0, so that Room starts a new row here. It leaves the index alone: the
// caller appends, inserts or sets the reference.
std::uint64_t RecordBuffer::StoreRow(QByteArrayView cells)
{
    char* out = Room(size_t(cells.size()));
    std::memcpy(out, cells.data(), size_t(cells.size()));
    used_[activeChunk_] += size_t(cells.size());
    return (std::uint64_t(activeChunk_) << OffsetBits) | std::uint64_t(rowStart_);
}

// An edited row is stored anew; the old bytes stay until the buffer is reset, which costs a
// few bytes per edit and keeps every other row where it is.
void RecordBuffer::ReplaceCell(int row, int column, QByteArrayView cell)
{
    const char* begin = RowAt(row);
    const Cell old = CellAt(row, column);
    const char* end = old.at + old.size;
    for (int c = column + 1; c < columns_; ++c)
        end = SkipCell(end);
    // Put together in an array of its own before StoreRow asks for room, since the old row and the
    // new cell may both lie in mapped chunks.
    QByteArray cells;
    cells.reserve(qsizetype(end - begin) + cell.size());
    cells.append(begin, old.at - begin).append(cell).append(old.at + old.size, end - (old.at + old.size));
    // The reference changes only once the new row is stored; if storing throws, the old row still
    // stands.
    rows_.Set(size_t(row), StoreRow(cells));
}

void RecordBuffer::SetValue(int row, int column, const QVariant& value, bool numericColumn)
{
    ReplaceCell(row, column, EncodeCell(value, numericColumn));
}

void RecordBuffer::CopyCell(int row, int column, const RecordBuffer& from, int fromRow, int fromColumn)
{
    const Cell cell = from.CellAt(fromRow, fromColumn);
    ReplaceCell(row, column, QByteArrayView(cell.at, qsizetype(cell.size)));
}

// A row equal to RowCount adds it at the end.
void RecordBuffer::InsertRow(int row)
{
    // Every cell NULL: a tag of kind Null and nothing after it is a zero byte.
    rows_.Insert(size_t(row), StoreRow(QByteArray(columns_, '\0')));
}

// Drops the reference only; the cells' bytes stay in their chunk until Reset.
void RecordBuffer::RemoveRow(int row)
{
    rows_.Remove(size_t(row));
}
