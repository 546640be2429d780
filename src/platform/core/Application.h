#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <utility>

// The application object's part that the commands rely on: its title, the one error box,
// and the guarded dispatch through which every event binding runs.
namespace Application {

// "C:/bin/VIEWER.EXE" gives "Viewer": no folder, cut at the first ".", lower case after
// the first character.
QString TitleFromExecutable(const QString& path);

// A message ending in a character above "." gets a full stop.
QString ErrorBoxText(const QString& message);

// Blocks of a megabyte and more get pages of their own, from the start of the process: the
// row storage's chunks go back to the system the moment a result lets go of them, and a block
// that grows remaps its pages instead of copying them under the user's eyes.
void MapLargeAllocations();

// Merges the small blocks this thread has freed and gives their pages back, here and now.
// The allocator leaves freed small blocks unmerged in the freeing thread's pool until a large
// block of that pool is next asked for or freed; after a driver has freed a whole buffered
// result (millions of blocks), that would happen on whichever thread comes next: the
// window's, when it lets go of a buffer that the other thread made.
void MergeFreedBlocks();

void SetTitle(const QString& title);
const QString& Title();

// What the error box would show. Tests replace the box with a sink; the default sink
// shows the modal box.
using ErrorSink = std::function<void(const QString& caption, const QString& text)>;
void SetErrorSink(ErrorSink sink);

// Reports an error that escaped a handler: EAbort silently, any other in the error box;
// an error that is not one of ours carries no message.
void ShowException(std::exception_ptr error);

// Which command the window is running: a number of its own for each outermost dispatch on
// this thread, 0 between commands and on other threads. What the steps of one command share
// (one limit on all their waits for another session's lock) is keyed to it.
unsigned long long RunningCommand();

// Marks a command as running while it lives; a dispatch inside another (a modal dialog's
// button) belongs to the outer command.
class CommandScope {
public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

// Runs one event's handler; no exception ever unwinds through Qt's event loop.
template <class Handler>
void Dispatch(Handler&& handler) noexcept
{
    const CommandScope command;
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

} // namespace Application
