#include "platform/sql/BackgroundCount.h"

#include "platform/sql/BackgroundWork.h"
#include "platform/sql/RetiredThreads.h"

BackgroundCount::BackgroundCount(Run run, Interrupt interrupt) : state_(std::make_shared<State>())
{
    state_->run = std::move(run);
    state_->interrupt = std::move(interrupt);
    thread_ = std::thread([state = state_] {
        BackgroundWork::YieldToTheWindow();
        std::optional<qint64> rows;
        try {
            rows = state->run([&state] { return state->stopped.load(); });
        } catch (...) {
            // A count is a convenience: one that fails leaves the live lower bound shown.
        }
        const std::lock_guard lock(state->mutex);
        state->finished = true;
        state->rows = state->stopped ? std::nullopt : rows;
    });
}

BackgroundCount::~BackgroundCount()
{
    // The flag first: a run that starts after the interrupt sees it; one that runs is cut.
    state_->stopped = true;
    if (state_->interrupt)
        state_->interrupt();
    RetiredThreads::Add(std::move(thread_), [state = state_] {
        const std::lock_guard lock(state->mutex);
        return state->finished;
    });
}

bool BackgroundCount::Finished() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->finished;
}

std::optional<qint64> BackgroundCount::Rows() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->rows;
}
