// The row index on its own, against a plain vector of the same references: pages that split
// when full, a page emptied and reused, in memory and in the spill file while its pages are on
// their way to the disk.

#include "platform/sql/RowIndex.h"

#include <QTemporaryDir>
#include <QTest>
#include <vector>

namespace {

constexpr size_t Page = RowIndex::PageRows;

// Where the index keeps its pages.
enum class Residence { Memory, File };

// An index and the references it should hold, changed together.
class Checked {
public:
    Checked(const QString& folder, Residence residence)
        : file_(folder), index_(file_, residence == Residence::Memory ? 64 * Page : 0, 2)
    { }

    void Append(size_t rows)
    {
        for (size_t i = 0; i < rows; ++i) {
            index_.Append(next_);
            expected_.push_back(next_++);
        }
    }
    void Insert(size_t row)
    {
        index_.Insert(row, next_);
        expected_.insert(expected_.begin() + std::ptrdiff_t(row), next_++);
    }
    void Remove(size_t row)
    {
        index_.Remove(row);
        expected_.erase(expected_.begin() + std::ptrdiff_t(row));
    }
    void Set(size_t row)
    {
        index_.Set(row, next_);
        expected_[row] = next_++;
    }
    size_t Count() const { return expected_.size(); }
    // The first row that differs, as text; empty when every row holds what it should.
    QString Mismatch() const
    {
        if (index_.Count() != expected_.size())
            return QStringLiteral("%1 rows, not %2").arg(index_.Count()).arg(expected_.size());
        for (size_t row = 0; row < expected_.size(); ++row)
            if (index_.At(row) != expected_[row])
                return QStringLiteral("row %1 holds %2, not %3").arg(row).arg(index_.At(row)).arg(expected_[row]);
        return {};
    }

private:
    SpillFile file_;
    RowIndex index_;
    std::vector<std::uint64_t> expected_;
    std::uint64_t next_ = 1;
};

} // namespace

Q_DECLARE_METATYPE(Residence)

class TestRowIndex : public QObject {
    Q_OBJECT

private slots:
    // One insert into an index of so many appended rows at a place around a page's edge: a
    // full page splits in two halves, a page with room takes the row, the end appends.
    void insertAtAPagesEdge_data()
    {
        QTest::addColumn<Residence>("residence");
        QTest::addColumn<size_t>("rows");
        QTest::addColumn<size_t>("at");
        for (const Residence residence : {Residence::Memory, Residence::File}) {
            const char* where = residence == Residence::Memory ? "in memory" : "in the file";
            const auto row = [&](const char* name, size_t rows, size_t at) {
                QTest::addRow("%s, %s", name, where) << residence << rows << at;
            };
            row("one full page, at its first row", Page, 0);
            row("one full page, in its middle", Page, Page / 2);
            row("one full page, at its last row", Page, Page - 1);
            row("one full page, at its end", Page, Page);
            row("a page short of one row, at its last row", Page - 1, Page - 2);
            row("a page and a row, at the second page's row", Page + 1, Page);
            row("a page and a row, at the first page's last row", Page + 1, Page - 1);
            row("two full pages, at the second's first row", 2 * Page, Page);
            row("two full pages, at the first's last row", 2 * Page, Page - 1);
        }
    }
    void insertAtAPagesEdge()
    {
        QFETCH(Residence, residence);
        QFETCH(size_t, rows);
        QFETCH(size_t, at);
        QTemporaryDir folder;
        Checked index(folder.path(), residence);
        index.Append(rows);
        index.Insert(at);
        QCOMPARE(index.Mismatch(), QString());
        index.Append(3);
        index.Set(at);
        QCOMPARE(index.Mismatch(), QString());
    }

    // Pages emptied by removals are dropped from the order and reused by the next split, and
    // rows found by searching the pages' first rows land where a division would not put them.
    void pagesEmptiedAndReused_data()
    {
        QTest::addColumn<Residence>("residence");
        QTest::newRow("in memory") << Residence::Memory;
        QTest::newRow("in the file") << Residence::File;
    }
    void pagesEmptiedAndReused()
    {
        QFETCH(Residence, residence);
        QTemporaryDir folder;
        Checked index(folder.path(), residence);
        index.Append(3 * Page);
        for (size_t i = 0; i < Page; ++i) // the second page, emptied from its last row
            index.Remove(2 * Page - 1 - i);
        QCOMPARE(index.Mismatch(), QString());
        index.Remove(0);
        index.Insert(Page - 1); // the first page has room
        index.Insert(0);
        index.Insert(0); // now full: splits into the block the emptied page left
        QCOMPARE(index.Mismatch(), QString());
        for (size_t i = 0; i < Page; ++i) // the last page, emptied from its end
            index.Remove(index.Count() - 1);
        index.Append(Page + 5);
        QCOMPARE(index.Mismatch(), QString());
        while (index.Count() > 1)
            index.Remove(index.Count() - 1);
        index.Remove(0); // the last page is kept, empty
        index.Append(2);
        index.Insert(1);
        QCOMPARE(index.Mismatch(), QString());
    }
};

QTEST_GUILESS_MAIN(TestRowIndex)
#include "tst_rowindex.moc"
