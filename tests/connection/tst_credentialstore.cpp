#include "connection/CredentialStore.h"
#include "connection/InitialSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the store gives back, in a form that a failed comparison can print.
QString Found(const QString& tns, const QString& user)
{
    return LookUpPassword(tns, user).value_or(QStringLiteral("<none>"));
}

} // namespace

// Against the real Secret Service (gnome-keyring) on the private session bus that
// tests/support/run-tests.sh starts.
class TestCredentialStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString previousDirectory_;

private slots:
    void initTestCase()
    {
        if (!TestSupport::RequireKeyring())
            return;
        previousDirectory_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(previousDirectory_); }

    void storedPasswordIsFoundAndReplaced()
    {
        QCOMPARE(Found("ORCL", "never-stored"), "<none>");
        StorePassword("ORCL", "scott", "tiger");
        QCOMPARE(Found("ORCL", "scott"), "tiger");
        StorePassword("ORCL", "scott", "пароль; 2");
        QCOMPARE(Found("ORCL", "scott"), "пароль; 2");
        // An empty password is never offered: the store keeps what it holds.
        StorePassword("ORCL", "scott", "");
        QCOMPARE(Found("ORCL", "scott"), "пароль; 2");
        StorePassword("ORCL", "nobody", "");
        QCOMPARE(Found("ORCL", "nobody"), "<none>");
    }

    // A store goes on in the background; the program waits for it before it ends, so another
    // client of the keyring finds the password then.
    void pendingStoreIsFinishedBeforeTheEnd()
    {
        StorePassword("FINISH-DB", "scott", "stored in the background");
        FinishPendingStores();
        QProcess lookup;
        lookup.start("secret-tool", {"lookup", "server", "dictview", "user", "9:FINISH-DB;scott"});
        QVERIFY(lookup.waitForFinished(20000));
        QCOMPARE(lookup.readAllStandardOutput(), QByteArray("stored in the background"));
    }

    // Pairs that a key glued together from the two parts would confuse.
    void keysAreExactAndUnambiguous()
    {
        const QList<std::pair<QString, QString>> keys = {
            {"a;b", "c"}, {"a", "b;c"}, {"a;b;c", ""}, {"", "a;b;c"}, {"1:a", ";b"}, {"1:a;", "b"},
            {"DB", "user"}, {"db", "user"}, {"db ", "user"}, {"db", "User"},
        };
        for (qsizetype i = 0; i < keys.size(); ++i)
            StorePassword(keys[i].first, keys[i].second, "password " + QString::number(i));
        for (qsizetype i = 0; i < keys.size(); ++i)
            QCOMPARE(Found(keys[i].first, keys[i].second), "password " + QString::number(i));
    }

    void initialPasswordComesFromTheStore()
    {
        StorePassword("", "", "kept for empty values");
        const InitialSettings unconfigured = ReadInitialSettings(SettingsFile());
        QCOMPARE(QStringList({unconfigured.dataSource, unconfigured.user, unconfigured.password}),
                 QStringList({"", "", ""}));

        {
            QSettings ini("dictview.ini", QSettings::IniFormat);
            ini.setValue("Connection/DataSource", "INI-DB");
            ini.setValue("Connection/User", "ini-user");
        }
        StorePassword("INI-DB", "ini-user", "from the store");
        const InitialSettings configured = ReadInitialSettings(SettingsFile());
        QCOMPARE(QStringList({configured.dataSource, configured.user, configured.password}),
                 QStringList({"INI-DB", "ini-user", "from the store"}));
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
