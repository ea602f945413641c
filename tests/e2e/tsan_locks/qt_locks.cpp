// Qt's recursive mutex and read-write lock take their locks inside Qt, which is built without the thread
// sanitizer: it would see none of them and take everything they guard for a race. Preloaded into the program,
// this library stands in front of their lock and unlock functions, tells the sanitizer, and calls Qt's own.
// It is built without the sanitizer and finds its interface in the program, so that the processes the
// program starts (the sanitizer's symbolizer among them) run with it as well.

#include <QReadWriteLock>
#include <QRecursiveMutex>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>
#include <vector>

#pragma weak __tsan_mutex_pre_lock
#pragma weak __tsan_mutex_post_lock
#pragma weak __tsan_mutex_pre_unlock
#pragma weak __tsan_mutex_post_unlock

namespace {

/// Whether the process has the sanitizer at all.
bool annotated()
{
    return &__tsan_mutex_pre_lock != nullptr;
}

void preLock(void* lock, unsigned flags)
{
    if (annotated())
        __tsan_mutex_pre_lock(lock, flags);
}

void postLock(void* lock, unsigned flags)
{
    if (annotated())
        __tsan_mutex_post_lock(lock, flags, 0);
}

void preUnlock(void* lock, unsigned flags)
{
    if (annotated())
        __tsan_mutex_pre_unlock(lock, flags);
}

void postUnlock(void* lock, unsigned flags)
{
    if (annotated())
        __tsan_mutex_post_unlock(lock, flags);
}

template <typename Function>
Function next(const char* symbol)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, symbol));
}

constexpr unsigned kReentrant = __tsan_mutex_write_reentrant | __tsan_mutex_read_reentrant;

/// The read-write locks this thread holds, with the kind of each, so that unlock tells the right one.
thread_local std::vector<std::pair<const void*, bool>> heldLocks;

void locked(const void* lock, bool read)
{
    heldLocks.emplace_back(lock, read);
}

bool unlocking(const void* lock)
{
    for (auto it = heldLocks.rbegin(); it != heldLocks.rend(); ++it) {
        if (it->first == lock) {
            const bool read = it->second;
            heldLocks.erase(std::next(it).base());
            return read;
        }
    }
    return false;
}

bool lockRecursive(QRecursiveMutex* mutex, int timeout)
{
    static const auto real = next<bool (*)(QRecursiveMutex*, int)>("_ZN15QRecursiveMutex7tryLockEi");
    const unsigned flags = kReentrant | (timeout < 0 ? 0u : __tsan_mutex_try_lock);
    preLock(mutex, flags);
    const bool taken = real(mutex, timeout);
    postLock(mutex, flags | (taken ? 0u : __tsan_mutex_try_lock_failed));
    return taken;
}

template <bool Read>
bool lockReadWrite(QReadWriteLock* lock, bool taken, unsigned flags)
{
    postLock(lock, flags | (taken ? 0u : __tsan_mutex_try_lock_failed));
    if (taken)
        locked(lock, Read);
    return taken;
}

} // namespace

bool QRecursiveMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    return lockRecursive(this, timeout);
}

void QRecursiveMutex::unlock() noexcept
{
    static const auto real = next<void (*)(QRecursiveMutex*)>("_ZN15QRecursiveMutex6unlockEv");
    preUnlock(this, 0);
    real(this);
    postUnlock(this, 0);
}

void QReadWriteLock::lockForRead()
{
    static const auto real = next<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock11lockForReadEv");
    const unsigned flags = kReentrant | __tsan_mutex_read_lock;
    preLock(this, flags);
    real(this);
    lockReadWrite<true>(this, true, flags);
}

void QReadWriteLock::lockForWrite()
{
    static const auto real = next<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock12lockForWriteEv");
    preLock(this, kReentrant);
    real(this);
    lockReadWrite<false>(this, true, kReentrant);
}

bool QReadWriteLock::tryLockForRead()
{
    return tryLockForRead(0);
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    static const auto real = next<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    const unsigned flags = kReentrant | __tsan_mutex_read_lock | __tsan_mutex_try_lock;
    preLock(this, flags);
    return lockReadWrite<true>(this, real(this, timeout), flags);
}

bool QReadWriteLock::tryLockForWrite()
{
    return tryLockForWrite(0);
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    static const auto real = next<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    const unsigned flags = kReentrant | __tsan_mutex_try_lock;
    preLock(this, flags);
    return lockReadWrite<false>(this, real(this, timeout), flags);
}

void QReadWriteLock::unlock()
{
    static const auto real = next<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock6unlockEv");
    const unsigned flags = unlocking(this) ? __tsan_mutex_read_lock : 0u;
    preUnlock(this, flags);
    real(this);
    postUnlock(this, flags);
}
