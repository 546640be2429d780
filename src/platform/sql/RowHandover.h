#pragma once

#include "platform/core/Exceptions.h"
#include "platform/sql/RowSource.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// What a load's thread and the window's thread share: the rows read and not yet taken, how a
// stop reaches the read where it runs, and how the load ended.
class RowHandover {
public:
    // On the load's thread.
    std::unique_ptr<RecordBuffer> EmptyRows(int columns);
    // Hands over rows read after the read saw changes other sessions made (a count that only
    // grows); waits while the window has enough rows ahead. False once the load is stopped.
    bool Deliver(std::unique_ptr<RecordBuffer> rows, qint64 changes);
    // Rows handed over at a time, unless the read says otherwise: few enough that the first
    // come soon when the database gives rows as they arrive, enough that handing over costs
    // nothing beside reading.
    static constexpr qsizetype BatchRows = 256;
    // Reads source to its end, in batches of batchRows each; false once the load is stopped.
    // changes tells, after each batch, the changes the read has seen so far; none given, one
    // once the source says it saw any.
    bool Pump(RowSource& source, qsizetype batchRows = BatchRows, const std::function<qint64()>& changes = {});
    // What a stop calls to cut short the read that runs now; none once it cannot.
    void SetCancel(std::function<void()> cancel);
    bool Stopped() const;
    void End(std::optional<EDatabaseError> error);

    // On the window's thread.
    struct Batch {
        std::unique_ptr<RecordBuffer> rows;
        qint64 changes = 0;
    };
    // The next rows read, waiting up to wait for them; no rows when none came.
    Batch Take(std::chrono::milliseconds wait);
    void Recycle(std::unique_ptr<RecordBuffer> rows);
    // Whether every row read has been taken and the load's thread is done with the database.
    bool Drained() const;
    std::optional<EDatabaseError> Error() const;
    qint64 AffectedRows() const;
    // Cuts the read short where it runs and lets the load's thread go.
    void Stop();
    bool Ended() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;
    std::vector<std::unique_ptr<RecordBuffer>> spare_;
    std::function<void()> cancel_;
    bool stopped_ = false;
    bool ended_ = false;
    std::optional<EDatabaseError> error_;
    qint64 affected_ = 0;
};

// While it lives, a stop calls cancel.
class Cancellable {
public:
    Cancellable(RowHandover& handover, std::function<void()> cancel) : handover_(handover)
    {
        handover_.SetCancel(std::move(cancel));
    }
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;
    ~Cancellable() { handover_.SetCancel(nullptr); }

private:
    RowHandover& handover_;
};
