// A window for a client of the accessibility bus to read: for each of two tables of a SQLite
// file, a content grid and, beside it, Qt's own table view over the same data source, named
// "<table> grid" and "<table> view". It prints "ready" once both results are loaded and the
// window is shown, and quits when its standard input closes.
//
// grid-accessibility-host SQLITE_FILE TABLE...

#include "connection/ConnectionString.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"
#include "platform/widgets/TDataSource.h"

#include <QApplication>
#include <QGridLayout>
#include <QSocketNotifier>
#include <QTableView>
#include <QTextStream>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// One table's query, its source, and the two views over it.
struct Pair {
    Pair(const QString& connectionString, const QString& table, QGridLayout& layout, int column)
        : query("ADOQuery4"), source("DataSource4")
    {
        // As the main window's content grid: streamed, with the same options.
        query.SetConnectionString(connectionString);
        query.SetIncremental(true);
        query.SQLAdd(QStringLiteral("select * from %1 order by id").arg(table));
        source.SetDataSet(&query);
        auto* grid = new TDBGrid("DBGrid4");
        grid->SetDataSource(&source);
        grid->SetOptions(TDBGrid::dgEditing | TDBGrid::dgAlwaysShowEditor | TDBGrid::dgTitles | TDBGrid::dgIndicator
            | TDBGrid::dgColumnResize | TDBGrid::dgColLines | TDBGrid::dgRowLines | TDBGrid::dgConfirmDelete
            | TDBGrid::dgCancelOnExit);
        grid->setAccessibleName(table + QStringLiteral(" grid"));
        auto* view = new QTableView;
        view->setModel(&source);
        view->setAccessibleName(table + QStringLiteral(" view"));
        layout.addWidget(grid, 0, column);
        layout.addWidget(view, 1, column);
    }

    TADOQuery query;
    TDataSource source;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: grid-accessibility-host SQLITE_FILE TABLE...\n");
        return 2;
    }
    const QString connectionString = BuildConnectionString(arguments.at(1), {}, {});

    QWidget window;
    window.setWindowTitle(QStringLiteral("grid accessibility host"));
    auto* layout = new QGridLayout(&window);
    std::vector<std::unique_ptr<Pair>> pairs;
    for (int i = 2; i < arguments.size(); ++i)
        pairs.push_back(std::make_unique<Pair>(connectionString, arguments.at(i), *layout, i - 2));
    window.resize(1200, 700);
    window.show();
    for (auto& pair : pairs) {
        pair->query.Open();
        while (pair->query.Loading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // The client ends the window by closing the pipe: a normal exit, so leak checks still run.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QApplication::quit();
        }
    });
    QTextStream(stdout) << "ready" << Qt::endl;
    return QApplication::exec();
}
