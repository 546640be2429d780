#include "connection/PresetFile.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ByteLines = QList<QByteArray>;

namespace {

QByteArray ReadBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(fileName));
    return file.readAll();
}

void WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(fileName));
}

ByteLines PresentFields(const PresetFields& fields)
{
    ByteLines present;
    for (const auto& field : {fields.tns, fields.user, fields.password}) {
        if (field)
            present << *field;
    }
    return present;
}

// Runs RecordPreset in a child process that `restrict` has limited first, so that the file
// system refuses for real what a test needs refused; returns the message of the error that
// RecordPreset raised, or "no error".
QString RecordPresetInChild(const std::function<bool()>& restrict)
{
    int channel[2];
    if (pipe(channel) != 0)
        qFatal("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(20);
        QByteArray outcome = "restriction failed";
        if (restrict()) {
            try {
                RecordPreset(QStringLiteral("ConFile"), QStringLiteral("db"), QStringLiteral("scott"));
                outcome = "no error";
            } catch (const Exception& e) {
                outcome = e.Message().toUtf8();
            }
        }
        const ssize_t written = write(channel[1], outcome.constData(), outcome.size());
        _exit(written == outcome.size() ? 0 : 1);
    }
    close(channel[1]);
    QByteArray outcome;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return QString::fromUtf8(outcome);
}

// Root may write a read-only file, so the child gives up root first.
bool BecomeUnprivileged()
{
    if (geteuid() != 0)
        return true;
    const uid_t nobody = 65534;
    return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
}

} // namespace

class TestPresetFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString previousDirectory_;

private slots:
    // The program reads and writes "ConFile" in its working directory, as the tests do.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        previousDirectory_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(previousDirectory_); }
    void cleanup()
    {
        QFile::setPermissions(QStringLiteral("ConFile"), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(QStringLiteral("ConFile"));
    }

    void splitIntoLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ByteLines>("lines");
        QTest::newRow("empty file") << QByteArray() << ByteLines{};
        QTest::newRow("LF") << QByteArray("a;b;;\nc;d;;\n") << ByteLines{"a;b;;", "c;d;;"};
        QTest::newRow("CRLF") << QByteArray("a;b;;\r\nc;d;;\r\n") << ByteLines{"a;b;;", "c;d;;"};
        QTest::newRow("CR") << QByteArray("a;b;;\rc;d;;\r") << ByteLines{"a;b;;", "c;d;;"};
        QTest::newRow("no final break") << QByteArray("a\r\nb") << ByteLines{"a", "b"};
        QTest::newRow("empty lines between") << QByteArray("a\n\r\n\rb\n") << ByteLines{"a", "", "", "b"};
        QTest::newRow("only a break") << QByteArray("\n") << ByteLines{""};
        QTest::newRow("LF then CR is two breaks") << QByteArray("a\n\rb") << ByteLines{"a", "", "b"};
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\n") << ByteLines{"a", ""};
        QTest::newRow("bytes kept as they are") << QByteArray(" \xff\xc0;X \t\n") << ByteLines{" \xff\xc0;X \t"};
    }
    void splitIntoLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(ByteLines, lines);
        QCOMPARE(SplitPresetText(text), lines);
        WriteBytes(QStringLiteral("ConFile"), text);
        QCOMPARE(ReadPresetLines(QStringLiteral("ConFile")), lines);
    }

    void splitPresetLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<ByteLines>("fields");
        QTest::newRow("three fields") << QByteArray("db;scott;tiger;") << ByteLines{"db", "scott", "tiger"};
        QTest::newRow("empty password field") << QByteArray("db;scott;;") << ByteLines{"db", "scott", ""};
        QTest::newRow("password without final ;") << QByteArray("db;scott;tiger") << ByteLines{"db", "scott"};
        QTest::newRow("single ;") << QByteArray("db;") << ByteLines{"db"};
        QTest::newRow("no ;") << QByteArray("db scott") << ByteLines{};
        QTest::newRow("empty line") << QByteArray() << ByteLines{};
        QTest::newRow("leading ;") << QByteArray(";scott;pw;") << ByteLines{"", "scott", "pw"};
        QTest::newRow("more than three") << QByteArray("a;b;c;d;e;") << ByteLines{"a", "b", "c"};
        QTest::newRow("only separators") << QByteArray(";;;;") << ByteLines{"", "", ""};
        QTest::newRow("blanks are data") << QByteArray(" db ; scott ;") << ByteLines{" db ", " scott "};
    }
    void splitPresetLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(ByteLines, fields);
        QCOMPARE(PresentFields(SplitPresetLine(line)), fields);
    }

    void recordPreset_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("tns");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("empty file") << QByteArray() << "db" << "scott" << QByteArray("db;scott;;\r\n");
        QTest::newRow("LF only becomes CRLF")
            << QByteArray("a;b;;\nc;d;;\n") << "db" << "scott" << QByteArray("a;b;;\r\nc;d;;\r\ndb;scott;;\r\n");
        QTest::newRow("no final break stays so")
            << QByteArray("a;b;;\rc;d;;") << "db" << "scott" << QByteArray("a;b;;\r\nc;d;;\r\ndb;scott;;");
        QTest::newRow("already there: rewritten, nothing added")
            << QByteArray("x;y;;\ndb;scott;;\nz;w;;") << "db" << "scott" << QByteArray("x;y;;\r\ndb;scott;;\r\nz;w;;");
        QTest::newRow("letter case differs")
            << QByteArray("DB;scott;;\r\n") << "db" << "scott" << QByteArray("DB;scott;;\r\ndb;scott;;\r\n");
        QTest::newRow("trailing blank differs")
            << QByteArray("db;scott;; \r\n") << "db" << "scott" << QByteArray("db;scott;; \r\ndb;scott;;\r\n");
        QTest::newRow("older line with a password stays")
            << QByteArray("db;scott;tiger;\r\n") << "db" << "scott" << QByteArray("db;scott;tiger;\r\ndb;scott;;\r\n");
        QTest::newRow("empty lines stay")
            << QByteArray("a;b;;\n\n\r\nc;d;;\n") << "db" << "scott" << QByteArray("a;b;;\r\n\r\n\r\nc;d;;\r\ndb;scott;;\r\n");
        QTest::newRow("invalid UTF-8 survives")
            << QByteArray("\xcf\xf0\xee\xe4;\xff\xfe;;\n") << "db" << "scott"
            << QByteArray("\xcf\xf0\xee\xe4;\xff\xfe;;\r\ndb;scott;;\r\n");
        QTest::newRow("values are written as UTF-8")
            << QByteArray() << "БАЗА" << "Иванов" << QByteArray("\xd0\x91\xd0\x90\xd0\x97\xd0\x90;\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2;;\r\n");
        QTest::newRow("; inside a value is written unchanged")
            << QByteArray() << "a;b" << "c" << QByteArray("a;b;c;;\r\n");
    }
    void recordPreset()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, tns);
        QFETCH(QString, user);
        QFETCH(QByteArray, after);
        WriteBytes(QStringLiteral("ConFile"), before);
        RecordPreset(QStringLiteral("ConFile"), tns, user);
        QCOMPARE(ReadBytes(QStringLiteral("ConFile")), after);
    }

    void missingFileIsNotCreated()
    {
        for (auto read : {std::function([] { ReadPresetLines(QStringLiteral("ConFile")); }),
                          std::function([] { RecordPreset(QStringLiteral("ConFile"), "db", "scott"); })}) {
            try {
                read();
                QFAIL("no error raised");
            } catch (const Exception& e) {
                QCOMPARE(e.Message(), QStringLiteral("Cannot open file ConFile"));
            }
        }
        QVERIFY(!QFile::exists(QStringLiteral("ConFile")));
    }

    // A FIFO would block the read until a writer came; devices and directories are no preset
    // file either. Each is refused at once, and none is replaced.
    void nonRegularFileIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "device";
        QTest::newRow("directory") << "directory";
    }

    void nonRegularFileIsRefusedAtOnce()
    {
        QFETCH(QString, kind);
        const QString name = QStringLiteral("ConFile");
        if (kind == "fifo")
            QCOMPARE(mkfifo(qPrintable(name), 0600), 0);
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/zero", name));
        else
            QVERIFY(QDir().mkdir(name));
        QElapsedTimer elapsed;
        elapsed.start();
        for (auto read : {std::function([&] { ReadPresetLines(name); }),
                          std::function([&] { RecordPreset(name, "db", "scott"); })}) {
            try {
                read();
                QFAIL("no error raised");
            } catch (const Exception& e) {
                QCOMPARE(e.Message(), QStringLiteral("Cannot open file ConFile"));
            }
        }
        QVERIFY(elapsed.elapsed() < 1000);
        const QFileInfo after(name);
        QCOMPARE(after.isDir(), kind == "directory");
        QVERIFY(!after.isFile() || after.isSymLink());
        if (kind == "directory")
            QDir().rmdir(name);
    }

    // As root the program could hand the file to root when it rewrites it.
    void rewriteKeepsOwnerGroupAndMode()
    {
        const QString name = QStringLiteral("ConFile");
        WriteBytes(name, "x;y;;\r\n");
        const uid_t owner = geteuid() == 0 ? 65534 : geteuid();
        const gid_t group = geteuid() == 0 ? 65534 : getegid();
        QCOMPARE(chown(qPrintable(name), owner, group), 0);
        QCOMPARE(chmod(qPrintable(name), 0640), 0);
        RecordPreset(name, "db", "scott");
        QCOMPARE(ReadBytes(name), QByteArray("x;y;;\r\ndb;scott;;\r\n"));
        struct stat status {};
        QCOMPARE(stat(qPrintable(name), &status), 0);
        QCOMPARE(status.st_uid, owner);
        QCOMPARE(status.st_gid, group);
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
    }

    void readOnlyFileIsRefusedAndKept()
    {
        const QByteArray before("x;y;;\r\n");
        WriteBytes(QStringLiteral("ConFile"), before);
        QVERIFY(QFile::setPermissions(QStringLiteral("ConFile"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // The unprivileged child must reach the file to read it.
        QVERIFY(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadOther | QFile::ExeOther));
        QCOMPARE(RecordPresetInChild(BecomeUnprivileged), QStringLiteral("Cannot create file ConFile"));
        QCOMPARE(ReadBytes(QStringLiteral("ConFile")), before);

        // A connection recorded already needs no write, so the same file gives no error.
        const QByteArray recorded("x;y;;\r\ndb;scott;;\r\n");
        QVERIFY(QFile::setPermissions(QStringLiteral("ConFile"), QFile::ReadOwner | QFile::WriteOwner));
        WriteBytes(QStringLiteral("ConFile"), recorded);
        QVERIFY(QFile::setPermissions(QStringLiteral("ConFile"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QCOMPARE(RecordPresetInChild(BecomeUnprivileged), QStringLiteral("no error"));
        QCOMPARE(ReadBytes(QStringLiteral("ConFile")), recorded);
    }

    // A file size limit makes the write fail part-way, as a full disk would.
    void failedWriteKeepsTheOldContent()
    {
        QByteArray before;
        for (int i = 0; i < 2000; ++i)
            before += "data-source-" + QByteArray::number(i) + ";user;;\r\n";
        WriteBytes(QStringLiteral("ConFile"), before);
        const auto limitFileSize = [] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        };
        QCOMPARE(RecordPresetInChild(limitFileSize), QStringLiteral("Stream write error"));
        QCOMPARE(ReadBytes(QStringLiteral("ConFile")), before);
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"ConFile"});
    }
};

QTEST_GUILESS_MAIN(TestPresetFile)
#include "tst_presetfile.moc"
