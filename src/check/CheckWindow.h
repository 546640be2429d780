#pragma once

#include "check/DictionaryCheck.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>

class QLabel;
class QTableView;

// The findings of the whole dictionary as rows: table, field, finding.
class FindingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Clear();
    void Append(const QList<TableFinding>& findings);
    const TableFinding& At(int row) const { return rows_[row]; }
    // Every row as tab-separated text, after a line of the column titles.
    QString Text() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<TableFinding> rows_;
};

// A window of its own for the check of the whole dictionary: a line with the count so far,
// and the findings. Esc stops a run in progress (and closes the window once none is), a
// double-click on a finding shows that table, Ctrl+C copies the list.
class CheckWindow : public QWidget {
    Q_OBJECT
public:
    explicit CheckWindow(QWidget* owner);

    // Starts the check over on the database of the connection string.
    void Start(const QString& connectionString);

    DictionaryCheck& Check() { return check_; }
    const FindingsModel& Model() const { return model_; }
    QTableView* View() const { return view_; }
    QLabel* Status() const { return status_; }

    // A finding was double-clicked: show the table of that format.
    std::function<void(const QString& table, qint64 formatNumber)> OnChoose;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(const QKeyEvent& event);
    QString countLine() const;
    void showProgress();
    void showEnd(const QString& error);

    DictionaryCheck check_;
    FindingsModel model_;
    QTableView* view_;
    QLabel* status_;
};
