#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Counts a result's rows on a thread of its own, so that the window never waits for a count
// that may take seconds; a backend gives the run and the way to cut it short.
class BackgroundCount {
public:
    // Told on the count's thread whether the count is to end early; a run that ends so gives
    // no rows.
    using Stopped = std::function<bool()>;
    // The rows, or none where the count failed or was cut short; runs on the count's thread.
    using Run = std::function<std::optional<qint64>(const Stopped& stopped)>;
    // Cuts a running count short from the window's thread; a run that has not yet started
    // sees Stopped() instead.
    using Interrupt = std::function<void()>;

    BackgroundCount(Run run, Interrupt interrupt = {});
    // Cuts the count short and waits for its thread, which ends with the call in progress: so
    // nothing of it runs on after a close or a reload, and its connection ends with it.
    ~BackgroundCount();
    BackgroundCount(const BackgroundCount&) = delete;
    BackgroundCount& operator=(const BackgroundCount&) = delete;

    bool Finished() const;
    // Once finished: the rows counted, or none.
    std::optional<qint64> Rows() const;

private:
    Run run_;
    Interrupt interrupt_;
    std::atomic<bool> stopped_ {false};
    mutable std::mutex mutex_;
    bool finished_ = false;
    std::optional<qint64> rows_;
    std::thread thread_; // last: started once everything it uses is made
};
