#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

namespace {

int gPipe[2] = {-1, -1}; // written by the signal handler, read in the owner's thread

// A hang-up (the terminal that started the program closed) ends it as the other two do, unless the
// program was started to outlive its terminal (nohup): a hang-up that it inherited as ignored stays so.
struct HandledSignal {
    int signal;
    bool keepIgnored;
};
constexpr HandledSignal kSignals[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, true}};

struct sigaction gPrevious[std::size(kSignals)]; // what each signal did before, put back at the end
bool gInstalled[std::size(kSignals)] = {};

void onTermination(int signal)
{
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(gPipe[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(gPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onTermination;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (::sigaction(kSignals[i].signal, nullptr, &gPrevious[i]) != 0)
            continue;
        if (kSignals[i].keepIgnored && gPrevious[i].sa_handler == SIG_IGN)
            continue;
        gInstalled[i] = ::sigaction(kSignals[i].signal, &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (gInstalled[i])
            ::sigaction(kSignals[i].signal, &gPrevious[i], nullptr);
        gInstalled[i] = false;
    }
    delete notifier_;
    for (int& fd : gPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(gPipe[1], &byte, 1) == 1)
        emit terminationRequested(byte);
}

} // namespace Platform
