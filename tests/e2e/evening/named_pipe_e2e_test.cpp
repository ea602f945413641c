// A tuner's program feeding an ensemble through a named pipe, as the README tells: it is started before
// the program's first start and writes on through the scan and the changes of ensemble.
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "listener.h"
#include "support/files.h"

namespace {

using namespace evening;

constexpr std::size_t kFrameBytes = 6144;
constexpr long kFrameNs = 24'000'000;

/// A process that writes a recording into a pipe in a loop at the rate of the air, one ETI frame per
/// 24 ms, and dies of SIGPIPE once nobody reads the pipe: what a tuner's program does.
class Feeder {
public:
    Feeder(const std::filesystem::path& recording, const std::filesystem::path& pipe)
    {
        const std::vector<std::uint8_t> bytes = test::readFile(recording);
        const std::string path = pipe.string();
        pid_ = ::fork();
        if (pid_ == 0)
            feed(bytes, path.c_str()); // only calls that are safe after a fork
    }
    ~Feeder()
    {
        if (pid_ > 0 && running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    ::testing::AssertionResult isRunning()
    {
        if (pid_ <= 0)
            return ::testing::AssertionFailure() << "not started";
        if (running())
            return ::testing::AssertionSuccess();
        if (WIFSIGNALED(status_))
            return ::testing::AssertionFailure() << "the feeder died of signal " << WTERMSIG(status_)
                                                 << (WTERMSIG(status_) == SIGPIPE ? " (SIGPIPE)" : "");
        return ::testing::AssertionFailure() << "the feeder ended with " << WEXITSTATUS(status_);
    }

private:
    bool running()
    {
        if (ended_)
            return false;
        ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
        return !ended_;
    }

    [[noreturn]] static void feed(const std::vector<std::uint8_t>& bytes, const char* pipe)
    {
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Waits for the first reader, as a shell's redirection does.
        const int fd = ::open(pipe, O_WRONLY);
        if (fd < 0 || bytes.size() < kFrameBytes)
            ::_exit(2);
        timespec deadline{};
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        for (std::size_t at = 0;; at = (at + kFrameBytes) % (bytes.size() - bytes.size() % kFrameBytes)) {
            if (::write(fd, bytes.data() + at, kFrameBytes) != static_cast<ssize_t>(kFrameBytes))
                ::_exit(3);
            deadline.tv_nsec += kFrameNs;
            if (deadline.tv_nsec >= 1'000'000'000) {
                deadline.tv_nsec -= 1'000'000'000;
                ++deadline.tv_sec;
            }
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        }
    }

    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

TEST(NamedPipe, AFeederStartedBeforeTheFirstStartOutlivesTheScanAndEveryChangeOfEnsemble)
{
    const std::filesystem::path folder = homeFile(QStringLiteral("eti")).toStdString();
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(test::binPath("ensembles/5C.eti"), folder / "5C.eti");
    ASSERT_EQ(::mkfifo((folder / "11D.eti").c_str(), 0600), 0);
    Feeder feeder(test::binPath("ensembles/11D.eti"), folder / "11D.eti");

    const quint16 port = freePort();
    Listener program(port, {.environment = {QStringLiteral("ZTV_ENSEMBLES=") + QString::fromStdString(folder)}});
    ASSERT_TRUE(program.waitForServices(150000)) << program.output().toStdString();
    EXPECT_TRUE(feeder.isRunning()) << "after the scan";

    // Each visit shows a label of the broadcast received during that visit: one other than the label shown
    // when it began (a label stays from an earlier visit).
    const auto listen = [&](const char* label) {
        SCOPED_TRACE(label);
        const QString name = QString::fromUtf8(label);
        const auto shown = [&] { return rowOf(program.services(), name)[QStringLiteral("textMessage")].toString(); };
        const QString before = shown();
        ASSERT_TRUE(program.play(rowOf(program.services(), name)[QStringLiteral("ID")].toInt()));
        QString text;
        EXPECT_TRUE(waitFor(
            [&] {
                text = shown();
                return !text.isEmpty() && text != before;
            },
            30000))
            << "still '" << before.toStdString() << "'";
        EXPECT_THAT(dynamicLabels(name), testing::Contains(text));
    };
    // The scan ends on 5C, the first ensemble; the piped 11D plays, then 5C, then 11D again.
    listen("Scree Rock");
    EXPECT_TRUE(feeder.isRunning());
    listen("Larkspur Classic");
    QThread::msleep(3000); // the feeder writes on meanwhile
    EXPECT_TRUE(feeder.isRunning()) << "while 5C plays";
    listen("Scree Rock");
    EXPECT_TRUE(feeder.isRunning());
    EXPECT_TRUE(program.shutDown());
}

} // namespace
