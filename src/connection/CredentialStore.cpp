#include "connection/CredentialStore.h"

#include <QCryptographicHash>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <qt6keychain/keychain.h>

namespace {

const QString ServiceName = QStringLiteral("dictview");

// The length prefix makes the key unambiguous: no character of either part, ";" included,
// can make two different pairs give the same key.
QString CredentialKey(const QString& tns, const QString& user)
{
    return QString::number(tns.size()) + u':' + tns + u';' + user;
}

// What the store is known to hold, from this process's own answered requests, so that
// opening the same connection again does not rewrite the keyring each time. A digest, so
// this keeps no second copy of any secret.
QHash<QString, QByteArray>& KnownStored()
{
    static QHash<QString, QByteArray> known;
    return known;
}

QByteArray Digest(const QString& password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

// Passwords offered per entry that the store has not taken (yet): one still under way, or
// one it refused because the user cancelled its prompt or there is no store. Offering one
// again would only prompt again. A successful store clears its entry's list.
QHash<QString, QSet<QByteArray>>& OfferedStores()
{
    static QHash<QString, QSet<QByteArray>> offered;
    return offered;
}

// Entries whose look-up the store refused: asked again once a store of that entry succeeded.
QSet<QString>& RefusedLookUps()
{
    static QSet<QString> refused;
    return refused;
}

// Stores run in the background: the command that recorded the connection does not wait
// for the keyring to write its file. A job leaves this set when it ends.
QSet<QKeychain::Job*>& PendingStores()
{
    static QSet<QKeychain::Job*> pending;
    return pending;
}

// The store runs one job at a time, so a job that never ended would hold back every later
// one: while it is pending, later requests fail at once instead of waiting for it.
QPointer<QKeychain::Job>& StalledJob()
{
    static QPointer<QKeychain::Job> job;
    return job;
}

void Warn(const char* what, const QString& reason)
{
    qWarning("dictview: credential store: %s: %s", what, qPrintable(reason));
}

QString NoAnswer()
{
    return QStringLiteral("no answer within %1 ms").arg(CredentialStoreTimeout.count());
}

bool RefusedBehindStalledJob(const char* what)
{
    if (!StalledJob())
        return false;
    Warn(what, QStringLiteral("an earlier request is still unanswered"));
    return true;
}

template <class Job>
Job* NewJob(const QString& key)
{
    auto* job = new Job(ServiceName);
    job->setKey(key);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    return job;
}

// Runs a local event loop that leaves user input queued, so no other command can run in
// the middle of the handler that waits, until `done` holds after one of the jobs ends, or
// the timeout passes.
bool WaitUntil(const std::function<bool()>& done, const QList<QKeychain::Job*>& jobs)
{
    if (done())
        return true;
    QEventLoop loop;
    for (QKeychain::Job* job : jobs)
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
            if (done())
                loop.quit();
        });
    QTimer::singleShot(CredentialStoreTimeout, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

// An offer waiting for its window to be active again, as the window's child so that it goes
// with the window. It checks from the event loop, never inside the command that made it nor
// inside the activation itself, so that the window has its focus before any prompt comes.
class StoreOnceActive : public QObject {
public:
    StoreOnceActive(QWidget& window, const QString& tns, const QString& user, const QString& password)
        : QObject(&window), window_(window), tns_(tns), user_(user), password_(password)
    {
        window.installEventFilter(this);
        CheckLater();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            CheckLater();
        return false;
    }

private:
    void CheckLater() { QMetaObject::invokeMethod(this, &StoreOnceActive::StoreIfActive, Qt::QueuedConnection); }

    void StoreIfActive()
    {
        if (offered_ || !window_.isActiveWindow())
            return;
        offered_ = true;
        window_.removeEventFilter(this);
        StorePassword(tns_, user_, password_);
        deleteLater();
    }

    QWidget& window_;
    const QString tns_;
    const QString user_;
    const QString password_;
    bool offered_ = false;
};

} // namespace

std::optional<QString> LookUpPassword(const QString& tns, const QString& user)
{
    const QString key = CredentialKey(tns, user);
    if (RefusedLookUps().contains(key) || RefusedBehindStalledJob("look-up failed"))
        return std::nullopt;
    auto* job = NewJob<QKeychain::ReadPasswordJob>(key);
    bool finished = false;
    std::optional<QString> found;
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished, &found, key](QKeychain::Job* done) {
        finished = true;
        if (done->error() == QKeychain::NoError) {
            found = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
            KnownStored().insert(key, Digest(*found));
            return;
        }
        KnownStored().remove(key);
        if (done->error() == QKeychain::EntryNotFound)
            return;
        RefusedLookUps().insert(key);
        Warn("look-up failed", done->errorString());
    });
    job->start();
    // The job deletes itself when it ends; one that outlives the wait is left to do so, since
    // the store's pending callback still points at it.
    if (!WaitUntil([&finished] { return finished; }, {job})) {
        QObject::disconnect(job, &QKeychain::Job::finished, job, nullptr);
        StalledJob() = job;
        Warn("look-up failed", NoAnswer());
    }
    return found;
}

void StorePassword(const QString& tns, const QString& user, const QString& password)
{
    if (password.isEmpty())
        return;
    const QString key = CredentialKey(tns, user);
    const QByteArray digest = Digest(password);
    if (KnownStored().value(key) == digest || OfferedStores().value(key).contains(digest))
        return;
    if (RefusedBehindStalledJob("password not stored"))
        return;
    auto* job = NewJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, job, [key, digest](QKeychain::Job* done) {
        PendingStores().remove(done);
        if (done->error() == QKeychain::NoError) {
            KnownStored().insert(key, digest);
            OfferedStores().remove(key);
            RefusedLookUps().remove(key);
            return;
        }
        KnownStored().remove(key);
        Warn("password not stored", done->errorString());
    });
    OfferedStores()[key].insert(digest);
    PendingStores().insert(job);
    job->start();
}

void FinishPendingStores()
{
    if (!WaitUntil([] { return PendingStores().isEmpty(); }, PendingStores().values()))
        Warn("password not stored", NoAnswer());
}

void StorePasswordOnceActive(QWidget& window, const QString& tns, const QString& user, const QString& password)
{
    new StoreOnceActive(window, tns, user, password);
}
