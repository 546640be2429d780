#include "app/TMainForm.h"
#include "connection/CredentialStore.h"
#include "connection/TFSelCon.h"
#include "platform/widgets/TDBGrid.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using TestSupport::MainWindowFixture;

namespace {

QByteArray ConFileBytes()
{
    QFile file("ConFile");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no ConFile>");
}

} // namespace

// The Open command end to end: the dialog, the connection, the recording of the preset.
class TestOpenRecordsPreset : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString database_;

private slots:
    void initTestCase()
    {
        if (!TestSupport::RequireKeyring())
            return;
        database_ = TestSupport::CreateSqliteDatabase(dir_, TestSupport::DictionaryFixtureSql());
    }

    void openRecordsThePresetAndReopenOffersIt()
    {
        TestSupport::ErrorBoxCapture box;
        MainWindowFixture window(database_, "analyst", "s3cret");
        TMainForm& f = window.Form();
        window.Open();
        QCOMPARE(f.Opened, 1);
        QCOMPARE(ConFileBytes(), database_.toUtf8() + ";analyst;;\r\n");
        // The password goes to the store once the window is back, which offscreen only the
        // test does, where a window manager would.
        f.activateWindow();
        QTRY_COMPARE(LookUpPassword(database_, "analyst").value_or("<none>"), QString("s3cret"));

        // Next time the user empties the boxes and picks the recorded preset.
        QTimer::singleShot(0, [] {
            FSelCon->id->clear();
            FSelCon->pas->clear();
            QTest::keyClick(FSelCon->ComboBox1, Qt::Key_Down);
            FSelCon->Button1->click();
        });
        f.Open1->trigger();
        QCOMPARE(QStringList({f.ConTns, f.ConUser, f.ConPas}), QStringList({database_, "analyst", "s3cret"}));
        QCOMPARE(ConFileBytes(), database_.toUtf8() + ";analyst;;\r\n");
        QCOMPARE(box.Texts(), QStringList());
    }

    // The table list is filled, the error is reported on showing and on recording, and the
    // command stops short of marking the connection open.
    void openWithoutThePresetFile()
    {
        StorePassword(database_, "analyst", "kept");
        TestSupport::ErrorBoxCapture box;
        MainWindowFixture window(database_, "analyst", "not to be stored");
        QVERIFY(QFile::remove("ConFile"));
        TMainForm& f = window.Form();
        window.Open();
        QCOMPARE(box.Texts(), QStringList({"Cannot open file ConFile.", "Cannot open file ConFile."}));
        QCOMPARE(f.Opened, 0);
        QCOMPARE(f.DBGrid1->DataSource()->rowCount(), 3);
        QVERIFY(!QFile::exists("ConFile"));
        // Nothing waits for the window to offer the password, once the window is back.
        f.activateWindow();
        QTRY_VERIFY(f.isActiveWindow());
        QCoreApplication::processEvents();
        QCOMPARE(LookUpPassword(database_, "analyst").value_or("<none>"), QString("kept"));
    }

    // A PostgreSQL address holding a password is refused before connecting: nothing is
    // recorded, in the preset file or the keyring.
    void addressWithPasswordRecordsNothing()
    {
        TestSupport::ErrorBoxCapture box;
        const QString address = "postgresql://analyst:hunter2@127.0.0.1:1/bank";
        MainWindowFixture window(address, "analyst", "typed");
        TMainForm& f = window.Form();
        window.Open();
        QCOMPARE(f.Opened, 0);
        QCOMPARE(box.Texts().size(), 1);
        QVERIFY2(box.Texts().front().contains("type the user and password into the dialog"), qPrintable(box.Texts().front()));
        QVERIFY(!box.Texts().front().contains("hunter2"));
        QCOMPARE(ConFileBytes(), QByteArray());
        QCOMPARE(LookUpPassword(address, "analyst").value_or("<none>"), QString("<none>"));
    }
};

QTEST_MAIN(TestOpenRecordsPreset)
#include "tst_openrecordspreset.moc"
