#pragma once

#include <csignal>
#include <sys/resource.h>

namespace test {

/// Makes the disk look full beyond a file size while it lives: writes past it fail as on a full disk
/// instead of raising SIGXFSZ. The process gets its own limit and signal disposition back at the end,
/// also when the test fails half-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        saved_ = getrlimit(RLIMIT_FSIZE, &previous_) == 0;
        const rlimit limit{bytes, previous_.rlim_max};
        set_ = saved_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return set_; }

    /// Ends the limit before the object does.
    void lift()
    {
        if (saved_)
            setrlimit(RLIMIT_FSIZE, &previous_);
        saved_ = false;
        if (previousHandler_ != SIG_ERR)
            std::signal(SIGXFSZ, previousHandler_);
        previousHandler_ = SIG_ERR;
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_ERR;
    bool saved_ = false;
    bool set_ = false;
};

} // namespace test
