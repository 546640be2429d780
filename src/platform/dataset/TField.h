#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

class TADOQuery;

// One column of an open query: its name as the result gives it, its place among the
// query's fields (which follows the grid's column order) and its display width.
class TField {
public:
    TField(TADOQuery& query, int column, QString name, bool numeric, int displayWidth);

    const QString& FieldName() const { return name_; }
    int DisplayWidth() const { return displayWidth_; }
    void SetDisplayWidth(int characters);
    int Column() const { return column_; } // the column in the result as loaded
    bool IsNumeric() const { return numeric_; }

    // The value in the current row: empty text, 0 or NULL when there is no current row. A row
    // being edited gives what was typed.
    QString AsString() const;
    // The same text as UTF-8: a text value as it is held, without a copy, until the query's
    // rows are read or changed further; any other value (or what was typed) is formatted
    // into scratch.
    QByteArrayView AsUtf8View(QByteArray& scratch) const;
    int AsInteger() const;
    bool IsNull() const;

    // Whether the column is one of the base table's own, so that a change can be written back.
    bool CanModify() const;
    // Throws "Field '...' cannot be modified" for a column that cannot be written back.
    void CheckCanModify() const;
    // Changes the current row's value, putting the query into edit. An empty text is NULL,
    // so a cell that was emptied writes NULL whatever the column's type.
    void SetAsString(const QString& text);

private:
    const QVariant* EditedValue() const;

    TADOQuery& query_;
    int column_;
    QString name_;
    bool numeric_;
    int displayWidth_;
};
