#pragma once

#include <QSplitter>

// A splitter dragged as a line: the panes take their new sizes when the button is released,
// and Esc during the drag cancels it.
class TSplitter : public QSplitter {
    Q_OBJECT
public:
    TSplitter(const QString& name, Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;

private:
    friend class CancellableHandle;
    void hideDragLine() { setRubberBand(-1); }
};
