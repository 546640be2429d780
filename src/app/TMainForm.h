#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

class QFrame;
class QLabel;
class QMenuBar;
class QAction;
class QSplitter;
class TADOQuery;
class TDBGrid;
class TFindDialog;
class EDatabaseError;
class StructureCheck;
class CheckWindow;
enum class TDataAction;

// The one work window: the table list on the left; the fields, keys and content of the
// chosen table on the right. Its handlers are defined in the folder of their subsystem.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    // Shared state of every command.
    QString ConTns;
    QString ConUser;
    QString ConPas;
    int FindPos1 = 0;
    QString FindText1;
    int FindPos2 = 0;
    QString FindText2;
    int Opened = 0;
    QString ConFileName;

    // Components, owned by the window.
    TDBGrid* DBGrid1 = nullptr;
    TDBGrid* DBGrid2 = nullptr;
    TDBGrid* DBGrid3 = nullptr;
    TDBGrid* DBGrid4 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QSplitter* Splitter3 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* LPole = nullptr;
    QLabel* LKey = nullptr;
    QLabel* Lall = nullptr;
    QLabel* ContentStatus = nullptr; // rows of the content grid, live while they load
    QLabel* CheckStatus = nullptr;   // under the keys grid: how many findings the check made
    TADOQuery* ADOQuery1 = nullptr;
    TADOQuery* ADOQuery2 = nullptr;
    TADOQuery* ADOQuery3 = nullptr;
    TADOQuery* ADOQuery4 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Close2 = nullptr;
    QAction* Check1 = nullptr;       // checks the whole dictionary against itself and its tables
    TFindDialog* FindDialog1 = nullptr;
    TFindDialog* FindDialog2 = nullptr;
    std::unique_ptr<StructureCheck> TableCheck; // the shown table's entry, after each structure command
    CheckWindow* FindingsWindow = nullptr;      // the findings of the whole dictionary

    // Handlers.
    void FormShow();
    void Close2Click();
    void Open1Click();
    void Check1Click();
    // Makes the table list's row of the format current and shows its structure.
    void ShowFormat(const QString& table, int formatNumber);
    void DBGrid1KeyDown(quint16& Key, Qt::KeyboardModifiers Shift);
    void DBGrid1DblClick();
    void DBGrid2KeyDown(quint16& Key, Qt::KeyboardModifiers Shift);
    void FindDialog1Find();
    void FindDialog2Find();
    void ADOQuery4PostError(TADOQuery* DataSet, const EDatabaseError& E, TDataAction& Action);
    void ADOQuery4EditError(TADOQuery* DataSet, const EDatabaseError& E, TDataAction& Action);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createMenu();
    void createQueries();
    // The table list keeps its selection shown while the user works in another grid.
    enum class Selection { AlwaysShown, ShownWhileFocused };
    TDBGrid* createGrid(const char* name, const char* sourceName, TADOQuery* query, Selection selection);
    void createPanes();
    void createFindDialogs();
    void ShowFindDialog1IfOpened();
    void bindEvents();
    bool shownOnce_ = false;
};

extern TMainForm* MainForm;
