#include "platform/dataset/UpdatableStatement.h"

#include <algorithm>
#include <initializer_list>
#include <span>

namespace {

// Tokens look into the statement text; only a quoted name, whose doubled quotes must be
// undone, has text of its own. Parsing runs on every opened statement, so it allocates little.
struct Token {
    enum class Kind { Word, Quoted, Literal, Symbol, End } kind = Kind::End;
    QStringView text;    // a word as written, a symbol; for a quoted name see `unquoted`
    qsizetype begin = 0; // offset in the statement text
    QString unquoted;    // a quoted name without its quotes
};

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool IsWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Reads the text enclosed by quote at from; the quote doubled stands for itself. Returns the
// offset after the closing quote, or -1 when it is missing. The text is kept only when asked.
qsizetype ReadQuoted(const QString& sql, qsizetype from, QChar quote, QString* text)
{
    for (qsizetype i = from + 1; i < sql.size(); ++i) {
        if (sql[i] != quote) {
            if (text)
                *text += sql[i];
        } else if (i + 1 < sql.size() && sql[i + 1] == quote) {
            if (text)
                *text += quote;
            ++i;
        } else {
            return i + 1;
        }
    }
    return -1;
}

// Comments are skipped; an unterminated quote, string or comment gives nothing.
std::optional<std::vector<Token>> Tokenize(const QString& sql)
{
    const QStringView view(sql);
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && view.mid(i, 2) == QLatin1String("--")) {
            const qsizetype eol = sql.indexOf(u'\n', i);
            i = eol < 0 ? sql.size() : eol + 1;
        } else if (c == u'/' && view.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                return std::nullopt;
            i = close + 2;
        } else if (IsWordStart(c)) {
            qsizetype j = i + 1;
            while (j < sql.size() && IsWordPart(sql[j]))
                ++j;
            tokens.push_back({Token::Kind::Word, view.mid(i, j - i), i, {}});
            i = j;
        } else if (c == u'"' || c == u'\'') {
            const bool name = c == u'"';
            QString text;
            const qsizetype j = ReadQuoted(sql, i, c, name ? &text : nullptr);
            if (j < 0)
                return std::nullopt;
            tokens.push_back({name ? Token::Kind::Quoted : Token::Kind::Literal, view.mid(i, j - i), i, text});
            i = j;
        } else if (c.isDigit()) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'.'))
                ++j;
            tokens.push_back({Token::Kind::Literal, view.mid(i, j - i), i, {}});
            i = j;
        } else {
            tokens.push_back({Token::Kind::Symbol, view.mid(i, 1), i, {}});
            ++i;
        }
    }
    tokens.push_back({Token::Kind::End, {}, sql.size(), {}});
    return tokens;
}

bool IsWord(const Token& t, const char* word)
{
    const QLatin1String w(word);
    return t.kind == Token::Kind::Word && t.text.size() == w.size() && t.text.compare(w, Qt::CaseInsensitive) == 0;
}

bool IsSymbol(const Token& t, char symbol)
{
    return t.kind == Token::Kind::Symbol && t.text.front() == QLatin1Char(symbol);
}

bool IsAnyWord(const Token& t, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&t](const char* word) { return IsWord(t, word); });
}

// Words that read like a column but are values the database makes up.
bool IsPseudoColumn(const Token& t)
{
    return IsAnyWord(t, {"null", "true", "false", "default", "rownum", "rowid", "level", "sysdate", "systimestamp",
                         "user", "uid", "current_date", "current_time", "current_timestamp", "localtime",
                         "localtimestamp", "current_user", "session_user"});
}

// Clauses after which a row of the result is no longer one row of the table.
bool EndsUpdatability(const Token& t)
{
    return IsAnyWord(t, {"group", "having", "union", "intersect", "except", "minus", "connect", "start", "window",
                         "join"});
}

// Every driver's escapeIdentifier splits a name at "." and leaves one that starts or ends
// with a quote as it is, so such a name cannot be written back safely.
bool CanBeQuoted(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'.') && !name.startsWith(u'"') && !name.endsWith(u'"');
}

} // namespace

class StatementParser {
public:
    StatementParser(const QString& sql, std::vector<Token> tokens) : sql_(sql), tokens_(std::move(tokens)) {}

    UpdatableStatement Parse()
    {
        UpdatableStatement s;
        if (!IsWord(Peek(), "select"))
            return s;
        ++pos_;
        for (const char* quantifier : {"distinct", "unique", "all", "top"})
            if (IsWord(Peek(), quantifier))
                return s;
        if (!ReadItems(s) || !ReadTable(s) || !ReadTail(s))
            return s;
        s.updatable_ = true;
        return s;
    }

private:
    const Token& Peek(qsizetype ahead = 0) const
    {
        return tokens_[size_t(std::min(pos_ + ahead, qsizetype(tokens_.size()) - 1))];
    }

    static std::optional<UpdatableStatement::Identifier> Name(const Token& t)
    {
        if (t.kind == Token::Kind::Word && !IsPseudoColumn(t))
            return UpdatableStatement::Identifier{t.text.toString(), true};
        if (t.kind == Token::Kind::Quoted && CanBeQuoted(t.unquoted))
            return UpdatableStatement::Identifier{t.unquoted, false};
        return std::nullopt;
    }

    // "*", "name", "name alias" or "name as alias"; anything else is computed.
    static UpdatableStatement::Item Classify(std::span<const Token> item)
    {
        using Kind = UpdatableStatement::Item::Kind;
        if (item.size() == 1 && IsSymbol(item[0], '*'))
            return {Kind::Star, {}};
        const auto column = item.empty() ? std::nullopt : Name(item[0]);
        const bool bare = item.size() == 1
            || (item.size() == 2 && item[1].kind != Token::Kind::Literal && item[1].kind != Token::Kind::Symbol)
            || (item.size() == 3 && IsWord(item[1], "as") && item[2].kind != Token::Kind::Literal
                && item[2].kind != Token::Kind::Symbol);
        if (column && bare)
            return {Kind::Column, *column};
        return {Kind::Computed, {}};
    }

    bool ReadItems(UpdatableStatement& s)
    {
        qsizetype itemBegin = pos_;
        int depth = 0;
        for (;; ++pos_) {
            const Token& t = Peek();
            // A ";" before the first "from" ends a statement that reads no table.
            if (t.kind == Token::Kind::End || IsSymbol(t, ';'))
                return false;
            if (depth == 0 && (IsSymbol(t, ',') || IsWord(t, "from"))) {
                if (pos_ == itemBegin)
                    return false;
                s.items_.push_back(Classify(std::span(tokens_).subspan(size_t(itemBegin), size_t(pos_ - itemBegin))));
                itemBegin = pos_ + 1;
                if (IsWord(t, "from")) {
                    ++pos_;
                    return true;
                }
                continue;
            }
            if (IsSymbol(t, '('))
                ++depth;
            else if (IsSymbol(t, ')'))
                --depth;
        }
    }

    bool ReadTable(UpdatableStatement& s)
    {
        for (;;) {
            const auto part = Name(Peek());
            if (!part)
                return false;
            s.table_.push_back(*part);
            ++pos_;
            if (!IsSymbol(Peek(), '.'))
                return s.table_.size() <= 2;
            ++pos_;
        }
    }

    bool AtStatementEnd() const
    {
        return Peek().kind == Token::Kind::End || (IsSymbol(Peek(), ';') && Peek(1).kind == Token::Kind::End);
    }

    // Skips to the end of the statement or to "order by" at the top level; false on a clause
    // that makes the rows not the table's own.
    bool SkipClause()
    {
        int depth = 0;
        for (; !AtStatementEnd(); ++pos_) {
            const Token& t = Peek();
            if (IsSymbol(t, ';'))
                return false;
            if (IsSymbol(t, '('))
                ++depth;
            else if (IsSymbol(t, ')'))
                --depth;
            else if (depth == 0 && EndsUpdatability(t))
                return false;
            else if (depth == 0 && IsWord(t, "order") && IsWord(Peek(1), "by"))
                return true;
        }
        return true;
    }

    bool ReadTail(UpdatableStatement& s)
    {
        if (IsWord(Peek(), "where")) {
            const qsizetype first = ++pos_;
            if (!SkipClause() || pos_ == first)
                return false;
            // Up to the end of its last token: a comment after it would swallow the terms that
            // a write adds after the condition.
            const qsizetype begin = tokens_[size_t(first)].begin;
            const Token& last = tokens_[size_t(pos_ - 1)];
            s.condition_ = sql_.mid(begin, last.begin + last.text.size() - begin);
            s.conditionValues_ = ConditionValues(std::span(tokens_).subspan(size_t(first), size_t(pos_ - first)));
        }
        if (IsWord(Peek(), "order") && IsWord(Peek(1), "by")) {
            pos_ += 2;
            if (!SkipClause() || !AtStatementEnd())
                return false;
        }
        return AtStatementEnd();
    }

    // A literal's value: a whole number that fits 64 bits as a number, any other number as its
    // exact text, a string without its quotes.
    static std::optional<QVariant> LiteralValue(std::span<const Token> literal)
    {
        const bool negative = literal.size() == 2 && IsSymbol(literal[0], '-');
        if (literal.size() != 1 && !negative)
            return std::nullopt;
        const Token& t = literal.back();
        if (t.kind != Token::Kind::Literal)
            return std::nullopt;
        if (t.text.front() == u'\'') {
            if (negative)
                return std::nullopt;
            QString text = t.text.mid(1, t.text.size() - 2).toString();
            return text.replace(QStringLiteral("''"), QStringLiteral("'"));
        }
        const QString number = (negative ? QStringLiteral("-") : QString()) + t.text.toString();
        bool whole = false;
        const qlonglong value = number.toLongLong(&whole);
        return whole ? QVariant(value) : QVariant(number);
    }

    static std::vector<UpdatableStatement::ConditionValue> ConditionValues(std::span<const Token> condition)
    {
        std::vector<UpdatableStatement::ConditionValue> values;
        int depth = 0;
        size_t termBegin = 0;
        for (size_t i = 0; i <= condition.size(); ++i) {
            const bool end = i == condition.size();
            if (!end && IsSymbol(condition[i], '('))
                ++depth;
            else if (!end && IsSymbol(condition[i], ')'))
                --depth;
            if (!end && depth == 0 && IsAnyWord(condition[i], {"or", "not"}))
                return {};
            if (!end && !(depth == 0 && IsWord(condition[i], "and")))
                continue;
            const auto term = condition.subspan(termBegin, i - termBegin);
            termBegin = i + 1;
            if (term.size() < 3 || !IsSymbol(term[1], '='))
                continue;
            const auto column = Name(term[0]);
            const auto value = LiteralValue(term.subspan(2));
            if (column && value)
                values.push_back({*column, *value});
        }
        return values;
    }

    const QString& sql_;
    std::vector<Token> tokens_;
    qsizetype pos_ = 0;
};

UpdatableStatement UpdatableStatement::Parse(const QString& sql)
{
    auto tokens = Tokenize(sql);
    if (!tokens)
        return {};
    return StatementParser(sql, std::move(*tokens)).Parse();
}

bool UpdatableStatement::IsPlainIdentifier(const QString& name)
{
    if (name.isEmpty() || !IsWordStart(name[0]))
        return false;
    for (QChar c : name)
        if (!IsWordPart(c))
            return false;
    return true;
}

std::vector<std::optional<UpdatableStatement::Identifier>> UpdatableStatement::BaseColumns(
    const QStringList& resultNames) const
{
    std::vector<std::optional<Identifier>> columns(size_t(resultNames.size()));
    if (!updatable_)
        return columns;
    const auto stars = std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.kind == Item::Kind::Star; });
    const qsizetype starWidth = resultNames.size() - qsizetype(items_.size()) + 1;
    if (stars > 1 || (stars == 0 && qsizetype(items_.size()) != resultNames.size()) || (stars == 1 && starWidth < 0))
        return columns;
    qsizetype at = 0;
    for (const Item& item : items_) {
        if (item.kind == Item::Kind::Star) {
            for (qsizetype i = 0; i < starWidth; ++i, ++at) {
                const QString& name = resultNames[at];
                // The result's own name is exact: unquoted, a database that folds names
                // would read "MyCol" as another column, mycol.
                if (CanBeQuoted(name))
                    columns[size_t(at)] = Identifier{name, false};
            }
            continue;
        }
        if (item.kind == Item::Kind::Column)
            columns[size_t(at)] = item.column;
        ++at;
    }
    return columns;
}
