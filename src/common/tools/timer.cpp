#include "common/tools/timer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace Common::Tools {

namespace {

qint64 monotonicNs()
{
    static const QElapsedTimer origin = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return origin.nsecsElapsed();
}

int saturate(qint64 value)
{
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

Timer::Timer() : clock_(monotonicNs) {}

Timer::Timer(Clock clock) : clock_(std::move(clock)) {}

Timer::~Timer() = default;

void Timer::start()
{
    startNs_ = clock_();
    started_ = true;
}

qint64 Timer::elapsedNs() const
{
    return started_ ? clock_() - startNs_ : 0;
}

int Timer::elapsedMs() const
{
    return saturate(elapsedNs() / 1'000'000);
}

int Timer::elapsedUs() const
{
    return saturate(elapsedNs() / 1'000);
}

int Timer::restart()
{
    const int elapsed = elapsedMs();
    start();
    return elapsed;
}

} // namespace Common::Tools
