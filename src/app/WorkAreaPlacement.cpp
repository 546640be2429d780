#include "app/WorkAreaPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The frame's size is known only once the window manager has framed the shown window, which
// it does by moving the inner area inside the frame; the inner area then gives up the room
// that the frame takes. Without a window manager there is no frame and no such move.
class FrameFitter : public QObject {
public:
    FrameFitter(QWidget& window, const QRect& area) : QObject(&window), window_(window), area_(area)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move && event->spontaneous()) {
            const QRect frame = window_.frameGeometry();
            const QRect inner = window_.geometry();
            const QSize frameExtra = frame.size() - inner.size();
            if (frameExtra.width() > 0 || frameExtra.height() > 0) {
                window_.resize(area_.size() - frameExtra);
                window_.move(area_.topLeft());
            }
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
    QRect area_;
};

} // namespace

void PlaceOverWorkArea(QWidget& window)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A position given before the first show is the frame's; a size is the inner area's.
    window.move(area.topLeft());
    window.resize(area.size());
    new FrameFitter(window, area);
}
