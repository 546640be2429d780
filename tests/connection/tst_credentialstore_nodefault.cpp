#include "ActivationClock.h"
#include "SecretServiceWatch.h"
#include "StoreWarnings.h"
#include "app/TMainForm.h"
#include "connection/CredentialStore.h"
#include "connection/TFSelCon.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using TestSupport::MainWindowFixture;

namespace {

// Long enough for an offer that was wrongly made to reach the bus, on a loaded machine.
constexpr int SettleMs = 1000;

// The Open command with the dialog accepted as it stands, leaving the window to take its
// activation back on its own.
void OpenWith(TMainForm& form, const QString& password)
{
    QTimer::singleShot(0, [password] {
        FSelCon->pas->setText(password);
        FSelCon->Button1->click();
    });
    form.Open1->trigger();
}

// Each store here has to make the default keyring first, which takes the desktop's prompt.
qsizetype Prompts(SecretServiceWatch& watch)
{
    return SecretServiceWatch::Members(watch.Calls()).count("Prompt");
}

// Offscreen, nothing hands the activation back to the window when the dialog closes: this
// does what the window manager does on a desktop.
void GiveTheWindowBack(TMainForm& form)
{
    form.activateWindow();
    QTRY_VERIFY(form.isActiveWindow());
}

} // namespace

// Against a Secret Service without a default keyring and without a display
// (tests/support/with-keyring.sh --no-default-keyring): a store needs the "new keyring"
// prompt, which cannot show here, so each one that is made is refused, and each shows on
// the bus.
class TestCredentialStoreWithoutDefaultKeyring : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString database_;

private slots:
    void initTestCase()
    {
        QCOMPARE(qEnvironmentVariable("DICTVIEW_KEYRING"), QString("no-default"));
        database_ = TestSupport::CreateSqliteDatabase(dir_, TestSupport::DictionaryFixtureSql());
    }

    void passwordlessOpenNeverTalksToTheStore()
    {
        SecretServiceWatch watch;
        StoreWarnings warnings;
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        OpenWith(f, "");
        OpenWith(f, "");
        QCOMPARE(f.Opened, 1);
        GiveTheWindowBack(f);
        QTest::qWait(SettleMs);
        QCOMPARE(SecretServiceWatch::Members(watch.Calls()), QStringList());
        QCOMPARE(warnings.Lines(), QStringList());
    }

    void passwordIsOfferedOnceAfterTheWindowIsBack()
    {
        SecretServiceWatch watch;
        StoreWarnings warnings;
        MainWindowFixture window(database_, "analyst");
        TMainForm& f = window.Form();
        const ActivationClock clock(f);

        // Opened twice before the window is back: the offers wait, and the second is the same.
        OpenWith(f, "s3cret");
        QCOMPARE(SecretServiceWatch::Members(watch.Calls()), QStringList());
        OpenWith(f, "s3cret");
        QTest::qWait(SettleMs);
        QCOMPARE(SecretServiceWatch::Members(watch.Calls()), QStringList());
        GiveTheWindowBack(f);
        QTRY_COMPARE(warnings.Lines().size(), 1);
        QVERIFY2(warnings.Lines().front().contains("password not stored"), qPrintable(warnings.Lines().front()));
        const QList<SecretServiceWatch::Call> calls = watch.Calls();
        QVERIFY(f.isActiveWindow());
        QVERIFY2(clock.ActiveSince() > 0 && calls.front().msecsSinceEpoch >= clock.ActiveSince(),
            "the store was asked before the window was back");

        // Refused once, so not asked again for that password, whatever the number of Opens.
        OpenWith(f, "s3cret");
        GiveTheWindowBack(f);
        QTest::qWait(SettleMs);
        QCOMPARE(Prompts(watch), 1);
        // A changed password is offered once.
        OpenWith(f, "changed");
        GiveTheWindowBack(f);
        QTRY_COMPARE(warnings.Lines().size(), 2);
        OpenWith(f, "changed");
        OpenWith(f, "s3cret");
        GiveTheWindowBack(f);
        QTest::qWait(SettleMs);
        QCOMPARE(Prompts(watch), 2);
        for (const QString& line : warnings.Lines())
            QVERIFY(!line.contains("s3cret") && !line.contains("changed"));

        // A look-up finds nothing and needs no keyring, so it never prompts.
        QCOMPARE(LookUpPassword(database_, "analyst"), std::nullopt);
        QCOMPARE(Prompts(watch), 2);
    }
};

QTEST_MAIN(TestCredentialStoreWithoutDefaultKeyring)
#include "tst_credentialstore_nodefault.moc"
