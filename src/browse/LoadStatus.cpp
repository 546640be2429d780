#include "browse/LoadStatus.h"

#include "platform/dataset/TADOQuery.h"

#include <QLabel>

namespace {

QString StatusText(const TADOQuery& query)
{
    const int rows = query.RecordCount();
    if (query.Loading())
        return QStringLiteral("Загружено строк: %1…").arg(rows);
    if (query.LoadCut())
        return QStringLiteral("Загрузка остановлена, строк: %1").arg(rows);
    return QStringLiteral("Строк: %1").arg(rows);
}

} // namespace

void BindLoadStatus(TADOQuery& query, QLabel& label)
{
    const auto update = [&query, &label] {
        label.setVisible(query.Active());
        label.setText(query.Active() ? StatusText(query) : QString());
    };
    for (auto signal : {&TADOQuery::LoadingChanged, &TADOQuery::ActiveChanged, &TADOQuery::StateChanged})
        QObject::connect(&query, signal, &label, update);
    QObject::connect(&query, &TADOQuery::RowRemoved, &label, update);
    update();
}
