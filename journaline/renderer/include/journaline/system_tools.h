#pragma once

// The renderer's clock, sleep, random and mutex tools.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

/// Seconds since 1970-01-01 00:00 UTC, with the fraction of the system time.
double getTimeInSeconds();
double getTimeInMilliseconds();
void getTimeOfDay(int* seconds, int* nanoseconds);
/// The broken-down time of t (now when t is 0) into `out`; false for an unrepresentable time.
bool toStructTm(bool local, std::int64_t t, std::tm* out);
/// The asctime text of that time, day of the month with two digits, without its newline.
std::string toAscTime(bool local, std::int64_t t);
/// a - b when a >= b, else a - b - 1 (modulo 2^32).
unsigned wrapDiff(unsigned a, unsigned b);
/// ISO 8601: extended YYYY-MM-DDThh:mm:ss or basic YYYYMMDDThhmmss; a fraction of 1 to 9 digits only
/// for the current time (t = 0); "Z" for UTC.
std::string getIsoTimestamp(bool local, bool extended, std::int64_t t, unsigned char fractionDigits);

void sleepMs(int ms);
void sleepSeconds(double seconds);
/// 0.0 <= r < 1.0.
float randomFloat();

/// Seeds the random generator with the current time in milliseconds.
class CTimeF {
public:
    CTimeF();
    virtual ~CTimeF() = default;
};

/// A mutex that, when recursive, may be taken again by the thread that holds it.
class RecursiveMutex {
public:
    explicit RecursiveMutex(const bool& recursive = true);
    ~RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void P();
    /// Unlocking from a thread that does not hold it ends the process with status 1.
    void V();

private:
    unsigned handleId() const;

    // Like a system mutex, the handle may be taken again by the thread that holds it, and only
    // that thread may release it; a release by any other thread ends the process.
    std::recursive_mutex handle_;
    std::atomic<std::thread::id> holder_{}; ///< the thread that holds the handle
    unsigned holds_ = 0;                    ///< times the holder took the handle
    std::atomic<std::thread::id> owner_{};  ///< written only by the holder, read by any thread
    bool recursive_;
    unsigned depth_ = 0;
};

/// Holds a RecursiveMutex for its lifetime; a null mutex makes every operation do nothing.
class MutexLocker {
public:
    explicit MutexLocker(RecursiveMutex* mutex);
    ~MutexLocker();
    MutexLocker(const MutexLocker&) = delete;
    MutexLocker& operator=(const MutexLocker&) = delete;
    void unlock();
    void relock();

private:
    RecursiveMutex* mutex_;
    bool locked_ = false;
};

/// A plain, non-recursive mutex.
class Mutex {
public:
    void P() { handle_.P(); }
    /// Releasing it from a thread that does not hold it ends the process with status 1.
    void V() { handle_.V(); }

private:
    RecursiveMutex handle_{false};
};
