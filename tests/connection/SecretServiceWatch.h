#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

// The calls that reach the Secret Service and the keyring's prompter on the session bus, as
// dbus-monitor sees them: what the program really asked of the store, whatever its own code
// believes it did.
class SecretServiceWatch {
public:
    struct Call {
        qint64 msecsSinceEpoch;
        QString member;
    };

    SecretServiceWatch()
    {
        monitor_.start("dbus-monitor",
            {"--session", "destination='org.freedesktop.secrets'", "destination='org.gnome.keyring.SystemPrompter'"});
        // It tells that it became a monitor by losing its own name.
        if (!WaitForOutput("member=NameLost"))
            qWarning("dbus-monitor did not start watching: %s", monitor_.readAllStandardError().constData());
    }
    ~SecretServiceWatch()
    {
        monitor_.kill();
        monitor_.waitForFinished();
    }

    // Every call made before this one, the marker pings left out. It runs no event loop, so
    // nothing queued in the program runs meanwhile.
    QList<Call> Calls()
    {
        QProcess ping;
        ping.start("dbus-send",
            {"--session", "--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
                "org.freedesktop.DBus.Peer.Ping"});
        ping.waitForFinished(MonitorLag);
        ++pings_;
        if (!WaitForOutput(QStringLiteral("member=Ping"), pings_))
            qWarning("dbus-monitor did not see the marker ping");
        static const QRegularExpression call(QStringLiteral(R"(^method call time=(\d+)\.(\d{3})\d* .*member=(\w+)$)"),
            QRegularExpression::MultilineOption);
        QList<Call> calls;
        for (auto match = call.globalMatch(output_); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            if (m.captured(3) != QLatin1String("Ping"))
                calls.append({m.captured(1).toLongLong() * 1000 + m.captured(2).toLongLong(), m.captured(3)});
        }
        return calls;
    }

    static QStringList Members(const QList<Call>& calls)
    {
        QStringList members;
        for (const Call& c : calls)
            members << c.member;
        return members;
    }

private:
    bool WaitForOutput(const QString& text, int times = 1)
    {
        QDeadlineTimer deadline(MonitorLag);
        while (output_.count(text) < times) {
            if (deadline.hasExpired())
                return false;
            monitor_.waitForReadyRead(int(deadline.remainingTime()));
            output_ += QString::fromUtf8(monitor_.readAllStandardOutput());
        }
        return true;
    }

    // Far more than dbus-monitor needs to start or to pass a message on, on a loaded machine.
    static constexpr int MonitorLag = 10000;

    QProcess monitor_;
    QString output_;
    int pings_ = 0;
};
