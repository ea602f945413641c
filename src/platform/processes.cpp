#include "platform/processes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

QString executableOf(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

bool waitUntilGone(qint64 pid, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (processAlive(pid)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

qint64 peerProcessId(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return credentials.pid > 0 ? credentials.pid : -1;
}

bool isSameProgram(qint64 pid)
{
    if (pid <= 0 || pid == ::getpid())
        return false;
    struct stat info {};
    if (::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &info) != 0 || info.st_uid != ::getuid())
        return false;
    const QString own = executableOf(::getpid());
    return !own.isEmpty() && executableOf(pid) == own;
}

bool processAlive(qint64 pid)
{
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const auto close = line.lastIndexOf(')');
    return close < 0 || line.size() < close + 3 || line.at(close + 2) != 'Z';
}

bool terminateProcess(qint64 pid, int graceMs)
{
    if (!processAlive(pid))
        return true;
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (waitUntilGone(pid, graceMs))
        return true;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    return waitUntilGone(pid, 2000);
}

void waitForCrashedParent(int timeoutMs)
{
    const pid_t parent = ::getppid();
    if (!isSameProgram(parent))
        return;
    QElapsedTimer timer;
    timer.start();
    while (::getppid() == parent && processAlive(parent) && timer.elapsed() < timeoutMs)
        QThread::msleep(10);
}

void ignoreBrokenPipes()
{
    ::signal(SIGPIPE, SIG_IGN);
}

} // namespace Platform
