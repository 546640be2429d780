// Measures the program's main work on a big dictionary against its floor: the same
// statements stepped with SQLite's C API reading each value in its own type, or the same
// test over plain values, in the same run. A measurement that a user meets in a fresh
// program (the first F5, memory) runs in a child process of its own. Prints one line per
// measurement.
#include "BenchDictionary.h"
#include "BenchSupport.h"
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
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <random>
#include <sqlite3.h>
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

// The floor: the statement stepped with the C API, each value read in its own type.
class Floor {
public:
    explicit Floor(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        RegisterSqliteDecode(db_);
    }
    ~Floor() { sqlite3_close(db_); }

    std::int64_t Checksum(const QString& sql) const
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr);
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
        sqlite3_finalize(stmt);
        return sum;
    }

    double Milliseconds(const QString& sql) const
    {
        return Bench::Milliseconds([&] { checksum_ += Checksum(sql); });
    }

private:
    sqlite3* db_ = nullptr;
    mutable std::int64_t checksum_ = 0;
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
    std::vector<double> ours, base;
    for (int i = 0; i < Repeats; ++i) {
        double total = 0, floorTotal = 0;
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
        }
        ours.push_back(total);
        base.push_back(floorTotal);
    }
    Report("Enter", ours, base);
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

// Runs this program again as a child for one measurement, which prints its figures on the
// last line of its output.
QList<double> Child(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
    child.waitForFinished(-1);
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    QList<double> figures;
    for (const QByteArray& figure : lines.last().split(' '))
        figures.append(figure.toDouble());
    if (child.exitCode() != 0 || figures.isEmpty())
        std::printf("benchmark: the child for %s failed\n", qPrintable(arguments.join(u' ')));
    return figures;
}

void MeasureF5(const QString& path)
{
    std::vector<double> ours, base, fresh, rest, megabytes;
    for (int i = 0; i < FreshRuns; ++i) {
        const QList<double> figures = Child({QStringLiteral("f5"), path, BenchDictionary::ContentTable});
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

void MeasureFirstRows(const QString& path)
{
    std::vector<double> ours, model;
    for (int i = 0; i < FreshRuns; ++i) {
        ours.push_back(Child({QStringLiteral("first-rows"), path, BenchDictionary::LargeTable}).value(0));
        model.push_back(Child({QStringLiteral("first-rows-model"), path, BenchDictionary::LargeTable}).value(0));
    }
    const double o = Median(ours);
    const double m = Median(model);
    std::printf("F5 first rows: ratio %.2f (ours %.1f ms, QSqlQueryModel %.1f ms)\n", o / m, o, m);
    std::fflush(stdout);
}

// The longest the window could not answer during one F5, measured by a child of its own.
void MeasureFreeze(const char* name, const QStringList& child)
{
    const QList<double> figures = Child(child);
    std::printf("%s: %.1f ms (%.0f rows loaded in %.1f s; after the key's own handling %.1f ms)\n", name,
                figures.value(0), figures.value(1), figures.value(2) / 1000, figures.value(3));
    std::fflush(stdout);
}

void MeasureMemory(const QString& path)
{
    const std::pair<QString, int> tables[] = {{QStringLiteral("big_100k"), 100000},
                                              {BenchDictionary::ContentTable, BenchDictionary::ContentRows},
                                              {QStringLiteral("big_5m"), 5000000}};
    for (const auto& [table, rows] : tables) {
        const QList<double> ours = Child({QStringLiteral("memory"), path, table});
        const QList<double> model = Child({QStringLiteral("memory-model"), path, table});
        std::printf("F5 memory: %.0f bytes/row (QSqlQueryModel %.0f bytes/row) at %d rows, ratio %.2f;"
                    " peak RSS %.0f MB (QSqlQueryModel %.0f MB)\n",
                    ours.value(0) / rows, model.value(0) / rows, rows, ours.value(0) / model.value(0),
                    ours.value(1) / 1048576, model.value(1) / 1048576);
        std::fflush(stdout);
    }
}

// Resident and peak resident bytes of this process.
std::pair<double, double> Resident()
{
    QFile status(QStringLiteral("/proc/self/status"));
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

// A view over a plain QSqlQueryModel: what a generic tool shows.
class ModelView {
public:
    explicit ModelView(const QString& path)
    {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline"));
        db_.setDatabaseName(path);
        db_.open();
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

// Milliseconds from start until the window has painted rows into viewport and flushed them.
double UntilPaintedRows(const QElapsedTimer& start, QWidget* viewport, const std::function<bool()>& hasRows)
{
    class PaintWatch : public QObject {
    public:
        explicit PaintWatch(std::function<bool()> hasRows) : hasRows_(std::move(hasRows)) {}
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && hasRows_())
                painted = true;
            return false;
        }

    private:
        std::function<bool()> hasRows_;
    } watch(hasRows);
    viewport->installEventFilter(&watch);
    auto* app = static_cast<BenchApplication*>(qApp);
    double at = -1;
    app->delivered = [&](QEvent::Type type) {
        if (at < 0 && watch.painted && type == QEvent::UpdateRequest)
            at = double(start.nsecsElapsed()) / 1e6;
    };
    while (at < 0)
        QApplication::processEvents();
    app->delivered = nullptr;
    viewport->removeEventFilter(&watch);
    return at;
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

// F5 on the current table while a timer ticking every millisecond keeps an event always due:
// the longest gap between two events that the loop hands out is the longest the window could
// not answer. Prints it, the rows loaded, the milliseconds the load took, and the longest gap
// once the key's handler has returned.
void PrintLongestFreeze(Program& program)
{
    TMainForm& f = program.Form();
    QElapsedTimer clock, load;
    double longest = 0;
    // Apart, the gaps after the key's own handling (its statements and Enter's): the load's.
    double longestLoading = 0;
    bool keyHandled = false;
    static_cast<BenchApplication*>(qApp)->handing = [&] {
        if (clock.isValid()) {
            const double gap = double(clock.nsecsElapsed()) / 1e6;
            longest = std::max(longest, gap);
            if (keyHandled)
                longestLoading = std::max(longestLoading, gap);
        }
        clock.start();
    };
    QTimer ticks;
    ticks.start(1);
    QTimer::singleShot(0, [&] {
        load.start();
        program.Key(116);
        // The next gap counts from here; the handler's own time is one gap of its own.
        longest = std::max(longest, double(load.nsecsElapsed()) / 1e6);
        clock.start();
        keyHandled = true;
    });
    Bench::RunUntil([&] { return load.isValid() && !f.ADOQuery4->Loading(); });
    static_cast<BenchApplication*>(qApp)->handing = nullptr;
    std::printf("%.3f %d %.1f %.3f\n", longest, f.ADOQuery4->RecordCount(), double(load.elapsed()), longestLoading);
}

int RunChild(const QStringList& arguments)
{
    const QString kind = arguments.value(0);
    const QString path = arguments.value(1);
    const QString table = arguments.value(2);
    if (kind == QLatin1String("freeze-odbc")) {
        // The data source and its login come from the environment, never a command line.
        Program program(qEnvironmentVariable("DICTVIEW_ODBC_DSN"), qEnvironmentVariable("DICTVIEW_PG_USER"),
                        qEnvironmentVariable("DICTVIEW_PG_PASSWORD"));
        program.SelectTable(arguments.value(1));
        // The table's structure is shown first, as a user sees it before asking for its rows:
        // the structure's and the check's connections are then made, as on every F5 after a
        // process's first. Likewise the content query's connection: the line measures the
        // load, not the driver's logins.
        program.Key(13);
        TADOQuery& content = *program.Form().ADOQuery4;
        content.SQLAdd(QStringLiteral("select 1"));
        content.Open();
        Bench::RunUntil([&] { return !content.Loading(); });
        content.Close();
        QApplication::processEvents();
        QApplication::processEvents();
        PrintLongestFreeze(program);
        return 0;
    }
    if (kind.endsWith(QLatin1String("-model"))) {
        ModelView baseline(path);
        if (kind == QLatin1String("first-rows-model")) {
            QElapsedTimer start;
            start.start();
            baseline.SetQuery(table);
            baseline.View().setModel(&baseline.Model());
            std::printf("%.3f\n", UntilPaintedRows(start, baseline.View().viewport(),
                                                    [&] { return baseline.Model().rowCount() > 0; }));
            return 0;
        }
        const double before = Resident().first;
        baseline.SetQuery(table);
        baseline.View().setModel(&baseline.Model());
        while (baseline.Model().canFetchMore())
            baseline.Model().fetchMore();
        // Shown, as the program shows its rows.
        QApplication::processEvents();
        std::printf("%.0f %.0f\n", Resident().first - before, Resident().second);
        return 0;
    }

    Program program(path);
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
        const double floor = Floor(path).Milliseconds(ContentStatement(table));
        std::printf("%.3f %.3f %.3f %.0f\n", ours, floor, FaultIn(size_t(grown)), grown);
    } else if (kind == QLatin1String("first-rows")) {
        QElapsedTimer start;
        start.start();
        program.Key(116);
        std::printf("%.3f\n", UntilPaintedRows(start, f.DBGrid4->viewport(),
                                                [&] { return f.ADOQuery4->RecordCount() > 0; }));
    } else if (kind == QLatin1String("freeze")) {
        PrintLongestFreeze(program);
    } else if (kind == QLatin1String("memory")) {
        const double before = Resident().first;
        program.F5();
        std::printf("%.0f %.0f\n", Resident().first - before, Resident().second);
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
    const QString path = dir.filePath(QStringLiteral("big-dictionary.db"));
    // Naming measurements on the command line runs only those (after the Open they need);
    // "--profile" makes a small content table, for running Enter and Find under a profiler.
    const bool profile = wanted.removeAll(QStringLiteral("--profile")) > 0;
    auto run = [&](const char* name) { return wanted.isEmpty() || wanted.contains(QLatin1String(name)); };
    const bool large = !profile && (run("first-rows") || run("freeze") || run("memory"));
    const int contentRows = profile ? 1000 : BenchDictionary::ContentRows;
    std::printf("Generating the dictionary (seed %u%s)...\n", Seed, large ? ", with 10,000,000 rows more" : "");
    std::fflush(stdout);
    const double generated = Milliseconds([&] { BenchDictionary::Generate(path, Seed, contentRows, large); });
    std::printf("Generated in %.1f s: %d formats, %d fields, %d key segments, %d content rows\n", generated / 1000,
                BenchDictionary::Formats, BenchDictionary::Formats * BenchDictionary::FieldsPerFormat,
                BenchDictionary::Formats * BenchDictionary::KeySegmentsPerFormat, contentRows);
    // The program records every opened connection in a preset file of its working directory.
    QDir::setCurrent(dir.path());
    QFile(QStringLiteral("ConFile")).open(QIODevice::WriteOnly);

    Floor floor(path);
    {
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
    if (run("first-rows"))
        MeasureFirstRows(path);
    if (run("freeze"))
        MeasureFreeze("F5 longest freeze", {QStringLiteral("freeze"), path, QStringLiteral("big_5m")});
    if (run("memory"))
        MeasureMemory(path);
    if (run("server"))
        MeasureServerF5(path, [](const QString& table) {
            MeasureFreeze("F5 longest freeze ODBC", {QStringLiteral("freeze-odbc"), table});
        });
    return 0;
}
