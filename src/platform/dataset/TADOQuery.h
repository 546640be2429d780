#pragma once

#include "platform/dataset/PendingChange.h"
#include "platform/dataset/ResultLoader.h"
#include "platform/dataset/TField.h"
#include "platform/dataset/UpdatableStatement.h"
#include "platform/dataset/WriteTarget.h"
#include "platform/sql/BackgroundCount.h"
#include "platform/sql/RecordBuffer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EDatabaseError;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// What a post-error or edit-error handler decides: raise the error (the default), drop it
// silently, or try once more.
enum class TDataAction { daFail, daAbort, daRetry };

// A statement and its whole result held client-side, over a connection of its own.
class TADOQuery : public QObject {
    Q_OBJECT
public:
    explicit TADOQuery(const QString& name, QObject* parent = nullptr);
    // Holds no more of a result in memory than residence allows.
    TADOQuery(const QString& name, const RecordBuffer::Residence& residence, QObject* parent = nullptr);
    ~TADOQuery() override;

    const QString& ConnectionString() const { return connectionString_; }
    void SetConnectionString(const QString& connectionString);
    // Lets go of the connection, so the next Open connects afresh; only while closed.
    void CloseConnection();

    // The statement as lines; any change closes the query.
    const QStringList& SQL() const { return sql_; }
    void SQLClear();
    void SQLAdd(const QString& line);

    void Open();
    // A query that loads incrementally shows its first rows at once and brings the rest in
    // slices from the event loop, so the window never stops answering.
    void SetIncremental(bool incremental) { incremental_ = incremental; }
    bool Loading() const { return loading_ != nullptr; }
    // Whether the last load ended before the result's last row (stopped, or failed).
    bool LoadCut() const { return loadCut_; }
    // Whether another session changed the database while the last load read it in pieces, so
    // that its rows may miss some of the table's or hold some twice.
    bool LoadSawChanges() const { return loadSawChanges_; }
    // The result's rows as a count on a connection of its own found them, while the load runs
    // and once the count is in. The count is one moment of the table on another connection:
    // none once the load has read more rows or seen another client's change, and none after
    // the load, whose rows read are then the result's.
    std::optional<qint64> CountedRows() const;
    // Stops a load in progress, keeping the rows loaded so far.
    void StopLoading();
    // Ends an edit in progress first; when its row cannot be saved, the query stays open.
    void Close();
    bool Active() const { return active_; }

    // Editing: changes are written to the statement's base table row by row, when the row is
    // posted (which moving to another row, closing and searching do by themselves).
    TDataSetState State() const { return state_; }
    bool Modified() const { return pending_ && pending_->Modified(); }
    bool CanModify() const;                         // some column can be written back
    void Edit();
    void Insert();                                  // a new empty row before the current one
    void Delete();                                  // removes the current row from the table at once
    void Post();
    void Cancel();
    // Ends an edit in progress: a changed row is saved, an edit that changed nothing cancelled.
    void CheckBrowseMode();

    // Raised when posting or starting an edit fails, before the error goes on; the handler
    // may change the action.
    using ErrorEvent = std::function<void(TADOQuery* DataSet, const EDatabaseError& E, TDataAction& Action)>;
    ErrorEvent OnPostError;
    ErrorEvent OnEditError;

    int FieldCount() const { return int(fields_.size()); }
    TField* Fields(int index) const;                  // by position, nullptr beyond the last
    TField* FieldByName(const QString& name) const;   // throws when there is none
    TField* FindField(const QString& name) const;     // nullptr when there is none
    void MoveField(int from, int to);

    // The rows shown: those read, then, while the last rows are shown ahead of the load (Last),
    // the rows not read yet and those last rows. While a load runs, a few more rows may be read
    // that the views have yet to hear of.
    int RecordCount() const;
    // The rows read and shown.
    int RowsRead() const { return rows_; }
    // Whether a row shown is one the load has not read yet: it has no values to show.
    bool RowUnread(int row) const { return row >= rows_ && row < rows_ + gap_; }
    // Whether a row shown holds values that can be edited: one read, not one shown ahead.
    bool RowEditable(int row) const { return row >= 0 && row < rows_; }
    int RecNo() const;               // 1-based current row, 0 when there is none
    void SetRecNo(int recNo);
    bool IsEmpty() const { return RecordCount() == 0; }
    void First();
    void Next();
    // The last row. While a whole table loads by its row number on SQLite, its last rows are
    // read at once and shown ahead of the load, read-only, until the load reaches them; any
    // other load shows its last row read.
    void Last();
    bool FindFirst();
    bool FindNext();

    // Batches changes: views follow the rows, fields and current row once, when the last
    // batch ends, so a command that closes, reopens and resizes a result re-lays its grid
    // out once.
    void DisableControls();
    void EnableControls();

    // Read access for views and fields, by row (0-based) and loaded column.
    const RecordBuffer& Buffer() const { return buffer_; }
    int CurrentRow() const { return current_; }
    // The text a cell shows: what was typed, in a row being edited.
    QString DisplayText(int row, int column) const;
    // What was typed into that cell of the row being edited, if anything.
    const QVariant* EditedValue(int row, int column) const;

signals:
    void ActiveChanged();       // opened or closed: the rows and fields are new
    void FieldsChanged();       // display widths or field order
    void CurrentRowChanged(int row);
    void StateChanged();
    void RowChanged(int row);   // its values, as shown
    void RowInserting(int row);
    void RowInserted(int row);
    void RowRemoving(int row);
    void RowRemoved(int row);
    // Rows shown after the query opened, inserted at first: appended, or, with the last rows
    // shown ahead of the load, before the rows not read yet.
    void RowsAppended(int first, int last);
    void RowsDropped(int first, int last);  // rows not read yet, or shown ahead, no longer shown
    void RowsLoaded(int first, int last);   // rows shown as not read yet that now hold their values
    void LoadingChanged();                  // a load began, advanced or ended

private:
    friend class TField;
    void CheckActive() const;
    void CheckNotEmpty() const;
    void CheckRowEditable() const;
    void CheckUpdatable() const;
    void SetCurrent(int row);
    void NotifyCurrentRow();
    void NotifyActiveChanged();
    void NotifyFieldsChanged();
    void InsertBufferRow(int row);
    void RemoveBufferRow(int row);
    PendingChange ChangeOf(PendingChange::Operation operation, int row) const;
    // Writes change; the row as the database stored it lands in stored_ (empty when unknown).
    // A change whose commit may have reached the server is never written again.
    void Write(const PendingChange& change);
    void TakeStoredRow(const PendingChange& change);
    void SetFieldValue(const TField& field, QVariant value);
    bool CanModifyColumn(int column) const;
    const UpdatableStatement& Statement() const;
    const std::vector<std::optional<UpdatableStatement::Identifier>>& BaseColumns() const;
    template <class Step>
    void WithErrorEvent(const ErrorEvent& event, Step&& step);
    QString StatementText() const;
    const QString& ConnectionName() const { return connectionName_; }
    void DropConnection();
    void StartLoad(QSqlDatabase& db);
    void LoadSlice();
    // Reads on for up to milliseconds, or until no rows are ready; false once the load has no
    // more rows or failed.
    bool ReadOn(int milliseconds);
    // Reads the rest of the result at once.
    void FinishLoad();
    // Ends the load without a word to the views.
    void DropLoad();
    // Tells the views of the rows loaded since they last heard, and of the rows shown ahead
    // of the load given way to the load's own.
    void AnnounceRows();
    // Rows shown between the rows read and the last rows shown ahead: as many as a count that
    // holds tells, else one that stands for them all.
    int GapRows() const;
    // Where a row's values are: among the rows read or those shown ahead; null for a row not
    // read yet.
    struct RowPlace {
        const RecordBuffer* buffer;
        int row;
    };
    RowPlace PlaceOf(int row) const;
    void ForgetLastRows();
    // Where the current row, one not read or shown ahead, goes as the rows shown change: rows
    // were read from read on, the rows shown ahead began at aheadFrom, added rows came (went
    // when negative) where the rows read end, and the rows shown ahead were dropped, given
    // way to the load's own from row handedOver on, or not.
    int MovedCurrent(int read, int aheadFrom, int added, std::optional<int> handedOver, bool dropped) const;
    // Appends up to maxRows rows of the load to the buffer; false once it has no more.
    bool Take(qsizetype maxRows);
    bool FetchFor(int milliseconds);
    // Takes the count once its thread is done; whether it brought a number.
    bool TakeCount();
    // Moves the count by the rows the user's own insert or delete added.
    void CountOwnWrite(int rows);
    bool Fetch(qsizetype maxRows);

    QString name_;
    QString connectionName_; // of its own, unique to the query
    QString connectionString_;
    QStringList sql_;
    bool active_ = false;
    TDataSetState state_ = TDataSetState::dsInactive;
    RecordBuffer buffer_;
    std::vector<ResultColumn> columns_;     // as loaded
    std::optional<PendingChange> pending_;          // the current row's edit or insert
    // Worked out from the statement on first need, not at open: most results are only read.
    mutable std::optional<UpdatableStatement> statement_;
    mutable std::optional<std::vector<std::optional<UpdatableStatement::Identifier>>> baseColumns_;
    std::optional<WriteTarget> target_;
    bool incremental_ = false;
    bool loadCut_ = false;
    bool loadSawChanges_ = false;
    std::unique_ptr<RowSource> loading_;          // the rest of the result, while it loads
    QTimer loadTimer_;
    std::unique_ptr<BackgroundCount> counting_;   // while the count runs beside the load
    std::optional<qint64> counted_;
    bool countUnsure_ = false;                      // the user wrote a row while the count ran
    int rows_ = 0;                                  // rows read that the views know of: all, once loaded
    RecordBuffer last_;                             // the result's last rows, shown ahead of the load
    int ahead_ = 0;                                 // of them, those the views know of
    bool lastFetched_ = false;                      // once a load: the rows read since take their place
    std::optional<int> lastReachedAt_;              // the buffer row where the load reached them
    qint64 taken_ = 0;                              // rows the load has given
    int gap_ = 0;                                   // rows not read shown before them
    QElapsedTimer announced_;                       // since the views last heard of new rows
    RecordBuffer stored_;                           // the last written row, as read back
    std::vector<std::unique_ptr<TField>> fields_;
    int current_ = -1;
    int disableCount_ = 0;
    bool moveDeferred_ = false;
    bool activeDeferred_ = false;
    bool fieldsDeferred_ = false;
};

// Keeps a query's views still for the length of a scope.
class ControlsDisabled {
public:
    explicit ControlsDisabled(TADOQuery& query) : query_(query) { query_.DisableControls(); }
    ~ControlsDisabled() { query_.EnableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TADOQuery& query_;
};
