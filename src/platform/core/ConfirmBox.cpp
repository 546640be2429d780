/*
 * Blocks the caller in a nested event loop until the user answers; Escape or closing the box
 * counts as Cancel and so gives false.
 */
#include "platform/core/ConfirmBox.h"

#include "platform/core/Application.h"

#include <QApplication>
#include <QMessageBox>

namespace Application {

bool Confirm(const QString& question)
{
    QMessageBox box(QMessageBox::Question, Title(), question, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Ok;
}

} // namespace Application
