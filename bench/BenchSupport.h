#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TFSelCon;
class TMainForm;

// What every measurement of the benchmark shares: timing, reporting, and the program's own
// window driven through its commands.
namespace Bench {

double Median(std::vector<double> v);
double Milliseconds(const std::function<void()>& work);
// Prints "NAME: ratio R (ours X ms, floor Y ms)" from the medians.
void Report(const char* name, const std::vector<double>& ours, const std::vector<double>& floor);
// Runs the event loop until done() holds.
void RunUntil(const std::function<bool()>& done);

// The program's own window and commands, offscreen.
class Program {
public:
    // Connects (the first Open, untimed) to database as user with password.
    explicit Program(const QString& database, const QString& user = {}, const QString& password = {});
    ~Program();

    TMainForm& Form() { return *form_; }

    // Times the Open command from the moment it starts on the connection (the dialog has
    // closed and the table list closes) to its end: the list loaded into the grid, the grid
    // laid out for it, the connection recorded. The event loop runs before and after, as
    // between any two commands of the user.
    double Open();
    void Key(quint16 key);
    void SelectTableRow(int recNo);
    // Makes the named table of the table list the current one.
    void SelectTable(const QString& name);
    // F5 on the current table until its load has ended, the grid painted after it.
    double F5();
    // The content grid's load has ended.
    bool Loaded() const;

private:
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<TFSelCon> dialog_;
};

} // namespace Bench
