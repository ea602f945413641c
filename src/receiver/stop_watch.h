#pragma once

#include <cstdint>

namespace ZTV {

/// Milliseconds of the receiver's monotonic clock. Tests move it forward with `advanceDabClock`.
std::int64_t dabClockMs();
/// Moves the receiver's clock forward; for tests that must not wait.
void advanceDabClock(std::int64_t ms);

/// A stop-watch on the receiver's clock; null until started and after `reset`.
class StopWatch {
public:
    void restart() { start_ = dabClockMs(); }
    void reset() { start_ = kNull; }
    bool isNull() const { return start_ == kNull; }
    /// Milliseconds since the last restart; a null stop-watch counts as long expired.
    std::int64_t elapsed() const { return isNull() ? kExpired : dabClockMs() - start_; }

private:
    static constexpr std::int64_t kNull = INT64_MIN;
    static constexpr std::int64_t kExpired = INT64_MAX / 2;
    std::int64_t start_ = kNull;
};

} // namespace ZTV
