#pragma once

#include "platform/core/Exceptions.h"
#include "platform/sql/RowHandover.h"
#include "platform/sql/RowSource.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// A result's rows read on a thread of their own and taken by the window's thread as they come:
// the window never waits for the database, whether it reads ahead, waits for a lock or reads a
// disk that is slow. A load that is dropped stops its read and is never waited for.
class ThreadedRows : public RowSource {
public:
    // Runs on the load's thread: reads every row into the handover; throws EDatabaseError.
    using Read = std::function<void(RowHandover&)>;
    // Turns an error of the load's thread into the one the window's thread reports.
    using Raise = std::function<EDatabaseError(const EDatabaseError&)>;

    ThreadedRows(std::vector<ResultColumn> columns, Read read, Raise raise);
    ThreadedRows(const ThreadedRows&) = delete;
    ThreadedRows& operator=(const ThreadedRows&) = delete;
    ~ThreadedRows() override;

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override;
    qint64 AffectedRows() const override { return handover_->AffectedRows(); }
    bool ChangedWhileRead() const override { return changes_ > 0; }
    // The changes other sessions made that the read had seen when it read the rows taken.
    qint64 ChangesTaken() const { return changes_; }

private:
    std::shared_ptr<RowHandover> handover_;
    Raise raise_;
    std::thread thread_;
    // The rows taken from the load's thread, and the next of them to go into the buffer.
    std::unique_ptr<RecordBuffer> rows_;
    int next_ = 0;
    qint64 changes_ = 0;
    // Whether the last fetch found fewer rows ready than it was asked for.
    bool starved_ = true;
};
