#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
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
    // Cuts the count short; its thread ends once the call it is in returns, without the window
    // waiting for that.
    ~BackgroundCount();
    BackgroundCount(const BackgroundCount&) = delete;
    BackgroundCount& operator=(const BackgroundCount&) = delete;

    bool Finished() const;
    // Once finished: the rows counted, or none.
    std::optional<qint64> Rows() const;

private:
    // What the count's thread shares with its owner and keeps after the owner has gone: the
    // run holds the connection that the interrupt reaches, so both live as long as either.
    struct State {
        Run run;
        Interrupt interrupt;
        std::atomic<bool> stopped {false};
        mutable std::mutex mutex;
        bool finished = false;
        std::optional<qint64> rows;
    };

    std::shared_ptr<State> state_;
    std::thread thread_;
};
