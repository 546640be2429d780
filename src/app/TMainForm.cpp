/*
 * Builds the main window: four queries, each shown in its own grid, laid out in three nested
 * splitters with captions and two status labels. The constructor's order matters, because the
 * grids take the queries when the panes are made, and bindEvents attaches handlers to the actions,
 * grids and queries made before it. Menu clicks go through Application::Dispatch to the click
 * methods, while the first query's active state decides whether a check can be started. The
 * connection values and search state are set when the window is first shown, not in the
 * constructor.
 */
#include "app/TMainForm.h"
#include "browse/LoadStatus.h"

#include "browse/ViewSteps.h"
#include "check/CheckWindow.h"
#include "check/StructureCheck.h"
#include "connection/TFSelCon.h"
#include "platform/core/Application.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"
#include "platform/widgets/TDataSource.h"
#include "platform/widgets/TSplitter.h"

#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QVBoxLayout>

// Starts as null, and the constructor does not set it.
TMainForm* MainForm = nullptr;

namespace {

// The size of the area below the menu bar; CreateSplitter also derives each second pane's initial
// size from it.
constexpr int ClientWidth = 683;
constexpr int ClientHeight = 657;

// The parent may be null: Panel2 and Panel3 start without one and get it when a splitter takes
// them in.
QFrame* CreatePanel(const char* name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

QVBoxLayout* StackInside(QWidget* panel, int margin)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

QLabel* CreateCaption(const char* name, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    // A caption longer than the pane is cut at its right edge, never widening the pane.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The height is measured once, from the font the label has at creation.
    label->setFixedHeight(label->fontMetrics().height());
    return label;
}

// A splitter that sizes its first pane and gives all growth to the second; dragging the
// first below its minimum collapses it, and a second drag opens it again.
QSplitter* CreateSplitter(const char* name, Qt::Orientation orientation, QWidget* first, QWidget* second,
                          int firstSize, int minimum)
{
    auto* splitter = new TSplitter(QLatin1String(name), orientation);
    splitter->setHandleWidth(3);
    // This sets the default for both panes; setCollapsible then makes an exception for the first,
    // so the second cannot be dragged away. The exception needs the pane's index, so it follows
    // addWidget.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(first);
    splitter->addWidget(second);
    splitter->setCollapsible(0, true);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    if (orientation == Qt::Horizontal) {
        first->setMinimumWidth(minimum);
        second->setMinimumWidth(minimum);
    } else {
        first->setMinimumHeight(minimum);
        second->setMinimumHeight(minimum);
    }
    // A drag that reaches the minimum collapses the pane, not merely stops at it.
    QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [splitter, minimum] {
        const QList<int> sizes = splitter->sizes();
        // With a minimum of 30, sizes of 30 and 400 become 0 and 430: the second pane takes over
        // the freed space and the total stays the same. A pane already at 0 is left alone.
        if (sizes[0] > 0 && sizes[0] <= minimum)
            splitter->setSizes({0, sizes[0] + sizes[1]});
    });
    // Handle 0 lies before the first pane and is always hidden; handle 1 is the one between the
    // two.
    splitter->handle(1)->setCursor(orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    // QSplitter scales these to the space it really has, so they act as proportions. For Splitter1
    // they are 440 and 683 - 440 = 243.
    splitter->setSizes({firstSize, orientation == Qt::Horizontal ? ClientWidth - firstSize : ClientHeight - firstSize});
    return splitter;
}

} // namespace

TMainForm::TMainForm(QWidget* owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Просмотр словаря Нолвин"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/dictview.svg")));
    createQueries();
    createMenu();
    createPanes();
    createFindDialogs();
    bindEvents();
    // The window's size includes the menu bar, so its height is added to leave ClientHeight for
    // the panes.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
}

// Members are destroyed before the QWidget base deletes the child widgets, so TableCheck goes
// while the grids and label it was given by reference still exist.
TMainForm::~TMainForm() = default;

void TMainForm::createMenu()
{
    Open1 = menuBar()->addAction(QStringLiteral("&Open"));
    Open1->setObjectName(QStringLiteral("Open1"));
    Close2 = menuBar()->addAction(QStringLiteral("&Close"));
    Close2->setObjectName(QStringLiteral("Close2"));
    // Alt+C is Close's: a second item on the same letter would make it alternate between the two.
    Check1 = menuBar()->addAction(QStringLiteral("Chec&k"));
    Check1->setObjectName(QStringLiteral("Check1"));
    // Stays disabled until ADOQuery1 becomes active; bindEvents connects the two.
    Check1->setEnabled(false);
}

void TMainForm::createQueries()
{
    ADOQuery1 = new TADOQuery(QStringLiteral("ADOQuery1"), this);
    ADOQuery2 = new TADOQuery(QStringLiteral("ADOQuery2"), this);
    ADOQuery3 = new TADOQuery(QStringLiteral("ADOQuery3"), this);
    ADOQuery4 = new TADOQuery(QStringLiteral("ADOQuery4"), this);
}

// Links query, data source and grid in a chain. The source belongs to the form, but the grid is
// made without a parent and gets one when a layout or splitter takes it in.
TDBGrid* TMainForm::createGrid(const char* name, const char* sourceName, TADOQuery* query, Selection selection)
{
    auto* source = new TDataSource(QLatin1String(sourceName), this);
    source->SetDataSet(query);
    auto* grid = new TDBGrid(QLatin1String(name));
    grid->SetDataSource(source);
    TDBGrid::Options options = TDBGrid::dgEditing | TDBGrid::dgAlwaysShowEditor | TDBGrid::dgTitles
        | TDBGrid::dgIndicator | TDBGrid::dgColumnResize | TDBGrid::dgColLines | TDBGrid::dgRowLines
        | TDBGrid::dgConfirmDelete | TDBGrid::dgCancelOnExit;
    if (selection == Selection::AlwaysShown)
        options |= TDBGrid::dgAlwaysShowSelection;
    grid->SetOptions(options);
    return grid;
}

// Works from the inside out: keys and content go into Splitter3 on Panel3, that goes below the
// fields grid in Splitter2 on Panel2, and that goes beside DBGrid1 in Splitter1 on Panel1. Each
// splitter needs both of its panes to exist already.
void TMainForm::createPanes()
{
    DBGrid1 = createGrid("DBGrid1", "DataSource1", ADOQuery1, Selection::AlwaysShown);
    DBGrid2 = createGrid("DBGrid2", "DataSource2", ADOQuery2, Selection::ShownWhileFocused);
    DBGrid3 = createGrid("DBGrid3", "DataSource3", ADOQuery3, Selection::ShownWhileFocused);
    DBGrid4 = createGrid("DBGrid4", "DataSource4", ADOQuery4, Selection::ShownWhileFocused);
    LPole = CreateCaption("LPole", FieldsCaption);
    LKey = CreateCaption("LKey", KeysCaption);
    Lall = CreateCaption("Lall", ContentCaption);

    // The content grid and its caption fill what the keys grid leaves of the lower right.
    auto* contentPane = new QWidget;
    contentPane->setObjectName(QStringLiteral("ContentPane"));
    QVBoxLayout* content = StackInside(contentPane, 0);
    content->addWidget(Lall);
    // The stretch of 1 gives the grid all the height that the caption and the status label leave.
    content->addWidget(DBGrid4, 1);
    ContentStatus = new QLabel;
    ContentStatus->setObjectName(QStringLiteral("ContentStatus"));
    content->addWidget(ContentStatus);
    ADOQuery4->SetIncremental(true);
    BindLoadStatus(*ADOQuery4, *ContentStatus);

    // The check's count stands right under the keys grid, and takes no room while empty.
    auto* keysPane = new QWidget;
    keysPane->setObjectName(QStringLiteral("KeysPane"));
    QVBoxLayout* keys = StackInside(keysPane, 0);
    keys->addWidget(DBGrid3, 1);
    CheckStatus = new QLabel;
    CheckStatus->setObjectName(QStringLiteral("CheckStatus"));
    CheckStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    CheckStatus->hide();
    keys->addWidget(CheckStatus);
    // Holds on to the two grids and the label by reference, so it can be made only after all
    // three.
    TableCheck = std::make_unique<StructureCheck>(*DBGrid2, *DBGrid3, *CheckStatus);

    Panel3 = CreatePanel("Panel3", nullptr);
    QVBoxLayout* lower = StackInside(Panel3, 1);
    lower->addWidget(LKey);
    Splitter3 = CreateSplitter("Splitter3", Qt::Vertical, keysPane, contentPane, 154, 30);
    lower->addWidget(Splitter3, 1);

    Panel2 = CreatePanel("Panel2", nullptr);
    QVBoxLayout* right = StackInside(Panel2, 1);
    right->addWidget(LPole);
    Splitter2 = CreateSplitter("Splitter2", Qt::Vertical, DBGrid2, Panel3, 216, 30);
    right->addWidget(Splitter2, 1);

    Panel1 = CreatePanel("Panel1", this);
    QVBoxLayout* whole = StackInside(Panel1, 1);
    Splitter1 = CreateSplitter("Splitter1", Qt::Horizontal, DBGrid1, Panel2, 440, 20);
    whole->addWidget(Splitter1);
    setCentralWidget(Panel1);

    // Qt accepts a tab order only between widgets of the same window, so this has to follow
    // setCentralWidget, which joins the grids to the form.
    setTabOrder(DBGrid1, DBGrid2);
    setTabOrder(DBGrid2, DBGrid3);
    setTabOrder(DBGrid3, DBGrid4);
}

void TMainForm::bindEvents()
{
    using Application::Dispatch;
    connect(Open1, &QAction::triggered, this, [this] { Dispatch([this] { Open1Click(); }); });
    connect(Close2, &QAction::triggered, this, [this] { Dispatch([this] { Close2Click(); }); });
    connect(Check1, &QAction::triggered, this, [this] { Dispatch([this] { Check1Click(); }); });
    // The check needs a connection, and the table list is open exactly while there is one.
    // A run over the connection that an Open replaces stops with it.
    connect(ADOQuery1, &TADOQuery::ActiveChanged, Check1, [this] {
        Check1->setEnabled(ADOQuery1->Active());
        // FindingsWindow can still be null here, as the table list may close before any check has
        // opened it.
        if (!ADOQuery1->Active() && FindingsWindow)
            FindingsWindow->Check().Stop();
    });
    // The key is passed on by reference, so a change the handler makes to it reaches the grid.
    DBGrid1->OnKeyDown = [this](quint16& key, Qt::KeyboardModifiers shift) { DBGrid1KeyDown(key, shift); };
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
    DBGrid2->OnKeyDown = [this](quint16& key, Qt::KeyboardModifiers shift) { DBGrid2KeyDown(key, shift); };
    // The action is passed by reference too, so the handler's choice gets back to the query.
    ADOQuery4->OnPostError = [this](TADOQuery* q, const EDatabaseError& e, TDataAction& a) { ADOQuery4PostError(q, e, a); };
    ADOQuery4->OnEditError = [this](TADOQuery* q, const EDatabaseError& e, TDataAction& a) { ADOQuery4EditError(q, e, a); };
}

// Qt sends a show event each time the window appears, but FormShow must run just once, or it would
// reset the state of a window in use. The flag is set before the call, so a show event arriving
// during FormShow does not start it again.
void TMainForm::showEvent(QShowEvent* event)
{
    if (!shownOnce_) {
        shownOnce_ = true;
        Application::Dispatch([this] { FormShow(); });
    }
    QMainWindow::showEvent(event);
}

// Copies what was entered in FSelCon, so that dialog must exist before this window is first shown.
// Later edits there do not reach these copies by themselves.
void TMainForm::FormShow()
{
    ConTns = FSelCon->tns->currentText();
    ConUser = FSelCon->id->text();
    ConPas = FSelCon->pas->text();
    FindPos1 = 0;
    Opened = 0;
    ConFileName = QStringLiteral("ConFile");
    FindText1.clear();
    DBGrid1->LayoutChanged();
}

// close() sends a close event first, so a handler of that event can still keep the window open.
void TMainForm::Close2Click()
{
    close();
}
