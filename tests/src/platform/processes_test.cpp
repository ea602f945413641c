// The running processes of this program that the single-instance guard may end.
#include <gmock/gmock.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/processes.h"

namespace {

/// A copy of this process that waits to be ended, optionally as another user; killed with the object.
class Child {
public:
    explicit Child(uid_t user = ::getuid())
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            if (user != ::getuid() && ::setuid(user) != 0)
                ::_exit(1);
            for (;;)
                ::pause();
        }
    }
    ~Child()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

bool listed(qint64 pid)
{
    const auto processes = Platform::programProcesses();
    if (!processes)
        return false;
    for (const Platform::ProgramProcess& process : *processes)
        if (process.pid == pid)
            return !process.name.isEmpty();
    return false;
}

TEST(ProgramProcesses, ListsCopiesOfThisProgramOfThisUserOnly)
{
    ASSERT_TRUE(Platform::programProcesses().has_value());
    EXPECT_FALSE(listed(::getpid())) << "never the process itself";
    const Child copy;
    EXPECT_TRUE(listed(copy.pid()));
    if (::getuid() != 0)
        GTEST_SKIP() << "another user's process needs root to be made";
    constexpr uid_t kNobody = 65534;
    const Child stranger(kNobody);
    // Its user changes once it runs.
    for (int i = 0; i < 200 && listed(stranger.pid()); ++i)
        ::usleep(10000);
    EXPECT_FALSE(listed(stranger.pid()));
    EXPECT_TRUE(listed(copy.pid()));
}

} // namespace
