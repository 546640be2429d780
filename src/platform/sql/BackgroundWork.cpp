#include "platform/sql/BackgroundWork.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr int Nice = 10;
} // namespace

void BackgroundWork::YieldToTheWindow()
{
    // Linux gives each thread its own nice value.
    setpriority(PRIO_PROCESS, id_t(gettid()), Nice);
}
