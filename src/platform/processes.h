#pragma once

#include <QString>
#include <QtGlobal>

namespace Platform {

/// The process id at the other end of a connected local socket (SO_PEERCRED); -1 when unknown.
qint64 peerProcessId(qintptr socketDescriptor);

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
