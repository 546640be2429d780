#include "app/TMainForm.h"
#include "app/WorkAreaPlacement.h"
#include "connection/TFSelCon.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

// The first show under a real window manager, whose frame (title bar, borders) is read back
// from the window system: the whole window lies over the work area with the program's icon,
// and a place that the user gives it afterwards is kept.
class TestFirstShowUnderWindowManager : public QObject {
    Q_OBJECT

private slots:
    void wholeFrameCoversTheWorkArea()
    {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The test support's window manager keeps a taskbar's room free at the bottom.
        QVERIFY(area != QGuiApplication::primaryScreen()->geometry());

        TMainForm form;
        MainForm = &form;
        TFSelCon dialog;
        FSelCon = &dialog;
        PlaceOverWorkArea(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A title bar: the window manager has framed the window.
        QTRY_VERIFY(form.geometry().top() > form.frameGeometry().top());
        QTRY_COMPARE(form.frameGeometry(), area);
        QCOMPARE(form.windowState(), Qt::WindowNoState);
        // The window manager got the program's icon for the title bar and the task list.
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::number(form.winId()), "_NET_WM_ICON"});
        QVERIFY(xprop.waitForFinished(10000));
        QVERIFY2(xprop.readAllStandardOutput().contains("Icon (64 x 64)"), "no 64-pixel icon on the window");

        const QRect placed(area.topLeft() + QPoint(60, 40), QSize(700, 500));
        form.setGeometry(placed);
        QTRY_COMPARE(form.geometry(), placed);
        QTest::qWait(300);
        QCOMPARE(form.geometry(), placed);
        MainForm = nullptr;
        FSelCon = nullptr;
    }
};

QTEST_MAIN(TestFirstShowUnderWindowManager)
#include "tst_firstshow_wm.moc"
