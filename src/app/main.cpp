#include "app/TMainForm.h"
#include "connection/CredentialStore.h"
#include "connection/InitialSettings.h"
#include "connection/TFSelCon.h"
#include "platform/Application.h"
#include "platform/Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<TFSelCon> selCon;
    try {
        app = std::make_unique<QApplication>(argc, argv);
        Application::LoadTranslations(QLocale::system());
        Application::SetTitle(Application::TitleFromExecutable(QCoreApplication::applicationFilePath()));
        mainForm = std::make_unique<TMainForm>();
        MainForm = mainForm.get();
        selCon = std::make_unique<TFSelCon>();
        FSelCon = selCon.get();
        const InitialSettings initial = ReadInitialSettings();
        FSelCon->tns->setEditText(initial.dataSource);
        FSelCon->id->setText(initial.user);
        FSelCon->pas->setText(initial.password);
        // The window is docked to the screen's work area at its first show, not maximised.
        MainForm->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        MainForm->show();
    } catch (...) {
        Application::ShowException(std::current_exception());
        return 0;
    }
    QApplication::exec();
    FinishPendingStores();
    return 0;
}
