/*
 * Turns what an ODBC driver hands back into buffer values, error texts and record fields. A
 * column's SQL type picks a Read, and AppendValue uses it to store each value's text as an
 * integer, a numeric text or a plain text. Driver buffers of wide characters become strings
 * through FromWide, which FromWideBuffer calls once it has bounded the length. For statements that
 * return the rows they write, WithRowText adds the row's own text as a last item, and RecordFields
 * splits such a text into fields. The functions share no state.
 */
#include "platform/sql/odbc/OdbcValues.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <sqlext.h>

namespace OdbcReads {

// FromWide reinterprets the driver's buffer as char16_t, so a build with four-byte wide characters
// has to stop here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's wide characters are UTF-16");

Read ReadOf(SQLSMALLINT type)
{
    switch (type) {
    case SQL_BIGINT:
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIT: return Read::Integer;
    // Floats too: a driver's own text is exact where its double may not be (Oracle's
    // NUMBER, reported as a float), and the shortest exact text where it is.
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: return Read::Decimal;
    default: return Read::Text;
    }
}

bool Comparable(SQLSMALLINT type, const QString& typeName)
{
    if (type == SQL_LONGVARBINARY)
        return false;
    // Whole names are compared, not parts of them: "CLOB" matches after lowering, "clob(10)" would
    // not.
    static const QStringList uncomparable = {"json", "xml", "unknown", "clob", "nclob", "blob", "long", "long raw"};
    return !uncomparable.contains(typeName.toLower());
}

QString FromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

QString FromWideBuffer(const SQLWCHAR* text, qsizetype capacity, qsizetype reported)
{
    // A negative length becomes 0 and an overlong one capacity - 1: a report of 3000 for 1024
    // units reads at most 1023. Capacity must be at least 1, or the clamp's bounds cross.
    const qsizetype limit = std::clamp<qsizetype>(reported, 0, capacity - 1);
    return FromWide(text, std::find(text, text + limit, SQLWCHAR(0)) - text);
}

void AppendValue(RecordBuffer& buffer, Read read, QStringView text)
{
    switch (read) {
    case Read::Integer: {
        bool ok = false;
        const qlonglong integer = text.toLongLong(&ok);
        // Parsing alone is not enough: "007" parses as 7 but prints as "7", so it stays text and
        // keeps its zeros.
        if (ok && text == QString::number(integer))
            buffer.AppendInteger(integer);
        else
            buffer.AppendText(text, RecordBuffer::Kind::Text);
        return;
    }
    case Read::Decimal: buffer.AppendText(text, RecordBuffer::Kind::NumericText); return;
    case Read::Text: buffer.AppendText(text, RecordBuffer::Kind::Text); return;
    }
}

Diagnosis Diagnose(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QStringList messages;
    QStringList states;
    // Diagnostic records are numbered from 1, and the first call that does not succeed ends them.
    // A truncated message still counts as success.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6];
        SQLINTEGER native = 0;
        SQLWCHAR message[1024];
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(
            handleType, handle, record, state, &native, message, SQLSMALLINT(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        messages << FromWideBuffer(message, qsizetype(std::size(message)), length).trimmed();
        states << FromWide(state, 5);
    }
    // Only messages lose their empty entries, so the codes can outnumber the messages.
    messages.removeAll(QString());
    const QString text = messages.isEmpty()
        ? QCoreApplication::translate("Sql", "The ODBC driver reported an error without a message")
        : messages.join(u' ');
    return {text, states.join(u' ')};
}

bool HoldsDoubles(const QString& declaredType)
{
    // SQLite's own rules, in its order: INT gives integer affinity, CHAR, CLOB or TEXT text.
    const QString upper = declaredType.toUpper();
    const auto has = [&upper](const char* part) { return upper.contains(QLatin1String(part)); };
    // The exclusions win over the matches: "FLOATING POINT" contains "FLOA" but also the "INT" of
    // "POINT", so it gives false.
    return !has("INT") && !has("CHAR") && !has("CLOB") && !has("TEXT")
        && (has("REAL") || has("FLOA") || has("DOUB"));
}

bool IsInstant(SQLSMALLINT type)
{
    switch (type) {
    // ODBC 3 type codes come first, then their ODBC 2 counterparts, as a driver may report either.
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP: return true;
    default: return false;
    }
}

namespace {

// Where the statement's own "returning" list starts, outside quotes and comments; -1 when it
// has none.
qsizetype ReturningList(const QString& statement)
{
    static const QLatin1String keyword("returning");
    const qsizetype size = statement.size();
    // The keyword as a word of its own after a blank at i.
    const auto keywordAfter = [&](qsizetype i) {
        const qsizetype end = i + 1 + keyword.size();
        return end < size && statement[end].isSpace()
            && QStringView(statement).mid(i + 1, keyword.size()).compare(keyword, Qt::CaseInsensitive) == 0;
    };
    qsizetype found = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = statement[i];
        // A doubled quote inside a literal needs no case of its own: the first closes the literal
        // and the second opens another at once. An unclosed quote ends the scan.
        if (c == u'\'' || c == u'"') {
            const qsizetype close = statement.indexOf(c, i + 1);
            i = close < 0 ? size : close;
        } else if (c == u'-' && statement.mid(i, 2) == QLatin1String("--")) {
            // The line's end is a blank before what follows.
            const qsizetype end = statement.indexOf(u'\n', i);
            // One short of the newline, so that the loop's increment lands on it and it is tested
            // as the blank before the keyword.
            i = (end < 0 ? size : end) - 1;
        } else if (c == u'/' && statement.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = statement.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? size : end + 1;
        } else if (c.isSpace() && keywordAfter(i)) {
            // Later matches overwrite earlier ones, so a list inside a "with" gives way to the
            // statement's own after it. In "delete from t returning id" the blank is at 13 and
            // found becomes 23, just past the keyword.
            found = i + 1 + keyword.size();
        }
    }
    return found;
}

} // namespace

std::optional<QString> WithRowText(const QString& statement)
{
    const qsizetype list = ReturningList(statement);
    if (list < 0)
        return std::nullopt;
    // "delete from t returning id" becomes "delete from t returning id, row(id)::text".
    return statement + QStringLiteral(", row(%1)::text").arg(statement.mid(list).trimmed());
}

std::vector<std::optional<QString>> RecordFields(QStringView record)
{
    std::vector<std::optional<QString>> fields;
    // Starts past the opening parenthesis, which also keeps record[i - 1] below in range.
    qsizetype i = 1;
    while (i < record.size()) {
        QString field;
        bool quoted = false;
        for (; i < record.size(); ++i) {
            const QChar c = record[i];
            if (c == u'"') {
                if (quoted && i + 1 < record.size() && record[i + 1] == u'"')
                    field += record[++i];
                else
                    quoted = !quoted;
            } else if (quoted && c == u'\\' && i + 1 < record.size()) {
                field += record[++i];
            } else if (!quoted && (c == u',' || c == u')')) {
                break;
            } else {
                field += c;
            }
        }
        // An empty field is NULL unless a quote ends it: in (a,,"") the second field follows a
        // comma and is NULL, the third follows a quote and is an empty string.
        const bool null = field.isEmpty() && record[i - 1] != u'"';
        fields.push_back(null ? std::nullopt : std::optional<QString>(field));
        // Steps over the comma or closing parenthesis; after a comma another field always follows,
        // so "(a,)" gives "a" and NULL.
        ++i;
    }
    return fields;
}

} // namespace OdbcReads
