#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ksv/system.h"

namespace {

// Every audio service opens a decoder of its own, so the table's get and release take a lock.
std::mutex sectionMutex;
KsvMemSection sections[kKsvMemSections]; // guarded by sectionMutex

constexpr std::size_t kSectionAlignment = 8;

// Each decoding thread has a stack of its own; a thread decodes one frame at a time.
struct ScratchStack {
    alignas(8) unsigned char area[kKsvScratchBytes];
    std::size_t top = kKsvScratchBytes; // offset of the stack pointer; blocks lie below it
};
thread_local ScratchStack scratch;

constexpr std::size_t roundUp8(std::size_t bytes)
{
    return (bytes + 7) & ~std::size_t{7};
}

} // namespace

void* KsvTools_AlignedCalloc(std::size_t size, std::size_t alignment)
{
    // The raw allocation's address is kept in the pointer-sized word just before the returned block.
    const std::size_t extra = alignment + sizeof(void*);
    void* raw = std::calloc(1, size + extra);
    if (raw == nullptr)
        return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (address + extra) & ~static_cast<std::uintptr_t>(alignment - 1);
    void* block = static_cast<unsigned char*>(raw) + (aligned - address);
    std::memcpy(static_cast<unsigned char*>(block) - sizeof(void*), &raw, sizeof raw);
    return block;
}

void KsvTools_AlignedFree(void* block)
{
    if (block == nullptr)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(block) - sizeof(void*), sizeof raw);
    std::free(raw);
}

void* KsvTools_HeapCalloc(std::size_t count, std::size_t size)
{
    return std::calloc(count, size);
}

void KsvTools_HeapFree(void* block)
{
    std::free(block);
}

void* KsvTools_Calloc(std::size_t count, std::size_t size, std::int32_t)
{
    return std::calloc(count, size);
}

void KsvTools_Free(void* block)
{
    std::free(block);
}

void* KsvTools_GetSectionBuffer(std::uint32_t size, int section, std::int32_t tag)
{
    const std::lock_guard lock(sectionMutex);
    KsvMemSection& entry = sections[section];
    if (entry.buffer != nullptr) {
        ++entry.referenceCount;
        return entry.buffer;
    }
    void* block = KsvTools_AlignedCalloc(size, kSectionAlignment);
    if (block == nullptr)
        return nullptr;
    entry = {block, block, size, size, tag, 1};
    return block;
}

void KsvTools_ReleaseSectionBuffer(void* block)
{
    if (block == nullptr)
        return;
    const std::lock_guard lock(sectionMutex);
    for (KsvMemSection& entry : sections) {
        if (entry.buffer != block)
            continue;
        if (--entry.referenceCount <= 0) {
            KsvTools_AlignedFree(entry.buffer);
            entry.buffer = nullptr;
        }
        return;
    }
}

void KsvTools_SetSectionCursor(void* cursor, std::uint32_t remaining, int section)
{
    const std::lock_guard lock(sectionMutex);
    sections[section].cursor = cursor;
    sections[section].remaining = remaining;
}

void* KsvTools_GetSectionCursor(std::uint32_t* size, int section)
{
    const std::lock_guard lock(sectionMutex);
    if (size != nullptr)
        *size = sections[section].remaining;
    return sections[section].cursor;
}

void KsvTools_ResetSections()
{
    const std::lock_guard lock(sectionMutex);
    for (KsvMemSection& entry : sections)
        entry = {};
}

KsvMemSection KsvTools_GetSectionEntry(int section)
{
    const std::lock_guard lock(sectionMutex);
    return sections[section];
}

void* KsvTools_ScratchAlloc(std::size_t bytes)
{
    const std::size_t rounded = roundUp8(bytes);
    if (rounded > scratch.top)
        std::abort(); // the live total of the work buffers exceeds the stack
    scratch.top -= rounded;
    return scratch.area + scratch.top;
}

std::size_t KsvTools_ScratchFree(std::size_t bytes)
{
    const std::size_t rounded = roundUp8(bytes);
    if (rounded > kKsvScratchBytes - scratch.top)
        std::abort(); // more given back than taken
    scratch.top += rounded;
    return rounded;
}

std::size_t KsvTools_ScratchInUse()
{
    return kKsvScratchBytes - scratch.top;
}
