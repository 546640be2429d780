#include "platform/sql/BackgroundCount.h"

BackgroundCount::BackgroundCount(Run run, Interrupt interrupt)
    : run_(std::move(run)), interrupt_(std::move(interrupt))
{
    thread_ = std::thread([this] {
        std::optional<qint64> rows;
        try {
            rows = run_([this] { return stopped_.load(); });
        } catch (...) {
            // A count is a convenience: one that fails leaves the live lower bound shown.
        }
        const std::lock_guard lock(mutex_);
        finished_ = true;
        rows_ = stopped_ ? std::nullopt : rows;
    });
}

BackgroundCount::~BackgroundCount()
{
    // The flag first: a run that starts after the interrupt sees it; one that runs is cut.
    stopped_ = true;
    if (interrupt_)
        interrupt_();
    thread_.join();
}

bool BackgroundCount::Finished() const
{
    const std::lock_guard lock(mutex_);
    return finished_;
}

std::optional<qint64> BackgroundCount::Rows() const
{
    const std::lock_guard lock(mutex_);
    return rows_;
}
