#include "StoreWarnings.h"
#include "connection/CredentialStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A Unix socket that accepts connections (the kernel queues them) and never reads or writes.
int ListenSilently(const QByteArray& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    memcpy(address.sun_path, path.constData(), path.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// A session bus that takes the connection and never answers: the store hangs.
class TestCredentialStoreThatHangs : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    int silentBus_ = -1;

private slots:
    void initTestCase()
    {
        const QByteArray path = dir_.filePath("bus").toUtf8();
        silentBus_ = ListenSilently(path);
        QVERIFY(silentBus_ >= 0);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
    }
    void cleanupTestCase() { close(silentBus_); }

    void waitingEndsAfterTheTimeoutAndIsNotRepeated()
    {
        StoreWarnings warnings;
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(LookUpPassword("ORCL", "scott"), std::nullopt);
        const qint64 firstWait = elapsed.restart();
        QVERIFY2(firstWait >= CredentialStoreTimeout.count() - 100, "gave up before the timeout");
        QVERIFY(firstWait < CredentialStoreTimeout.count() + 2000);
        // The first request still holds the store's queue: later ones give up at once.
        StorePassword("ORCL", "scott", "tiger-secret");
        QCOMPARE(LookUpPassword("ORCL", "scott"), std::nullopt);
        QVERIFY(elapsed.elapsed() < 1000);
        QCOMPARE(warnings.Lines().size(), 3);
        for (const QString& line : warnings.Lines())
            QVERIFY(!line.contains("tiger-secret"));
    }
};

QTEST_GUILESS_MAIN(TestCredentialStoreThatHangs)
#include "tst_credentialstore_silent.moc"
