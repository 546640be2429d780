#include "app/TMainForm.h"
#include "platform/core/Translations.h"
#include "platform/widgets/TFindDialog.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// The language of the user's locale in Qt's own texts and in the find dialog's captions;
// the window's own texts stay as they are in every language.
class TestTranslations : public QObject {
    Q_OBJECT

    static QStringList ContextMenuTexts()
    {
        QLineEdit editor;
        std::unique_ptr<QMenu> menu(editor.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text().section(u'\t', 0, 0);
        return texts;
    }

private slots:
    void cleanup() { Application::LoadTranslations(QLocale(QLocale::English)); }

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
        Application::LoadTranslations(QLocale(locale));

        TFindDialog dialog("FindDialog2", nullptr);
        QCOMPARE(dialog.findChild<QPushButton*>("FindNext")->text(), findNext);
        QCOMPARE(dialog.findChild<QAbstractButton*>("MatchCase")->text(), matchCase);
        QMessageBox box(QMessageBox::Question, "Dictview", "Delete record?", QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), cancelButton);
        QCOMPARE(box.text(), QString("Delete record?"));
        QVERIFY2(ContextMenuTexts().contains(copy), qPrintable(ContextMenuTexts().join(", ")));

        TMainForm form;
        QCOMPARE(form.Open1->text(), QString("&Open"));
        QCOMPARE(form.Close2->text(), QString("&Close"));
        QCOMPARE(form.windowTitle(), QString("Просмотр словаря Нолвин"));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
