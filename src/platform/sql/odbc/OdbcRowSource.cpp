#include "platform/sql/odbc/OdbcRowSource.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/DatabaseErrors.h"
#include "platform/sql/Dialect.h"
#include "platform/sql/NativeHandles.h"
#include "platform/sql/RowSource.h"
#include "platform/sql/odbc/OdbcLink.h"
#include "platform/sql/odbc/OdbcValues.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <sql.h>
#include <sqlext.h>

using namespace OdbcReads;

namespace {

// How far a row source goes when it is made: a run, or only as far as its columns are known.
enum class Step { Run, Describe };

// A statement of its own on the ODBC driver's connection, whole numbers read as integers and
// every other value as the driver's text: the driver's QVariants would turn decimals into
// doubles and timestamps into milliseconds.
class OdbcRowSource : public RowSource {
public:
    OdbcRowSource(const OdbcLink& link, SQLHSTMT statement, const QString& sql, const QVariantList& values, Step step)
        : link_(link), stmt_(statement)
    {
        parameters_.reserve(size_t(values.size()));
        for (int i = 0; i < values.size(); ++i)
            Bind(SQLUSMALLINT(i + 1), values[i]);
        // The SQLite ODBC driver gives a double only as its text in 15 significant digits, so
        // two different doubles may read alike.
        doublesRounded_ = link.sqlite;
        std::vector<SQLLEN> widths;
        const QString run = link.postgres ? ServerTextStatement(sql, widths) : sql;
        if (step == Step::Describe) {
            DescribeUnrun(run);
            return;
        }
        const SQLRETURN rc = Run(run);
        if (rc != SQL_NO_DATA)
            Check(rc);
        if (rc != SQL_NO_DATA)
            SQLRowCount(stmt_, &affected_);
        if (columns_.empty())
            widths = Describe();
        if (withRowText_ && !columns_.empty()) {
            // The last column is the whole row's text, read with each row, never shown.
            rowText_ = columns_.size() - 1;
            columns_.pop_back();
            reads_.pop_back();
            instants_.pop_back();
        }
        if (!columns_.empty() && !rowText_ && CanRereadInRowset())
            BindArrays(widths);
    }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override
    {
        if (done_ || columns_.empty())
            return false;
        for (qsizetype row = 0; row < maxRows; ++row) {
            if (!bound_ || next_ == fetched_) {
                const SQLRETURN rc = SQLFetch(stmt_);
                if (rc == SQL_NO_DATA || (bound_ && SQL_SUCCEEDED(rc) && fetched_ == 0)) {
                    done_ = true;
                    return false;
                }
                Check(rc);
                next_ = 0;
            }
            ++rowsRead_;
            if (bound_) {
                // A row the driver could not convert has no values: its error, as SQLGetData's.
                if (rowStatus_[next_] == SQL_ROW_ERROR)
                    throw Error(SQL_HANDLE_STMT, stmt_);
                AppendBoundRow(buffer, next_);
                ++next_;
            } else {
                AppendReadRow(buffer);
            }
        }
        return true;
    }

    qint64 AffectedRows() const override { return affected_; }

    // Whether the columns are known without a run; a statement that brings each row's text
    // along is read differently from how it is described, and must run.
    bool Described() const { return !columns_.empty() && !withRowText_; }

private:
    // One column's values of a whole array of rows, each in width UTF-16 units.
    struct Binding {
        std::vector<SQLWCHAR> values;
        std::vector<SQLLEN> indicators;
        SQLLEN width = 0;
    };

    struct Parameter {
        SQLBIGINT integer = 0;
        double real = 0;
        std::u16string text;
        SQLLEN indicator = 0;
    };

    void Check(SQLRETURN rc) const
    {
        if (!SQL_SUCCEEDED(rc))
            throw Error(SQL_HANDLE_STMT, stmt_);
    }

    EDatabaseError Error(SQLSMALLINT handleType, SQLHANDLE handle) const
    {
        const Diagnosis diagnosis = Diagnose(handleType, handle);
        return link_.error(diagnosis.text, diagnosis.codes);
    }

    // The columns of a statement prepared, not run, where the driver tells them so; psqlODBC's
    // were told by a run that returns no rows.
    void DescribeUnrun(const QString& sql)
    {
        if (!columns_.empty() || link_.postgres)
            return;
        const std::u16string text = sql.toStdU16String();
        Check(SQLPrepareW(
            stmt_, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())), SQLINTEGER(text.size())));
        Describe();
    }

    void Bind(SQLUSMALLINT index, const QVariant& value)
    {
        Parameter& p = parameters_.emplace_back();
        const int type = value.typeId();
        if (!value.isNull() && (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Bool)) {
            p.integer = value.toLongLong();
            Check(SQLBindParameter(stmt_, index, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.integer, 0,
                                   &p.indicator));
        } else if (!value.isNull() && type == QMetaType::Double) {
            p.real = value.toDouble();
            Check(SQLBindParameter(stmt_, index, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.real, 0,
                                   &p.indicator));
        } else {
            // Oracle takes at most 4000 characters as a VARCHAR value.
            p.text = value.toString().toStdU16String();
            const SQLULEN length = std::max<SQLULEN>(p.text.size(), 1);
            p.indicator = value.isNull() ? SQL_NULL_DATA : SQLLEN(p.text.size() * sizeof(char16_t));
            Check(SQLBindParameter(stmt_, index, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                   length > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR, length, 0,
                                   const_cast<char16_t*>(p.text.c_str()), p.indicator < 0 ? 0 : p.indicator,
                                   &p.indicator));
        }
    }

    // Runs with the values bound, under the connection's query timeout.
    SQLRETURN Run(const QString& sql)
    {
        const std::u16string text = sql.toStdU16String();
        return SQLExecDirectW(
            stmt_, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())), SQLINTEGER(text.size()));
    }

    // The result's columns as the driver describes them, and the width each is bound with.
    std::vector<SQLLEN> Describe()
    {
        SQLSMALLINT count = 0;
        Check(SQLNumResultCols(stmt_, &count));
        std::vector<SQLLEN> widths;
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            ResultColumn c;
            c.name = ColumnName(i, type, size);
            SQLWCHAR typeName[128] = {};
            SQLSMALLINT typeNameBytes = 0;
            SQLColAttributeW(stmt_, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameBytes, nullptr);
            const Read read = ReadOf(type);
            c.numeric = read != Read::Text && type != SQL_BIT;
            const QString declared =
                FromWideBuffer(typeName, qsizetype(std::size(typeName)), typeNameBytes / qsizetype(sizeof(SQLWCHAR)));
            // A row is never looked for by a rounded double: another row may hold that value.
            c.comparable = Comparable(type, declared) && !(doublesRounded_ && HoldsDoubles(declared));
            c.displayWidth = c.numeric ? ColumnWidths::Number
                : size > 0 && size < 100000 ? ColumnWidths::Clamp(int(size)) : ColumnWidths::Text;
            columns_.push_back(c);
            reads_.push_back(read);
            instants_.push_back(IsInstant(type));
            widths.push_back(BoundWidth(type, size));
        }
        return widths;
    }

    // psqlODBC parses the server's text of a date or time and writes it again, losing the
    // era (BC), years past 9999, infinity and a timestamp's offset. A query with such
    // columns is run wrapped in one that asks for them as the server's text, its columns
    // described first by a run of the wrapped query that returns no rows (a run, not a mere
    // prepare, so that the connection's query timeout bounds a wait on a lock); the names
    // and types shown stay those. A statement that returns the rows it wrote brings each
    // row's text along instead; other statements, and a query the server will not take
    // wrapped, run as they are.
    QString ServerTextStatement(const QString& sql, std::vector<SQLLEN>& widths)
    {
        QString query = sql.trimmed();
        while (query.endsWith(u';'))
            query.chop(1);
        if (!query.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
            const std::optional<QString> withRowText = WithRowText(query);
            withRowText_ = withRowText.has_value();
            return withRowText.value_or(sql);
        }
        // On lines of their own, so that a comment at the statement's end comments out nothing.
        if (!SQL_SUCCEEDED(Run(QStringLiteral("select * from (\n%1\n) \"row\" limit 0").arg(query))))
            return sql;
        widths = Describe();
        SQLFreeStmt(stmt_, SQL_CLOSE);
        if (std::find(instants_.begin(), instants_.end(), true) == instants_.end())
            return sql;
        QStringList names;
        QStringList items;
        for (size_t i = 0; i < instants_.size(); ++i) {
            names << QStringLiteral("\"%1\"").arg(i + 1);
            items << (instants_[i] ? names.back() + QStringLiteral("::varchar") : names.back());
        }
        return QStringLiteral("select %1 from (\n%2\n) \"row\"(%3)")
            .arg(items.join(u','), query, names.join(u','));
    }

    // The name of a result column, asked again with room for all of it when the first
    // buffer was too small; the column's type and declared size too.
    QString ColumnName(SQLUSMALLINT column, SQLSMALLINT& type, SQLULEN& size)
    {
        std::vector<SQLWCHAR> name(256);
        SQLSMALLINT nameLength = 0;
        const auto describe = [&] {
            SQLSMALLINT digits = 0, nullable = 0;
            Check(SQLDescribeColW(
                stmt_, column, name.data(), SQLSMALLINT(name.size()), &nameLength, &type, &size, &digits, &nullable));
        };
        describe();
        if (qsizetype(nameLength) >= qsizetype(name.size())) {
            name.resize(std::min<size_t>(size_t(nameLength) + 1, std::numeric_limits<SQLSMALLINT>::max()));
            describe();
        }
        return FromWideBuffer(name.data(), qsizetype(name.size()), nameLength);
    }

    // Arrays of rows need a value longer than its buffer to be read again from its row of
    // the array (SQLSetPos, then SQLGetData on a bound column). A driver that cannot (the
    // SQLite ODBC driver, whose columns hold texts of any length whatever their declared
    // size) has each value read on its own, whole.
    bool CanRereadInRowset() const
    {
        SQLUINTEGER extensions = 0;
        if (!SQL_SUCCEEDED(
                SQLGetInfoW(link_.connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr)))
            return false;
        return (extensions & SQL_GD_BLOCK) && (extensions & SQL_GD_BOUND);
    }

    // UTF-16 units for one value of a column, terminator included, or 0 for a column whose
    // values must be read piece by piece (long texts and binaries, types the driver does not
    // know). A text's declared size counts characters, and one outside the first plane takes
    // two units; the floor of 64 holds any number's or instant's text whatever size the driver
    // declares for it (psqlODBC says 28 for an unconstrained numeric). A value longer still
    // is read again whole from its row.
    static SQLLEN BoundWidth(SQLSMALLINT type, SQLULEN size)
    {
        constexpr SQLULEN LongestText = 4000;
        constexpr SQLULEN LeastUnits = 64;
        switch (type) {
        case SQL_BIGINT: case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIT:
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: case SQL_DECIMAL: case SQL_NUMERIC:
        // Drivers answer an ODBC 2 environment with the old codes of the instants.
        case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIME:
        case SQL_TIMESTAMP: case SQL_GUID:
        case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
            if (size > LongestText)
                return 0;
            return SQLLEN(std::max(2 * size + 1, LeastUnits));
        default:
            return 0;
        }
    }

    // Rows fetched in arrays into buffers bound column by column, where every column's
    // values have a size that a buffer can hold; otherwise each value is read on its own.
    void BindArrays(const std::vector<SQLLEN>& widths)
    {
        constexpr SQLULEN ArrayRows = 512;
        if (std::find(widths.begin(), widths.end(), 0) != widths.end())
            return;
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(ArrayRows), 0)))
            return;
        Check(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0));
        rowStatus_.resize(ArrayRows);
        Check(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0));
        bindings_.resize(widths.size());
        for (size_t i = 0; i < widths.size(); ++i) {
            Binding& b = bindings_[i];
            b.width = widths[i];
            b.values.resize(size_t(b.width) * ArrayRows);
            b.indicators.resize(ArrayRows);
            Check(SQLBindCol(stmt_, SQLUSMALLINT(i + 1), SQL_C_WCHAR, b.values.data(),
                b.width * SQLLEN(sizeof(SQLWCHAR)), b.indicators.data()));
        }
        bound_ = true;
    }

    // A value whose text filled its buffer (the driver needs room for a terminator too, so a
    // text of exactly the buffer's units is cut) is read again whole from its row, before
    // any of the row goes into the buffer: an error leaves no half row behind.
    void AppendBoundRow(RecordBuffer& buffer, SQLULEN row)
    {
        rereads_.assign(bindings_.size(), std::nullopt);
        for (size_t i = 0; i < bindings_.size(); ++i) {
            const SQLLEN indicator = bindings_[i].indicators[row];
            const SQLLEN room = (bindings_[i].width - 1) * SQLLEN(sizeof(SQLWCHAR));
            if (indicator == SQL_NO_TOTAL || indicator > room)
                rereads_[i] = Reread(i, row);
        }
        for (size_t i = 0; i < bindings_.size(); ++i) {
            const Binding& b = bindings_[i];
            const SQLLEN indicator = b.indicators[row];
            if (indicator == SQL_NULL_DATA)
                buffer.AppendNull();
            else if (rereads_[i])
                AppendValue(buffer, reads_[i], *rereads_[i]);
            else
                AppendValue(buffer, reads_[i],
                    QStringView(reinterpret_cast<const char16_t*>(b.values.data() + size_t(b.width) * row),
                        indicator / qsizetype(sizeof(SQLWCHAR))));
        }
    }

    QString Reread(size_t i, SQLULEN row)
    {
        if (!SQL_SUCCEEDED(SQLSetPos(stmt_, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE))
            || !ReadText(SQLUSMALLINT(i + 1)))
            throw link_.error(
                QCoreApplication::translate("Sql",
                    "Row %1, column %2: the ODBC driver gave a value longer than its buffer and "
                    "cannot give it again whole")
                    .arg(rowsRead_)
                    .arg(columns_[i].name),
                QString());
        return text_;
    }

    // Each value of the row read on its own, whole; the row goes into the buffer once all
    // its values are in.
    void AppendReadRow(RecordBuffer& buffer)
    {
        rereads_.assign(reads_.size(), std::nullopt);
        for (size_t i = 0; i < reads_.size(); ++i)
            if (ReadText(SQLUSMALLINT(i + 1)))
                rereads_[i] = text_;
        if (rowText_ && ReadText(SQLUSMALLINT(*rowText_ + 1))) {
            const auto fields = RecordFields(text_);
            for (size_t i = 0; i < reads_.size() && i < fields.size(); ++i)
                if (instants_[i])
                    rereads_[i] = fields[i];
        }
        for (size_t i = 0; i < reads_.size(); ++i) {
            if (rereads_[i])
                AppendValue(buffer, reads_[i], *rereads_[i]);
            else
                buffer.AppendNull();
        }
    }

    // The value as text into text_, in pieces as long as the driver has more; false for NULL.
    bool ReadText(SQLUSMALLINT column)
    {
        text_.clear();
        for (;;) {
            SQLWCHAR piece[2048];
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(stmt_, column, SQL_C_WCHAR, piece, sizeof piece, &indicator);
            if (rc == SQL_NO_DATA)
                return true;
            Check(rc);
            if (indicator == SQL_NULL_DATA)
                return false;
            // Less than the whole piece: the terminator takes the last unit.
            const qsizetype room = qsizetype(std::size(piece)) - 1;
            const bool whole = indicator != SQL_NO_TOTAL && indicator / qsizetype(sizeof(SQLWCHAR)) <= room;
            text_ += FromWide(piece, whole ? indicator / qsizetype(sizeof(SQLWCHAR)) : room);
            if (whole)
                return true;
        }
    }

    OdbcLink link_;
    const SQLHSTMT stmt_;
    std::vector<Parameter> parameters_;
    std::vector<Read> reads_;
    bool doublesRounded_ = false; // the driver gives doubles in 15 digits: no double column is compared
    // Which columns are dates or times to the driver.
    std::vector<bool> instants_;
    // The column of each row's whole text as the server writes it, where the statement was
    // run so.
    bool withRowText_ = false;
    std::optional<size_t> rowText_;
    QString text_;
    // The values of the row being appended that were read on their own; none for NULL.
    std::vector<std::optional<QString>> rereads_;
    std::vector<Binding> bindings_;
    std::vector<SQLUSMALLINT> rowStatus_;
    SQLULEN fetched_ = 0;
    SQLULEN next_ = 0;
    // Rows of the result taken so far, the current one included: the row an error names.
    qint64 rowsRead_ = 0;
    bool bound_ = false;
    SQLLEN affected_ = 0;
    bool done_ = false;
};

// The statement's handle is made before the rows are read and freed after them, also when the
// run fails.
struct OwnStatement {
    OdbcStatement statement;
};

class OwnStatementRowSource : private OwnStatement, public OdbcRowSource {
public:
    OwnStatementRowSource(const OdbcLink& link, const QString& sql, const QVariantList& values, Step step)
        : OwnStatement{OdbcStatement(link)}, OdbcRowSource(link, statement.Handle(), sql, values, step)
    {
    }
};

} // namespace

OdbcLink LinkOf(const QSqlDatabase& db)
{
    return {NativeHandles::OdbcHandle(db), Dialect::IsPostgresThroughOdbc(db), Dialect::IsSqliteThroughOdbc(db),
        [db](const QString& text, const QString& codes) { return DatabaseErrors::Error(text, codes, db); }};
}

OdbcStatement::OdbcStatement(const OdbcLink& link)
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, link.connection, &handle_))) {
        const Diagnosis diagnosis = Diagnose(SQL_HANDLE_DBC, link.connection);
        throw link.error(diagnosis.text, diagnosis.codes);
    }
}

OdbcStatement::~OdbcStatement()
{
    if (handle_ != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

namespace OdbcRows {

std::unique_ptr<RowSource> Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    return std::make_unique<OwnStatementRowSource>(LinkOf(db), sql, values, Step::Run);
}

std::optional<std::vector<ResultColumn>> Describe(const OdbcLink& link, const QString& sql)
{
    const OwnStatementRowSource described(link, sql, {}, Step::Describe);
    if (!described.Described())
        return std::nullopt;
    return described.Columns();
}

std::unique_ptr<RowSource> Run(const OdbcLink& link, SQLHSTMT statement, const QString& sql)
{
    return std::make_unique<OdbcRowSource>(link, statement, sql, QVariantList(), Step::Run);
}

} // namespace OdbcRows
