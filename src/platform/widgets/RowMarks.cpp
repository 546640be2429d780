#include "platform/widgets/RowMarks.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace {

// How much of the warning hue goes into the base colour: enough to stand out from the rows
// around it, little enough to keep the text's contrast.
constexpr float WarningShare = 0.35f;

QColor Blend(const QColor& base, const QColor& tint, float share)
{
    return QColor::fromRgbF(base.redF() + (tint.redF() - base.redF()) * share,
        base.greenF() + (tint.greenF() - base.greenF()) * share, base.blueF() + (tint.blueF() - base.blueF()) * share);
}

} // namespace

void RowMarks::Mark(int row, const QString& text)
{
    QString& texts = texts_[row];
    texts += texts.isEmpty() ? text : u'\n' + text;
}

QVariant RowMarks::Data(int row, int role) const
{
    if (role != Qt::BackgroundRole && role != Qt::ToolTipRole)
        return {};
    const auto it = texts_.constFind(row);
    if (it == texts_.constEnd())
        return {};
    if (role == Qt::ToolTipRole)
        return *it;
    return WarningBackground(QGuiApplication::palette());
}

QColor RowMarks::WarningBackground(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const bool dark = base.lightnessF() < 0.5f;
    const QColor amber = dark ? QColor(160, 90, 0) : QColor(255, 170, 0);
    return Blend(base, amber, WarningShare);
}
