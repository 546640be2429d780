/*
 * Turns the load state of a query into one line of text and keeps a label in step with it.
 * BindLoadStatus connects the query's signals to one update routine, which asks StatusText for a
 * text built afresh from the query's current state.
 */
#include "browse/LoadStatus.h"

#include "platform/dataset/TADOQuery.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

QString StatusText(const TADOQuery& query)
{
    const bool changed = query.LoadSawChanges();
    const int read = query.RowsRead();
    QString count;
    // The order of the tests decides the text: a known count wins over the loading and cut states,
    // so 500 rows read of 2000 counted gives "Загружено строк: 500 из 2000…".
    if (const std::optional<qint64> counted = query.CountedRows())
        count = QCoreApplication::translate("Browse", "Загружено строк: %1 из %2…").arg(read).arg(*counted);
    else if (query.Loading())
        count = QCoreApplication::translate("Browse", "Загружено строк: %1…").arg(read);
    else if (query.LoadCut())
        count = QCoreApplication::translate("Browse", "Загрузка остановлена, строк: %1").arg(read);
    // Rows that are no one state of the table must not read as a complete count.
    else
        count = (changed ? QCoreApplication::translate("Browse", "Прочитано строк: %1")
                         : QCoreApplication::translate("Browse", "Строк: %1"))
                    .arg(read);
    if (!changed)
        return count;
    return count
        + QCoreApplication::translate(
            "Browse", " (другой клиент менял базу во время загрузки: строки могут повторяться или отсутствовать)");
}

} // namespace

void BindLoadStatus(TADOQuery& query, QLabel& label)
{
    // Captures references, which stay valid because a connection ends when either the query, its
    // sender, or the label, its context object, is destroyed.
    const auto update = [&query, &label] {
        label.setVisible(query.Active());
        label.setText(query.Active() ? StatusText(query) : QString());
    };
    for (auto signal : {&TADOQuery::LoadingChanged, &TADOQuery::ActiveChanged, &TADOQuery::StateChanged})
        QObject::connect(&query, signal, &label, update);
    QObject::connect(&query, &TADOQuery::RowRemoved, &label, update);
    // Sets the label for the query's present state, without waiting for a first signal.
    update();
}
