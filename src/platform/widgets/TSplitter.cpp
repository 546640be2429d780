#include "platform/widgets/TSplitter.h"

#include <QKeyEvent>
#include <QMouseEvent>

// Takes the keyboard while its drag lasts, so Esc reaches it rather than the focused grid
// (where it would undo the cell being edited).
class CancellableHandle : public QSplitterHandle {
public:
    CancellableHandle(Qt::Orientation orientation, TSplitter* splitter)
        : QSplitterHandle(orientation, splitter), splitter_(splitter)
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QSplitterHandle::mousePressEvent(event);
        if (event->button() == Qt::LeftButton) {
            state_ = Dragging;
            sizesBefore_ = splitter_->sizes();
            grabKeyboard();
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (state_ == Dragging)
            QSplitterHandle::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QSplitterHandle::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton || state_ == Idle)
            return;
        // The release of a cancelled drag still ends the handle's press; the panes go back.
        if (state_ == Cancelled)
            splitter_->setSizes(sizesBefore_);
        state_ = Idle;
        releaseKeyboard();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (state_ == Dragging && event->key() == Qt::Key_Escape) {
            state_ = Cancelled;
            splitter_->hideDragLine();
            return;
        }
        QSplitterHandle::keyPressEvent(event);
    }

private:
    enum State { Idle, Dragging, Cancelled };

    TSplitter* splitter_;
    State state_ = Idle;
    QList<int> sizesBefore_;
};

TSplitter::TSplitter(const QString& name, Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setObjectName(name);
    setOpaqueResize(false);
}

QSplitterHandle* TSplitter::createHandle()
{
    return new CancellableHandle(orientation(), this);
}
