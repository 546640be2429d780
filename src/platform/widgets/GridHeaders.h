#pragma once

#include <QHash>
#include <QHeaderView>

// Headers whose sizes never depend on their texts: the grid sizes its columns from the
// fields' display widths and its rows from the font, so measuring titles (and, worse, a
// hundred row markers) on every new result is work thrown away.
class FixedSizeHeader : public QHeaderView {
    Q_OBJECT
public:
    FixedSizeHeader(Qt::Orientation orientation, QWidget* parent);

    QSize sizeHint() const override;

    // The width of a title with the header's margins. Shaping text is the dearest part of
    // showing a new result, and the same few titles come back with every result.
    int TitleWidth(const QString& title) const;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    int margins() const; // both sides of a title together

    mutable QHash<QString, int> titleWidths_;
};
