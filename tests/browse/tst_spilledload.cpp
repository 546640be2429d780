#include "LoadTestSupport.h"
#include "support/EditingFixture.h"

#include <QScrollBar>
#include <algorithm>
#include <csignal>
#include <numeric>
#include <optional>
#include <sys/resource.h>

using namespace EditingTest;
using namespace LoadTest;

namespace {

// Rows enough for a second page of the row index and several chunks of cells, few enough to
// load in a second or two on every backend.
constexpr int TableRows = 40000;

// Every chunk of cells and every page of the row index but the newest in the spill file, the
// fewest of them mapped at once: the rows read at the start, the middle and the end are each
// mapped again from the file.
RecordBuffer::Residence Spilling()
{
    return {0, 0, RecordBuffer::MinMappedChunks, 2, {}};
}

bool IsSqlite(Backend backend)
{
    return backend == Backend::SQLite || backend == Backend::OdbcSqlite;
}

// The test's tables on one backend, made in its dialect, and another client's writes to them.
class BigDatabase {
public:
    BigDatabase(Backend backend, bool wal) : backend_(backend), db_(backend)
    {
        if (wal)
            db_.Execute("pragma journal_mode = wal;\n");
    }

    Database& Db() { return db_; }
    QString ConnectionString() const { return db_.ConnectionString(); }

    // big_result: ids 1..TableRows with a key; numbers at 64-bit sizes, texts of many lengths
    // with characters of two, three and four UTF-8 bytes, reals, and NULLs in every column
    // but the key. No real is whole: the SQLite ODBC driver gives a whole one as "182.0",
    // which the grid shows as the driver gave it.
    void CreateResult()
    {
        const QString types = IsSqlite(backend_)
            ? QStringLiteral("id integer primary key, amount integer, name varchar(400), ratio real")
            : QStringLiteral("id bigint primary key, amount bigint, name varchar(400), ratio float8");
        db_.Execute(
            QStringLiteral("drop table if exists big_result;\n"
                           "create table big_result(%1);\n"
                           "%2;\n")
                .arg(types,
                    Numbered(QStringLiteral("big_result"),
                        QStringLiteral("g, case when g % 3 = 0 then null else g * 100000000007 * (1 - 2 * (g % 2))"
                                       " end, case when g % 7 = 0 then null else 'Ёлка №' || g || ' 𝄞 ' || %1 end,"
                                       " case when g % 5 = 0 then null else (2 * g + 1) / 16.0 end")
                            .arg(Repeated(QStringLiteral("ж"), QStringLiteral("50 + g % 100"))))));
    }

    // big_noaddress: rows that nothing but their values tells apart, each id in three columns
    // named as SQLite names a row number, and a second row just like the one of id TwinId.
    // On SQLite a table whose columns hide its row number; on PostgreSQL a view, which has
    // no row address of its own.
    static constexpr int TwinId = TableRows - 100;
    void CreateWithoutAddress()
    {
        const bool sqlite = IsSqlite(backend_);
        const QString rows = sqlite ? QStringLiteral("big_noaddress") : QStringLiteral("big_noaddress_rows");
        db_.Execute(
            QStringLiteral("%1"
                           "drop table if exists %2;\n"
                           "create table %2(rowid bigint, _rowid_ bigint, oid bigint, name varchar(40));\n"
                           "%3;\n"
                           "insert into %2 select * from %2 where rowid = %4;\n"
                           "%5")
                .arg(sqlite ? QString() : QStringLiteral("drop view if exists big_noaddress;\n"), rows,
                    Numbered(rows, QStringLiteral("g, g, g, 'Ёлка №' || g")))
                .arg(TwinId)
                .arg(sqlite ? QString()
                            : QStringLiteral("create view big_noaddress as select * from big_noaddress_rows;\n")));
    }

    // Changes the database as another program would, in one transaction, on a connection
    // that waits for no lock.
    void AnotherClient(const QString& sql)
    {
        const QString transaction = QStringLiteral("begin;\n%1;\ncommit;\n").arg(sql);
        if (backend_ == Backend::SQLite)
            TestSupport::ExecuteSqlite(db_.Path(), transaction);
        else if (backend_ == Backend::OdbcSqlite)
            TestSupport::ExecuteSqlite(TestSupport::OdbcSqlitePath(), transaction);
        else
            db_.Execute(transaction);
    }

private:
    // An insert of the rows g = 1..TableRows into table, each made of values.
    QString Numbered(const QString& table, const QString& values) const
    {
        return IsSqlite(backend_)
            ? QStringLiteral("insert into %1 with recursive n(g) as (select 1 union all select g + 1 from n"
                             " where g < %3) select %2 from n")
                  .arg(table, values)
                  .arg(TableRows)
            : QStringLiteral("insert into %1 select %2 from generate_series(1, %3) g")
                  .arg(table, values)
                  .arg(TableRows);
    }
    QString Repeated(const QString& text, const QString& times) const
    {
        return IsSqlite(backend_) ? QStringLiteral("replace(hex(zeroblob(%2)), '00', '%1')").arg(text, times)
                                  : QStringLiteral("repeat('%1', %2)").arg(text, times);
    }

    Backend backend_;
    Database db_;
};

// What a separate select reads of each row, by id, as the grid shows it (NULL empty: no
// text of the tables is empty).
QHash<QString, QStringList> RowsById(Database& db, const QString& table)
{
    QHash<QString, QStringList> rows;
    for (QStringList row : db.Read(QStringLiteral("select * from %1").arg(table))) {
        for (QString& value : row)
            if (value == QLatin1String("<null>"))
                value.clear();
        rows.insert(row.at(0), row);
    }
    return rows;
}

QStringList Shown(const GridWindow& w, int row)
{
    QStringList cells;
    for (int column = 0; column < w.source.columnCount(); ++column)
        cells << w.Cell(row, column);
    return cells;
}

// Rows far apart in the order a user jumps: the first, the last, the middle, back to the
// start, and every 97th on the way down.
QList<int> Jumps(int rows)
{
    QList<int> jumps {0, rows - 1, rows / 2, 1, rows - 2, rows / 2 + 1, rows / 2 - 1};
    for (int row = 0; row < rows; row += 97)
        jumps << row;
    return jumps;
}

// While it lives, no file of the process may grow past the given bytes, and a write past them
// gets the signal's default action, which ends the process: only the program's own handling
// of the signal keeps the test alive.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &kept_);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit = kept_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &kept_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit kept_ {};
};

const QString Complete = QStringLiteral("Строк: %1");
const QString Stopped = QStringLiteral("Загрузка остановлена, строк: %1");
const QString Warned =
    QStringLiteral("Прочитано строк: %1 (другой клиент менял базу во время загрузки: строки могут повторяться или "
                   "отсутствовать)");

} // namespace

Q_DECLARE_METATYPE(Backend)

// A result far past the query's memory, loaded by F5's statement on each backend: the rows go
// on in the spill file below every backend's row source, and reading, editing, another
// client's changes and a table without a row address behave as with a result held whole.
class TestSpilledLoad : public QObject {
    Q_OBJECT

private slots:
    // SQLite reads a table in pages by its row address with a rollback journal, and in one
    // read transaction in WAL mode; the others read through a statement of their own.
    void backends_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("wal");
        QTest::newRow("sqlite rollback") << Backend::SQLite << false;
        QTest::newRow("sqlite wal") << Backend::SQLite << true;
        QTest::newRow("qpsql") << Backend::QPSQL << false;
        QTest::newRow("psqlodbc") << Backend::ODBC << false;
        QTest::newRow("sqlite odbc") << Backend::OdbcSqlite << false;
    }

    // Rows read back from the spill file at the start, the middle and the end hold exactly
    // what a separate select reads; an edit and a delete far down go to their rows, and the
    // grid counts the rows the table holds.
    void spilledRowsReadAndWriteBack_data() { backends_data(); }
    void spilledRowsReadAndWriteBack()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, wal);
        TestSupport::ErrorBoxCapture box;
        const DeleteAnswer yes(true);
        BigDatabase big(backend, wal);
        big.CreateResult();
        auto table = RowsById(big.Db(), "big_result");
        GridWindow w(big.ConnectionString(), "select * from big_result", true, Spilling());
        QVERIFY(!w.query.LoadCut());
        QCOMPARE(w.RowCount(), TableRows);
        const auto compareRows = [&](const QList<int>& rows) {
            for (const int row : rows) {
                const QStringList shown = Shown(w, row);
                QVERIFY2(shown == table.value(shown.at(0)),
                    qPrintable(QStringLiteral("row %1: %2").arg(row).arg(shown.join(u'|'))));
            }
        };
        compareRows(Jumps(TableRows));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Shown(w, 2), QStringList({"3", "", "Ёлка №3 𝄞 " + QString(53, u'ж'), "0.4375"}));
        QCOMPARE(Shown(w, 4), QStringList({"5", "-500000000035", "Ёлка №5 𝄞 " + QString(55, u'ж'), ""}));
        QCOMPARE(Shown(w, 6), QStringList({"7", "-700000000049", "", "0.9375"}));

        const int edited = TableRows * 3 / 4;
        const QString editedId = w.Cell(edited, 0);
        w.grid->SetCurrentCell(edited, 2);
        w.Type("Ёлка изменена 𝄞");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        const int deleted = TableRows - 3;
        const QString deletedId = w.Cell(deleted, 0);
        w.grid->SetCurrentCell(deleted, 1);
        w.Press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.Texts(), QStringList());

        QCOMPARE(big.Db().Read("select name from big_result where id = " + editedId), Rows({{"Ёлка изменена 𝄞"}}));
        QCOMPARE(big.Db().Read("select count(*) from big_result where id = " + deletedId), Rows({{"0"}}));
        table = RowsById(big.Db(), "big_result");
        QCOMPARE(table.size(), TableRows - 1);
        QCOMPARE(w.RowCount(), TableRows - 1);
        QCOMPARE(w.grid->RowScrollBar()->maximum(), TableRows - 1 - w.grid->RowsInView());
        QCOMPARE(w.Cell(edited, 2), QString("Ёлка изменена 𝄞"));
        QCOMPARE(w.Cell(deleted, 0), QString::number(TableRows - 1));
        compareRows({0, edited - 1, edited, edited + 1, deleted - 1, deleted, TableRows - 2});
    }

    // Another client inserts, deletes and re-keys rows, some already read and some not,
    // while the load is between two of its pieces. A load that reads one state of the table
    // shows that state, each row once, as complete; SQLite's pages with a rollback journal
    // read on in the changed table and say that the rows are no one state of it.
    void anotherClientBetweenBlocks_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("oneState");
        QTest::newRow("sqlite rollback") << Backend::SQLite << false << false;
        QTest::newRow("sqlite wal") << Backend::SQLite << true << true;
        QTest::newRow("qpsql") << Backend::QPSQL << false << true;
        QTest::newRow("psqlodbc") << Backend::ODBC << false << true;
        QTest::newRow("sqlite odbc") << Backend::OdbcSqlite << false << true;
    }
    void anotherClientBetweenBlocks()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, wal);
        QFETCH(bool, oneState);
        TestSupport::ErrorBoxCapture box;
        BigDatabase big(backend, wal);
        big.CreateResult();
        LoadWindow w(big.ConnectionString(), "select * from big_result", Spilling());
        w.query.Open();
        FirstRowsIn(w.query);
        QVERIFY(w.query.Loading());
        // The rows re-keyed and deleted at the start are read, those at the end are not.
        QVERIFY2(w.query.RecordCount() >= 40 && w.query.RecordCount() < TableRows - 40,
            qPrintable(QString::number(w.query.RecordCount())));
        // Rows unread deleted and re-keyed behind the read ones, rows read re-keyed ahead of
        // the unread ones, and new rows past the last.
        big.AnotherClient(QStringLiteral("delete from big_result where id between 20 and 29 or id between %1 and %2;\n"
                                         "update big_result set id = -id where id > %3;\n"
                                         "update big_result set id = id + %4 where id between 30 and 39;\n"
                                         "insert into big_result(id, name) select id + %5, 'new' from big_result"
                                         " where id between 1 and 10")
                              .arg(TableRows - 29)
                              .arg(TableRows - 20)
                              .arg(TableRows - 10)
                              .arg(TableRows * 10)
                              .arg(TableRows));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(w.Loaded());
        QVERIFY(!w.query.LoadCut());
        QCOMPARE(box.Texts(), QStringList());

        const int count = w.source.rowCount();
        QCOMPARE(count, w.query.RecordCount());
        if (!oneState) {
            QCOMPARE(w.status->text(), Warned.arg(count));
            return;
        }
        QCOMPARE(w.status->text(), Complete.arg(TableRows));
        QList<qint64> ids;
        for (int row = 0; row < count; ++row)
            ids << w.source.index(row, 0).data().toLongLong();
        std::sort(ids.begin(), ids.end());
        QList<qint64> before(TableRows);
        std::iota(before.begin(), before.end(), 1);
        QCOMPARE(ids, before);
    }

    // A file-size limit that the spill file outgrows ends the load as a full disk does: the
    // rows read are kept and shown as the table holds them, and the status line says that
    // the load stopped, with no error box, as after Esc.
    void fileSizeLimitStopsTheLoad_data() { backends_data(); }
    void fileSizeLimitStopsTheLoad()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, wal);
        TestSupport::ErrorBoxCapture box;
        BigDatabase big(backend, wal);
        big.CreateResult();
        const auto table = RowsById(big.Db(), "big_result");
        std::optional<GridWindow> w;
        {
            // Half a chunk of cells: the load stops within its first writes to the file.
            const FileSizeLimit limit(rlim_t(1) << 20);
            w.emplace(big.ConnectionString(), "select * from big_result", true, Spilling());
        }
        QLabel status;
        BindLoadStatus(w->query, status);
        const int read = w->RowCount();
        QVERIFY(w->query.LoadCut());
        QVERIFY2(read > 0 && read < TableRows, qPrintable(QString::number(read)));
        QCOMPARE(status.text(), Stopped.arg(read));
        for (const int row : Jumps(read)) {
            const QStringList shown = Shown(*w, row);
            QVERIFY2(shown == table.value(shown.at(0)),
                qPrintable(QStringLiteral("row %1: %2").arg(row).arg(shown.join(u'|'))));
        }
        QCOMPARE(box.Texts(), QStringList());
    }

    // A table that nothing but its values tells apart is read to its end, as complete; a row
    // far down is changed and another deleted, each found by its values, and a row that has
    // a twin is left as it is, with the error that says why.
    void tableWithoutRowAddress_data() { backends_data(); }
    void tableWithoutRowAddress()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, wal);
        TestSupport::ErrorBoxCapture box;
        const DeleteAnswer yes(true);
        BigDatabase big(backend, wal);
        big.CreateWithoutAddress();
        GridWindow w(big.ConnectionString(), "select * from big_noaddress", true, Spilling());
        QLabel status;
        BindLoadStatus(w.query, status);
        QVERIFY(!w.query.LoadCut());
        QCOMPARE(w.RowCount(), TableRows + 1);
        QCOMPARE(status.text(), Complete.arg(TableRows + 1));
        const auto table = RowsById(big.Db(), "big_noaddress");
        QCOMPARE(Shown(w, 0), table.value("1"));
        QCOMPARE(Shown(w, TableRows / 2), table.value(QString::number(TableRows / 2 + 1)));
        QCOMPARE(Shown(w, TableRows - 1), table.value(QString::number(TableRows)));
        QCOMPARE(Shown(w, TableRows), table.value(QString::number(BigDatabase::TwinId)));

        const int changed = TableRows / 2;
        w.grid->SetCurrentCell(changed, 3);
        w.Type("changed");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(big.Db().Read(QStringLiteral("select name from big_noaddress where rowid = %1").arg(changed + 1)),
            Rows({{"changed"}}));

        const int twin = BigDatabase::TwinId - 1;
        w.grid->SetCurrentCell(twin, 3);
        w.Type("twin");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(),
            QStringList("The row cannot be identified uniquely: 2 rows matched it, so nothing was changed."));
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
        w.Press(Qt::Key_Escape);
        box.Clear();

        const int deleted = TableRows - 2;
        w.grid->SetCurrentCell(deleted, 0);
        w.Press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(big.Db().Read(QStringLiteral("select count(*) from big_noaddress where rowid = %1").arg(deleted + 1)),
            Rows({{"0"}}));
        QCOMPARE(
            big.Db().Read(QStringLiteral("select count(*), count(distinct name) from big_noaddress where rowid = %1")
                              .arg(BigDatabase::TwinId)),
            Rows({{"2", "1"}}));
        QCOMPARE(w.RowCount(), TableRows);
        QCOMPARE(status.text(), Complete.arg(TableRows));
        QCOMPARE(w.Cell(deleted, 0), QString::number(TableRows));
    }
};

QTEST_MAIN(TestSpilledLoad)
#include "tst_spilledload.moc"
