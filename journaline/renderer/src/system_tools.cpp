#include "journaline/system_tools.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "journaline/string_tools.h"

namespace {

std::chrono::system_clock::duration sinceEpoch()
{
    return std::chrono::system_clock::now().time_since_epoch();
}

} // namespace

double getTimeInSeconds()
{
    return std::chrono::duration<double>(sinceEpoch()).count();
}

double getTimeInMilliseconds()
{
    return std::chrono::duration<double, std::milli>(sinceEpoch()).count();
}

void getTimeOfDay(int* seconds, int* nanoseconds)
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch());
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(now);
    if (seconds)
        *seconds = static_cast<int>(whole.count());
    if (nanoseconds)
        *nanoseconds = static_cast<int>((now - whole).count() / 100 * 100);
}

bool toStructTm(bool local, std::int64_t t, std::tm* out)
{
    const std::time_t time = t == 0 ? std::time(nullptr) : static_cast<std::time_t>(t);
    return (local ? localtime_r(&time, out) : gmtime_r(&time, out)) != nullptr;
}

std::string toAscTime(bool local, std::int64_t t)
{
    std::tm tm{};
    if (!toStructTm(local, t, &tm))
        return {};
    // The day of the month is written with two digits ("Jan 02"), not padded with a blank.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 || tm.tm_mon > 11)
        return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %s %02d %02d:%02d:%02d %d", days[tm.tm_wday], months[tm.tm_mon],
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return std::string(buffer).substr(0, 24);
}

unsigned wrapDiff(unsigned a, unsigned b)
{
    return a >= b ? a - b : a - b - 1;
}

std::string getIsoTimestamp(bool local, bool extended, std::int64_t t, unsigned char fractionDigits)
{
    const double now = getTimeInSeconds();
    const bool current = t == 0;
    std::tm tm{};
    if (!toStructTm(local, current ? static_cast<std::int64_t>(std::time(nullptr)) : t, &tm))
        return {};
    const std::string dateSep = extended ? "-" : "", timeSep = extended ? ":" : "";
    std::string text = intToString(tm.tm_year + 1900, 4, '0') + dateSep + intToString(tm.tm_mon + 1, 2, '0') + dateSep +
                       intToString(tm.tm_mday, 2, '0') + "T" + intToString(tm.tm_hour, 2, '0') + timeSep +
                       intToString(tm.tm_min, 2, '0') + timeSep + intToString(tm.tm_sec, 2, '0');
    if (current && fractionDigits >= 1 && fractionDigits <= 9) {
        const double fraction = now - std::floor(now);
        const auto f = static_cast<unsigned long>(std::trunc(std::pow(10.0, fractionDigits) * fraction));
        text += (extended ? "." : "") + uintToString(f, fractionDigits, '0');
    }
    if (!local)
        text += "Z";
    return text;
}

void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void sleepSeconds(double seconds)
{
    if (seconds <= 0)
        return;
    sleepMs(static_cast<int>(std::trunc(seconds * 1000)));
}

float randomFloat()
{
    return static_cast<float>(std::rand() % 32768) / 32768.0f;
}

CTimeF::CTimeF()
{
    std::srand(static_cast<unsigned>(static_cast<std::uint64_t>(getTimeInMilliseconds())));
}

RecursiveMutex::RecursiveMutex(const bool& recursive) : recursive_(recursive) {}

unsigned RecursiveMutex::handleId() const
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&handle_));
}

void RecursiveMutex::P()
{
    if (recursive_ && owner_ == std::this_thread::get_id()) {
        ++depth_;
        return;
    }
    try {
        handle_.lock();
    } catch (const std::system_error&) {
        std::fprintf(stderr, "unable to P() mutex %x\n", handleId());
        std::exit(1);
    }
    holder_ = std::this_thread::get_id();
    ++holds_;
    if (recursive_) {
        owner_ = std::this_thread::get_id();
        ++depth_;
    }
}

void RecursiveMutex::V()
{
    if (recursive_) {
        const std::thread::id owner = owner_;
        if (owner != std::thread::id{} && owner != std::this_thread::get_id()) {
            std::fputs("trying to unlock a mutex which is locked in another thread!", stderr);
            std::exit(1);
        }
        if (depth_ > 0)
            --depth_;
        if (depth_ > 0)
            return;
        owner_ = std::thread::id{};
    }
    if (holder_ != std::this_thread::get_id()) {
        std::fprintf(stderr, "unable to V() mutex %08x, %d\n", handleId(), EPERM);
        std::exit(1);
    }
    if (--holds_ == 0)
        holder_ = std::thread::id{};
    handle_.unlock();
}

MutexLocker::MutexLocker(RecursiveMutex* mutex) : mutex_(mutex)
{
    if (mutex_) {
        locked_ = true;
        mutex_->P();
    }
}

MutexLocker::~MutexLocker()
{
    unlock();
}

void MutexLocker::unlock()
{
    if (mutex_ && locked_) {
        mutex_->V();
        locked_ = false;
    }
}

void MutexLocker::relock()
{
    if (mutex_ && !locked_) {
        locked_ = true;
        mutex_->P();
    }
}
