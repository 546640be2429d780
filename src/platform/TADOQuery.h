#pragma once

#include "platform/RecordBuffer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TADOQuery;

// One column of an open query: its name as the result gives it, its place among the
// query's fields (which follows the grid's column order) and its display width.
class TField {
public:
    TField(TADOQuery& query, int column, QString name, bool numeric, int displayWidth);

    const QString& FieldName() const { return name_; }
    int Index() const;
    int DisplayWidth() const { return displayWidth_; }
    void SetDisplayWidth(int characters);
    bool IsNumeric() const { return numeric_; }
    int Column() const { return column_; } // the column in the result as loaded

    // The value in the current row: empty text, 0 or NULL when there is no current row.
    QString AsString() const;
    // The same text without copying a text value; any other value is formatted into scratch.
    QStringView AsStringView(QString& scratch) const;
    int AsInteger() const;
    QVariant Value() const;
    bool IsNull() const;

private:
    TADOQuery& query_;
    int column_;
    QString name_;
    bool numeric_;
    int displayWidth_;
};

// A statement and its whole result held client-side, over a connection of its own.
class TADOQuery : public QObject {
    Q_OBJECT
public:
    explicit TADOQuery(const QString& name, QObject* parent = nullptr);
    ~TADOQuery() override;

    const QString& Name() const { return name_; }

    const QString& ConnectionString() const { return connectionString_; }
    void SetConnectionString(const QString& connectionString);

    // The statement as lines; any change closes the query.
    const QStringList& SQL() const { return sql_; }
    void SQLClear();
    void SQLAdd(const QString& line);

    void Open();
    void Close();
    bool Active() const { return active_; }

    int FieldCount() const { return int(fields_.size()); }
    TField* Fields(int index) const;                  // by position, nullptr beyond the last
    TField* FieldByName(const QString& name) const;   // throws when there is none
    TField* FindField(const QString& name) const;     // nullptr when there is none
    void MoveField(int from, int to);

    int RecordCount() const;
    int RecNo() const;               // 1-based current row, 0 when there is none
    void SetRecNo(int recNo);
    bool IsEmpty() const { return RecordCount() == 0; }
    void First();
    void Next();
    bool FindFirst();
    bool FindNext();

    // Batches row moves: views follow the current row once, when the last batch ends.
    void DisableControls();
    void EnableControls();

    // Read access for views and fields, by row (0-based) and loaded column.
    const RecordBuffer& Buffer() const { return buffer_; }
    int CurrentRow() const { return current_; }

signals:
    void ActiveChanged();       // opened or closed: the rows and fields are new
    void FieldsChanged();       // display widths or field order
    void CurrentRowChanged(int row);

private:
    friend class TField;
    void CheckActive() const;
    void MoveTo(int row);
    QString ConnectionName() const;
    void DropConnection();

    QString name_;
    QString connectionString_;
    QStringList sql_;
    bool active_ = false;
    RecordBuffer buffer_;
    std::vector<std::unique_ptr<TField>> fields_;
    int current_ = -1;
    int disableCount_ = 0;
    bool moveDeferred_ = false;
};
