#include "platform/crash_handler.h"

#include "platform/minidump_writer.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kAlternateStackSize = 256 * 1024;

// Prepared before any crash; read-only in the handler.
std::string* gDumpPath = nullptr;
std::string* gProgram = nullptr;
std::vector<std::string>* gArguments = nullptr;
std::vector<char*>* gArgv = nullptr;
std::atomic<bool> gEntered{false};
void* gAlternateStack = nullptr;

void onCrash(int signal, siginfo_t* info, void* context)
{
    if (!gEntered.exchange(true)) {
        const int fd = ::open(gDumpPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeMinidump(fd, signal, info, context);
            ::close(fd);
        }
        // The raw system call: the library's fork runs handlers that may take locks the crash holds.
        const long child = ::syscall(SYS_fork);
        if (child == 0) {
            ::setsid();
            ::execv(gProgram->c_str(), gArgv->data());
            ::_exit(127);
        }
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

bool installHandlers()
{
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    for (const int signal : kSignals)
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

} // namespace

bool installCrashHandler(const std::string& dumpPath, const std::string& program,
                         const std::vector<std::string>& arguments)
{
    // Kept until the process ends, on purpose: the handler may run during static destruction.
    gDumpPath = new std::string(dumpPath);
    gProgram = new std::string(program);
    gArguments = new std::vector<std::string>(arguments);
    gArguments->insert(gArguments->begin(), program);
    gArgv = new std::vector<char*>;
    for (std::string& argument : *gArguments)
        gArgv->push_back(argument.data());
    gArgv->push_back(nullptr);

    stack_t stack{};
    if (gAlternateStack == nullptr)
        gAlternateStack = std::malloc(kAlternateStackSize);
    stack.ss_sp = gAlternateStack;
    stack.ss_size = kAlternateStackSize;
    if (stack.ss_sp == nullptr || ::sigaltstack(&stack, nullptr) != 0)
        return false;
    return installHandlers();
}

bool ensureCrashHandler()
{
    if (gDumpPath == nullptr)
        return false;
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_sigaction != onCrash)
            return installHandlers();
    }
    return true;
}

void unblockCrashSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals)
        sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace Platform
