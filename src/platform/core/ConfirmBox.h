#pragma once

#include <QString>

namespace Application {

// Asks a question in a modal box with OK and Cancel, captioned with the application title;
// true for OK.
bool Confirm(const QString& question);

} // namespace Application
