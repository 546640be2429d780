#include "StoreWarnings.h"
#include "connection/InitialSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// What the settings file gave, or nothing when reading it did not end in time.
struct Read {
    QString dataSource;
    std::chrono::seconds connect;
    std::chrono::seconds lockWait;
};

// A read that never ends would hold the test until the harness kills it: give up after a
// while and leave at once, saying why.
Read ReadWithin(std::chrono::seconds limit)
{
    // The thread owns its share of the promise: it may still be leaving set_value when the
    // result is taken.
    auto promise = std::make_shared<std::promise<Read>>();
    std::future<Read> result = promise->get_future();
    std::thread([promise] {
        const SettingsFile file;
        const Connections::Limits limits = ReadConnectionLimits(file);
        promise->set_value({file.Value("Connection/DataSource").toString(), limits.connect, limits.lockWait});
    }).detach();
    if (result.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "FAIL: reading dictview.ini did not end within %lld s\n", (long long)limit.count());
        std::_Exit(1);
    }
    return result.get();
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString previous_;

private slots:
    void init()
    {
        previous_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
    }
    void cleanup()
    {
        QDir::setCurrent(previous_);
        QFile::remove(dir_.filePath("dictview.ini"));
        QDir(dir_.filePath("dictview.ini")).removeRecursively();
    }

    void regularFileIsRead()
    {
        QFile file("dictview.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Connection]\nDataSource=demo.db\n[Limits]\nConnectSeconds=7\nLockWaitSeconds=3600\n");
        file.close();
        StoreWarnings warnings;
        const Read read = ReadWithin(10s);
        QCOMPARE(read.dataSource, "demo.db");
        QCOMPARE(read.connect, 7s);
        QCOMPARE(read.lockWait, 3600s);
        QCOMPARE(warnings.Lines(), QStringList());
    }

    void otherFilesAreIgnoredAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("device") << "device";
    }
    void otherFilesAreIgnoredAtOnce()
    {
        QFETCH(QString, kind);
        if (kind == "fifo")
            QCOMPARE(::mkfifo("dictview.ini", 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir("dictview.ini"));
        else
            QVERIFY(QFile::link("/dev/zero", "dictview.ini"));
        StoreWarnings warnings;
        const Read read = ReadWithin(10s);
        QCOMPARE(read.dataSource, QString());
        const Connections::Limits defaults;
        QCOMPARE(read.connect, defaults.connect);
        QCOMPARE(read.lockWait, defaults.lockWait);
        QCOMPARE(warnings.Lines(), QStringList{"dictview: dictview.ini is not a regular file; its settings are ignored"});
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
