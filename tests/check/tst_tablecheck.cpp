#include "app/TMainForm.h"
#include "check/CheckWindow.h"
#include "platform/widgets/RowMarks.h"
#include "support/EditingFixture.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

using EditingTest::Backend;
using namespace TestSupport;

// The check of the shown table on each backend: Enter on a table whose entry has the fault
// marks the rows concerned and counts the findings; Enter on a sound table beside it leaves
// no mark and an empty count.
namespace {

// Two tables: chk_good, whose entry is sound, and chk_bad, which each case describes.
const QString Dictionary = QStringLiteral(R"(
drop table if exists fmt_keys;
drop table if exists fmt_fields;
drop table if exists fmt_names;
drop table if exists chk_good;
drop table if exists chk_bad;
create table fmt_names(t_id integer primary key, t_name varchar(30), t_comment varchar(80));
create table fmt_fields(t_id integer primary key, t_fmtid integer, t_name varchar(30), t_comment varchar(80),
                        t_type integer, t_size integer, t_offset integer);
create table fmt_keys(t_fmtid integer, t_keynum integer, t_fmtfldid integer);
insert into fmt_names values (1, 'chk_good', 'в порядке');
insert into fmt_fields values (10, 1, 't_a', 'а', 1, 4, 0);
insert into fmt_fields values (11, 1, 't_b', 'б', 7, 10, 4);
insert into fmt_keys values (1, 0, 10);
insert into fmt_keys values (1, 1, 11);
create table chk_good(t_a integer, t_b varchar(10));
)");

// chk_bad's entry and table, sound but for what a case changes.
const QString SoundA = QStringLiteral("'t_a', 'а', 1, 4, 0");
const QString SoundB = QStringLiteral("'t_b', 'б', 7, 10, 4");
QString Fields(const QString& a = SoundA, const QString& b = SoundB)
{
    return QStringLiteral("insert into fmt_fields values (20, 2, %1);\ninsert into fmt_fields values (21, 2, %2);\n")
        .arg(a, b);
}
const QString BadName = QStringLiteral("insert into fmt_names values (2, 'chk_bad', 'с нарушением');\n");
const QString BadTable = QStringLiteral("create table chk_bad(t_a integer, t_b varchar(10));\n");
const QString BadKeys = QStringLiteral("insert into fmt_keys values (2, 0, 20);\n");

QString Connection(Backend backend, const QString& sqlitePath)
{
    switch (backend) {
    case Backend::QPSQL: return PostgresUrl();
    case Backend::ODBC: return OdbcDataSource();
    default: return sqlitePath;
    }
}

// Every marked row of a grid as "ROW TOOLTIP"; a marked row has the warning background,
// another row none.
QStringList Marks(const TDBGrid* grid)
{
    QStringList marks;
    const QAbstractItemModel* model = grid->DataSource();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString tip = model->index(row, 0).data(Qt::ToolTipRole).toString();
        const QVariant background = model->index(row, model->columnCount() - 1).data(Qt::BackgroundRole);
        if (tip.isEmpty() != !background.isValid())
            qWarning("row %d: tooltip and background disagree", row);
        if (!tip.isEmpty())
            marks << QString::number(row) + u' ' + tip;
    }
    return marks;
}

// SQLite's count of the schema's changes in the file.
int SchemaCookie(const QString& path)
{
    int cookie = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cookie"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("pragma schema_version")) && query.next())
            cookie = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cookie"));
    return cookie;
}

} // namespace

class TestTableCheck : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    int databases_ = 0;

    static void AddBackendRows(
        const char* name, const QString& sql, const QStringList& fields, const QStringList& keys, const QString& count)
    {
        for (Backend backend : {Backend::SQLite, Backend::QPSQL, Backend::ODBC})
            QTest::addRow("%s %s", EditingTest::BackendName(backend), name)
                << backend << sql << fields << keys << count;
    }

    // The main window over the backend's database, loaded afresh from the dictionary and sql.
    std::unique_ptr<MainWindowFixture> OpenWindow(Backend backend, const QString& sql)
    {
        QString path;
        if (backend == Backend::SQLite)
            path = CreateSqliteDatabase(dir_, Dictionary + sql, QStringLiteral("case%1.db").arg(++databases_));
        else
            ExecutePostgres(Dictionary + sql);
        const bool server = backend != Backend::SQLite;
        auto window = std::make_unique<MainWindowFixture>(
            Connection(backend, path), server ? PostgresUser() : QString(), server ? PostgresPassword() : QString());
        window->Open();
        return window;
    }

private slots:
    void cleanupTestCase()
    {
        // The server's dictionary is the other tests' fixture again.
        ExecutePostgres(DictionaryFixtureSql() + "drop table if exists chk_good;\ndrop table if exists chk_bad;\n");
    }

    void marksTheRowsOfEachFinding_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("count");
        const QStringList none;
        AddBackendRows("sound", BadName + BadTable + Fields() + BadKeys, none, none, "");
        AddBackendRows("overlap", BadName + BadTable + Fields(SoundA, "'t_b', 'б', 7, 10, 2") + BadKeys,
            {"1 Байты 2–11 перекрывают поле t_a (байты 0–3)"}, none, "Нарушений описания: 1");
        AddBackendRows("gap", BadName + BadTable + Fields(SoundA, "'t_b', 'б', 7, 10, 6") + BadKeys,
            {"1 Пропуск 2 байт между полем t_a и этим полем"}, none, "Нарушений описания: 1");
        AddBackendRows("negative size, no offset",
            BadName + BadTable + Fields("'t_a', 'а', 1, -4, 0", "'t_b', 'б', 7, 10, null") + BadKeys,
            {"0 Отрицательный размер -4", "1 Смещение не задано или не целое число"}, none, "Нарушений описания: 2");
        AddBackendRows("same name twice",
            BadName + BadTable + Fields() + "insert into fmt_fields values (22, 2, 't_b', 'б', 7, 10, 14);\n" + BadKeys,
            {"2 Поле с тем же именем уже описано"}, none, "Нарушений описания: 1");
        AddBackendRows("field the table lacks",
            BadName + BadTable + Fields() + "insert into fmt_fields values (22, 2, 't_c', 'в', 7, 2, 14);\n" + BadKeys,
            {"2 В таблице chk_bad нет такого столбца"}, none, "Нарушений описания: 1");
        AddBackendRows("column the dictionary lacks",
            BadName + "create table chk_bad(t_a integer, t_b varchar(10), t_c integer);\n" + Fields() + BadKeys, none,
            none, "Нарушений описания: 1 · Столбец t_c не описан в словаре");
        AddBackendRows("no such table", BadName + Fields() + BadKeys, none, none,
            "Нарушений описания: 1 · Таблицы chk_bad нет в базе данных");
        AddBackendRows("key on a missing field",
            BadName + BadTable + Fields() + BadKeys + "insert into fmt_keys values (2, 1, 999);\n", none,
            {"1 Ключ 1: поле сегмента не описано в этой таблице"}, "Нарушений описания: 1");
        AddBackendRows("two segments on one field",
            BadName + BadTable + Fields() + BadKeys + "insert into fmt_keys values (2, 0, 20);\n", none,
            {"1 Ключ 0: второй сегмент по тому же полю"}, "Нарушений описания: 1");
        // The schema is SQLite's main or PostgreSQL's public.
        AddBackendRows("name with its schema",
            "insert into fmt_names values (2, 'SCHEMA.chk_bad', 'с нарушением');\n" + BadTable
                + Fields(SoundA, "'t_b', 'б', 7, 10, 6") + BadKeys,
            {"1 Пропуск 2 байт между полем t_a и этим полем"}, none, "Нарушений описания: 1");
        AddBackendRows("name no statement can take",
            "insert into fmt_names values (2, 'chk bad', 'с нарушением');\n" + BadTable + Fields() + BadKeys, none,
            none,
            "Нарушений описания: 1 · Не удалось прочитать каталог базы данных: «chk bad» не годится как "
            "имя таблицы");
        // Written unquoted, T_A names the column t_a on every one of these databases.
        AddBackendRows("names in upper case",
            "insert into fmt_names values (2, 'CHK_BAD', 'с нарушением');\n" + BadTable + Fields("'T_A', 'а', 1, 4, 0")
                + BadKeys,
            none, none, "");
        // The catalogue's names are compared as the database folds them too: SQLite keeps the
        // case a column was made with and ignores it; PostgreSQL stores an unquoted name in
        // lower case, and a quoted one as written, which then no unquoted name reaches.
        AddBackendRows("column made in upper case",
            BadName + "create table chk_bad(T_A integer, t_b varchar(10));\n" + Fields() + BadKeys, none, none, "");
        const QString quoted =
            BadName + "create table chk_bad(\"T_a\" integer, t_b varchar(10));\n" + Fields() + BadKeys;
        QTest::newRow("sqlite quoted column in mixed case") << Backend::SQLite << quoted << none << none << "";
        for (Backend backend : {Backend::QPSQL, Backend::ODBC})
            QTest::addRow("%s quoted column in mixed case", EditingTest::BackendName(backend))
                << backend << quoted << QStringList {"0 В таблице chk_bad нет такого столбца"} << none
                << "Нарушений описания: 2 · Столбец T_a не описан в словаре";
    }

    void marksTheRowsOfEachFinding()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, sql);
        sql.replace("SCHEMA", backend == Backend::SQLite ? "main" : "public");
        QFETCH(QStringList, fields);
        QFETCH(QStringList, keys);
        QFETCH(QString, count);
        ErrorBoxCapture box;
        const std::unique_ptr<MainWindowFixture> window = OpenWindow(backend, sql);
        TMainForm& f = window->Form();

        SelectTable(f, "chk_good");
        PressKey(f, Qt::Key_Return);
        QCOMPARE(Marks(f.DBGrid2), QStringList());
        QCOMPARE(Marks(f.DBGrid3), QStringList());
        QCOMPARE(f.CheckStatus->text(), QString());
        QVERIFY(f.CheckStatus->isHidden());

        const QAbstractItemModel* list = f.DBGrid1->DataSource();
        SelectTable(f, list->index(list->index(0, 0).data() == "chk_good" ? 1 : 0, 0).data().toString());
        PressKey(f, Qt::Key_Return);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(Marks(f.DBGrid2), fields);
        QCOMPARE(Marks(f.DBGrid3), keys);
        QCOMPARE(f.CheckStatus->text(), count);
        QCOMPARE(f.CheckStatus->isHidden(), count.isEmpty());
    }

    // Columns read for one Enter are not taken for the next once another client has changed the
    // table: made where it was missing, given a column more, or (SQLite) its file replaced by
    // one whose schema counts as many changes.
    void catalogueChangesAreSeenOnTheNextEnter_data()
    {
        QTest::addColumn<Backend>("backend");
        for (Backend backend : {Backend::SQLite, Backend::QPSQL, Backend::ODBC})
            QTest::addRow("%s", EditingTest::BackendName(backend)) << backend;
    }
    void catalogueChangesAreSeenOnTheNextEnter()
    {
        QFETCH(Backend, backend);
        ErrorBoxCapture box;
        const QString sql = BadName + Fields() + BadKeys;
        const std::unique_ptr<MainWindowFixture> window = OpenWindow(backend, sql);
        const QString path = dir_.filePath(QStringLiteral("case%1.db").arg(databases_));
        const auto change = [&](const QString& statements) {
            if (backend == Backend::SQLite)
                ExecuteSqlite(path, statements);
            else
                ExecutePostgres(statements);
        };
        TMainForm& f = window->Form();
        SelectTable(f, "chk_bad");
        const auto enter = [&] {
            PressKey(f, Qt::Key_Return);
            return f.CheckStatus->text();
        };
        QCOMPARE(enter(), "Нарушений описания: 1 · Таблицы chk_bad нет в базе данных");
        QCOMPARE(enter(), "Нарушений описания: 1 · Таблицы chk_bad нет в базе данных");
        change(BadTable);
        QCOMPARE(enter(), QString());
        change("alter table chk_bad add column t_c integer;");
        QCOMPARE(enter(), "Нарушений описания: 1 · Столбец t_c не описан в словаре");
        if (backend == Backend::SQLite) {
            // The same changes, but t_d for t_c, in a file of its own put in the old one's place.
            const QString other = CreateSqliteDatabase(dir_, Dictionary + sql, QStringLiteral("replacement.db"));
            ExecuteSqlite(other, BadTable);
            ExecuteSqlite(other, "alter table chk_bad add column t_d integer;");
            QCOMPARE(SchemaCookie(other), SchemaCookie(path));
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(other, path));
            QCOMPARE(enter(), "Нарушений описания: 1 · Столбец t_d не описан в словаре");
        }
        QCOMPARE(box.Texts(), QStringList());
    }

    // The whole dictionary's check reads the same rows and the same catalogue on each backend.
    // With rows of a format the list does not hold read first, chk_bad's come after the
    // statements' first pieces.
    void checksTheWholeDictionary_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("rowsBefore");
        for (Backend backend : {Backend::SQLite, Backend::QPSQL, Backend::ODBC})
            for (int rowsBefore : {0, 700})
                QTest::addRow("%s, %d rows before", EditingTest::BackendName(backend), rowsBefore)
                    << backend << rowsBefore;
    }
    void checksTheWholeDictionary()
    {
        QFETCH(Backend, backend);
        QFETCH(int, rowsBefore);
        QStringList fields, keys;
        for (int i = 0; i < rowsBefore; ++i) {
            // Numbered below chk_bad's, so that they come first in SQLite's row order too.
            fields << QStringLiteral("(%1, 99, 'f%2', '', 1, 1, %2)").arg(-1 - i).arg(i);
            keys << QStringLiteral("(99, 0, %1)").arg(-1 - i);
        }
        const QString before = rowsBefore == 0 ? QString()
                                               : "insert into fmt_fields values " + fields.join(',') + ";\n"
                + "insert into fmt_keys values " + keys.join(',') + ";\n";
        ErrorBoxCapture box;
        const std::unique_ptr<MainWindowFixture> window =
            OpenWindow(backend, before + BadName + Fields(SoundA, "'t_b', 'б', 7, 10, 2") + BadKeys);
        TMainForm& f = window->Form();
        f.Check1->trigger();
        QTRY_VERIFY(!f.FindingsWindow->Check().Running());
        const FindingsModel& model = f.FindingsWindow->Model();
        QCOMPARE(model.Text(),
            QString("Таблица\tПоле\tНарушение\n"
                    "chk_bad\tt_b\tБайты 2–11 перекрывают поле t_a (байты 0–3)\n"
                    "chk_bad\t\tТаблицы chk_bad нет в базе данных\n"));
        QCOMPARE(box.Texts(), QStringList());
    }
};

QTEST_MAIN(TestTableCheck)
#include "tst_tablecheck.moc"
