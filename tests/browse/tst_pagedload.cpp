#include "LoadTestSupport.h"
#include "support/EditingFixture.h"

#include <algorithm>

using namespace EditingTest;
using namespace LoadTest;

// A SQLite table with a rollback journal is loaded in pages that hold no lock between them.
// What the load claims at their edges: a reading told as changed only when another client
// committed between two pages, never for its first page; and the user's own row, written
// while the load runs, shown once wherever it falls beside the first row not yet read.
namespace {

// More rows than opening reads, so that the load goes on in slices.
constexpr int PagedRows = 2000;

enum class Key { RowNumber, WithoutRowid };

// The table "paged" made by create, with ids 2, 4, …, 2 × PagedRows: the odd ones are free,
// beside every row, for the user's.
QString EvenIdsSql(const QString& create)
{
    return create
        + QStringLiteral(";\ninsert into paged with recursive n(i) as (select 1 union all select i + 1 from n"
                         " where i < %1) select 2 * i, 'v' || i from n;\n")
              .arg(PagedRows);
}

// The connection of the query so named, which it keeps while it is open or closed.
QSqlDatabase QueryConnection(const QString& queryName)
{
    const QStringList names = QSqlDatabase::connectionNames().filter(QStringLiteral("/%1/").arg(queryName));
    if (names.size() != 1)
        qFatal("no one connection of %s", qPrintable(queryName));
    return QSqlDatabase::database(names.first());
}

// Ids in order, to compare with the table's whatever order the grid shows them in.
QList<qint64> Sorted(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(Key)

class TestPagedLoad : public QObject {
    Q_OBJECT

private slots:
    // A table of the query's own temporary schema, which no other connection sees, is read in
    // pages on the query's own connection, with no thread and no second look at the version
    // there: only another client's commit between two pages (to any table of the file) makes
    // the status line say the rows are no one reading, never the first page read.
    void onlyAnotherClientsCommitIsTold_data()
    {
        QTest::addColumn<bool>("otherCommits");
        QTest::newRow("no change") << false;
        QTest::newRow("another client commits") << true;
    }
    void onlyAnotherClientsCommitIsTold()
    {
        QFETCH(bool, otherCommits);
        Database db(Backend::SQLite);
        db.Execute("create table other(x);\n");
        TADOQuery query(QStringLiteral("ADOQuery4"));
        query.SetConnectionString(db.ConnectionString());
        // The query's connection exists once the query has opened on it, and stays when it closes.
        query.SQLAdd("select 1");
        query.Open();
        query.Close();
        TestSupport::ExecuteStatements(
            QueryConnection("ADOQuery4"), EvenIdsSql("create temp table paged(id integer primary key, v text)"));
        QLabel status;
        query.SetIncremental(true);
        query.SQLClear();
        query.SQLAdd("select * from paged");
        BindLoadStatus(query, status);
        query.Open();
        QVERIFY(query.Loading());
        if (otherCommits)
            TestSupport::ExecuteSqlite(db.Path(), "insert into other values (1)");
        QVERIFY(WaitFor([&] { return !query.Loading(); }));
        QCOMPARE(query.RecordCount(), PagedRows);
        QCOMPARE(query.LoadSawChanges(), otherCommits);
        QCOMPARE(status.text(),
            otherCommits ? QStringLiteral("Прочитано строк: %1 %2").arg(PagedRows).arg(ChangedNote)
                         : QStringLiteral("Строк: %1").arg(PagedRows));
    }

    // The user inserts a row through the grid's query while the load runs, just before,
    // exactly at or just after the first row the pages have not read yet: the grid holds it
    // already, and the pages that reach it pass it over.
    void ownInsertBesideThePagesEdgeShowsOnce_data()
    {
        QTest::addColumn<Key>("key");
        QTest::addColumn<int>("offset"); // from the first id not yet read
        const std::pair<Key, const char*> keys[] = {
            {Key::RowNumber, "row number"}, {Key::WithoutRowid, "without rowid"}};
        const std::pair<int, const char*> places[] = {{-2, "just before"}, {0, "exactly at"}, {2, "just after"}};
        for (const auto& [key, keyName] : keys)
            for (const auto& [offset, placeName] : places)
                QTest::addRow("%s, %s the first row not read", keyName, placeName) << key << offset;
    }
    void ownInsertBesideThePagesEdgeShowsOnce()
    {
        QFETCH(Key, key);
        QFETCH(int, offset);
        Database db(Backend::SQLite);
        db.Execute(EvenIdsSql(QStringLiteral("create table paged(id integer primary key, v text)")
            + (key == Key::WithoutRowid ? " without rowid" : "")));
        TestSupport::ErrorBoxCapture box;
        SliceLoad load(db.ConnectionString(), "paged");
        QVERIFY(load.query.Loading());
        // Opening read the first page on the window's thread; the load's own reads start with
        // the next slice, so the pages end here until the window takes more.
        const qint64 firstNotRead = Sorted(load.Ids()).last() + 1;
        QVERIFY(firstNotRead < 2 * PagedRows);

        const qint64 mine = firstNotRead + offset;
        load.query.Insert();
        load.query.Fields(0)->SetAsString(QString::number(mine));
        load.query.Fields(1)->SetAsString("mine");
        load.query.Post();
        QVERIFY(load.query.Loading());
        QVERIFY(load.Loaded());

        QCOMPARE(box.Texts(), QStringList());
        QList<qint64> stored;
        for (const QStringList& row : db.Read("select id from paged order by id"))
            stored << row.at(0).toLongLong();
        QVERIFY(stored.contains(mine));
        QCOMPARE(Sorted(load.Ids()), stored);
        QCOMPARE(load.status.text(), QStringLiteral("Строк: %1").arg(PagedRows + 1));
    }
};

QTEST_MAIN(TestPagedLoad)
#include "tst_pagedload.moc"
