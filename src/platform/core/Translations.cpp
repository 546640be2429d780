#include "platform/core/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Application {

namespace {

void Replace(QTranslator& translator, const QLocale& locale, const QString& catalogue, const QString& folder)
{
    QCoreApplication::removeTranslator(&translator);
    if (translator.load(locale, catalogue, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(&translator);
}

} // namespace

void LoadTranslations(const QLocale& locale)
{
    static QTranslator qt;
    static QTranslator own;
    Replace(qt, locale, QStringLiteral("qt"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Built into the program, so it speaks the user's language wherever it is run from.
    Replace(own, locale, QStringLiteral("dictview"), QStringLiteral(":/translations"));
}

} // namespace Application
