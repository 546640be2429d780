#pragma once

// A content load as the window has it, and the waits a test makes on it.

#include "browse/LoadStatus.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"
#include "platform/widgets/TDataSource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <functional>

namespace LoadTest {

inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QTest::qWait(10);
    return done();
}

// An ODBC load's rows come from a thread of their own after opening: the first of them in,
// well before the last. The window's loop waits between two passes longer than the query
// waits between two news of rows, so the first slice that takes rows tells of them, and the
// load's thread, which reads only so far ahead of the window, has not read them all.
inline void FirstRowsIn(const TADOQuery& query)
{
    constexpr int LongerThanBetweenNews = 150;
    while (query.Loading() && query.RecordCount() == 0) {
        QThread::msleep(LongerThanBetweenNews);
        QApplication::processEvents();
    }
}

// The content grid as the window has it: a query that loads incrementally, its grid and
// its status line; opened by the test.
struct LoadWindow {
    QWidget window;
    TADOQuery query;
    TDataSource source {QStringLiteral("DataSource4")};
    TDBGrid* grid = new TDBGrid(QStringLiteral("DBGrid4"));
    QLabel* status = new QLabel;

    LoadWindow(const QString& connectionString, const QString& sql,
        const RecordBuffer::Residence& residence = RecordBuffer::DefaultResidence())
        : query(QStringLiteral("ADOQuery4"), residence)
    {
        query.SetConnectionString(connectionString);
        query.SetIncremental(true);
        query.SQLAdd(sql);
        source.SetDataSet(&query);
        grid->SetDataSource(&source);
        grid->SetOptions(TDBGrid::dgEditing | TDBGrid::dgTitles | TDBGrid::dgIndicator);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(status);
        BindLoadStatus(query, *status);
        window.resize(500, 300);
        window.show();
        grid->setFocus();
    }
    bool Loaded()
    {
        return WaitFor([&] { return !query.Loading(); });
    }
};

const QString ChangedNote =
    QStringLiteral("(другой клиент менял базу во время загрузки: строки могут повторяться или отсутствовать)");

enum class Journal { Rollback, Wal };

// A query that loads incrementally, opened: what opening reads is in, the rest still to come,
// and a status line as the content view has one.
struct SliceLoad {
    TADOQuery query {QStringLiteral("ADOQuery4")};
    QLabel status;

    SliceLoad(const QString& connectionString, const QString& table)
    {
        query.SetConnectionString(connectionString);
        query.SetIncremental(true);
        query.SQLAdd(QStringLiteral("select * from ") + table);
        BindLoadStatus(query, status);
        query.Open();
    }
    bool Loaded()
    {
        return WaitFor([&] { return !query.Loading(); });
    }
    // The first column of every row shown, in the order shown.
    QList<qint64> Ids() const
    {
        QList<qint64> ids;
        for (int row = 0; row < query.RecordCount(); ++row)
            ids << query.Buffer().ValueAt(row, 0).toLongLong();
        return ids;
    }
};

inline QList<qint64> Range(qint64 first, qint64 last)
{
    QList<qint64> ids;
    for (qint64 id = first; id <= last; ++id)
        ids << id;
    return ids;
}

// Threads of this process: a count's or a load's, while it runs, among them.
inline int Threads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace LoadTest
