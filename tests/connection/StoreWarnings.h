#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the warning lines that the program writes, the credential store's among them, for
// as long as it lives; Qt's own warnings (of the offscreen platform, say) are left out.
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
        if (type == QtWarningMsg && message.startsWith(QLatin1String("dictview: ")))
            lines() << message;
    }
    QtMessageHandler previous_;
};
