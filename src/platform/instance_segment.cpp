#include "platform/instance_segment.h"

namespace Platform {

bool createInstanceSegment(QSharedMemory& memory, qsizetype size)
{
    if (memory.create(size, QSharedMemory::ReadWrite))
        return true;
    if (memory.error() != QSharedMemory::AlreadyExists)
        return false;
    // Left alone, the next start would attach to this leftover, remove it as its last user, and run beside us.
    if (memory.attach(QSharedMemory::ReadWrite))
        memory.detach();
    return memory.create(size, QSharedMemory::ReadWrite);
}

} // namespace Platform
