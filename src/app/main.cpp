/*
 * Builds the application object, the main window and the connection form, publishes the two
 * windows through global pointers, fills the form from the settings and then runs the event loop.
 * An exception during this startup is shown and ends the program, also with exit code 0.
 */
#include "app/TMainForm.h"
#include "app/WorkAreaPlacement.h"
#include "connection/CredentialStore.h"
#include "connection/InitialSettings.h"
#include "connection/TFSelCon.h"
#include "platform/core/Application.h"
#include "platform/core/Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <memory>

int main(int argc, char** argv)
{
    // Declared outside the try so that they live through the event loop, and in this order because
    // destruction runs backwards: both windows go before the QApplication that widgets need.
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<TFSelCon> selCon;
    Application::MapLargeAllocations();
    try {
        app = std::make_unique<QApplication>(argc, argv);
        Application::LoadTranslations(QLocale::system());
        Application::SetTitle(Application::TitleFromExecutable(QCoreApplication::applicationFilePath()));
        mainForm = std::make_unique<TMainForm>();
        MainForm = mainForm.get();
        selCon = std::make_unique<TFSelCon>();
        FSelCon = selCon.get();
        const SettingsFile settings;
        Connections::SetLimits(ReadConnectionLimits(settings));
        const InitialSettings initial = ReadInitialSettings(settings);
        FSelCon->tns->setEditText(initial.dataSource);
        FSelCon->id->setText(initial.user);
        FSelCon->pas->setText(initial.password);
        PlaceOverWorkArea(*MainForm);
        MainForm->show();
    } catch (...) {
        Application::ShowException(std::current_exception());
        return 0;
    }
    QApplication::exec();
    // Reached only once the event loop has ended; a failed startup returns without it.
    FinishPendingStores();
    return 0;
}
