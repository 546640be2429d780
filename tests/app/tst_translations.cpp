/*
 * Loads one locale after another and compares the texts that the program then shows with those
 * written out in the data tables. The first test reads captions from widgets it builds; the second
 * provokes real failures and compares the exception messages and the row count line; the third
 * makes a SQLite lock time out, so that the driver's words end up inside a German sentence. The
 * loaded language and the connection limits are shared by the whole process, so a test that sets
 * them has to leave them as the next one expects.
 */
#include "app/TMainForm.h"
#include "browse/LoadStatus.h"
#include "browse/TableListRow.h"
#include "connection/ConnectionString.h"
#include "connection/PresetFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Translations.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/dataset/TField.h"
#include "platform/sql/Connections.h"
#include "platform/widgets/TFindDialog.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

// The language of the user's locale in Qt's own texts, in the find dialog's captions and in
// the program's own messages; the window's own texts and the messages that the system quotes
// stay as they are in every language, and a driver's text stays as the driver wrote it.
class TestTranslations : public QObject {
    Q_OBJECT

    // The message of what call throws; empty when it throws nothing.
    template <class Call>
    static QString MessageOf(Call call)
    {
        // Only Exception and what derives from it is caught; anything else goes on to QTest. A
        // call that fails to throw shows up as an empty string, which equals none of the expected
        // messages.
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }

    static QString ConnectionTo(const QString& path) { return BuildConnectionString(path, {}, {}); }

    static void OpenQuery(TADOQuery& query, const QString& path, const QString& sql)
    {
        query.SetConnectionString(ConnectionTo(path));
        query.SQLAdd(sql);
        query.Open();
    }

    static QStringList ContextMenuTexts()
    {
        QLineEdit editor;
        // The caller owns this menu. The pointer is declared after the editor and so is destroyed
        // before it; the other way round, the editor could delete the menu as its child and the
        // pointer would delete it again.
        std::unique_ptr<QMenu> menu(editor.createStandardContextMenu());
        QStringList texts;
        // Qt may append the shortcut to an action's text after a tab, so "&Copy\tCtrl+C" is cut to
        // "&Copy". The ampersand that marks the mnemonic stays and is part of the comparison.
        for (const QAction* action : menu->actions())
            texts << action->text().section(u'\t', 0, 0);
        return texts;
    }

private slots:
    // QTest calls this after each data row, failed ones included, so no test starts in the
    // language that the row before it loaded.
    void cleanup() { Application::LoadTranslations(QLocale(QLocale::English)); }

    // The column names must match the QFETCH names in the test below, and the values must follow
    // the order of the columns.
    void textsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("findNext");
        QTest::addColumn<QString>("matchCase");
        QTest::addColumn<QString>("cancelButton");
        QTest::addColumn<QString>("copy");
        QTest::newRow("ru") << "ru_RU" << "&Найти далее" << "С &учётом регистра" << "Отмена" << "&Копировать";
        QTest::newRow("uk") << "uk_UA" << "&Знайти далі" << "З &урахуванням регістру" << "Скасувати" << "&Копіювати";
        QTest::newRow("de") << "de_DE" << "&Weitersuchen" << "&Groß-/Kleinschreibung beachten" << "Abbrechen"
                            << "&Kopieren";
        QTest::newRow("fr") << "fr_FR" << "&Suivant" << "Respecter la &casse" << "Annuler" << "Cop&ier";
        QTest::newRow("en") << "en_US" << "&Find Next" << "Match &case" << "Cancel" << "&Copy";
        // A language that the find dialog has no captions for: Qt's texts in it, the dialog's as written.
        QTest::newRow("pl") << "pl_PL" << "&Find Next" << "Match &case" << "Anuluj" << "S&kopiuj";
    }
    void textsFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, findNext);
        QFETCH(QString, matchCase);
        QFETCH(QString, cancelButton);
        QFETCH(QString, copy);
        // The language is loaded before the dialog, the box and the form exist, so texts taken
        // while they are being built are already the right ones.
        Application::LoadTranslations(QLocale(locale));

        TFindDialog dialog("FindDialog2", nullptr);
        QCOMPARE(dialog.findChild<QPushButton*>("FindNext")->text(), findNext);
        QCOMPARE(dialog.findChild<QAbstractButton*>("MatchCase")->text(), matchCase);
        // The box is never shown: its Cancel caption comes from Qt's own translation, while the
        // question is passed in here and has to come back unchanged, even in a Russian locale.
        QMessageBox box(QMessageBox::Question, "Dictview", "Delete record?", QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), cancelButton);
        QCOMPARE(box.text(), QString("Delete record?"));
        // Qt's menu holds several actions, so it is enough that one of them has the expected text;
        // on failure the whole list is printed.
        QVERIFY2(ContextMenuTexts().contains(copy), qPrintable(ContextMenuTexts().join(", ")));

        TMainForm form;
        // These three are compared with fixed literals, not with columns of the data table,
        // because they are the same in each locale.
        QCOMPARE(form.Open1->text(), QString("&Open"));
        QCOMPARE(form.Close2->text(), QString("&Close"));
        QCOMPARE(form.windowTitle(), QString("Просмотр словаря Нолвин"));
    }

    // One message of each subsystem, raised by the real code: the data access layer, the
    // query objects and browsing; the texts that the system quotes, alongside them, stay.
    void messagesFollowTheLocale_data()
    {
        // The %1 in an expected text is filled in by the test: the missing file's path, the value
        // "abc", or the number of rows.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("fileNotFound");
        QTest::addColumn<QString>("notAnInteger");
        QTest::addColumn<QString>("tableListClosed");
        QTest::addColumn<QString>("rowCount");
        QTest::newRow("ru") << "ru_RU" << "Файл базы данных не найден: %1" << "«%1» не является допустимым целым числом"
                            << "Список таблиц не открыт" << "Строк: %1";
        QTest::newRow("uk") << "uk_UA" << "Файл бази даних не знайдено: %1" << "«%1» не є допустимим цілим числом"
                            << "Список таблиць не відкрито" << "Рядків: %1";
        QTest::newRow("de") << "de_DE" << "Datenbankdatei nicht gefunden: %1" << "„%1“ ist kein gültiger Ganzzahlwert"
                            << "Die Tabellenliste ist nicht geöffnet" << "Zeilen: %1";
        QTest::newRow("fr") << "fr_FR" << "Fichier de base de données introuvable : %1"
                            << "« %1 » n’est pas un entier valide" << "La liste des tables n’est pas ouverte"
                            << "Lignes : %1";
        // The status line is written in the window's own language, Russian.
        QTest::newRow("en") << "en_US" << "Database file not found: %1" << "'%1' is not a valid integer value"
                            << "The table list is not open" << "Строк: %1";
        QTest::newRow("pl") << "pl_PL" << "Database file not found: %1" << "'%1' is not a valid integer value"
                            << "The table list is not open" << "Строк: %1";
    }
    void messagesFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, fileNotFound);
        QFETCH(QString, notAnInteger);
        QFETCH(QString, tableListClosed);
        QFETCH(QString, rowCount);
        Application::LoadTranslations(QLocale(locale));
        QTemporaryDir dir;
        // The first row holds text that cannot be read as an integer, and the two rows give the
        // status line its count.
        const QString path = TestSupport::CreateSqliteDatabase(
            dir, "create table t (name text); insert into t values ('abc'); insert into t values ('x y');");

        // Nothing creates this file in the temporary directory, so opening must fail, and the
        // message must quote this very path.
        const QString missing = dir.filePath("missing.db");
        TADOQuery noFile("ADOQuery1");
        QCOMPARE(MessageOf([&] { OpenQuery(noFile, missing, "select * from t"); }), fileNotFound.arg(missing));

        TADOQuery query("ADOQuery2");
        QLabel status;
        // The label is bound before the query opens, so that it is there to take the count of that
        // load.
        BindLoadStatus(query, status);
        OpenQuery(query, path, "select name from t");
        // After opening, the current row is the first, so the conversion fails on 'abc'; with the
        // German row loaded the message is „abc“ ist kein gültiger Ganzzahlwert, and the status
        // line below reads Zeilen: 2.
        QCOMPARE(MessageOf([&] { query.FieldByName("name")->AsInteger(); }), notAnInteger.arg("abc"));
        QCOMPARE(status.text(), rowCount.arg(2));

        // This form is never opened, so both its table list and its ADOQuery1 are still closed for
        // the checks that follow.
        TMainForm form;
        QCOMPARE(MessageOf([&] { TableListRow::TableName(*form.DBGrid1); }), tableListClosed);

        // From here on the expected texts are English literals in each locale: the one for a file
        // that cannot be opened and the one for a closed dataset.
        QCOMPARE(MessageOf([&] { ReadPresetLines(dir.filePath("ConFile")); }),
            QString("Cannot open file %1").arg(dir.filePath("ConFile")));
        QCOMPARE(MessageOf([&] { form.ADOQuery1->First(); }),
            QString("ADOQuery1: Cannot perform this operation on a closed dataset"));
    }

    // The driver's own words inside a message of ours go in as they came, in any locale.
    void driverTextStaysInsideATranslatedMessage()
    {
        Application::LoadTranslations(QLocale(QLocale::German));
        // The limits hold for the whole process, so the old ones are kept to be put back at the
        // end.
        const Connections::Limits before = Connections::CurrentLimits();
        Connections::Limits shortWait = before;
        // One second keeps the test short, and it is the figure that the expected message quotes
        // as "1 s".
        shortWait.lockWait = std::chrono::seconds(1);
        Connections::SetLimits(shortWait);
        QTemporaryDir dir;
        const QString path = TestSupport::CreateSqliteDatabase(dir, "create table t (name text);");
        {
            // The inner block ends the life of the handle before removeDatabase is called; Qt
            // warns that a connection is still in use if a handle to it is left.
            QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            // With SQLite's default rollback journal an exclusive transaction shuts out readers
            // too. A plain begin would take no lock yet, and the select below would succeed.
            QSqlQuery(holder).exec("begin exclusive");
            TADOQuery query("ADOQuery4");
            QCOMPARE(MessageOf([&] { OpenQuery(query, path, "select name from t"); }),
                QString("Nach 1 s Warten auf Daten, die eine andere Sitzung gesperrt hält, aufgegeben: "
                        "database is locked"));
            holder.close();
        }
        QSqlDatabase::removeDatabase("holder");
        Connections::SetLimits(before);
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
