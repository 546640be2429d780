/*
 * Measures work and drives the real main window through its own commands. Program puts its form
 * and dialog in the globals MainForm and FSelCon, fills in the dialog, and opens the connection
 * once, so later calls start connected. No event loop runs by itself here: the methods process
 * events by hand, inside or outside the timing.
 */
#include "BenchSupport.h"

#include "app/TMainForm.h"
#include "connection/TFSelCon.h"
#include "platform/dataset/TADOQuery.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace Bench {

// Needs at least one value. With an even count it takes the upper of the middle two: 1, 2, 3, 4
// gives 3.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Milliseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void Report(const char* name, const std::vector<double>& ours, const std::vector<double>& floor)
{
    const double o = Median(ours);
    const double f = Median(floor);
    std::printf("%s: ratio %.2f (ours %.1f ms, floor %.1f ms)\n", name, o / f, o, f);
    std::fflush(stdout);
}

void RunUntil(const std::function<bool()>& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents);
    // What the last step posted: the layout and the paint the user waits for.
    QApplication::processEvents();
}

Program::Program(const QString& database, const QString& user, const QString& password)
{
    form_ = std::make_unique<TMainForm>();
    MainForm = form_.get();
    dialog_ = std::make_unique<TFSelCon>();
    FSelCon = dialog_.get();
    FSelCon->tns->setEditText(database);
    FSelCon->id->setText(user);
    FSelCon->pas->setText(password);
    form_->resize(1200, 800);
    form_->show();
    QApplication::processEvents();
    Open();
}

Program::~Program()
{
    FSelCon = nullptr;
    MainForm = nullptr;
}

double Program::Open()
{
    QApplication::processEvents();
    QElapsedTimer timer;
    const QMetaObject::Connection started = QObject::connect(form_->ADOQuery1, &TADOQuery::ActiveChanged, [&] {
        if (!timer.isValid())
            timer.start();
    });
    // The click is queued before trigger(), which runs the command to its end, and waits for an
    // event loop to turn while the dialog is up.
    QTimer::singleShot(0, [] {
        if (FSelCon->isVisible())
            FSelCon->Button1->click();
    });
    form_->Open1->trigger();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    // The slot refers to the local timer, so it must be gone before this returns.
    QObject::disconnect(started);
    QApplication::processEvents();
    return elapsed;
}

void Program::Key(quint16 key)
{
    form_->DBGrid1KeyDown(key, Qt::NoModifier);
}

void Program::SelectTableRow(int recNo)
{
    form_->ADOQuery1->SetRecNo(recNo);
}

// A miss only prints a message, and the current row is then wherever the walk ended.
void Program::SelectTable(const QString& name)
{
    TADOQuery& list = *form_->ADOQuery1;
    for (bool found = list.FindFirst(); found; found = list.FindNext())
        if (list.Fields(0)->AsString() == name)
            return;
    std::printf("benchmark: no table %s in the list\n", qPrintable(name));
}

double Program::F5()
{
    // Closing and its events stay outside the timing, so each F5 starts from a closed query.
    form_->ADOQuery4->Close();
    QApplication::processEvents();
    return Milliseconds([&] {
        Key(116);
        RunUntil([&] { return Loaded(); });
    });
}

bool Program::Loaded() const
{
    return !form_->ADOQuery4->Loading();
}

} // namespace Bench
