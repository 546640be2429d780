/*
 * Opens the main window on the PostgreSQL dictionary fixture and checks what the table list then
 * shows: three rows, acc_account first, under a Russian column title. The error box capture is set
 * up before the window, so a message raised while opening is caught and fails the comparison with
 * an empty list.
 */
#include "app/TMainForm.h"
#include "platform/widgets/TDBGrid.h"
#include "support/TestSupport.h"

#include <QTest>

class TestMainFormPostgres : public QObject {
    Q_OBJECT
private slots:
    void openShowsTheServersTableList()
    {
        TestSupport::ErrorBoxCapture box;
        TestSupport::MainWindowFixture window = TestSupport::PostgresDictionaryWindow();
        TMainForm& f = window.Form();
        window.Open();
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(f.Opened, 1);
        QCOMPARE(f.DBGrid1->DataSource()->rowCount(), 3);
        QCOMPARE(f.DBGrid1->DataSource()->index(0, 0).data().toString(), QString("acc_account"));
        QCOMPARE(f.DBGrid1->DataSource()->headerData(0, Qt::Horizontal).toString(), QString("Наименование"));
    }
};

QTEST_MAIN(TestMainFormPostgres)
#include "tst_mainform_pgsql.moc"
