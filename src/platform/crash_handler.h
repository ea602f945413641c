#pragma once

#include <string>
#include <vector>

namespace Platform {

/// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an alternate stack. On a crash the handler writes a
/// minidump to dumpPath, starts program with arguments in a new session, and lets the signal end the process.
/// Everything the handler needs is prepared here; the handler itself only makes system calls.
bool installCrashHandler(const std::string& dumpPath, const std::string& program,
                         const std::vector<std::string>& arguments);

/// Whether every crash signal still reaches the handler (a library may have replaced it); reinstalls it if not.
bool ensureCrashHandler();

/// A process started by the crash handler inherits the blocked crash signal; this unblocks them all.
void unblockCrashSignals();

} // namespace Platform
