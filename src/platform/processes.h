#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace Platform {

/// One running process of this program.
struct ProgramProcess {
    qint64 pid = -1;
    QString name; ///< the file name of its executable
};

/// The other running processes of this program that share this process's single-instance guard: those of
/// this user that run the same executable with the same temporary folder, in which the guard's segment
/// and socket are named. None when the system's process list cannot be read.
std::optional<QList<ProgramProcess>> programProcesses();

/// True when the process belongs to this user and runs this program's executable.
bool isSameProgram(qint64 pid);

/// Ends a process of this program: SIGTERM, then SIGKILL after graceMs. True when it is gone.
bool terminateProcess(qint64 pid, int graceMs);

/// True while the process exists (and is no zombie).
bool processAlive(qint64 pid);

/// In a process started by the crash handler: waits, at most timeoutMs, until the crashed parent has ended.
void waitForCrashedParent(int timeoutMs);

/// Ignores SIGPIPE, so that a closed socket gives a write error instead of ending the process.
void ignoreBrokenPipes();

} // namespace Platform
