#include "ActivationClock.h"
#include "SecretServiceWatch.h"
#include "StoreWarnings.h"
#include "app/TMainForm.h"
#include "connection/TFSelCon.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using TestSupport::MainWindowFixture;

namespace {

// Long enough for an offer that was wrongly made to reach the bus, on a loaded machine.
constexpr int SettleMs = 1000;
// The desktop's prompter is a program of its own, started on the first prompt.
constexpr int PrompterStartMs = 20000;

// The Open command, with the dialog accepted once the window manager has given it the
// keyboard, as it has by the time a user presses its button.
void OpenWith(TMainForm& form, const QString& password)
{
    QTimer::singleShot(0, [password] {
        if (!QTest::qWaitFor([] { return FSelCon->isActiveWindow(); }))
            qWarning("the connection dialog never became active");
        FSelCon->pas->setText(password);
        FSelCon->Button1->click();
    });
    form.Open1->trigger();
}

QByteArray Xdotool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start("xdotool", arguments);
    if (!xdotool.waitForFinished(10000))
        qWarning("xdotool did not finish");
    return xdotool.readAllStandardOutput().trimmed();
}

// The window that the window manager gives the keyboard to.
WId ActiveXWindow()
{
    return Xdotool({"getactivewindow"}).toULongLong();
}

// Counts presses of a harmless key that the window's widgets receive from the X server.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    int Presses() const { return presses_; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift && widget
            && widget->window() == &window_ && event->spontaneous())
            ++presses_;
        return false;
    }

private:
    QWidget& window_;
    int presses_ = 0;
};

} // namespace

// Under a real window manager, with the desktop's own prompter for a keyring that does not
// exist yet (tests/support/with-keyring.sh --no-default-keyring).
class TestCredentialPromptUnderWindowManager : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString database_;

    // A key typed now, as the user types it, reaches the window and nothing else.
    static void VerifyKeysReachTheWindow(TMainForm& form)
    {
        QTRY_COMPARE(ActiveXWindow(), form.winId());
        const KeyCounter keys(form);
        Xdotool({"key", "shift"});
        QTRY_VERIFY(keys.Presses() > 0);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QCOMPARE(qEnvironmentVariable("DICTVIEW_KEYRING"), QString("no-default"));
        database_ = TestSupport::CreateSqliteDatabase(dir_, TestSupport::DictionaryFixtureSql());
    }

    void passwordlessOpenLeavesTheKeyboardToTheWindow()
    {
        SecretServiceWatch watch;
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        OpenWith(f, "");
        QCOMPARE(f.Opened, 1);
        VerifyKeysReachTheWindow(f);
        QTest::qWait(SettleMs);
        QCOMPARE(SecretServiceWatch::Members(watch.Calls()), QStringList());
        QCOMPARE(ActiveXWindow(), f.winId());
    }

    void promptComesAfterTheWindowIsBackAndOnlyOnce()
    {
        SecretServiceWatch watch;
        StoreWarnings warnings;
        MainWindowFixture window(database_, "analyst");
        TMainForm& f = window.Form();
        const ActivationClock clock(f);
        OpenWith(f, "s3cret");
        QTRY_VERIFY(SecretServiceWatch::Members(watch.Calls()).contains("Prompt"));
        QVERIFY2(clock.ActiveSince() > 0 && watch.Calls().front().msecsSinceEpoch >= clock.ActiveSince(),
            "the store was asked before the window was back");

        // The desktop's "new keyring" prompt takes the keyboard; the user cancels it.
        QTRY_VERIFY_WITH_TIMEOUT(ActiveXWindow() != f.winId(), PrompterStartMs);
        Xdotool({"key", "Escape"});
        QTRY_COMPARE_WITH_TIMEOUT(warnings.Lines().size(), 1, PrompterStartMs);
        QTRY_VERIFY(f.isActiveWindow());

        // Opened again with the same password: no prompt, the keys stay with the window.
        OpenWith(f, "s3cret");
        VerifyKeysReachTheWindow(f);
        QTest::qWait(SettleMs);
        QCOMPARE(SecretServiceWatch::Members(watch.Calls()).count("Prompt"), 1);
        QCOMPARE(ActiveXWindow(), f.winId());
    }
};

QTEST_MAIN(TestCredentialPromptUnderWindowManager)
#include "tst_credentialstore_nodefault_wm.moc"
