#include "app/TMainForm.h"
#include "check/CheckWindow.h"
#include "check/StructureCheck.h"
#include "platform/core/Translations.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/RowMarks.h"
#include "platform/widgets/TDBGrid.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <sqlite3.h>

using namespace TestSupport;

// The check of the whole dictionary from the menu, in the real window, on the shared
// fixture: acc_account has a key segment on field 999, which has no row; deal has no table.
namespace {

QList<QStringList> FindingRows(const FindingsModel& model)
{
    QList<QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << QStringList {model.index(row, 0).data().toString(), model.index(row, 1).data().toString(),
            model.index(row, 2).data().toString()};
    return rows;
}

const QList<QStringList> Expected = {
    {"acc_account", "", "Ключ 1: поле сегмента не описано в этой таблице"},
    {"deal", "", "Таблицы deal нет в базе данных"},
};

const QList<QStringList> DemoFaults = {
    {"acc_restriction", "t_date", "Байты 17–20 перекрывают поле t_amount (байты 9–18)"},
    {"cl_contact", "t_value", "Пропуск 3 байт между полем t_kind и этим полем"},
    {"cur_currency", "t_symbol", "В таблице cur_currency нет такого столбца"},
    {"dic_channel", "t_short", "Столбец t_short не описан в словаре"},
    {"dl_deal", "", "Ключ 2: поле сегмента не описано в этой таблице"},
};

// The contrast of two colours as the web's accessibility guidelines measure it.
double ContrastRatio(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void WaitForTheEnd(CheckWindow& window)
{
    QTRY_VERIFY_WITH_TIMEOUT(!window.Check().Running(), 10000);
}

} // namespace

class TestDictionaryCheck : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString database_;

private slots:
    void initTestCase() { database_ = CreateSqliteDatabase(dir_, DictionaryFixtureSql()); }

    void listsFindingsAndShowsTheirTable()
    {
        ErrorBoxCapture box;
        MainWindowFixture fixture(database_);
        TMainForm& f = fixture.Form();
        QVERIFY(!f.Check1->isEnabled());
        fixture.Open();
        QVERIFY(f.Check1->isEnabled());

        f.Check1->trigger();
        QVERIFY(f.FindingsWindow && f.FindingsWindow->isVisible());
        CheckWindow& window = *f.FindingsWindow;
        WaitForTheEnd(window);
        QCOMPARE(FindingRows(window.Model()), Expected);
        QCOMPARE(window.Status()->text(), QString("Проверено таблиц: 3 из 3, нарушений: 2"));

        // Ctrl+C in the list copies all of it, under a line of titles.
        window.View()->setFocus();
        QTest::keyClick(window.View(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QString("Таблица\tПоле\tНарушение\n"
                    "acc_account\t\tКлюч 1: поле сегмента не описано в этой таблице\n"
                    "deal\t\tТаблицы deal нет в базе данных\n"));

        // A double-click on a finding makes its table current in the list and shows it.
        const QRect cell = window.View()->visualRect(window.Model().index(1, 2));
        // A real double-click presses once before; the list acts on the row pressed first.
        QTest::mouseClick(window.View()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(window.View()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(f.DBGrid1->CurrentCell().data().toString(), QString("deal"));
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: deal"));
        QCOMPARE(f.CheckStatus->text(), QString("Нарушений описания: 1 · Таблицы deal нет в базе данных"));

        // A second run starts over rather than adding to the list.
        f.Check1->trigger();
        WaitForTheEnd(window);
        QCOMPARE(FindingRows(window.Model()), Expected);
        QCOMPARE(box.Texts(), QStringList());
    }

    // The demo's deliberate faults, which the README names, and nothing else.
    void findsTheDemosFaults()
    {
        QFile sql(DICTVIEW_DEMO_SQL);
        QVERIFY(sql.open(QIODevice::ReadOnly));
        QTemporaryDir dir;
        const QString path = dir.filePath("demo.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "demo");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // The demo is one script of statements that may span lines: SQLite's own reader runs it.
            sqlite3* handle = *static_cast<sqlite3**>(db.driver()->handle().data());
            QCOMPARE(sqlite3_exec(handle, sql.readAll().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            db.close();
        }
        QSqlDatabase::removeDatabase("demo");
        MainWindowFixture fixture(path);
        TMainForm& f = fixture.Form();
        fixture.Open();
        f.Check1->trigger();
        WaitForTheEnd(*f.FindingsWindow);
        QCOMPARE(FindingRows(f.FindingsWindow->Model()), DemoFaults);
    }

    void countFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("count");
        QTest::newRow("ru") << "ru_RU"
                            << "Нарушений описания: 3";
        QTest::newRow("uk") << "uk_UA"
                            << "Порушень опису: 3";
        QTest::newRow("de") << "de_DE"
                            << "Fehler in der Beschreibung: 3";
        QTest::newRow("fr") << "fr_FR"
                            << "Anomalies de description : 3";
        // Without a translation, the window's own language.
        QTest::newRow("en") << "en_US"
                            << "Нарушений описания: 3";
    }
    void countFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, count);
        Application::LoadTranslations(QLocale(locale));
        const QString text = StructureCheck::CountText(3);
        Application::LoadTranslations(QLocale(QLocale::English));
        QCOMPARE(text, count);
        QCOMPARE(StructureCheck::CountText(0), QString());
    }

    // A marked row stands out from the rows around it and keeps its text readable, on a light
    // theme and on a dark one.
    void warningBackgroundKeepsTheTextReadable_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(0x20, 0x20, 0x20) << QColor(0xe0, 0xe0, 0xe0);
    }
    void warningBackgroundKeepsTheTextReadable()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        QPalette palette;
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        const QColor warning = RowMarks::WarningBackground(palette);
        QVERIFY(ContrastRatio(warning, base) > 1.1);
        // The contrast that text needs to be read with ease.
        QVERIFY2(ContrastRatio(warning, text) >= 4.5, qPrintable(warning.name()));
    }

    // Alt+K runs the check; Alt+C stays Close's alone, which a second item on C would make
    // alternate between the two.
    void menuLettersStayApart()
    {
        MainWindowFixture fixture(database_);
        TMainForm& f = fixture.Form();
        fixture.Open();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QSignalSpy checks(f.Check1, &QAction::triggered);
        QSignalSpy closes(f.Close2, &QAction::triggered);
        QTest::keyClick(&f, Qt::Key_K, Qt::AltModifier);
        QCOMPARE(checks.count(), 1);
        f.FindingsWindow->close();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        for (int press = 1; press <= 2; ++press) {
            QTest::keyClick(&f, Qt::Key_C, Qt::AltModifier);
            QCOMPARE(closes.count(), press);
            // Close closed the window: shown again for the next press.
            f.show();
            f.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f));
        }
        QCOMPARE(checks.count(), 1);
    }

    void escapeStopsARunAndThenClosesTheWindow()
    {
        MainWindowFixture fixture(database_);
        TMainForm& f = fixture.Form();
        fixture.Open();
        f.Check1->trigger();
        CheckWindow& window = *f.FindingsWindow;
        QVERIFY(window.Check().Running());
        QTest::keyClick(window.View(), Qt::Key_Escape);
        QVERIFY(!window.Check().Running());
        QVERIFY(window.Status()->text().endsWith("Проверка остановлена"));
        QVERIFY(window.Check().TablesChecked() < 3);
        QVERIFY(window.isVisible());
        QTest::keyClick(window.View(), Qt::Key_Escape);
        QVERIFY(!window.isVisible());

        // An Open replaces the connection that a run reads: the run stops with it.
        f.Check1->trigger();
        QVERIFY(window.Check().Running());
        fixture.Open();
        QVERIFY(!window.Check().Running());
    }

    void aDictionaryThatCannotBeReadIsSaidInTheWindow()
    {
        ErrorBoxCapture box;
        const QString path = CreateSqliteDatabase(dir_, DictionaryFixtureSql(), "no-keys.db");
        MainWindowFixture fixture(path);
        TMainForm& f = fixture.Form();
        fixture.Open();
        ExecuteSqlite(path, "drop table fmt_keys;");
        f.Check1->trigger();
        CheckWindow& window = *f.FindingsWindow;
        WaitForTheEnd(window);
        QVERIFY2(window.Status()->text().contains("fmt_keys"), qPrintable(window.Status()->text()));
        QCOMPARE(box.Texts(), QStringList());
    }
};

QTEST_MAIN(TestDictionaryCheck)
#include "tst_dictionarycheck.moc"
