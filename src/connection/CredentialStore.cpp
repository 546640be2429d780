#include "connection/CredentialStore.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

const QString ServiceName = QStringLiteral("dictview");

// The length prefix makes the key unambiguous: no character of either part, ";" included,
// can make two different pairs give the same key.
QString CredentialKey(const QString& tns, const QString& user)
{
    return QString::number(tns.size()) + u':' + tns + u';' + user;
}

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString password;
};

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

// Waits for the job in a local event loop that leaves user input queued, so no other
// command can run in the middle of the handler that asked. The job deletes itself when it
// ends; one that outlives the wait is left to do so, since the store's pending callback
// still points at it.
JobOutcome RunJob(QKeychain::Job* job)
{
    JobOutcome outcome;
    if (StalledJob()) {
        delete job;
        outcome.errorString = QStringLiteral("an earlier request is still unanswered");
        return outcome;
    }
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.errorString = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome.password = read->textData();
        loop.quit();
    });
    QTimer::singleShot(CredentialStoreTimeout, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome.finished) {
        StalledJob() = job;
        outcome.errorString = QStringLiteral("no answer within %1 ms").arg(CredentialStoreTimeout.count());
    }
    return outcome;
}

} // namespace

std::optional<QString> LookUpPassword(const QString& tns, const QString& user)
{
    auto* job = new QKeychain::ReadPasswordJob(ServiceName);
    job->setKey(CredentialKey(tns, user));
    const JobOutcome outcome = RunJob(job);
    if (outcome.finished && outcome.error == QKeychain::NoError)
        return outcome.password;
    if (!outcome.finished || outcome.error != QKeychain::EntryNotFound)
        Warn("look-up failed", outcome.errorString);
    return std::nullopt;
}

void StorePassword(const QString& tns, const QString& user, const QString& password)
{
    auto* job = new QKeychain::WritePasswordJob(ServiceName);
    job->setKey(CredentialKey(tns, user));
    job->setTextData(password);
    const JobOutcome outcome = RunJob(job);
    if (!outcome.finished || outcome.error != QKeychain::NoError)
        Warn("password not stored", outcome.errorString);
}
