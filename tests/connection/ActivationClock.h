#pragma once

#include <QDateTime>
#include <QEvent>
#include <QWidget>

// Since when a window has been the active one without a break (0 while it is not), on the
// clock that dbus-monitor stamps calls with.
class ActivationClock : public QObject {
public:
    explicit ActivationClock(QWidget& window)
        : activeSince_(window.isActiveWindow() ? QDateTime::currentMSecsSinceEpoch() : 0)
    {
        window.installEventFilter(this);
    }
    qint64 ActiveSince() const { return activeSince_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            activeSince_ = QDateTime::currentMSecsSinceEpoch();
        else if (event->type() == QEvent::WindowDeactivate)
            activeSince_ = 0;
        return false;
    }

private:
    qint64 activeSince_;
};
