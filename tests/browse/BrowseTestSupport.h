#pragma once

// Driving the table list of the real window as a user does, and reading what the grids show.

#include "app/TMainForm.h"
#include "platform/TADOQuery.h"
#include "platform/TDBGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <sqlite3.h>

namespace BrowseTest {

using Rows = QList<QStringList>;

inline QStringList Titles(const TDBGrid* grid)
{
    QStringList titles;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        titles << grid->model()->headerData(column, Qt::Horizontal).toString();
    return titles;
}

inline Rows Cells(const TDBGrid* grid)
{
    Rows rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            cells << grid->model()->index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}

// Makes the row whose first column shows name the table list's current row, as a click would.
inline void SelectTable(TMainForm& form, const QString& name)
{
    const QAbstractItemModel* model = form.DBGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name) {
            form.DBGrid1->setCurrentIndex(model->index(row, 0));
            QCOMPARE(form.ADOQuery1->RecNo(), row + 1);
            return;
        }
    }
    QFAIL(qPrintable("no table list row named '" + name + "'"));
}

// A key pressed in the table list: the grid, or its cell editor when one has the focus.
inline void PressKey(TMainForm& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    form.activateWindow();
    form.DBGrid1->setFocus();
    QWidget* focus = QApplication::focusWidget();
    const bool inList = focus && (focus == form.DBGrid1 || form.DBGrid1->isAncestorOf(focus));
    QTest::keyClick(inList ? focus : form.DBGrid1, key, modifiers);
}

inline void DoubleClickCurrentRow(TMainForm& form)
{
    TDBGrid* list = form.DBGrid1;
    const int row = std::max(0, list->currentIndex().row());
    const QPoint cell = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
}

// The ways a user asks for the structure of the current row.
enum class Trigger { Enter, ShiftEnter, CtrlEnter, KeypadEnter, DoubleClick };

inline void Run(TMainForm& form, Trigger trigger)
{
    switch (trigger) {
    case Trigger::Enter: PressKey(form, Qt::Key_Return); break;
    case Trigger::ShiftEnter: PressKey(form, Qt::Key_Return, Qt::ShiftModifier); break;
    case Trigger::CtrlEnter: PressKey(form, Qt::Key_Return, Qt::ControlModifier); break;
    case Trigger::KeypadEnter: PressKey(form, Qt::Key_Enter, Qt::KeypadModifier); break;
    case Trigger::DoubleClick: DoubleClickCurrentRow(form); break;
    }
}

// Changes a fixture database behind the back of the open window.
inline void ExecuteSqlite(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// The display widths that a fresh run of the statement gives, before the view sets any.
inline QList<int> DefaultWidths(const TMainForm& form, const QString& statement)
{
    TADOQuery query(QStringLiteral("DefaultWidths"));
    query.SetConnectionString(form.ADOQuery1->ConnectionString());
    query.SQLAdd(statement);
    query.Open();
    QList<int> widths;
    for (int i = 0; i < query.FieldCount(); ++i)
        widths << query.Fields(i)->DisplayWidth();
    return widths;
}

inline QList<int> DisplayWidths(const TDBGrid* grid)
{
    QList<int> widths;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        widths << grid->ColumnField(column)->DisplayWidth();
    return widths;
}

} // namespace BrowseTest

Q_DECLARE_METATYPE(BrowseTest::Trigger)
