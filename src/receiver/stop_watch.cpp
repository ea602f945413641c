#include "receiver/stop_watch.h"

#include <atomic>
#include <chrono>

namespace ZTV {
namespace {

std::atomic<std::int64_t> clockOffsetMs{0};

} // namespace

std::int64_t dabClockMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + clockOffsetMs.load();
}

void advanceDabClock(std::int64_t ms)
{
    clockOffsetMs.fetch_add(ms);
}

} // namespace ZTV
