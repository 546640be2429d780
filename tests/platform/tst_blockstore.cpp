// The spill file's blocks on their own: the writer thread that takes them to the disk in
// order, a block changed while the disk takes it, and the few blocks of the file mapped at
// once, the one used longest ago unmapped first.

#include "platform/sql/BlockStore.h"
#include "platform/sql/SpillFile.h"
#include "platform/sql/SpillWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <map>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Small enough that many blocks cost nothing, big enough that the disk takes a while.
constexpr size_t Capacity = size_t(64) << 10;

char Fill(size_t block)
{
    return char('a' + block % 26);
}

// Adds a block and fills it with its own letter; with no budget it is the block of the file
// being filled, and adding the next hands it to the writer.
void AddFilled(BlockStore& store)
{
    store.Add(Capacity);
    const size_t block = store.Count() - 1;
    std::memset(store.Writable(block), Fill(block), Capacity);
}

// The spill file's bytes as the disk holds them, read through this process's own handle to
// the file that has no name.
QByteArray FileBytes(const QString& folder, off_t offset, size_t size)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (!target.startsWith(folder) || !target.endsWith(QLatin1String(" (deleted)")))
            continue;
        QByteArray bytes(qsizetype(size), '\0');
        const ssize_t read = pread(fd.toInt(), bytes.data(), size, offset);
        bytes.resize(read < 0 ? 0 : qsizetype(read));
        return bytes;
    }
    return {};
}

// Whether at is still a mapping of the block filled with fill: mapped at all, and not since
// given to another block's mapping.
bool Maps(const char* at, char fill)
{
    unsigned char resident;
    return mincore(const_cast<char*>(at), 1, &resident) == 0 && at[0] == fill && at[Capacity - 1] == fill;
}

} // namespace

class TestBlockStore : public QObject {
    Q_OBJECT

private slots:
    // Every write reaches the file where it was reserved, and each outcome comes back once,
    // in the order the writes were queued, however the queuing thread takes them.
    void writerKeepsTheOrderOfItsWrites()
    {
        QTemporaryDir folder;
        SpillFile file(folder.path());
        std::vector<QByteArray> blocks;
        std::vector<std::uint64_t> offsets;
        std::vector<size_t> outcomes;
        {
            SpillWriter writer(file);
            for (size_t block = 0; block < 40; ++block) {
                blocks.push_back(QByteArray(int(Capacity), Fill(block)));
                offsets.push_back(file.Reserve(Capacity));
                writer.Queue(block, offsets.back(), blocks.back().constData(), Capacity);
                // Some outcomes taken as they come, the rest waited for at the end.
                if (block % 7 == 0)
                    for (const SpillWriter::Done& done : writer.Take(false))
                        outcomes.push_back(done.block);
            }
            while (writer.Pending() > 0)
                for (const SpillWriter::Done& done : writer.Take(true)) {
                    QVERIFY(!done.error);
                    outcomes.push_back(done.block);
                }
            QVERIFY(writer.Take(false).empty());
        }
        QCOMPARE(outcomes.size(), blocks.size());
        for (size_t i = 0; i < outcomes.size(); ++i)
            QCOMPARE(outcomes[i], i);
        for (size_t block = 0; block < blocks.size(); ++block)
            QCOMPARE(FileBytes(folder.path(), off_t(offsets[block]), Capacity), blocks[block]);
    }

    // A cancel while writes wait forgets them and waits for the one under way, so their bytes
    // can go at once; the writer then goes on with new writes. Dropped with writes queued, it
    // ends without taking them to the disk.
    void writerCancelledOrDroppedWithWritesQueued()
    {
        QTemporaryDir folder;
        SpillFile file(folder.path());
        constexpr size_t Big = size_t(1) << 20;
        SpillWriter writer(file);
        {
            std::vector<QByteArray> queued(32, QByteArray(int(Big), 'q'));
            for (size_t block = 0; block < queued.size(); ++block)
                writer.Queue(block, file.Reserve(Big), queued[block].constData(), Big);
            writer.Cancel();
            QCOMPARE(writer.Pending(), size_t(0));
            QVERIFY(writer.Take(false).empty());
        } // the bytes go while the writer lives on
        const QByteArray after(int(Capacity), 'z');
        const std::uint64_t offset = file.Reserve(Capacity);
        writer.Queue(99, offset, after.constData(), Capacity);
        const std::vector<SpillWriter::Done> done = writer.Take(true);
        QCOMPARE(done.size(), size_t(1));
        QCOMPARE(done.front().block, size_t(99));
        QCOMPARE(FileBytes(folder.path(), off_t(offset), Capacity), after);

        const std::vector<QByteArray> dropped(32, QByteArray(int(Big), 'd'));
        {
            SpillWriter other(file);
            for (size_t block = 0; block < dropped.size(); ++block)
                other.Queue(block, file.Reserve(Big), dropped[block].constData(), Big);
        }
    }

    // A block changed while the disk takes it is changed in a copy: the bytes the writer reads
    // never change under it, and the file holds the change once the block has settled, read
    // back from there as well as from the file's own bytes.
    void blockChangedOnItsWay()
    {
        QTemporaryDir folder;
        SpillFile file(folder.path());
        BlockStore store(file, 0, 2);
        AddFilled(store);
        AddFilled(store); // block 0 is on its way
        char* changed = store.Writable(0);
        changed[0] = 'X';
        changed[Capacity - 1] = 'Y';
        QCOMPARE(store.Bytes(0)[0], 'X');
        QCOMPARE(store.Bytes(0)[1], Fill(0));
        // Twice on its way: the copy is changed where it is.
        QVERIFY(store.Writable(0) == changed);
        // Enough blocks after it that it has settled whatever the disk's pace: at most
        // MaxWrites are on their way when a block is added.
        for (size_t i = 0; i < 4 * BlockStore::MaxWrites; ++i)
            AddFilled(store);
        QByteArray expected(int(Capacity), Fill(0));
        expected[0] = 'X';
        expected[int(Capacity) - 1] = 'Y';
        QCOMPARE(FileBytes(folder.path(), 0, Capacity), expected);
        QCOMPARE(QByteArray(store.Bytes(0), int(Capacity)), expected);
        QCOMPARE(QByteArray(store.Bytes(1), int(Capacity)), QByteArray(int(Capacity), Fill(1)));
    }

    // Which blocks of the file stay mapped as blocks are read in turn, three mapped at most:
    // each read makes its block the newest, and a fourth block unmaps the one read longest ago.
    void leastRecentlyUsedMappingAtItsEdge_data()
    {
        QTest::addColumn<std::vector<size_t>>("reads");
        QTest::addColumn<std::vector<size_t>>("mapped");
        QTest::newRow("as many as may be mapped") << std::vector<size_t> {0, 1, 2} << std::vector<size_t> {0, 1, 2};
        QTest::newRow("one more unmaps the first") << std::vector<size_t> {0, 1, 2, 3}
                                                   << std::vector<size_t> {1, 2, 3};
        QTest::newRow("the first read again is the newest") << std::vector<size_t> {0, 1, 2, 0, 3}
                                                            << std::vector<size_t> {0, 2, 3};
        QTest::newRow("the last read again changes nothing") << std::vector<size_t> {0, 1, 2, 2, 3}
                                                             << std::vector<size_t> {1, 2, 3};
        QTest::newRow("read again many times, one mapping") << std::vector<size_t> {0, 0, 0, 1, 1, 2}
                                                            << std::vector<size_t> {0, 1, 2};
        QTest::newRow("every block in turn") << std::vector<size_t> {5, 4, 3, 2, 1, 0, 1, 2}
                                             << std::vector<size_t> {0, 1, 2};
    }
    void leastRecentlyUsedMappingAtItsEdge()
    {
        QFETCH(std::vector<size_t>, reads);
        QFETCH(std::vector<size_t>, mapped);
        QTemporaryDir folder;
        SpillFile file(folder.path());
        constexpr int Mapped = 3;
        BlockStore store(file, 0, Mapped);
        // Blocks 0 to 5 settle in the file; the last ones may still be on their way.
        for (int i = 0; i < 6 + 3 * int(BlockStore::MaxWrites); ++i)
            AddFilled(store);
        std::map<size_t, const char*> at;
        for (const size_t block : reads) {
            at[block] = store.Bytes(block);
            QVERIFY(Maps(at[block], Fill(block)));
        }
        for (const auto& [block, bytes] : at) {
            const bool expected = std::find(mapped.begin(), mapped.end(), block) != mapped.end();
            QVERIFY2(Maps(bytes, Fill(block)) == expected,
                qPrintable(QStringLiteral("block %1 %2").arg(block).arg(expected ? "unmapped" : "still mapped")));
        }
    }
};

QTEST_GUILESS_MAIN(TestBlockStore)
#include "tst_blockstore.moc"
