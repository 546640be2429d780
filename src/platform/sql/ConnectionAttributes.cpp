/*
 * Cuts connection strings into attributes and quotes values so that they come through that cut
 * unchanged. One left-to-right scan collects name and value pairs in written order, and the last
 * function picks from them the four that a connection needs. Quoting doubles inner quotes and the
 * scan halves them again, so the two must change together.
 */
#include "platform/sql/ConnectionAttributes.h"

namespace ConnectionAttributes {

QString QuoteValue(const QString& value)
{
    const bool plain = !value.contains(u';') && !value.contains(u'=') && !value.contains(u'"')
        && !value.contains(u'\'') && value.trimmed().size() == value.size();
    if (plain)
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair is added, so the outer ones stay single: a"b
    // becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QList<Attribute> Parse(const QString& text)
{
    QList<Attribute> result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        const qsizetype semi = text.indexOf(u';', i);
        // In "x;A=1" the semicolon at 1 comes before the equals sign at 3, so the scan restarts at
        // 2.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A segment without "=" names nothing: skip it.
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        Attribute attribute{text.mid(i, eq - i).trimmed(), {}};
        i = eq + 1;
        // Only a quote directly after "=" opens the quoted form; after a blank it is an ordinary
        // character of a plain value.
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        attribute.value += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                attribute.value += text[i++];
            }
            // Text between the closing quote and the next semicolon is dropped; a quote left open
            // has already run to the end.
            const qsizetype next = text.indexOf(u';', i);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = text.indexOf(u';', i);
            attribute.value = text.mid(i, next < 0 ? -1 : next - i);
            i = next < 0 ? n : next + 1;
        }
        result.append(attribute);
    }
    return result;
}

} // namespace ConnectionAttributes

ConnectionParameters ParseConnectionString(const QString& connectionString)
{
    const auto attributes = ConnectionAttributes::Parse(connectionString);
    auto value = [&attributes](const char* name) {
        QString found;
        for (const auto& a : attributes)
            if (a.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                found = a.value;
        return found;
    };
    // Filled by position: the order must match the fields of ConnectionParameters, and since all
    // are strings a swap would still compile.
    return {value("Provider"), value("Password"), value("User ID"), value("Data Source")};
}
