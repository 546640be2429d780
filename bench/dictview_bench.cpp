// Measures the program's main work on a big dictionary against its floor: the same
// statements stepped with SQLite's C API reading each value in its own type, or the same
// test over plain values, in the same run. A measurement that a user meets in a fresh
// program (the first F5, memory) runs in a child process of its own, which the parent stops
// past a memory and a time cap. Prints one line per measurement.
#include "BenchDictionary.h"
#include "BenchSupport.h"
#include "BigTables.h"
#include "ServerF5.h"

#include "app/TMainForm.h"
#include "browse/Statements.h"
#include "check/CheckWindow.h"
#include "platform/core/Application.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/sql/sqlite/SqliteDecode.h"
#include "platform/widgets/TDBGrid.h"
#include "platform/widgets/TFindDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/mman.h>
#include <random>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

using Bench::Median;
using Bench::Milliseconds;
using Bench::Program;
using Bench::Report;

constexpr unsigned Seed = 20261215;
constexpr int Repeats = 15;
constexpr int FreshRuns = 3;
constexpr int EnterTables = 100;
// Each run of the whole dictionary's check takes seconds: a few give a steady median.
constexpr int CheckRepeats = 3;

// The big tables' rows: the lines on big tables run on BigRows rows, or on HugeRows when
// the run names "huge"; memory runs on MemoryRows and HugeRows then.
constexpr int BigRows = BenchDictionary::BigBaseRows;
constexpr int HugeRows = 100000000;
constexpr int MemoryRows[] = {1000000, BigRows};

// The bounds the lines are held to, whatever the table's size.
constexpr double FirstRowsBound = 1.0; // ratio to QSqlQueryModel
constexpr double MemoryBoundMegabytes = 300;
constexpr double FreezeBoundMilliseconds = 30;
constexpr double OdbcFreezeBoundMilliseconds = 50; // the driver reads the whole result first
constexpr double JumpBoundMilliseconds = 200;

// What a child may take before the parent stops it: the machine is shared, and a program
// that keeps every row would take 20 GB for 100,000,000 of them.
constexpr double ChildMemoryCapBytes = 3.0 * 1024 * 1024 * 1024;
const QString ChildMemoryCapText = QStringLiteral("over 3 GB (stopped)");
constexpr int ChildTimeCapSeconds = 600;
// How long a child waits for a jump to be painted before it gives up on it.
constexpr int JumpPatienceMilliseconds = 20000;
// A jump's figure when it was not painted in that time, and when the load ended before the
// jump could be made during it.
constexpr double NotPainted = -1;
constexpr double LoadEnded = -2;

// The floor: the statement stepped with the C API, each value read in its own type.
class Floor {
public:
    explicit Floor(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        RegisterSqliteDecode(db_);
    }
    ~Floor()
    {
        for (const auto& [text, stmt] : kept_)
            sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    std::int64_t Checksum(const QString& sql) const
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr);
        const std::int64_t sum = Sum(stmt);
        sqlite3_finalize(stmt);
        return sum;
    }

    double Milliseconds(const QString& sql) const
    {
        return Bench::Milliseconds([&] { checksum_ += Checksum(sql); });
    }

    // The statement kept prepared from one run to the next, its trailing number bound anew:
    // what a program that keeps its statements still has to do.
    double KeptMilliseconds(const QString& sql) const
    {
        return Bench::Milliseconds([&] {
            static const QRegularExpression trailingNumber(QStringLiteral("^(.*\\D)(\\d+)$"));
            const QRegularExpressionMatch number = trailingNumber.match(sql);
            const QString text = number.hasMatch() ? number.captured(1) + QStringLiteral("?1") : sql;
            sqlite3_stmt*& stmt = kept_[text];
            if (!stmt) {
                const QByteArray utf8 = text.toUtf8();
                sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, nullptr);
            }
            if (number.hasMatch())
                sqlite3_bind_int64(stmt, 1, number.captured(2).toLongLong());
            checksum_ += Sum(stmt);
            sqlite3_reset(stmt);
        });
    }

private:
    static std::int64_t Sum(sqlite3_stmt* stmt)
    {
        const int columns = sqlite3_column_count(stmt);
        std::int64_t sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: sum += sqlite3_column_int64(stmt, i); break;
                case SQLITE_FLOAT: sum += std::int64_t(sqlite3_column_double(stmt, i)); break;
                case SQLITE_NULL: break;
                default: sum += sqlite3_column_bytes(stmt, i) + (sqlite3_column_text(stmt, i) ? 1 : 0);
                }
            }
        }
        return sum;
    }

    sqlite3* db_ = nullptr;
    mutable std::int64_t checksum_ = 0;
    mutable std::map<QString, sqlite3_stmt*> kept_;
};

std::vector<int> RandomRows(int count, int rows)
{
    std::mt19937 rng(Seed);
    std::vector<int> picked;
    for (int i = 0; i < count; ++i)
        picked.push_back(1 + int(rng() % unsigned(rows)));
    return picked;
}

void MeasureOpen(Program& program, const Floor& floor)
{
    std::vector<double> ours, base;
    for (int i = 0; i < Repeats; ++i) {
        ours.push_back(program.Open());
        base.push_back(floor.Milliseconds(TableListStatement()));
    }
    Report("Open", ours, base);
}

void MeasureEnter(Program& program, const Floor& floor)
{
    TADOQuery& list = *program.Form().ADOQuery1;
    const std::vector<int> rows = RandomRows(EnterTables, list.RecordCount());
    std::vector<int> ids;
    std::vector<QString> names;
    for (int row : rows) {
        program.SelectTableRow(row);
        ids.push_back(list.Fields(2)->AsInteger());
        names.push_back(list.Fields(0)->AsString());
    }
    std::vector<double> ours, base, keptBase;
    for (int i = 0; i < Repeats; ++i) {
        double total = 0, floorTotal = 0, keptTotal = 0;
        for (size_t k = 0; k < rows.size(); ++k) {
            program.SelectTableRow(rows[k]);
            // The loop runs between commands, as it does for the user: the window is laid out
            // and painted when the next Enter starts. The floor's statements follow each Enter
            // after the same turn of the loop, so both meet the caches a command meets.
            QApplication::processEvents();
            total += Milliseconds([&] { program.Key(13); });
            QApplication::processEvents();
            // Enter checks the table's entry against the table's columns, which SQLite's table
            // info gives; the rest of the check works on the rows already read.
            floorTotal += Milliseconds([&] {
                floor.Milliseconds(FieldsStatement(ids[k]));
                floor.Milliseconds(KeysStatement(ids[k]));
                floor.Milliseconds(QStringLiteral("pragma table_info(%1)").arg(names[k]));
            });
            // A stricter floor: the statements kept prepared, and the columns known to hold
            // while the schema cookie stays the same.
            keptTotal += Milliseconds([&] {
                floor.KeptMilliseconds(FieldsStatement(ids[k]));
                floor.KeptMilliseconds(KeysStatement(ids[k]));
                floor.KeptMilliseconds(QStringLiteral("pragma schema_version"));
            });
        }
        ours.push_back(total);
        base.push_back(floorTotal);
        keptBase.push_back(keptTotal);
    }
    Report("Enter", ours, base);
    Report("Enter against kept statements", ours, keptBase);
}

void MeasureFind(Program& program)
{
    TMainForm& f = program.Form();
    TADOQuery& list = *f.ADOQuery1;
    const QString absent = QStringLiteral("zz");
    std::vector<QString> values;
    for (bool more = list.FindFirst(); more; more = list.FindNext())
        values.push_back(list.Fields(0)->AsString());
    f.FindDialog1->SetFindText(absent);
    std::vector<double> ours, base;
    for (int i = 0; i < Repeats; ++i) {
        f.FindPos1 = 0;
        f.FindText1.clear();
        QApplication::processEvents();
        ours.push_back(Milliseconds([&] { f.FindDialog1Find(); }));
        base.push_back(Milliseconds([&] {
            size_t found = 0;
            for (const QString& v : values)
                found += v.contains(absent) ? 1 : 0;
            if (found)
                std::printf("unexpected match\n");
        }));
    }
    Report("Find", ours, base);
}

// The whole dictionary's check from the menu until its last table is checked and the window
// painted, against the one statement that reads the dictionary's fields.
void MeasureCheck(Program& program, const Floor& floor)
{
    TMainForm& f = program.Form();
    std::vector<double> ours, base;
    for (int i = 0; i < CheckRepeats; ++i) {
        QApplication::processEvents();
        ours.push_back(Milliseconds([&] {
            f.Check1Click();
            Bench::RunUntil([&] { return !f.FindingsWindow->Check().Running(); });
        }));
        base.push_back(floor.Milliseconds(AllFieldsStatement()));
    }
    f.FindingsWindow->close();
    Report("Check", ours, base);
}

// Resident and peak resident bytes of a process, this one by default.
std::pair<double, double> Resident(qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    double rss = 0, peak = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "VmRSS:")
            rss = parts[1].toDouble() * 1024;
        if (parts.size() >= 2 && parts[0] == "VmHWM:")
            peak = parts[1].toDouble() * 1024;
    }
    return {rss, peak};
}

// A child's figures, and why the parent stopped it if it did. A stopped child's figures are
// those of the last whole line it printed before, if any.
struct ChildResult {
    QList<double> figures;
    QString stopped;

    double Value(int i) const { return figures.value(i); }
    // Figure i as text, or why there is none.
    QString Text(int i, const char* format, double scale = 1) const
    {
        return i < figures.size() ? QString::asprintf(format, figures[i] / scale) : stopped;
    }
};

// Runs this program again as a child for one measurement, which prints its figures on the
// last line of its output (a long one also prints them as they stand, line by line, on its
// way); stops it past ChildMemoryCapBytes of resident memory or ChildTimeCapSeconds.
ChildResult Child(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
    QElapsedTimer running;
    running.start();
    ChildResult result;
    while (result.stopped.isEmpty() && !child.waitForFinished(20) && child.state() != QProcess::NotRunning) {
        if (Resident(child.processId()).first > ChildMemoryCapBytes)
            result.stopped = ChildMemoryCapText;
        else if (running.elapsed() > ChildTimeCapSeconds * 1000)
            result.stopped = QStringLiteral("over %1 s (stopped)").arg(ChildTimeCapSeconds);
    }
    if (!result.stopped.isEmpty()) {
        child.kill();
        child.waitForFinished(-1);
    }
    const QByteArray output = child.readAllStandardOutput();
    const QByteArray whole = output.left(output.lastIndexOf('\n') + 1).trimmed();
    if (!whole.isEmpty())
        for (const QByteArray& figure : whole.mid(whole.lastIndexOf('\n') + 1).split(' '))
            result.figures.append(figure.toDouble());
    if (result.stopped.isEmpty()
        && (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || result.figures.isEmpty())) {
        std::printf("benchmark: the child for %s failed\n", qPrintable(arguments.join(u' ')));
        result.stopped = QStringLiteral("failed");
        result.figures.clear();
    }
    return result;
}

QString Rows(int rows)
{
    return QLocale(QLocale::English).toString(rows);
}

void MeasureF5(const QString& path)
{
    std::vector<double> ours, base, fresh, rest, megabytes;
    for (int i = 0; i < FreshRuns; ++i) {
        const QList<double> figures = Child({QStringLiteral("f5"), path, BenchDictionary::ContentTable}).figures;
        ours.push_back(figures.value(0));
        base.push_back(figures.value(1));
        fresh.push_back(figures.value(2));
        rest.push_back(figures.value(0) - figures.value(2));
        megabytes.push_back(figures.value(3) / 1048576);
    }
    Report("F5", ours, base);
    // What no program that keeps the rows escapes: the kernel handing out fresh zeroed pages.
    std::printf("F5 fresh memory: %.1f ms to fault in the %.0f MB the rows take\n", Median(fresh), Median(megabytes));
    Report("F5 without fresh memory", rest, base);
}

// F5 in a fresh window until its first rows are painted, against QSqlQueryModel in a
// QTableView on the same table. database is a SQLite file, a PostgreSQL URL or an ODBC data
// source (whose login comes from the environment).
void MeasureFirstRows(const char* name, const QString& database, const QString& table, int rows)
{
    std::vector<double> ours, model;
    QString oursStopped, modelStopped;
    for (int i = 0; i < FreshRuns; ++i) {
        const ChildResult o = Child({QStringLiteral("first-rows"), database, table});
        const ChildResult m = Child({QStringLiteral("first-rows-model"), database, table});
        ours.push_back(o.Value(0));
        model.push_back(m.Value(0));
        oursStopped = o.stopped.isEmpty() ? oursStopped : o.stopped;
        modelStopped = m.stopped.isEmpty() ? modelStopped : m.stopped;
    }
    const double o = Median(ours);
    const double m = Median(model);
    const QString ratio = oursStopped.isEmpty() && modelStopped.isEmpty() ? QString::asprintf("%.2f", o / m)
                                                                          : QStringLiteral("none");
    std::printf("%s: ratio %s (bound %.1f) on %s rows (ours %s, QSqlQueryModel %s)\n", name, qPrintable(ratio),
                FirstRowsBound, qPrintable(Rows(rows)),
                qPrintable(oursStopped.isEmpty() ? QString::asprintf("%.1f ms", o) : oursStopped),
                qPrintable(modelStopped.isEmpty() ? QString::asprintf("%.1f ms", m) : modelStopped));
    std::fflush(stdout);
}

// While it lives, a thread of the parent sleeps a millisecond at a time and keeps how much
// later than asked it woke at worst: what the machine itself adds to any freeze meanwhile,
// which a program that did nothing at all would show too.
class WakeLateness {
public:
    WakeLateness()
        : thread_([this] {
              while (!stop_) {
                  const auto asked = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
                  std::this_thread::sleep_until(asked);
                  const double late =
                      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
                  worst_ = std::max(worst_.load(), late);
              }
          })
    { }
    ~WakeLateness()
    {
        stop_ = true;
        thread_.join();
    }
    double Worst() const { return worst_; }

private:
    std::atomic<bool> stop_ = false;
    std::atomic<double> worst_ = 0;
    std::thread thread_;
};

// The longest the window could not answer during one F5, measured by the child: on the big
// table the rows paged through with PgDn and Ctrl+End while they load and after, over ODBC
// no keys pressed. A child stopped on the way shows its figures until then.
void MeasureFreeze(const char* name, const QStringList& child, double bound, int rows)
{
    const WakeLateness machine;
    const ChildResult c = Child(child);
    std::printf("%s: %s (bound %.0f ms) on %s rows", name, qPrintable(c.Text(0, "%.1f ms")), bound,
                qPrintable(Rows(rows)));
    if (!c.figures.isEmpty()) {
        std::printf(" (F5's own handling %.1f ms, loading %.1f ms", c.Value(3), c.Value(4));
        if (child.value(0) == QLatin1String("freeze") && c.stopped.isEmpty())
            std::printf(", paging after %.1f ms", c.Value(5));
        std::printf("; %.0f rows loaded in %.1f s; meanwhile the machine woke a sleeping thread up to %.1f ms late)",
                    c.Value(1), c.Value(2) / 1000, machine.Worst());
    }
    if (!c.figures.isEmpty() && !c.stopped.isEmpty())
        std::printf(", then %s", qPrintable(c.stopped));
    std::printf("\n");
    std::fflush(stdout);
}

// Ctrl+End until the table's last row is painted, while the rows load and after.
void MeasureJump(const QString& path, const QString& table, int rows)
{
    const ChildResult c = Child({QStringLiteral("jump"), path, table});
    auto figure = [&](int i) {
        if (c.Value(i) == NotPainted && i < c.figures.size())
            return QStringLiteral("not painted in %1 s").arg(JumpPatienceMilliseconds / 1000);
        if (c.Value(i) == LoadEnded && i < c.figures.size())
            return QStringLiteral("none (the load ended first)");
        return c.Text(i, "%.1f ms");
    };
    const QString figures = c.figures.isEmpty()
        ? c.stopped
        : QStringLiteral("during the load %1, after it %2").arg(figure(0), figure(1));
    std::printf("F5 jump to end: %s (bound %.0f ms) on %s rows\n", qPrintable(figures), JumpBoundMilliseconds,
                qPrintable(Rows(rows)));
    std::fflush(stdout);
}

// Peak resident memory of a fresh window through F5 and after it, against QSqlQueryModel's.
void MeasureMemory(const char* name, const QString& database, const QString& table, int rows)
{
    const ChildResult ours = Child({QStringLiteral("memory"), database, table});
    const ChildResult model = Child({QStringLiteral("memory-model"), database, table});
    constexpr double MB = 1048576;
    std::printf("%s: peak %s (bound %.0f MB) on %s rows", name, qPrintable(ours.Text(1, "%.0f MB", MB)),
                MemoryBoundMegabytes, qPrintable(Rows(rows)));
    if (ours.stopped.isEmpty())
        std::printf(", %.0f MB after, %.0f bytes/row", ours.Value(2) / MB, ours.Value(0) / rows);
    std::printf(" (QSqlQueryModel: peak %s", qPrintable(model.Text(1, "%.0f MB", MB)));
    if (model.stopped.isEmpty())
        std::printf(", %.0f bytes/row", model.Value(0) / rows);
    std::printf(")\n");
    std::fflush(stdout);
}

bool IsSqliteFile(const QString& database)
{
    return database.endsWith(QLatin1String(".db"));
}

// A view over a plain QSqlQueryModel: what a generic tool shows.
class ModelView {
public:
    explicit ModelView(const QString& database)
    {
        const QString name = QStringLiteral("baseline");
        if (IsSqliteFile(database)) {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db_.setDatabaseName(database);
        } else {
            if (database.startsWith(QLatin1String("postgresql:"))) {
                db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                db_.setHostName(qEnvironmentVariable("DICTVIEW_PG_HOST"));
                db_.setPort(qEnvironmentVariableIntValue("DICTVIEW_PG_PORT"));
                db_.setDatabaseName(qEnvironmentVariable("DICTVIEW_PG_DATABASE"));
            } else {
                db_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
                db_.setDatabaseName(database);
            }
            db_.setUserName(qEnvironmentVariable("DICTVIEW_PG_USER"));
            db_.setPassword(qEnvironmentVariable("DICTVIEW_PG_PASSWORD"));
        }
        if (!db_.open())
            std::fprintf(stderr, "benchmark: %s\n", qPrintable(db_.lastError().text()));
        view_.resize(1200, 800);
        view_.show();
        QApplication::processEvents();
    }

    QSqlQueryModel& Model() { return model_; }
    QTableView& View() { return view_; }
    void SetQuery(const QString& table) { model_.setQuery(QSqlQuery(ContentStatement(table), db_)); }

private:
    QSqlDatabase db_;
    QSqlQueryModel model_;
    QTableView view_;
};

// Delivers every event as QApplication does and tells the hooks: when the event loop itself
// hands out an event (not an event sent from inside another's handling), and when an event's
// delivery has ended (a window's update request has then painted and flushed its widgets).
class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;
    std::function<void()> handing;
    std::function<void(QEvent::Type)> delivered;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_ == 0 && handing)
            handing();
        const QEvent::Type type = event->type();
        ++depth_;
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        if (delivered)
            delivered(type);
        return result;
    }

private:
    int depth_ = 0;
};

// Milliseconds from start until the window has painted into viewport while shown() holds,
// and flushed it; NotPainted when patience milliseconds (if any) pass first.
double UntilPainted(const QElapsedTimer& start, QWidget* viewport, const std::function<bool()>& shown,
                    int patience = 0)
{
    class PaintWatch : public QObject {
    public:
        explicit PaintWatch(std::function<bool()> shown) : shown_(std::move(shown)) {}
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && shown_())
                painted = true;
            return false;
        }

    private:
        std::function<bool()> shown_;
    } watch(shown);
    viewport->installEventFilter(&watch);
    auto* app = static_cast<BenchApplication*>(qApp);
    double at = -1;
    app->delivered = [&](QEvent::Type type) {
        if (at < 0 && watch.painted && type == QEvent::UpdateRequest)
            at = double(start.nsecsElapsed()) / 1e6;
    };
    while (at < 0 && (patience == 0 || start.elapsed() < patience))
        QApplication::processEvents();
    app->delivered = nullptr;
    viewport->removeEventFilter(&watch);
    return at < 0 ? NotPainted : at;
}

// Milliseconds to fault in bytes of fresh huge pages by writing them.
double FaultIn(size_t bytes)
{
    constexpr size_t huge = size_t(2) << 20;
    bytes = (bytes + huge - 1) / huge * huge;
    void* memory = nullptr;
    if (posix_memalign(&memory, huge, bytes) != 0)
        return 0;
    madvise(memory, bytes, MADV_HUGEPAGE);
    const double elapsed = Milliseconds([&] { std::memset(memory, 1, bytes); });
    std::free(memory);
    return elapsed;
}

// A key press on the content grid, queued as the window system queues one.
void PressKey(TMainForm& f, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QCoreApplication::postEvent(f.DBGrid4, new QKeyEvent(QEvent::KeyPress, key, modifiers));
}

// Paging keys pressed in turn every KeyInterval ms, about as fast as a held key repeats: PgDn
// down from where the grid is, Ctrl+End, PgUp up from the end, Ctrl+Home.
constexpr int KeyInterval = 50;
constexpr int PagingRound = 48;
void PressPagingKey(TMainForm& f, int turn)
{
    constexpr int PagesEach = 5;
    const int step = turn % (2 * PagesEach + 2);
    if (step < PagesEach)
        PressKey(f, Qt::Key_PageDown);
    else if (step == PagesEach)
        PressKey(f, Qt::Key_End, Qt::ControlModifier);
    else if (step <= 2 * PagesEach)
        PressKey(f, Qt::Key_PageUp);
    else
        PressKey(f, Qt::Key_Home, Qt::ControlModifier);
}

// F5 on the current table while a timer ticking every millisecond keeps an event always due:
// the longest gap between two events that the loop hands out is the longest the window could
// not answer. With paging, the paging keys are pressed while the rows load, and a round of
// PagingRound of them after. Prints the longest gap, the rows loaded, the milliseconds the
// load took, and apart the longest gap of F5's own handler (its statements and Enter's),
// while loading, and while paging after the load; each second too, as they stand.
void PrintLongestFreeze(Program& program, bool paging)
{
    TMainForm& f = program.Form();
    QElapsedTimer clock, load;
    enum Phase { Handler, Loading, Paging };
    double longest[3] = {};
    Phase phase = Handler;
    static_cast<BenchApplication*>(qApp)->handing = [&] {
        if (clock.isValid())
            longest[phase] = std::max(longest[phase], double(clock.nsecsElapsed()) / 1e6);
        clock.start();
    };
    QTimer ticks;
    ticks.start(1);
    int turn = 0;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] { PressPagingKey(f, turn++); });
    auto print = [&](double milliseconds, int rows) {
        std::printf("%.3f %d %.1f %.3f %.3f %.3f\n", *std::max_element(std::begin(longest), std::end(longest)),
                    rows, milliseconds, longest[Handler], longest[Loading], longest[Paging]);
        std::fflush(stdout);
    };
    // The figures as they stand, for a parent that stops this child on the way.
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout,
                     [&] { print(double(load.elapsed()), f.ADOQuery4->RowsRead()); });
    QTimer::singleShot(0, [&] {
        load.start();
        program.Key(116);
        // The next gap counts from here; the handler's own time is one gap of its own.
        longest[Handler] = double(load.nsecsElapsed()) / 1e6;
        clock.start();
        phase = Loading;
        progress.start(1000);
        if (paging)
            keys.start(KeyInterval);
    });
    Bench::RunUntil([&] { return load.isValid() && program.Loaded(); });
    const double loaded = double(load.elapsed());
    const int rows = f.ADOQuery4->RowsRead();
    progress.stop();
    if (paging) {
        phase = Paging;
        turn = 0;
        Bench::RunUntil([&] { return turn >= PagingRound; });
        keys.stop();
    }
    static_cast<BenchApplication*>(qApp)->handing = nullptr;
    print(loaded, rows);
}

// The values of a SQLite table's last row by row number, read on a connection of their own.
QVariantList LastRowValues(const QString& path, const QString& table)
{
    QVariantList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("last-row"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(QStringLiteral("select * from %1 order by rowid desc limit 1").arg(table), db);
        if (query.next())
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("last-row"));
    return values;
}

// Whether the query's current row shows values: a real as a number (its shortest text),
// anything else as its text.
bool CurrentRowShows(const TADOQuery& query, const QVariantList& values)
{
    if (values.isEmpty() || query.FieldCount() != values.size())
        return false;
    for (int i = 0; i < values.size(); ++i) {
        const QString shown = query.Fields(i)->AsString();
        const QVariant& value = values[i];
        if (value.typeId() == QMetaType::Double ? shown.toDouble() != value.toDouble()
                                                : shown != value.toString())
            return false;
    }
    return true;
}

// Ctrl+End on the content grid until the table's last row is current and painted: once
// while the rows load (after the first are painted), once after. The last row is known by
// its values, read once before; it is the last row shown. Prints both, each NotPainted when
// it took longer than JumpPatienceMilliseconds, the first LoadEnded when the load was over
// before the jump.
void PrintJump(Program& program, const QString& path, const QString& table)
{
    TMainForm& f = program.Form();
    QWidget* viewport = f.DBGrid4->viewport();
    const QVariantList last = LastRowValues(path, table);
    auto jump = [&] {
        QElapsedTimer start;
        start.start();
        PressKey(f, Qt::Key_End, Qt::ControlModifier);
        const TADOQuery& query = *f.ADOQuery4;
        return UntilPainted(start, viewport,
                            [&] { return query.RecNo() == query.RecordCount() && CurrentRowShows(query, last); },
                            JumpPatienceMilliseconds);
    };
    QElapsedTimer start;
    start.start();
    program.Key(116);
    UntilPainted(start, viewport, [&] { return f.ADOQuery4->RecordCount() > 0; });
    const double during = program.Loaded() ? LoadEnded : jump();
    std::printf("%.3f\n", during);
    std::fflush(stdout);
    Bench::RunUntil([&] { return program.Loaded(); });
    PressKey(f, Qt::Key_Home, Qt::ControlModifier);
    Bench::RunUntil([&] { return f.ADOQuery4->RecNo() == 1; });
    std::printf("%.3f %.3f\n", during, jump());
}

QString Login(const QString& database, const char* variable)
{
    // A server's login comes from the environment, never a command line.
    return IsSqliteFile(database) ? QString() : qEnvironmentVariable(variable);
}

int RunChild(const QStringList& arguments)
{
    const QString kind = arguments.value(0);
    const QString database = arguments.value(1);
    const QString table = arguments.value(2);
    if (kind.endsWith(QLatin1String("-model"))) {
        ModelView baseline(database);
        if (kind == QLatin1String("first-rows-model")) {
            QElapsedTimer start;
            start.start();
            baseline.SetQuery(table);
            baseline.View().setModel(&baseline.Model());
            std::printf("%.3f\n", UntilPainted(start, baseline.View().viewport(),
                                                [&] { return baseline.Model().rowCount() > 0; }));
            return 0;
        }
        const double before = Resident().first;
        baseline.SetQuery(table);
        while (baseline.Model().canFetchMore())
            baseline.Model().fetchMore();
        // Shown, as the program shows its rows; the view set after the fetch, which spares it
        // a relayout per fetch and costs no memory.
        baseline.View().setModel(&baseline.Model());
        QApplication::processEvents();
        const auto [after, peak] = Resident();
        std::printf("%.0f %.0f %.0f\n", after - before, peak, after);
        return 0;
    }

    Program program(database, Login(database, "DICTVIEW_PG_USER"), Login(database, "DICTVIEW_PG_PASSWORD"));
    program.SelectTable(table);
    TMainForm& f = program.Form();
    QApplication::processEvents();
    if (kind == QLatin1String("f5")) {
        // The floor runs in the same fresh process, right after, so both meet the same machine;
        // then the time to fault in as much fresh memory as the rows took, as the rows' buffer
        // takes it.
        const double before = Resident().first;
        const double ours = program.F5();
        const double grown = Resident().first - before;
        const double floor = Floor(database).Milliseconds(ContentStatement(table));
        std::printf("%.3f %.3f %.3f %.0f\n", ours, floor, FaultIn(size_t(grown)), grown);
    } else if (kind == QLatin1String("first-rows")) {
        QElapsedTimer start;
        start.start();
        program.Key(116);
        std::printf("%.3f\n", UntilPainted(start, f.DBGrid4->viewport(),
                                            [&] { return f.ADOQuery4->RecordCount() > 0; }));
    } else if (kind == QLatin1String("freeze")) {
        PrintLongestFreeze(program, true);
    } else if (kind == QLatin1String("freeze-odbc")) {
        // The table's structure is shown first, as a user sees it before asking for its rows:
        // the structure's and the check's connections are then made, as on every F5 after a
        // process's first. Likewise the content query's connection: the line measures the
        // load, not the driver's logins.
        program.Key(13);
        TADOQuery& content = *f.ADOQuery4;
        content.SQLAdd(QStringLiteral("select 1"));
        content.Open();
        Bench::RunUntil([&] { return !content.Loading(); });
        content.Close();
        QApplication::processEvents();
        QApplication::processEvents();
        PrintLongestFreeze(program, false);
    } else if (kind == QLatin1String("jump")) {
        PrintJump(program, database, table);
    } else if (kind == QLatin1String("memory")) {
        const double before = Resident().first;
        program.F5();
        QApplication::processEvents();
        const auto [after, peak] = Resident();
        std::printf("%.0f %.0f %.0f\n", after - before, peak, after);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each Open records its connection; the password of a throwaway database has no place in
    // the user's keyring. With no session bus the store says so once per Open: not shown.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    static const QtMessageHandler previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.startsWith(QLatin1String("dictview: credential store"))
                && !message.contains(QLatin1String("propagateSizeHints"))
                && !message.contains(QLatin1String("XDG_RUNTIME_DIR")))
                previousHandler(type, context, message);
        });
    Application::MapLargeAllocations(); // as the program starts
    BenchApplication app(argc, argv);
    QStringList wanted = app.arguments().mid(1);
    if (wanted.value(0) == QLatin1String("--child"))
        return RunChild(wanted.mid(1));

    QTemporaryDir dir;
    // The program records every opened connection in a preset file of its working directory.
    QDir::setCurrent(dir.path());
    QFile(QStringLiteral("ConFile")).open(QIODevice::WriteOnly);
    // Naming measurements on the command line runs only those (the dictionary's after the
    // Open they need); "huge" runs the lines on big tables on HugeRows rows; "--profile"
    // makes a small content table, for running Enter and Find under a profiler.
    const bool profile = wanted.removeAll(QStringLiteral("--profile")) > 0;
    const bool huge = wanted.removeAll(QStringLiteral("huge")) > 0;
    auto run = [&](const char* name) { return wanted.isEmpty() || wanted.contains(QLatin1String(name)); };

    const QString path = dir.filePath(QStringLiteral("big-dictionary.db"));
    if (run("open") || run("enter") || run("find") || run("check") || run("f5") || run("server")) {
        const int contentRows = profile ? 1000 : BenchDictionary::ContentRows;
        std::printf("Generating the dictionary (seed %u)...\n", Seed);
        std::fflush(stdout);
        const double generated = Milliseconds([&] { BenchDictionary::Generate(path, Seed, contentRows); });
        std::printf("Generated in %.1f s: %d formats, %d fields, %d key segments, %d content rows\n",
                    generated / 1000, BenchDictionary::Formats,
                    BenchDictionary::Formats * BenchDictionary::FieldsPerFormat,
                    BenchDictionary::Formats * BenchDictionary::KeySegmentsPerFormat, contentRows);
        Floor floor(path);
        Program program(path);
        MeasureOpen(program, floor);
        if (run("enter"))
            MeasureEnter(program, floor);
        if (run("find"))
            MeasureFind(program);
        if (run("check"))
            MeasureCheck(program, floor);
    }
    if (run("f5"))
        MeasureF5(path);

    const int bigRows = huge ? HugeRows : BigRows;
    const QString big = BenchDictionary::BigTableName(bigRows);
    const bool onBig = run("first-rows") || run("freeze") || run("jump");
    const QString bigPath = onBig ? BigTables::Path(bigRows, Seed) : QString();
    if (onBig && bigPath.isEmpty())
        std::printf("F5 first rows, F5 longest freeze, F5 jump to end: skipped (no table of %s rows)\n",
                    qPrintable(Rows(bigRows)));
    else if (onBig) {
        if (run("first-rows"))
            MeasureFirstRows("F5 first rows", bigPath, big, bigRows);
        if (run("freeze"))
            MeasureFreeze("F5 longest freeze", {QStringLiteral("freeze"), bigPath, big}, FreezeBoundMilliseconds,
                          bigRows);
        if (run("jump"))
            MeasureJump(bigPath, big, bigRows);
    }
    if (run("memory")) {
        std::vector<int> sizes(std::begin(MemoryRows), std::end(MemoryRows));
        if (huge)
            sizes.push_back(HugeRows);
        for (int rows : sizes) {
            const QString memoryPath = BigTables::Path(rows, Seed);
            if (memoryPath.isEmpty())
                std::printf("F5 memory: skipped on %s rows (no table)\n", qPrintable(Rows(rows)));
            else
                MeasureMemory("F5 memory", memoryPath, BenchDictionary::BigTableName(rows), rows);
        }
    }
    if (run("server")) {
        ServerLines lines;
        lines.big = [](const char* backend, const QString& database, const QString& table, int rows) {
            MeasureFirstRows(qPrintable(QStringLiteral("F5 %1 first rows").arg(QLatin1String(backend))), database,
                             table, rows);
            MeasureMemory(qPrintable(QStringLiteral("F5 %1 memory").arg(QLatin1String(backend))), database, table,
                          rows);
        };
        lines.odbcFreeze = [](const QString& dsn, const QString& table, int rows) {
            MeasureFreeze("F5 longest freeze ODBC", {QStringLiteral("freeze-odbc"), dsn, table},
                          OdbcFreezeBoundMilliseconds, rows);
        };
        MeasureServerF5(path, lines);
    }
    return 0;
}
