#pragma once

class QLocale;

namespace Application {

// Puts Qt's own texts (the cell editor's context menu, the buttons of message boxes) and the
// program's own captions into the language of locale, where translations exist; texts
// without one stay as written. A later call replaces the languages of an earlier one.
void LoadTranslations(const QLocale& locale);

} // namespace Application
