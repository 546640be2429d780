#include "browse/TableNameRule.h"

#include <QRegularExpression>

namespace {

QString PlainNamePattern()
{
    // Explicit classes rather than \w, which would also let in letters of other scripts and
    // other digits. The Cyrillic range leaves out U+0482..U+0489, a sign and combining marks.
    const QString letter = QStringLiteral("A-Za-z\\x{0400}-\\x{0481}\\x{048A}-\\x{04FF}");
    const QString part = QLatin1String("[") + letter + QLatin1String("][") + letter + QLatin1String("0-9_$#]*");
    return QLatin1String(" *(") + part + QLatin1String("(?:\\.") + part + QLatin1String(")?) *");
}

} // namespace

std::optional<QString> ApplyTableNameRule(const QString& name)
{
    // Anchored at both ends of the text: a bare "$" would also accept a trailing newline.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(PlainNamePattern()));
    const QRegularExpressionMatch match = rule.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}
