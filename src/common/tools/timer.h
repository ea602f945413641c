#pragma once

#include <QtGlobal>

#include <functional>

namespace Common::Tools {

/// Stop-watch on the monotonic clock, in milliseconds and microseconds. Readings saturate at the 32-bit range.
/// An object belongs to the thread that uses it.
class Timer {
public:
    /// Nanoseconds of a monotonic clock; tests pass their own.
    using Clock = std::function<qint64()>;

    Timer();
    explicit Timer(Clock clock);
    virtual ~Timer();
    Timer(const Timer&) = default;
    Timer& operator=(const Timer&) = default;

    void start();
    /// 0 when not started.
    int elapsedMs() const;
    int elapsedUs() const;
    /// The milliseconds so far, then starts again.
    int restart();

private:
    qint64 elapsedNs() const;

    Clock clock_;
    qint64 startNs_ = 0;
    bool started_ = false;
};

} // namespace Common::Tools
