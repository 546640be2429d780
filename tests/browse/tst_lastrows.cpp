#include "LoadTestSupport.h"
#include "support/EditingFixture.h"

#include <QAccessible>
#include <QScrollBar>
#include <QThread>
#include <algorithm>

using namespace EditingTest;
using namespace LoadTest;

namespace {

// Rows enough for a load that runs over many slices; opening reads only its first rows.
constexpr int TableRows = 200000;
// The rows Ctrl+End reads ahead of a load.
constexpr int AheadRows = 256;

enum class Journal { Rollback, Wal };

// A table of ids 1..TableRows, the id its row number, each with a text.
void MakeTable(Database& db, Journal journal, const QString& options = {})
{
    db.Execute(QStringLiteral("pragma journal_mode = %1;\n"
                              "drop table if exists t;\n"
                              "create table t(id integer primary key, v varchar(20))%2;\n"
                              "insert into t with recursive n(i) as (select 1 union all select i + 1 from n"
                              " where i < %3) select i, 'v' || i from n;\n")
                   .arg(journal == Journal::Wal ? "wal" : "delete", options)
                   .arg(TableRows));
}

// Rows as "id|v", as a separate SELECT gives them.
QStringList Selected(Database& db, const QString& select)
{
    QStringList rows;
    for (const auto& row : db.Read(select))
        rows << row.value(0) + u'|' + row.value(1);
    return rows;
}

// The table's last rows by row number, in their order.
QStringList LastRows(Database& db, int rows)
{
    QStringList last = Selected(db, QStringLiteral("select id, v from t order by rowid desc limit %1").arg(rows));
    std::reverse(last.begin(), last.end());
    return last;
}

// Rows first..last as the grid's model shows them.
QStringList Shown(const TDataSource& source, int first, int last)
{
    QStringList rows;
    for (int row = first; row <= last; ++row)
        rows << source.index(row, 0).data().toString() + u'|' + source.index(row, 1).data().toString();
    return rows;
}

// Lets the load read one slice.
void OneSlice()
{
    QApplication::processEvents();
}

// Slices until the count beside the load is in, the load still running.
void SlicesUntilCounted(TADOQuery& query)
{
    QThread::msleep(500);
    while (query.Loading() && !query.CountedRows()) {
        QThread::msleep(50);
        OneSlice();
    }
}

// A SQLite file holding t.
struct TableFile {
    Database db {Backend::SQLite};
    TableFile(Journal journal, const QString& options) { MakeTable(db, journal, options); }
};

// The load window opened on t, its first rows read; with counted, its count in too.
struct Opened : TableFile, LoadWindow {
    Opened(Journal journal, bool counted = false, const QString& sql = QStringLiteral("select * from t"),
        const QString& options = {})
        : TableFile(journal, options), LoadWindow(db.ConnectionString(), sql)
    {
        query.Open();
        if (counted)
            SlicesUntilCounted(query);
    }
    // Ctrl+End.
    void Jump() { Press(Qt::Key_End, Qt::ControlModifier); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(grid, key, modifiers); }
    int Rows() const { return query.RecordCount(); }
    // Whether the rows shown ahead of the load follow the rows read with no row twice.
    bool EachRowOnce() const
    {
        const int read = query.RowsRead();
        if (read == Rows())
            return true;
        return read == 0 || query.Buffer().ValueAt(read - 1, 0).toLongLong() < source.index(Rows() - AheadRows, 0).data().toLongLong();
    }
};

} // namespace

Q_DECLARE_METATYPE(Journal)

// Ctrl+End while a whole SQLite table loads by its row number shows the table's last rows at
// once, read-only, after the rows read and the rows not read yet; the load's own rows take
// their place once it reaches them.
class TestLastRows : public QObject {
    Q_OBJECT

private:
    static void journals()
    {
        QTest::addColumn<Journal>("journal");
        QTest::newRow("wal") << Journal::Wal;
        QTest::newRow("rollback") << Journal::Rollback;
    }

private slots:
    void lastRowsShownAtOnce_data()
    {
        QTest::addColumn<Journal>("journal");
        QTest::addColumn<bool>("counted");
        QTest::newRow("wal") << Journal::Wal << false;
        QTest::newRow("rollback") << Journal::Rollback << false;
        QTest::newRow("wal, counted") << Journal::Wal << true;
        QTest::newRow("rollback, counted") << Journal::Rollback << true;
    }
    void lastRowsShownAtOnce()
    {
        QFETCH(Journal, journal);
        QFETCH(bool, counted);
        Opened w(journal, counted);
        Database& db = w.db;
        QVERIFY(w.query.Loading());
        QCOMPARE(w.query.CountedRows().has_value(), counted);
        const int before = w.query.RowsRead();
        w.Jump();
        // The jump tells the views of the rows read since they last heard, too.
        const int read = w.query.RowsRead();
        QVERIFY(read >= before);

        // Rows not yet read stand between: as many as the count tells, else one for them all.
        const int unread = counted ? TableRows - read - AheadRows : 1;
        QCOMPARE(w.Rows(), read + unread + AheadRows);
        QCOMPARE(w.source.rowCount(), w.Rows());
        QCOMPARE(Shown(w.source, read + unread, w.Rows() - 1), LastRows(db, AheadRows));
        QCOMPARE(w.query.RecNo(), w.Rows());
        QCOMPARE(w.query.FieldByName("id")->AsString(), QString::number(TableRows));
        QCOMPARE(w.grid->CurrentCell().row(), w.Rows() - 1);
        QVERIFY(!w.grid->CellRect(w.Rows() - 1, 0).isEmpty());
        QCOMPARE(w.grid->RowScrollBar()->maximum(), w.Rows() - w.grid->RowsInView());
        QCOMPARE(w.status->text(), counted ? QStringLiteral("Загружено строк: %1 из %2…").arg(read).arg(TableRows)
                                          : QStringLiteral("Загружено строк: %1…").arg(read));
        // Rows not read yet show and tell no values, and take no edit; neither do the rows ahead.
        for (const int row : {read, read + unread - 1}) {
            QVERIFY(w.query.RowUnread(row));
            QCOMPARE(w.source.index(row, 1).data(), QVariant());
            QCOMPARE(w.source.index(row, 1).data(Qt::ToolTipRole).toString(), TDataSource::UnreadTip());
            QVERIFY(!(w.source.flags(w.source.index(row, 1)) & Qt::ItemIsEditable));
        }
        QVERIFY(!(w.source.flags(w.source.index(w.Rows() - 1, 1)) & Qt::ItemIsEditable));
        QVERIFY(w.source.flags(w.source.index(read - 1, 1)) & Qt::ItemIsEditable);
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(w.grid)->tableInterface();
        QCOMPARE(table->rowCount(), w.Rows());
        QCOMPARE(table->cellAt(read, 1)->text(QAccessible::Name), QString());
        QCOMPARE(table->cellAt(w.Rows() - 1, 1)->text(QAccessible::Name), QStringLiteral("v%1").arg(TableRows));
        // Up from the first row ahead reaches the rows not read yet.
        w.grid->SetCurrentCell(read + unread, 0);
        w.Press(Qt::Key_Up);
        QCOMPARE(w.query.CurrentRow(), read + unread - 1);
    }

    // The load reaching the rows shown ahead reads through them: each row shows once, in its
    // place, the last row stays current, and the count at the end is the table's.
    void loadReachesTheLastRows_data()
    {
        lastRowsShownAtOnce_data();
    }
    void loadReachesTheLastRows()
    {
        QFETCH(Journal, journal);
        QFETCH(bool, counted);
        Opened w(journal, counted);
        Database& db = w.db;
        w.Jump();
        QVERIFY(w.Rows() > w.query.RowsRead());
        while (w.query.Loading()) {
            OneSlice();
            QVERIFY2(w.EachRowOnce(), qPrintable(QString::number(w.query.RowsRead())));
            QCOMPARE(w.source.rowCount(), w.Rows());
            QCOMPARE(w.query.FieldByName("id")->AsString(), QString::number(TableRows));
            if (counted && w.query.CountedRows())
                QCOMPARE(w.Rows(), TableRows);
        }
        QCOMPARE(w.Rows(), TableRows);
        QCOMPARE(w.query.RowsRead(), TableRows);
        QCOMPARE(w.query.RecNo(), TableRows);
        QCOMPARE(Shown(w.source, 0, TableRows - 1), Selected(db, QStringLiteral("select id, v from t order by id")));
        QCOMPARE(w.status->text(), QStringLiteral("Строк: %1").arg(TableRows));
        // After the load Ctrl+End goes to the last row, as ever.
        w.Press(Qt::Key_Home, Qt::ControlModifier);
        w.Jump();
        QCOMPARE(w.query.RecNo(), TableRows);
        QCOMPARE(w.Rows(), TableRows);
    }

    // A row shown ahead, or one not read yet, takes no edit, insert or delete: each is refused
    // with a word on why, and the table stays as it was.
    void editsAheadAreRefused_data()
    {
        QTest::addColumn<Journal>("journal");
        QTest::addColumn<int>("fromEnd");    // the current row, counted back from the last
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const struct {
            const char* name;
            int fromEnd;
            int key;
            Qt::KeyboardModifiers modifiers;
        } cases[] = {
            {"typing in a row ahead", 0, Qt::Key_X, Qt::NoModifier},
            {"F2 in a row ahead", AheadRows - 1, Qt::Key_F2, Qt::NoModifier},
            {"deleting a row ahead", 0, Qt::Key_Delete, Qt::ControlModifier},
            {"inserting before a row ahead", 0, Qt::Key_Insert, Qt::NoModifier},
            {"typing in a row not read", AheadRows, Qt::Key_X, Qt::NoModifier},
        };
        for (const Journal journal : {Journal::Wal, Journal::Rollback})
            for (const auto& c : cases)
                QTest::addRow("%s, %s", journal == Journal::Wal ? "wal" : "rollback", c.name)
                    << journal << c.fromEnd << c.key << int(c.modifiers);
    }
    void editsAheadAreRefused()
    {
        QFETCH(Journal, journal);
        QFETCH(int, fromEnd);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TestSupport::ErrorBoxCapture box;
        Opened w(journal);
        Database& db = w.db;
        const QStringList before = Selected(db, QStringLiteral("select id, v from t order by id"));
        TDBGrid::ConfirmDelete = [](const QString&) { return true; };
        w.Jump();
        const int row = w.Rows() - 1 - fromEnd;
        w.grid->SetCurrentCell(row, 1);
        QCOMPARE(w.query.CurrentRow(), row);
        const int rows = w.Rows();
        w.Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(box.Texts().size(), 1);
        QVERIFY2(box.Texts().value(0).contains(QStringLiteral("not read yet")), qPrintable(box.Texts().value(0)));
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QVERIFY(!w.grid->indexWidget(w.grid->currentIndex()));
        QCOMPARE(w.Rows(), rows);
        QCOMPARE(w.query.CurrentRow(), row);
        QVERIFY(w.Loaded());
        QCOMPARE(Selected(db, QStringLiteral("select id, v from t order by id")), before);
        QCOMPARE(w.Rows(), TableRows);
    }

    // Another client's rows added at the end while the load runs: a snapshot's rows ahead and
    // its load never show them; pages read on past the rows ahead to the table's new end, the
    // rows ahead given way to the pages' own, and say the table changed.
    void otherClientAddsAtTheEnd_data()
    {
        journals();
    }
    void otherClientAddsAtTheEnd()
    {
        QFETCH(Journal, journal);
        Opened w(journal);
        w.Jump();
        const QStringList ahead = LastRows(w.db, AheadRows);
        // More than the rows before them, so that pages go on for a while after they reach the
        // rows ahead, and the views hear of rows read meanwhile.
        constexpr int Added = 3 * TableRows;
        TestSupport::ExecuteSqlite(w.db.Path(),
            QStringLiteral("insert into t with recursive n(i) as (select %1 union all select i + 1 from n where i < %2)"
                           " select i, 'new' from n")
                .arg(TableRows + 1)
                .arg(TableRows + Added));
        OneSlice();
        QCOMPARE(Shown(w.source, w.Rows() - AheadRows, w.Rows() - 1), ahead);
        // Ctrl+End once more shows the same rows ahead: they are read once a load.
        w.Press(Qt::Key_Home, Qt::ControlModifier);
        w.Jump();
        QCOMPARE(Shown(w.source, w.Rows() - AheadRows, w.Rows() - 1), ahead);
        while (w.query.Loading()) {
            OneSlice();
            QVERIFY2(w.EachRowOnce(), qPrintable(QString::number(w.query.RowsRead())));
            QCOMPARE(w.source.rowCount(), w.Rows());
        }
        const bool paged = journal == Journal::Rollback;
        const int rows = paged ? TableRows + Added : TableRows;
        QCOMPARE(w.Rows(), rows);
        // The row Ctrl+End went to stays current, the pages' own in its place.
        QCOMPARE(w.query.FieldByName("id")->AsString(), QString::number(TableRows));
        QCOMPARE(w.query.RecNo(), TableRows);
        QCOMPARE(Shown(w.source, 0, rows - 1),
            Selected(w.db, QStringLiteral("select id, v from t where id <= %1 order by id").arg(rows)));
        QCOMPARE(w.status->text(),
            paged ? QStringLiteral("Прочитано строк: %1 (другой клиент менял базу во время загрузки: строки могут"
                                   " повторяться или отсутствовать)").arg(rows)
                  : QStringLiteral("Строк: %1").arg(rows));
    }

    // Esc, F5 again and closing drop the rows shown ahead: what stays is the rows read.
    void stopReloadAndCloseDropTheLastRows_data()
    {
        journals();
    }
    void stopReloadAndCloseDropTheLastRows()
    {
        QFETCH(Journal, journal);
        Opened w(journal);
        w.Jump();
        const int read = w.query.RowsRead();
        w.Press(Qt::Key_Escape);
        QVERIFY(!w.query.Loading());
        QCOMPARE(w.Rows(), read);
        QCOMPARE(w.source.rowCount(), read);
        QCOMPARE(w.query.RecNo(), read);
        QCOMPARE(Shown(w.source, 0, read - 1), Selected(w.db, QStringLiteral("select id, v from t where id <= %1").arg(read)));
        QCOMPARE(w.grid->RowScrollBar()->maximum(), read - w.grid->RowsInView());
        QCOMPARE(w.status->text(), QStringLiteral("Загрузка остановлена, строк: %1").arg(read));

        w.query.Close();
        w.query.Open();
        QCOMPARE(w.Rows(), read);
        w.Jump();
        QVERIFY(w.Rows() > read);
        w.query.Close();
        w.query.Open();
        QCOMPARE(w.Rows(), read);
        QCOMPARE(w.query.RecNo(), 1);
        QCOMPARE(w.source.rowCount(), read);
    }

    // Where the load cannot read a table's last rows apart, Ctrl+End goes to the last row read.
    void otherLoadsEndAtTheLastRowRead_data()
    {
        QTest::addColumn<Journal>("journal");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("sql");
        for (const Journal journal : {Journal::Wal, Journal::Rollback}) {
            const char* name = journal == Journal::Wal ? "wal" : "rollback";
            QTest::addRow("%s, a query", name) << journal << QString() << QStringLiteral("select * from t where id > 0");
            QTest::addRow("%s, no row numbers", name)
                << journal << QStringLiteral(" without rowid") << QStringLiteral("select * from t");
        }
    }
    void otherLoadsEndAtTheLastRowRead()
    {
        QFETCH(Journal, journal);
        QFETCH(QString, options);
        QFETCH(QString, sql);
        Opened w(journal, false, sql, options);
        QVERIFY(w.query.Loading());
        OneSlice();
        w.Jump();
        QCOMPARE(w.Rows(), w.query.RowsRead());
        QCOMPARE(w.query.RecNo(), w.query.RowsRead());
    }
};

QTEST_MAIN(TestLastRows)
#include "tst_lastrows.moc"
