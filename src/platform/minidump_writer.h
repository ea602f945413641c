#pragma once

#include <csignal>

namespace Platform {

/// Writes a minidump (the public minidump format: system information, the exception, the crashing thread's
/// registers and stack, the module list, the memory map) of the calling thread's crash to an open descriptor.
/// Async-signal-safe: no allocation, no locks, system calls only. x86-64 Linux.
bool writeMinidump(int fd, int signal, const siginfo_t* info, const void* userContext);

} // namespace Platform
