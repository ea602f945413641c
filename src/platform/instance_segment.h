#pragma once

#include <QSharedMemory>

namespace Platform {

/// Creates the single-instance segment. A System V segment outlives a killed process, and its key comes from the
/// key file's inode, so a leftover may already hold the key that nobody could attach to a moment before. Such a
/// leftover is removed (its last detach removes it) and the segment created again. False when it still cannot be
/// created; the memory's error tells why.
bool createInstanceSegment(QSharedMemory& memory, qsizetype size);

} // namespace Platform
