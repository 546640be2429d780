#pragma once

// Asking for a table's structure as a user does, and the display widths the views set.

#include "app/TMainForm.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QTest>

namespace BrowseTest {

inline void DoubleClickCurrentRow(TMainForm& form)
{
    TDBGrid* list = form.DBGrid1;
    const int row = std::max(0, list->CurrentCell().row());
    const QPoint cell = list->CellRect(row, 0).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
}

// The ways a user asks for the structure of the current row.
enum class Trigger { Enter, ShiftEnter, CtrlEnter, KeypadEnter, DoubleClick };

inline void AskForStructure(TMainForm& form, Trigger trigger)
{
    using TestSupport::PressKey;
    switch (trigger) {
    case Trigger::Enter: PressKey(form, Qt::Key_Return); break;
    case Trigger::ShiftEnter: PressKey(form, Qt::Key_Return, Qt::ShiftModifier); break;
    case Trigger::CtrlEnter: PressKey(form, Qt::Key_Return, Qt::ControlModifier); break;
    case Trigger::KeypadEnter: PressKey(form, Qt::Key_Enter, Qt::KeypadModifier); break;
    case Trigger::DoubleClick: DoubleClickCurrentRow(form); break;
    }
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
    for (int column = 0; column < grid->DataSource()->columnCount(); ++column)
        widths << grid->ColumnField(column)->DisplayWidth();
    return widths;
}

} // namespace BrowseTest

Q_DECLARE_METATYPE(BrowseTest::Trigger)
