// Measures the program's main work on a big dictionary against its floor: the same
// statements stepped with SQLite's C API, or the same test over plain values, in the same
// process and run, alternating. Prints one line per measurement.
#include "BenchDictionary.h"
#include "ServerF5.h"

#include "app/TMainForm.h"
#include "browse/Statements.h"
#include "connection/TFSelCon.h"
#include "platform/SqliteDecode.h"
#include "platform/TADOQuery.h"
#include "platform/TDBGrid.h"
#include "platform/TFindDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr unsigned Seed = 20261215;
constexpr int Repeats = 15;
constexpr int LargeRepeats = 5;
constexpr int EnterTables = 100;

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

size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void Report(const char* name, const std::vector<double>& ours, const std::vector<double>& floor)
{
    const double o = Median(ours);
    const double f = Median(floor);
    std::printf("%s: ratio %.2f (ours %.1f ms, floor %.1f ms)\n", name, o / f, o, f);
    std::fflush(stdout);
}

// The floor: the statement stepped with the C API, every column read as text.
class Floor {
public:
    explicit Floor(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        RegisterSqliteDecode(db_);
    }
    ~Floor() { sqlite3_close(db_); }

    size_t Run(const QString& sql) const
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < columns; ++i)
                if (sqlite3_column_text(stmt, i))
                    bytes += size_t(sqlite3_column_bytes(stmt, i));
        sqlite3_finalize(stmt);
        return bytes;
    }

private:
    sqlite3* db_ = nullptr;
};

// The program's own window and commands, offscreen.
class Program {
public:
    explicit Program(const QString& database)
    {
        form_ = std::make_unique<TMainForm>();
        MainForm = form_.get();
        dialog_ = std::make_unique<TFSelCon>();
        FSelCon = dialog_.get();
        FSelCon->tns->setEditText(database);
        form_->resize(1200, 800);
        form_->show();
        QApplication::processEvents();
    }
    ~Program()
    {
        FSelCon = nullptr;
        MainForm = nullptr;
    }

    TMainForm& Form() { return *form_; }

    // Times the Open command from the moment it starts on the connection (the dialog has
    // closed and the table list closes) to its end: the list loaded into the grid, the grid
    // laid out for it, the connection recorded. The window's repaints around the dialog and
    // after the command are left out, as for Enter and F5: they cost the same whatever the
    // dictionary's size. Needs an open table list, which the untimed first Open gives.
    double Open()
    {
        QElapsedTimer timer;
        const QMetaObject::Connection started = QObject::connect(form_->ADOQuery1, &TADOQuery::ActiveChanged, [&] {
            if (!timer.isValid())
                timer.start();
        });
        QTimer::singleShot(0, [] {
            if (FSelCon->isVisible())
                FSelCon->Button1->click();
        });
        form_->Open1->trigger();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        QObject::disconnect(started);
        QApplication::processEvents();
        return elapsed;
    }

    void Key(quint16 key)
    {
        form_->DBGrid1KeyDown(key, Qt::NoModifier);
    }

    void SelectTableRow(int recNo) { form_->ADOQuery1->SetRecNo(recNo); }

private:
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<TFSelCon> dialog_;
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
    program.Open();
    std::vector<double> ours, base;
    for (int i = 0; i < Repeats; ++i) {
        ours.push_back(program.Open());
        base.push_back(Milliseconds([&] { floor.Run(TableListStatement()); }));
    }
    Report("Open", ours, base);
}

void MeasureEnter(Program& program, const Floor& floor)
{
    TADOQuery& list = *program.Form().ADOQuery1;
    const std::vector<int> rows = RandomRows(EnterTables, list.RecordCount());
    std::vector<int> ids;
    for (int row : rows) {
        program.SelectTableRow(row);
        ids.push_back(list.Fields(2)->AsInteger());
    }
    std::vector<double> ours, base;
    for (int i = 0; i < Repeats; ++i) {
        double total = 0;
        for (int row : rows) {
            program.SelectTableRow(row);
            total += Milliseconds([&] { program.Key(13); });
        }
        ours.push_back(total);
        base.push_back(Milliseconds([&] {
            for (int id : ids) {
                floor.Run(FieldsStatement(id));
                floor.Run(KeysStatement(id));
            }
        }));
    }
    Report("Enter", ours, base);
}

void MeasureF5(Program& program, const Floor& floor, const QString& path)
{
    TMainForm& f = program.Form();
    TADOQuery& list = *f.ADOQuery1;
    list.FindFirst();
    while (list.Fields(0)->AsString() != BenchDictionary::ContentTable)
        list.FindNext();
    const int contentRow = list.RecNo();
    std::vector<double> ours, base;
    size_t held = 0;
    for (int i = 0; i < LargeRepeats; ++i) {
        f.ADOQuery4->Close();
        program.SelectTableRow(contentRow);
        const size_t before = HeapInUse();
        // F5 shows its first rows at once and loads the rest from the event loop: the user
        // waits until the last row is in.
        ours.push_back(Milliseconds([&] {
            program.Key(116);
            while (f.ADOQuery4->Loading())
                QApplication::processEvents();
        }));
        held = HeapInUse() - before;
        base.push_back(Milliseconds([&] { floor.Run("select * from " + BenchDictionary::ContentTable); }));
    }
    Report("F5", ours, base);
    if (f.ADOQuery4->RecordCount() != BenchDictionary::ContentRows)
        std::printf("F5 warning: the content grid holds %d rows\n", f.ADOQuery4->RecordCount());
    f.ADOQuery4->Close();

    size_t modelHeld = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline"));
        db.setDatabaseName(path);
        db.open();
        const size_t before = HeapInUse();
        QSqlQueryModel model;
        model.setQuery(QSqlQuery("select * from " + BenchDictionary::ContentTable, db));
        while (model.canFetchMore())
            model.fetchMore();
        modelHeld = HeapInUse() - before;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("baseline"));
    const double rows = BenchDictionary::ContentRows;
    std::printf("F5 memory: %.0f bytes/row (QSqlQueryModel %.0f bytes/row)\n", double(held) / rows,
                double(modelHeld) / rows);
    std::fflush(stdout);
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each Open records its connection; the password of a throwaway database has no place in
    // the user's keyring. With no session bus the store says so once per Open: not shown.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    static const QtMessageHandler previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.startsWith(QLatin1String("dictview: credential store")))
                previousHandler(type, context, message);
        });
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big-dictionary.db"));
    std::printf("Generating the dictionary (seed %u)...\n", Seed);
    std::fflush(stdout);
    const QStringList wanted = app.arguments().mid(1);
    // "--profile" makes a small content table, for running the other measurements under a profiler.
    const int contentRows = wanted.contains(QLatin1String("--profile")) ? 1000 : BenchDictionary::ContentRows;
    const double generated = Milliseconds([&] { BenchDictionary::Generate(path, Seed, contentRows); });
    std::printf("Generated in %.1f s: %d formats, %d fields, %d key segments, %d content rows\n", generated / 1000,
                BenchDictionary::Formats, BenchDictionary::Formats * BenchDictionary::FieldsPerFormat,
                BenchDictionary::Formats * BenchDictionary::KeySegmentsPerFormat, contentRows);
    // The program records every opened connection in a preset file of its working directory.
    QDir::setCurrent(dir.path());
    QFile(QStringLiteral("ConFile")).open(QIODevice::WriteOnly);

    // Naming measurements on the command line runs only those (after the Open they need).
    auto run = [&](const char* name) { return wanted.isEmpty() || wanted.contains(QLatin1String(name)); };
    Floor floor(path);
    Program program(path);
    MeasureOpen(program, floor);
    if (run("enter"))
        MeasureEnter(program, floor);
    if (run("find"))
        MeasureFind(program);
    if (run("f5"))
        MeasureF5(program, floor, path);
    if (run("server"))
        MeasureServerF5(path);
    return 0;
}
