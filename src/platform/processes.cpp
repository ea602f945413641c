#include "platform/processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

QString executableOf(qint64 pid)
{
    // A program file replaced while it runs (an update) is still the same program.
    QString path = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

bool ownedByThisUser(qint64 pid)
{
    struct stat info {};
    return ::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &info) == 0 &&
           info.st_uid == ::getuid();
}

/// The temporary folder as the process's Qt finds it: TMPDIR of the environment it was started with, else /tmp.
QString tempFolderFrom(const QByteArray& environment)
{
    QString folder;
    for (const QByteArray& entry : environment.split('\0'))
        if (entry.startsWith("TMPDIR="))
            folder = QFile::decodeName(entry.mid(7));
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    folder = QDir::cleanPath(folder);
    const QString canonical = QDir(folder).canonicalPath();
    return canonical.isEmpty() ? folder : canonical;
}

QString tempFolderOf(qint64 pid)
{
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environment.open(QIODevice::ReadOnly))
        return {};
    return tempFolderFrom(environment.readAll());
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

std::optional<QList<ProgramProcess>> programProcesses()
{
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return std::nullopt;
    const QString ownTempFolder = tempFolderOf(::getpid());
    QList<ProgramProcess> found;
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || !isSameProgram(pid) || !processAlive(pid) || tempFolderOf(pid) != ownTempFolder)
            continue;
        found.append({pid, QFileInfo(executableOf(pid)).fileName()});
    }
    return found;
}

bool isSameProgram(qint64 pid)
{
    if (pid <= 0 || pid == ::getpid() || !ownedByThisUser(pid))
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
