#include "StoreWarnings.h"
#include "connection/CredentialStore.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

// Run with a session bus address that leads nowhere: the store is simply not there.
class TestCredentialStoreWithoutBus : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    // A clear-text fallback would write under the home folder: give it an empty one to watch.
    void initTestCase()
    {
        QVERIFY(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains("nonexistent"));
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, home_.path().toUtf8());
    }

    void nothingIsStoredOrFoundAndNothingWaitsOrAsksTwice()
    {
        StoreWarnings warnings;
        QElapsedTimer elapsed;
        elapsed.start();
        StorePassword("ORCL", "scott", "tiger-secret");
        const std::optional<QString> found = LookUpPassword("ORCL", "scott");
        QVERIFY2(elapsed.elapsed() < CredentialStoreTimeout.count(), "the store was waited for, not found missing");
        QCOMPARE(found, std::nullopt);
        QCOMPARE(warnings.Lines().size(), 2);
        for (const QString& line : warnings.Lines()) {
            QVERIFY(line.startsWith("dictview: credential store"));
            QVERIFY(!line.contains("tiger-secret"));
        }

        // Refused once, not asked again: the desktop would prompt each time.
        StorePassword("ORCL", "scott", "tiger-secret");
        QCOMPARE(LookUpPassword("ORCL", "scott"), std::nullopt);
        FinishPendingStores();
        QCOMPARE(warnings.Lines().size(), 2);
        // A changed password is asked for once more; the look-up stays refused.
        StorePassword("ORCL", "scott", "lion-secret");
        QCOMPARE(LookUpPassword("ORCL", "scott"), std::nullopt);
        FinishPendingStores();
        QCOMPARE(warnings.Lines().size(), 3);
        QVERIFY(warnings.Lines().back().contains("password not stored"));

        QDirIterator written(home_.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        QVERIFY2(!written.hasNext(), "something was written in clear under the home folder");
    }
};

QTEST_GUILESS_MAIN(TestCredentialStoreWithoutBus)
#include "tst_credentialstore_nobus.moc"
