#include "platform/core/Exceptions.h"
#include "platform/sql/RecordBuffer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <limits>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = RecordBuffer::Kind;
constexpr int FirstChunk = 256 << 10;
constexpr int Chunk = 2 << 20;

// Residences that put a result's chunks and index pages in the spill file from their first,
// or from the second chunk and page on, with the fewest of them mapped at once.
RecordBuffer::Residence InFile(size_t chunkBytes = 0, size_t indexRows = 0)
{
    return {chunkBytes, indexRows, RecordBuffer::MinMappedChunks, 2, {}};
}

// One row's values, made from its number alone, so any row can be checked wherever it is:
// whole numbers of every size, texts of many lengths (multi-byte ones too), reals and NULLs.
struct Row {
    std::int64_t integer;
    QByteArray text;
    std::optional<double> real;

    explicit Row(std::int64_t id)
        : integer(id % 97 == 0 ? std::numeric_limits<std::int64_t>::min() + id : id * 7919 - 300000),
          text(QByteArray::number(id) + ':'
              + (id % 3 ? QByteArray(int(id % 211), 'x') : QByteArray("ж").repeated(int(id % 211)))),
          real(id % 5 == 0 ? std::nullopt : std::optional<double>(double(id) / 3))
    { }
    void AppendTo(RecordBuffer& buffer, std::int64_t id) const
    {
        buffer.AppendInteger(id);
        buffer.AppendInteger(integer);
        buffer.AppendUtf8(text);
        if (real)
            buffer.AppendReal(*real);
        else
            buffer.AppendNull();
    }
};
constexpr int RowColumns = 4;

// Whether the buffer's row holds the values of the row numbered id; the first difference else.
QString Mismatch(const RecordBuffer& buffer, int row, std::int64_t id)
{
    const Row expected(id);
    const auto where = [&](const char* what) {
        return QStringLiteral("row %1 (id %2): %3").arg(row).arg(id).arg(what);
    };
    if (buffer.KindAt(row, 0) != Kind::Integer || buffer.IntegerAt(row, 0) != id)
        return where("id") + QStringLiteral(" reads %1").arg(buffer.DisplayText(row, 0));
    if (buffer.IntegerAt(row, 1) != expected.integer)
        return where("integer");
    if (buffer.Utf8At(row, 2) != QUtf8StringView(expected.text))
        return where("text");
    if (expected.real ? buffer.RealAt(row, 3) != *expected.real : buffer.KindAt(row, 3) != Kind::Null)
        return where("real");
    return {};
}

// Resident memory of this process, in bytes.
size_t Resident()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return size_t(statm.readAll().split(' ').value(1).toULongLong()) * size_t(sysconf(_SC_PAGESIZE));
}

// The spill file among this process's open files: a file that has no name.
std::optional<struct stat> SpillFileStatus(const QString& folder)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        struct stat status;
        if (target.startsWith(folder) && target.endsWith(QLatin1String(" (deleted)"))
            && fstat(fd.toInt(), &status) == 0)
            return status;
    }
    return std::nullopt;
}

} // namespace

Q_DECLARE_METATYPE(RecordBuffer::Residence)

// The packed rows: every kind of value reads back as it went in, whatever chunk a row lands
// in, and edits touch only the cell they change.
class TestRecordBuffer : public QObject {
    Q_OBJECT

private slots:
    void valuesReadBackAsAppended()
    {
        RecordBuffer buffer;
        buffer.Reset(6);
        const std::int64_t integers[] = {0, -1, 30, 31, -16, std::numeric_limits<std::int64_t>::min(),
                                         std::numeric_limits<std::int64_t>::max()};
        const QString texts[] = {QString(), QStringLiteral("x"), QString(30, u'я'), QString(31, u'a'),
                                 QStringLiteral("emoji \U0001F600 and \u20AC"), QString(70000, u'ж')};
        int rows = 0;
        for (std::int64_t integer : integers) {
            for (const QString& text : texts) {
                buffer.AppendInteger(integer);
                buffer.AppendText(text, Kind::Text);
                buffer.AppendNull();
                buffer.AppendReal(0.1 * double(rows));
                buffer.AppendUtf8(text.toUtf8(), Kind::NumericText);
                buffer.AppendInteger(rows++);
            }
        }
        QCOMPARE(buffer.RowCount(), rows);
        int row = 0;
        for (std::int64_t integer : integers) {
            for (const QString& text : texts) {
                QCOMPARE(buffer.KindAt(row, 0), Kind::Integer);
                QCOMPARE(buffer.IntegerAt(row, 0), integer);
                QCOMPARE(buffer.KindAt(row, 1), Kind::Text);
                QCOMPARE(buffer.DisplayText(row, 1), text);
                QCOMPARE(buffer.KindAt(row, 2), Kind::Null);
                QVERIFY(buffer.ValueAt(row, 2).isNull());
                QCOMPARE(buffer.RealAt(row, 3), 0.1 * double(row));
                QCOMPARE(buffer.KindAt(row, 4), Kind::NumericText);
                QCOMPARE(buffer.Utf8At(row, 4), QUtf8StringView(text.toUtf8()));
                QCOMPARE(buffer.IntegerAt(row, 5), std::int64_t(row));
                ++row;
            }
        }
    }

    // Rows far beyond one chunk, some bigger than a chunk, and a reset that keeps the memory.
    void manyRowsAcrossChunks()
    {
        RecordBuffer buffer;
        for (int round = 0; round < 2; ++round) {
            buffer.Reset(2);
            constexpr int rows = 200000;
            for (int i = 0; i < rows; ++i) {
                buffer.AppendInteger(i);
                if (i % 10000 == 7) // past the point where chunks become huge pages
                    buffer.AppendText(QString(3 << 20, QChar(u'a' + i % 26)), RecordBuffer::Kind::Text);
                else
                    buffer.AppendUtf8(QByteArray::number(i) + " строка");
            }
            QCOMPARE(buffer.RowCount(), rows);
            for (int i = 0; i < rows; i += 997) {
                QCOMPARE(buffer.IntegerAt(i, 0), std::int64_t(i));
                QCOMPARE(buffer.DisplayText(i, 1), QString::number(i) + QStringLiteral(" строка"));
            }
            const QString big = buffer.DisplayText(50007, 1);
            QCOMPARE(big.size(), qsizetype(3 << 20));
            QCOMPARE(big.back(), QChar(u'a' + 50007 % 26));
            QCOMPARE(buffer.IntegerAt(rows - 1, 0), std::int64_t(rows - 1));
        }
    }

    // A row's cells move together when the chunk fills: wherever the chunk ends (swept byte by
    // byte past the first chunk's end), whatever the sizes of the cell before and after it,
    // including a row that needs more than a chunk only once its second big cell comes.
    void rowsAroundTheEndOfAChunk_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("inFile");
        for (const bool inFile : {false, true}) {
            const char* where = inFile ? ", in the spill file" : "";
            QTest::addRow("small cells%s", where) << 10 << 10 << inFile;
            QTest::addRow("small cell, then one bigger than a chunk%s", where) << 100 << (3 << 20) << inFile;
            QTest::addRow("big cell, then a big cell: the row outgrows a chunk%s", where)
                << (3 << 19) << (3 << 19) << inFile;
            QTest::addRow("cell bigger than a chunk, then a small one%s", where) << (3 << 20) << 10 << inFile;
        }
    }
    void rowsAroundTheEndOfAChunk()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, inFile);
        RecordBuffer buffer(inFile ? InFile() : RecordBuffer::DefaultResidence());
        for (int short_ = 0; short_ <= 40; ++short_) {
            buffer.Reset(3);
            const QByteArray filler(FirstChunk - short_, 'f');
            const QByteArray a(first, 'a');
            const QByteArray b(second, 'b');
            buffer.AppendUtf8(filler);
            buffer.AppendUtf8({});
            buffer.AppendInteger(-1);
            buffer.AppendUtf8(a);
            buffer.AppendUtf8(b);
            buffer.AppendInteger(short_);
            buffer.AppendUtf8("after");
            buffer.AppendNull();
            buffer.AppendReal(0.5);
            QCOMPARE(buffer.RowCount(), 3);
            QVERIFY(buffer.Utf8At(0, 0) == QUtf8StringView(filler));
            QCOMPARE(buffer.IntegerAt(0, 2), std::int64_t(-1));
            QVERIFY(buffer.Utf8At(1, 0) == QUtf8StringView(a));
            QVERIFY(buffer.Utf8At(1, 1) == QUtf8StringView(b));
            QCOMPARE(buffer.IntegerAt(1, 2), std::int64_t(short_));
            QCOMPARE(buffer.DisplayText(2, 0), QStringLiteral("after"));
            QCOMPARE(buffer.KindAt(2, 1), RecordBuffer::Kind::Null);
            QCOMPARE(buffer.RealAt(2, 2), 0.5);
        }
    }

    void editsTouchOnlyTheirCell()
    {
        RecordBuffer buffer;
        buffer.Reset(3);
        for (int i = 0; i < 3; ++i) {
            buffer.AppendInteger(i);
            buffer.AppendUtf8("row " + QByteArray::number(i));
            buffer.AppendReal(i + 0.5);
        }
        buffer.SetValue(1, 1, QStringLiteral("a much longer text than before"), false);
        buffer.SetValue(1, 0, QVariant(), false);
        buffer.SetValue(2, 2, QStringLiteral("12.50"), true);
        QCOMPARE(buffer.DisplayText(1, 1), QStringLiteral("a much longer text than before"));
        QVERIFY(buffer.ValueAt(1, 0).isNull());
        QCOMPARE(buffer.RealAt(1, 2), 1.5);
        QCOMPARE(buffer.KindAt(2, 2), RecordBuffer::Kind::NumericText);
        QCOMPARE(buffer.DisplayText(2, 2), QStringLiteral("12.50"));

        RecordBuffer stored;
        stored.Reset(1);
        stored.AppendInteger(42);
        buffer.CopyCell(0, 1, stored, 0, 0);
        QCOMPARE(buffer.IntegerAt(0, 1), std::int64_t(42));
        QCOMPARE(buffer.IntegerAt(0, 0), std::int64_t(0));

        buffer.InsertRow(1);
        QCOMPARE(buffer.RowCount(), 4);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(buffer.KindAt(1, c), RecordBuffer::Kind::Null);
        QCOMPARE(buffer.DisplayText(2, 1), QStringLiteral("a much longer text than before"));
        buffer.RemoveRow(0);
        QCOMPARE(buffer.RowCount(), 3);
        QCOMPARE(buffer.KindAt(0, 0), RecordBuffer::Kind::Null);
        QCOMPARE(buffer.IntegerAt(2, 0), std::int64_t(2));
    }

    // Rows read back exactly wherever they are: in memory, in spilled chunks and index pages
    // from the first on or past a budget, read in order, backwards, and at random across more
    // chunks and pages than stay mapped, and every row's page boundary passed.
    void spilledRowsReadBack_data()
    {
        QTest::addColumn<RecordBuffer::Residence>("residence");
        QTest::newRow("in memory") << RecordBuffer::DefaultResidence();
        QTest::newRow("all in the file") << InFile();
        QTest::newRow("in the file past the first chunk and page") << InFile(FirstChunk, RowIndex::PageRows);
        QTest::newRow("in the file past some chunks and pages") << InFile(3 * Chunk, 2 * RowIndex::PageRows + 1);
    }
    void spilledRowsReadBack()
    {
        QFETCH(RecordBuffer::Residence, residence);
        RecordBuffer buffer(residence);
        for (int round = 0; round < 2; ++round) { // the second after a reset, in an emptied file
            buffer.Reset(RowColumns);
            constexpr int Rows = 5 * RowIndex::PageRows + 17;
            for (int id = 0; id < Rows; ++id)
                Row(id).AppendTo(buffer, id);
            QCOMPARE(buffer.RowCount(), Rows);
            for (int row = 0; row < Rows; ++row)
                QCOMPARE(Mismatch(buffer, row, row), QString());
            for (int row = Rows - 1; row >= 0; row -= 7)
                QCOMPARE(Mismatch(buffer, row, row), QString());
            QRandomGenerator random(round);
            for (int i = 0; i < 5000; ++i) {
                const int row = int(random.bounded(Rows));
                QCOMPARE(Mismatch(buffer, row, row), QString());
            }
        }
    }

    // Two texts read together stay valid while the second maps its chunk, as a comparison or
    // a copy of a cell reads them; so do the cells that a copy and an appended row read.
    void cellsReadTogetherStayValid()
    {
        RecordBuffer buffer(InFile());
        buffer.Reset(RowColumns);
        constexpr int Rows = 150000; // chunks many times the mapped ones
        for (int id = 0; id < Rows; ++id)
            Row(id).AppendTo(buffer, id);
        QRandomGenerator random(7);
        RecordBuffer copies(InFile());
        copies.Reset(RowColumns);
        for (int i = 0; i < 2000; ++i) {
            const int a = int(random.bounded(Rows));
            const int b = int(random.bounded(Rows));
            const QUtf8StringView first = buffer.Utf8At(a, 2);
            const QUtf8StringView second = buffer.Utf8At(b, 2);
            QCOMPARE(first, QUtf8StringView(Row(a).text));
            QCOMPARE(second, QUtf8StringView(Row(b).text));
            copies.AppendRow(buffer, a);
            buffer.CopyCell(b, 2, buffer, a, 2);
            QCOMPARE(buffer.Utf8At(b, 2), QUtf8StringView(Row(a).text));
            QCOMPARE(buffer.IntegerAt(b, 0), std::int64_t(b));
            buffer.CopyCell(b, 2, copies, i, 2);
            buffer.SetValue(b, 2, QString::fromUtf8(Row(b).text), false);
        }
        for (int i = 0; i < 2000; ++i)
            QCOMPARE(Mismatch(copies, i, copies.IntegerAt(i, 0)), QString());
        for (int row = 0; row < Rows; ++row)
            QCOMPARE(Mismatch(buffer, row, row), QString());
    }

    // Edits, inserts and removes anywhere in a spilled result, against a plain list of which
    // row stands where: runs of inserts at one place split full index pages, runs of removes
    // empty them, single ones land on and around page boundaries.
    void editsOnSpilledRows_data()
    {
        QTest::addColumn<RecordBuffer::Residence>("residence");
        QTest::newRow("in memory") << RecordBuffer::DefaultResidence();
        QTest::newRow("in the file") << InFile();
        QTest::newRow("in the file past the first chunk and page") << InFile(FirstChunk, RowIndex::PageRows);
    }
    void editsOnSpilledRows()
    {
        QFETCH(RecordBuffer::Residence, residence);
        RecordBuffer buffer(residence);
        buffer.Reset(RowColumns);
        constexpr int Rows = 3 * RowIndex::PageRows;
        std::vector<std::int64_t> ids; // the row each place holds; -1 for an inserted one
        for (int id = 0; id < Rows; ++id) {
            Row(id).AppendTo(buffer, id);
            ids.push_back(id);
        }
        std::map<std::int64_t, QString> edited; // texts set, by id
        const auto check = [&](int row) -> QString {
            const std::int64_t id = ids[size_t(row)];
            if (id < 0) {
                for (int c = 0; c < RowColumns; ++c)
                    if (buffer.KindAt(row, c) != Kind::Null)
                        return QStringLiteral("inserted row %1 not empty").arg(row);
                return {};
            }
            const auto text = edited.find(id);
            if (text == edited.end())
                return Mismatch(buffer, row, id);
            if (buffer.DisplayText(row, 2) != text->second || buffer.IntegerAt(row, 0) != id
                || buffer.IntegerAt(row, 1) != Row(id).integer)
                return QStringLiteral("edited row %1 (id %2)").arg(row).arg(id);
            return {};
        };
        const auto insert = [&](int row) {
            buffer.InsertRow(row);
            ids.insert(ids.begin() + row, -1);
        };
        const auto remove = [&](int row) {
            buffer.RemoveRow(row);
            ids.erase(ids.begin() + row);
        };
        constexpr int Page = int(RowIndex::PageRows);
        for (int i = 0; i < Page + 3; ++i) // a full page and then some at one place
            insert(Page - 1);
        // The last row and the end as they are at each insert: earlier inserts move them.
        for (const int row : {0, Page - 1, Page, Page + 1, 2 * Page})
            insert(row);
        insert(int(ids.size()) - 1);
        insert(int(ids.size()));
        for (int i = 0; i < Page + 5; ++i) // a page's worth, and a page emptied
            remove(2 * Page + 3);
        for (const int row : {0, Page - 1, Page})
            remove(row);
        remove(int(ids.size()) - 1);
        QRandomGenerator random(11);
        for (int i = 0; i < 3000; ++i) {
            const int row = int(random.bounded(int(ids.size())));
            switch (random.bounded(4)) {
            case 0: insert(row); break;
            case 1: remove(row); break;
            default:
                if (ids[size_t(row)] >= 0) {
                    const QString text = QStringLiteral("правка %1 ").arg(i).repeated(int(random.bounded(40)));
                    buffer.SetValue(row, 2, text, false);
                    edited[ids[size_t(row)]] = text;
                }
            }
            QCOMPARE(buffer.RowCount(), int(ids.size()));
            QCOMPARE(check(row < buffer.RowCount() ? row : 0), QString());
        }
        for (int row = 0; row < buffer.RowCount(); ++row)
            QCOMPARE(check(row), QString());
    }

    // Blocks handed to the writer thread are read and changed where they are: an index page
    // that the disk took before rows on it were edited and removed is written again, so the
    // file holds the edits once the page is read from there. Its rows' texts are read from
    // the chunk being filled and from chunks on their way while the disk takes them.
    void editsOfBlocksOnTheirWayToTheFile()
    {
        RecordBuffer buffer(InFile());
        buffer.Reset(RowColumns);
        constexpr int Page = int(RowIndex::PageRows);
        std::vector<std::int64_t> ids;
        const auto append = [&](int count) {
            for (int i = 0; i < count; ++i) {
                const auto id = std::int64_t(ids.size());
                Row(id).AppendTo(buffer, id);
                ids.push_back(id);
            }
        };
        append(Page + 1);   // the first page is handed to the writer
        QTest::qSleep(300); // time for the disk to take it as it stood
        const QString edited = QStringLiteral("правка");
        buffer.SetValue(5, 2, edited, false);
        buffer.RemoveRow(7);
        ids.erase(ids.begin() + 7);
        buffer.InsertRow(Page - 3);
        ids.insert(ids.begin() + Page - 3, -1);
        QCOMPARE(buffer.DisplayText(5, 2), edited);
        append(6 * Page); // the page is settled, written again, and read from the file
        QCOMPARE(buffer.RowCount(), int(ids.size()));
        QCOMPARE(buffer.DisplayText(5, 2), edited);
        QCOMPARE(buffer.IntegerAt(5, 0), std::int64_t(5));
        QCOMPARE(buffer.KindAt(Page - 3, 0), Kind::Null);
        for (int row = 0; row < buffer.RowCount(); ++row)
            if (row != 5 && ids[size_t(row)] >= 0)
                QCOMPARE(Mismatch(buffer, row, ids[size_t(row)]), QString());
    }

    // A reset while chunks are still on their way drops them: none of them reaches the
    // emptied file afterwards, where it would land on the next result's chunks.
    void resetWhileWritesArePending()
    {
        QTemporaryDir folder;
        RecordBuffer::Residence residence = InFile();
        residence.folder = folder.path();
        RecordBuffer buffer(residence);
        for (int round = 0; round < 6; ++round) {
            buffer.Reset(RowColumns);
            const int rows = 60000 + round * 7001; // a dozen chunks and more, ending anywhere
            for (int id = 0; id < rows; ++id)
                Row(id + round).AppendTo(buffer, id + round);
            for (int row = 0; row < rows; row += 97)
                QCOMPARE(Mismatch(buffer, row, row + round), QString());
        }
        buffer.Reset(RowColumns);
        QTest::qSleep(100);
        QCOMPARE(SpillFileStatus(folder.path())->st_size, off_t(0));
    }

    // A million rows appended, then read at random, hold no more memory than the residence
    // allows, where they take more than a hundred megabytes as they are.
    void residentMemoryStaysWithinTheBudget()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's shadow and quarantine are resident too; the plain build measures");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("AddressSanitizer's shadow and quarantine are resident too; the plain build measures");
#endif
#endif
        constexpr size_t ChunkBudget = size_t(8) << 20;
        RecordBuffer buffer(InFile(ChunkBudget, RowIndex::PageRows));
        buffer.Reset(RowColumns);
        const size_t before = Resident();
        size_t peak = 0;
        constexpr int Rows = 1000000;
        for (int id = 0; id < Rows; ++id) {
            Row(id).AppendTo(buffer, id);
            if (id % 50000 == 0)
                peak = std::max(peak, Resident());
        }
        QRandomGenerator random(3);
        for (int i = 0; i < 20000; ++i) {
            const int row = int(random.bounded(Rows));
            QCOMPARE(Mismatch(buffer, row, row), QString());
            if (i % 2000 == 0)
                peak = std::max(peak, Resident());
        }
        // The budget, the mapped chunks and index pages, the chunks on their way to the file and
        // the one being filled, and the rest of the process's growth.
        const size_t allowed = ChunkBudget + RecordBuffer::MinMappedChunks * size_t(Chunk)
            + 3 * RowIndex::PageRows * sizeof(std::uint64_t) + (BlockStore::MaxWrites + 1) * size_t(Chunk)
            + (size_t(8) << 20);
        QVERIFY2(peak - before < allowed, qPrintable(QStringLiteral("grew by %1 MB").arg((peak - before) >> 20)));
    }

    // The spill file: in the given folder, without a name, its owner's only, emptied by a
    // reset, gone with the buffer.
    void spillFileIsPrivateAndTemporary()
    {
        QTemporaryDir folder;
        RecordBuffer::Residence residence = InFile();
        residence.folder = folder.path();
        {
            RecordBuffer buffer(residence);
            buffer.Reset(RowColumns);
            QVERIFY(!SpillFileStatus(folder.path()));
            for (int id = 0; id < 5000; ++id) // past the first chunk, which is then written
                Row(id).AppendTo(buffer, id);
            const std::optional<struct stat> status = SpillFileStatus(folder.path());
            QVERIFY(status);
            QCOMPARE(status->st_mode & 0777, mode_t(0600));
            // by the writer thread, in its own time
            QTRY_VERIFY(SpillFileStatus(folder.path())->st_size >= FirstChunk);
            QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
            buffer.Reset(RowColumns);
            QCOMPARE(SpillFileStatus(folder.path())->st_size, off_t(0));
        }
        QVERIFY(!SpillFileStatus(folder.path()));
    }

    // A spill file that cannot grow (a full disk, here a limit on the file's size) is an
    // error where the row is appended; the rows before it stay, the row is dropped whole, and
    // the buffer goes on where it can.
    void fullDiskIsAnErrorThatKeepsTheRows()
    {
        rlimit limit;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit kept = limit;
        // The buffer itself must keep the limit from ending the process.
        const auto previous = std::signal(SIGXFSZ, SIG_DFL);
        limit.rlim_cur = rlim_t(3 * Chunk);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        RecordBuffer buffer(InFile());
        buffer.Reset(RowColumns);
        QString error;
        int id = 0;
        try {
            for (;; ++id)
                Row(id).AppendTo(buffer, id);
        } catch (const EDatabaseError& e) {
            error = e.Message();
        }
        setrlimit(RLIMIT_FSIZE, &kept);
        std::signal(SIGXFSZ, previous);
        QVERIFY2(error.contains(QStringLiteral("temporary file")), qPrintable(error));
        QCOMPARE(buffer.RowCount(), id);
        for (int row = 0; row < id; ++row)
            QCOMPARE(Mismatch(buffer, row, row), QString());
        // With room again, the next row starts afresh.
        Row(id).AppendTo(buffer, id);
        QCOMPARE(buffer.RowCount(), id + 1);
        QCOMPARE(Mismatch(buffer, id, id), QString());
        QCOMPARE(Mismatch(buffer, 0, 0), QString());
    }
};

QTEST_GUILESS_MAIN(TestRecordBuffer)
#include "tst_recordbuffer.moc"
