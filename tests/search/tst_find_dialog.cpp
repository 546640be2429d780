/*
 * Tests the find dialog without the main window or a database. Each test makes an owner widget and
 * a dialog, shows it with Execute and looks up its controls by object name. Between them they
 * cover which controls the options show, how text and the OnFind callback behave over repeated
 * showings, where an exception from the callback ends up, and that the owner deletes the dialog.
 */
#include "platform/core/Exceptions.h"
#include "platform/widgets/TFindDialog.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The find dialog on its own, over a plain owner window.
class TestFindDialog : public QObject {
    Q_OBJECT

    static QLineEdit* TextBox(TFindDialog& d) { return d.findChild<QLineEdit*>("FindText"); }
    // Returns null for an unknown name, so the names passed in must match the dialog's object
    // names exactly.
    static QPushButton* Button(TFindDialog& d, const char* name) { return d.findChild<QPushButton*>(name); }

private slots:
    void optionsDecideWhichControlsShow_data()
    {
        // The flags travel as a plain int and are cast back to Options in the test.
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("extrasShown");
        QTest::addColumn<bool>("downChosen");
        QTest::newRow("everything hidden") << int(TFindDialog::frDown | TFindDialog::frHideMatchCase
                                                  | TFindDialog::frHideWholeWord | TFindDialog::frHideUpDown)
                                           << false << true;
        // Without the hide flags all three extras show; frDown only decides which direction is
        // chosen, and 0 in the next row means up.
        QTest::newRow("down only") << int(TFindDialog::frDown) << true << true;
        QTest::newRow("up") << 0 << true << false;
    }

    void optionsDecideWhichControlsShow()
    {
        QFETCH(int, options);
        QFETCH(bool, extrasShown);
        QFETCH(bool, downChosen);
        QWidget owner;
        TFindDialog dialog("FindDialog", &owner);
        // Set before Execute, so the first showing already reflects the options.
        dialog.SetOptions(TFindDialog::Options(options));
        dialog.Execute();
        QCOMPARE(dialog.findChild<QCheckBox*>("MatchCase")->isVisible(), extrasShown);
        QCOMPARE(dialog.findChild<QCheckBox*>("WholeWord")->isVisible(), extrasShown);
        QCOMPARE(dialog.findChild<QGroupBox*>("Direction")->isVisible(), extrasShown);
        QCOMPARE(dialog.findChild<QRadioButton*>("Down")->isChecked(), downChosen);
        // These controls have no option and must show in each case, even with everything else
        // hidden.
        QVERIFY(TextBox(dialog)->isVisible());
        QVERIFY(Button(dialog, "FindNext")->isVisible());
        QVERIFY(Button(dialog, "Cancel")->isVisible());
    }

    void isModelessAndKeepsItsTextAcrossShowings()
    {
        QWidget owner;
        owner.show();
        TFindDialog dialog("FindDialog", &owner);
        int finds = 0;
        dialog.OnFind = [&] { ++finds; };
        dialog.Execute();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isModal());
        QVERIFY(owner.isEnabled());

        // Types past the limit: 300 characters go in and the box keeps the first 255.
        QTest::keyClicks(TextBox(dialog), QString(300, u'x'));
        QCOMPARE(dialog.FindText(), QString(255, u'x'));
        // The blanks at both ends must come back unchanged after the dialog is closed and shown
        // again.
        dialog.SetFindText(" sum ");
        QTest::mouseClick(Button(dialog, "FindNext"), Qt::LeftButton);
        // Return in the text box counts as a second find, after the click.
        QTest::keyClick(TextBox(dialog), Qt::Key_Return);
        QCOMPARE(finds, 2);

        QTest::mouseClick(Button(dialog, "Cancel"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        dialog.Execute();
        QCOMPARE(dialog.FindText(), QString(" sum "));
        // Executing a dialog that is already open leaves it open and starts no search, so the
        // count stays at 2.
        dialog.Execute();
        QVERIFY(dialog.isVisible());
        QCOMPARE(finds, 2);
    }

    void anErrorOfAFindGoesToTheErrorBoxAndTheDialogStaysOpen()
    {
        TestSupport::ErrorBoxCapture box;
        QWidget owner;
        owner.show();
        TFindDialog dialog("FindDialog", &owner);
        // Stands in for a search on a closed query; the exception leaves the callback during the
        // button's click.
        dialog.OnFind = [] { throw EDatabaseError("ADOQuery2: Cannot perform this operation on a closed dataset"); };
        dialog.Execute();
        QTest::mouseClick(Button(dialog, "FindNext"), Qt::LeftButton);
        // The box ends the message with a full stop that the thrown text does not have.
        QCOMPARE(box.Texts(), QStringList("ADOQuery2: Cannot perform this operation on a closed dataset."));
        QVERIFY(dialog.isVisible());
    }

    void goesWithItsOwner()
    {
        auto* owner = new QWidget;
        owner->show();
        // Made on the heap because its owner deletes it; QPointer turns null when that happens, so
        // the check never touches a deleted dialog.
        QPointer<TFindDialog> dialog = new TFindDialog("FindDialog", owner);
        dialog->Execute();
        delete owner;
        QVERIFY(dialog.isNull());
    }
};

QTEST_MAIN(TestFindDialog)
#include "tst_find_dialog.moc"
