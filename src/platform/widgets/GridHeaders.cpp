/*
 * Gives headers sizes taken from the font, the style's margin and the section sizes, and measures
 * a title's text only when TitleWidth is asked, keeping each width for the next time.
 */
#include "platform/widgets/GridHeaders.h"

#include <QEvent>

FixedSizeHeader::FixedSizeHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
}

int FixedSizeHeader::margins() const
{
    return 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
}

QSize FixedSizeHeader::sizeHint() const
{
    const int across = fontMetrics().height() + margins();
    return orientation() == Qt::Horizontal ? QSize(length(), across) : QSize(minimumWidth(), length());
}

QSize FixedSizeHeader::sectionSizeFromContents(int) const
{
    return orientation() == Qt::Horizontal ? QSize(defaultSectionSize(), sizeHint().height())
                                           : QSize(sizeHint().width(), defaultSectionSize());
}

int FixedSizeHeader::TitleWidth(const QString& title) const
{
    auto it = titleWidths_.constFind(title);
    if (it == titleWidths_.cend())
        it = titleWidths_.insert(title, fontMetrics().horizontalAdvance(title) + margins());
    return *it;
}

void FixedSizeHeader::changeEvent(QEvent* event)
{
    // The widths kept were measured with the old font and margin, so they have to go before
    // anything handling this event can ask for one again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        titleWidths_.clear();
    QHeaderView::changeEvent(event);
}
