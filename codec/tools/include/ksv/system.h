#pragma once

// System layer of the codec tool library: library information, memory sections, the scratch stack,
// allocation and thin wrappers over the run-time library. The decoders call nothing else of the system.

#include <cstddef>
#include <cstdint>
#include <cstdio>

/// Records in a library-information array; a record whose module id is 0 is free.
inline constexpr int kKsvLibInfoRecords = 29;

enum KsvModuleId : std::int32_t {
    kKsvModuleFree = 0,
    kKsvModuleTools = 1,
    kKsvModuleAac = 3,
    kKsvModuleSbr = 5,
    kKsvModuleTransport = 7,
    kKsvModuleSurround = 9,
    kKsvModuleLayer2 = 12,
    kKsvModuleDabPlusDecoder = 13,
    kKsvModuleDabPlusParser = 14,
};

struct KsvLibInfo {
    const char* title;
    const char* buildDate;
    const char* buildTime;
    std::int32_t moduleId;
    std::int32_t version; ///< major << 24 | minor << 16 | patch << 8
    std::int32_t flags;
    char versionText[32];
};

/// Packs a version as the library records carry it.
constexpr std::int32_t KsvTools_PackVersion(int major, int minor, int patch)
{
    return (major << 24) | (minor << 16) | (patch << 8);
}

/// Fills the first free record with the library's own entry. -1 for a null array, a duplicate or a full array.
int KsvTools_GetLibInfo(KsvLibInfo* records);
void KsvTools_LibInfoInit(KsvLibInfo* records);
std::int32_t KsvTools_LibInfoGetFlags(const KsvLibInfo* records, std::int32_t moduleId);
/// The first free record of a 29-record array, or null when none is free (the search stops at the first free one).
KsvLibInfo* KsvTools_LibInfoFindFree(KsvLibInfo* records);
/// True when one of the records before the first free one has the module id.
bool KsvTools_LibInfoHasModule(const KsvLibInfo* records, std::int32_t moduleId);
/// Writes the record of a library: title, build date and time, version and its text, flags.
void KsvTools_LibInfoFill(KsvLibInfo* record, std::int32_t moduleId, const char* title, const char* buildTime,
                          int major, int minor, int patch, std::int32_t flags);

inline constexpr int kKsvMemSections = 8;

/// One entry of the process-wide memory-section table.
struct KsvMemSection {
    void* buffer;
    void* cursor;
    std::uint32_t size;
    std::uint32_t remaining;
    std::int32_t tag;
    std::int32_t referenceCount;
};

/// Shared block of a section (the caller passes 0 to 7); the same block for every holder while it lives.
void* KsvTools_GetSectionBuffer(std::uint32_t size, int section, std::int32_t tag);
void KsvTools_ReleaseSectionBuffer(void* block);
void KsvTools_SetSectionCursor(void* cursor, std::uint32_t remaining, int section);
void* KsvTools_GetSectionCursor(std::uint32_t* size, int section);
/// Clears the whole table without freeing anything (once at start-up).
void KsvTools_ResetSections();
/// A copy of a section entry, for tests and diagnostics.
KsvMemSection KsvTools_GetSectionEntry(int section);

/// Bytes of the scratch stack for the short-lived work buffers of one thread's decoding.
inline constexpr std::size_t kKsvScratchBytes = 65536;

/// Takes a block from the scratch stack (bytes rounded up to a multiple of 8); not cleared.
/// Blocks are given back in exactly the reverse order. Running out is a programming error and aborts.
void* KsvTools_ScratchAlloc(std::size_t bytes);
/// Gives back the block taken last; returns the rounded size.
std::size_t KsvTools_ScratchFree(std::size_t bytes);
/// Bytes of the scratch stack in use by the calling thread.
std::size_t KsvTools_ScratchInUse();

/// A cleared block whose address is a multiple of alignment (a power of two); null when out of memory.
void* KsvTools_AlignedCalloc(std::size_t size, std::size_t alignment);
void KsvTools_AlignedFree(void* block);
void* KsvTools_HeapCalloc(std::size_t count, std::size_t size);
void KsvTools_HeapFree(void* block);
/// The memory tag is accepted and ignored.
void* KsvTools_Calloc(std::size_t count, std::size_t size, std::int32_t tag);
void KsvTools_Free(void* block);

void KsvTools_MemCopy(void* dst, const void* src, std::size_t n);
void KsvTools_MemMove(void* dst, const void* src, std::size_t n);
void KsvTools_MemSet(void* dst, int value, std::size_t n);
void KsvTools_MemClear(void* dst, std::size_t n);
std::size_t KsvTools_StrLen(const char* text);
char* KsvTools_StrCopy(char* dst, const char* src);
/// -1, 0 or 1 by the first differing byte, taken as unsigned.
int KsvTools_MemCompare(const void* a, const void* b, std::size_t n);
int KsvTools_StrCompare(const char* a, const char* b);

int KsvTools_Abs(int value);
double KsvTools_MathFabs(double x);
double KsvTools_MathPow(double x, double y);
double KsvTools_MathSqrt(double x);
double KsvTools_MathAtan(double x);
double KsvTools_MathLog(double x);
double KsvTools_MathSin(double x);
double KsvTools_MathCos(double x);
double KsvTools_MathExp(double x);
double KsvTools_MathAtan2(double y, double x);
double KsvTools_MathAcos(double x);
double KsvTools_MathTan(double x);
double KsvTools_MathFloor(double x);
double KsvTools_MathCeil(double x);
/// The value of the text, rounded to single precision.
double KsvTools_MathAtof(const char* text);

/// The decoders' diagnostic texts pass through these and are never shown.
void KsvTools_PrintMessage(const char* text);
void KsvTools_PrintFormatted(const char* format, ...);
int KsvTools_FilePrintf(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Formatted printing into a buffer of the given capacity (always terminated).
int KsvTools_Sprintf(char* buffer, std::size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
int KsvTools_FileSeek(std::FILE* file);
std::size_t KsvTools_FileWrite(const void* data, std::size_t size, std::size_t count, std::FILE* file);
/// Reads count elements; elements of 3 bytes are widened to 4 (a 0 byte after the three read).
std::size_t KsvTools_FileRead(void* data, std::size_t size, std::size_t count, std::FILE* file);
