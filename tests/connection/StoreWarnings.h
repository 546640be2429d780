#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the warning lines that the credential store writes, for as long as it lives.
class StoreWarnings {
public:
    StoreWarnings() : previous_(qInstallMessageHandler(&StoreWarnings::collect)) { lines() = {}; }
    ~StoreWarnings() { qInstallMessageHandler(previous_); }
    const QStringList& Lines() const { return lines(); }

private:
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            lines() << message;
    }
    QtMessageHandler previous_;
};
