// The real program on the demo ensembles, with several clients at once: pollers ask for the state, the
// service list and the pages without pause while one client selects services, sorts, switches the language,
// records and rescans. Every request must be answered and the program must end in order.
//
// In the release build it is a stress test. Under the thread sanitizer it shows races and deadlocks in our
// code. Qt is built without the sanitizer: the program runs with tests/e2e/tsan_locks preloaded, which shows
// the sanitizer Qt's recursive mutex and read-write lock, and tsan.supp suppresses what lies inside Qt alone
// (with the scheduler's end, which Qt orders in QThread::wait where the sanitizer cannot see it):
//
//   cmake --preset tsan && cmake --build build-tsan -j3
//   export TSAN_OPTIONS="suppressions=$PWD/tests/e2e/threads/tsan.supp halt_on_error=0 exitcode=66"
//   ZTV_STRESS_SECONDS=90 ctest --test-dir build-tsan -R threads_stress --timeout 1800 --output-on-failure
//
// A report makes the program end with exit code 66, which fails the test; the reports are in its output.

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/files.h"
#include "support/ports.h"
#include "support/sandbox.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Why the last fetch of this thread failed.
thread_local std::string fetchFailure;

/// One GET over its own connection: the reply's body, or nullopt when no whole reply came in time.
std::optional<std::string> fetch(std::uint16_t port, const std::string& target, std::chrono::milliseconds wait = 15s)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::optional<std::string> body;
    fetchFailure = "no connection";
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        std::string reply;
        fetchFailure = "no reply in time";
        const auto end = Clock::now() + wait;
        char buffer[16384];
        while (Clock::now() < end) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                fetchFailure = "closed after " + std::to_string(reply.size()) + " bytes";
                break;
            }
            reply.append(buffer, static_cast<std::size_t>(n));
            const std::size_t head = reply.find("\n\n");
            if (head == std::string::npos)
                continue;
            static const std::regex length("Content-Length: (\\d+)", std::regex::icase);
            std::smatch match;
            const std::string headers = reply.substr(0, head);
            if (std::regex_search(headers, match, length) && reply.size() >= head + 2 + std::stoul(match[1])) {
                body = reply.substr(head + 2, std::stoul(match[1]));
                break;
            }
        }
    }
    ::close(fd);
    return body;
}

/// The real program with reception on, started with posix_spawn rather than QProcess, whose clone() the
/// thread sanitizer cannot follow. Its output goes to a file in the home.
class Program {
public:
    explicit Program(std::uint16_t port)
    {
        const std::string program = test::binPath("zentavio").string();
        std::vector<std::string> arguments = {program, "-o", "USB_RECEPTION", "ON", "-hp", std::to_string(port)};
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
            environment.emplace_back(*variable);
        environment.push_back("ZTV_ENSEMBLES=" + test::binPath("ensembles").string());
#ifdef ZTV_TSAN_QT_LOCKS
        environment.push_back(std::string("LD_PRELOAD=") + ZTV_TSAN_QT_LOCKS);
#endif
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program()
    {
        if (pid_ > 0 && waitForExit(0) == kRunning) {
            ::kill(pid_, SIGTERM);
            if (waitForExit(20000) == kRunning) {
                ::kill(pid_, SIGKILL);
                waitForExit(5000);
            }
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    static constexpr int kRunning = -1000;

    /// The exit code, minus the signal that ended the program, or kRunning.
    int waitForExit(int waitMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
        do {
            int status = 0;
            if (exit_ == kRunning && pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_)
                exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            if (exit_ != kRunning)
                return exit_;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < end);
        return exit_;
    }
    std::string output() const
    {
        std::ifstream file(output_);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path output_ = test::homePath() / "program-output.txt";
    pid_t pid_ = -1;
    int exit_ = kRunning;
};

using test::freePort;

/// The audio services of the list in its current order.
std::vector<std::string> audioServices(std::uint16_t port)
{
    std::vector<std::string> ids;
    const std::string list = fetch(port, "/ajax?getServiceList").value_or("");
    static const std::regex entry("\"ID\":(\\d+),[^{}]*?\"isAudio\":true");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    return ids;
}

/// Yes to the question pending in a server information, as the page script sends it: after the marker
/// "__UTF8__" the question's UTF-16 code units, ASCII letters and digits as they are, all others as %uXXXX.
/// Empty when no question is pending.
std::string pageAnswer(const std::string& info)
{
    static const std::regex confirm("\"confirm\":\"((?:[^\"\\\\]|\\\\.)*)\"");
    std::smatch match;
    if (!std::regex_search(info, match, confirm))
        return {};
    const std::string text = match[1];
    std::vector<std::uint32_t> units;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\' && i + 5 < text.size() && text[i + 1] == 'u') {
            units.push_back(static_cast<std::uint32_t>(std::stoul(text.substr(i + 2, 4), nullptr, 16)));
            i += 6;
            continue;
        }
        if (byte == '\\' && i + 1 < text.size()) {
            units.push_back(static_cast<unsigned char>(text[i + 1]));
            i += 2;
            continue;
        }
        // UTF-8 (RFC 3629) to UTF-16.
        const int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        std::uint32_t code = extra == 0 ? byte : byte & (0x3Fu >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        i += static_cast<std::size_t>(1 + extra);
        if (code >= 0x10000) {
            units.push_back(0xD800 + ((code - 0x10000) >> 10));
            units.push_back(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units.push_back(code);
        }
    }
    std::string answer = "__UTF8__";
    for (const std::uint32_t unit : units) {
        if (unit < 0x80 && std::isalnum(static_cast<int>(unit)) != 0) {
            answer += static_cast<char>(unit);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "%%u%04X", static_cast<unsigned>(unit));
            answer += escaped;
        }
    }
    return answer;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(250ms);
    }
    return condition();
}

int stressSeconds()
{
    const char* text = std::getenv("ZTV_STRESS_SECONDS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 25;
}

TEST(ThreadStress, ClientsPollWhileServicesAreSelectedSortedRecordedAndRescanned)
{
    const std::uint16_t port = freePort();
    Program program(port);
    // The first start scans the demo ensembles.
    ASSERT_TRUE(waitFor([&] { return audioServices(port).size() >= 4; }, 180s)) << program.output();

    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    const auto ask = [&](const std::string& target) {
        if (fetch(port, target)) {
            ++answered;
            return;
        }
        const std::lock_guard lock(failuresMutex);
        failures.push_back(target + ": " + fetchFailure);
    };

    std::vector<std::thread> clients;
    const std::vector<std::vector<std::string>> polls = {
        {"/ajax?getServerInfo", "/ajax?getServiceList", "/ajax?getSettingsUpdate"},
        {"/ajax?getServiceList", "/ajax?getSchedulerInfo", "/ajax?getServerInfo"},
        {"/", "/ajax?getServerInfo", "/settings.html"},
    };
    for (const auto& targets : polls)
        clients.emplace_back([&, targets] {
            for (std::size_t i = 0; !stop.load(); ++i)
                ask(targets[i % targets.size()]);
        });

    // The acting client: every step is a command of the web interface.
    const auto end = Clock::now() + std::chrono::seconds(stressSeconds());
    const auto rescanAt = Clock::now() + std::chrono::seconds(stressSeconds()) / 2;
    bool rescanned = false;
    std::mt19937 random(13);
    const char* languages[] = {"de", "fr", "en", "sv"};
    for (int step = 0; Clock::now() < end; ++step) {
        const std::vector<std::string> ids = audioServices(port);
        switch (step % 6) {
        case 0:
        case 3:
            if (!ids.empty())
                ask("/ajax?selectService=" + ids[random() % ids.size()]);
            break;
        case 1:
            ask("/ajax?setSortType=" + std::to_string(step / 6 % 4));
            break;
        case 2:
            ask("/ajax?switchLanguage=" + std::string(languages[step / 6 % 4]));
            break;
        case 4:
            ask("/ajax?switchRecording=true");
            std::this_thread::sleep_for(1500ms);
            ask("/ajax?switchRecording=false");
            break;
        case 5:
            if (!rescanned && Clock::now() >= rescanAt) {
                // Without a window the program asks through the pages; this client says yes as a page does.
                ask("/ajax?requestRescan");
                std::string yes;
                waitFor(
                    [&] {
                        yes = pageAnswer(fetch(port, "/ajax?getServerInfo").value_or(""));
                        return !yes.empty();
                    },
                    10s);
                ask("/ajax?confirmed=" + yes);
                rescanned = !yes.empty() && waitFor([&] { return audioServices(port).empty(); }, 10s);
            }
            break;
        }
        std::this_thread::sleep_for(400ms);
    }
    stop = true;
    for (std::thread& client : clients)
        client.join();

    EXPECT_TRUE(rescanned);
    EXPECT_THAT(failures, testing::IsEmpty()) << "of " << answered.load() << " answered";
    EXPECT_GT(answered.load(), 100);
    // The recordings hold data; the program ends in order while the rescan still runs.
    std::uintmax_t recorded = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::homePath() / "Music", error))
        if (entry.is_regular_file())
            recorded += entry.file_size();
    EXPECT_GT(recorded, 0u);

    EXPECT_EQ(fetch(port, "/ajax?shutDownApplication").value_or(""), "{\"success\":true}");
    EXPECT_EQ(program.waitForExit(60000), 0) << program.output();
}

} // namespace
