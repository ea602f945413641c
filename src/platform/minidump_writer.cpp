#include "platform/minidump_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

namespace Platform {

namespace {

// Stream types and constants of the minidump format (Microsoft's MINIDUMP_* structures).
constexpr std::uint32_t kSignature = 0x504d444d; // "MDMP"
constexpr std::uint32_t kVersion = 0xa793;
constexpr std::uint32_t kThreadListStream = 3;
constexpr std::uint32_t kModuleListStream = 4;
constexpr std::uint32_t kMemoryListStream = 5;
constexpr std::uint32_t kExceptionStream = 6;
constexpr std::uint32_t kSystemInfoStream = 7;
constexpr std::uint32_t kLinuxMapsStream = 0x47670009;
constexpr std::uint16_t kArchitectureAmd64 = 9;
constexpr std::uint32_t kPlatformLinux = 0x8201;
constexpr std::uint32_t kContextAmd64 = 0x00100000;
constexpr std::uint32_t kContextFull = kContextAmd64 | 0x1 | 0x2 | 0x4 | 0x8; // control, integer, segments, FP
constexpr std::size_t kContextSize = 1232;
constexpr std::size_t kModuleSize = 108;
constexpr std::size_t kStackBelow = 256;        // red zone and a little more below the stack pointer
constexpr std::size_t kStackAbove = 256 * 1024; // at most this much of the stack above it
constexpr std::size_t kMaxModules = 512;
constexpr std::size_t kMapsCapacity = 4 * 1024 * 1024;

// Everything is prepared in static memory: a crashing process may have a broken heap.
char gMaps[kMapsCapacity];
unsigned char gBuffer[kMaxModules * (kModuleSize + 8 + 2 * 4096) + 65536];

/// A byte writer over gBuffer that lays out the file before it is written.
struct Layout {
    std::size_t size = 0;

    std::size_t reserve(std::size_t bytes, std::size_t alignment = 8)
    {
        size = (size + alignment - 1) / alignment * alignment;
        const std::size_t at = size;
        if (size + bytes > sizeof(gBuffer))
            return SIZE_MAX;
        std::memset(gBuffer + at, 0, bytes);
        size += bytes;
        return at;
    }
    template <typename T>
    void put(std::size_t at, T value)
    {
        std::memcpy(gBuffer + at, &value, sizeof(T));
    }
};

bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // The raw call: the stack copied here holds bytes that instrumented builds would not let be read.
        const long written = ::syscall(SYS_write, fd, bytes, size);
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::size_t readMaps()
{
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t size = 0;
    while (size < sizeof(gMaps) - 1) {
        const ssize_t got = ::read(fd, gMaps + size, sizeof(gMaps) - 1 - size);
        if (got <= 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    gMaps[size] = '\0';
    return size;
}

std::uint64_t parseHex(const char*& p)
{
    std::uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + std::uint64_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + std::uint64_t(c - 'a' + 10);
        else
            return value;
    }
}

/// One line of /proc/self/maps.
struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t offset = 0;
    bool readable = false;
    const char* path = nullptr; // not terminated; pathLength bytes
    std::size_t pathLength = 0;
};

const char* parseMapping(const char* p, Mapping& m)
{
    m = Mapping{};
    m.start = parseHex(p);
    if (*p == '-')
        ++p;
    m.end = parseHex(p);
    while (*p == ' ')
        ++p;
    m.readable = *p == 'r';
    while (*p != ' ' && *p != '\n' && *p != '\0')
        ++p;
    while (*p == ' ')
        ++p;
    m.offset = parseHex(p);
    for (int field = 0; field < 2; ++field) { // device, inode
        while (*p == ' ')
            ++p;
        while (*p != ' ' && *p != '\n' && *p != '\0')
            ++p;
    }
    while (*p == ' ')
        ++p;
    m.path = p;
    while (*p != '\n' && *p != '\0')
        ++p;
    m.pathLength = static_cast<std::size_t>(p - m.path);
    return *p == '\n' ? p + 1 : p;
}

/// Stores a MINIDUMP_STRING (32-bit byte length, UTF-16 units, a terminating zero) and returns its offset.
std::size_t putString(Layout& layout, const char* text, std::size_t length)
{
    const std::size_t at = layout.reserve(4 + 2 * length + 2, 4);
    if (at == SIZE_MAX)
        return at;
    layout.put<std::uint32_t>(at, static_cast<std::uint32_t>(2 * length));
    for (std::size_t i = 0; i < length; ++i)
        layout.put<std::uint16_t>(at + 4 + 2 * i, static_cast<unsigned char>(text[i]));
    return at;
}

void putContext(Layout& layout, std::size_t at, const ucontext_t* uc)
{
    const greg_t* g = uc->uc_mcontext.gregs;
    layout.put<std::uint32_t>(at + 48, kContextFull);
    if (uc->uc_mcontext.fpregs != nullptr)
        layout.put<std::uint32_t>(at + 52, uc->uc_mcontext.fpregs->mxcsr);
    const auto csgsfs = static_cast<std::uint64_t>(g[REG_CSGSFS]);
    layout.put<std::uint16_t>(at + 56, static_cast<std::uint16_t>(csgsfs & 0xFFFF));         // cs
    layout.put<std::uint16_t>(at + 64, static_cast<std::uint16_t>((csgsfs >> 16) & 0xFFFF)); // gs
    layout.put<std::uint16_t>(at + 62, static_cast<std::uint16_t>((csgsfs >> 32) & 0xFFFF)); // fs
    layout.put<std::uint32_t>(at + 68, static_cast<std::uint32_t>(g[REG_EFL]));
    const int order[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                         REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (std::size_t i = 0; i < 16; ++i)
        layout.put<std::uint64_t>(at + 120 + 8 * i, static_cast<std::uint64_t>(g[order[i]]));
    layout.put<std::uint64_t>(at + 248, static_cast<std::uint64_t>(g[REG_RIP]));
    if (uc->uc_mcontext.fpregs != nullptr)
        std::memcpy(gBuffer + at + 256, uc->uc_mcontext.fpregs, 512); // FXSAVE area
}

struct Directory {
    std::uint32_t type;
    std::uint32_t size;
    std::uint32_t rva;
};

} // namespace

bool writeMinidump(int fd, int signal, const siginfo_t* info, const void* userContext)
{
    const auto* uc = static_cast<const ucontext_t*>(userContext);
    const auto threadId = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    const std::size_t mapsSize = readMaps();
    Layout layout;
    constexpr std::size_t kStreams = 6;
    Directory directory[kStreams] = {};

    const std::size_t header = layout.reserve(32);
    const std::size_t dir = layout.reserve(12 * kStreams, 4);

    // System information, with an empty service-pack string.
    const std::size_t system = layout.reserve(56);
    layout.put<std::uint16_t>(system, kArchitectureAmd64);
    layout.put<std::uint8_t>(system + 6, static_cast<std::uint8_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
    layout.put<std::uint32_t>(system + 20, kPlatformLinux);
    struct utsname names {};
    ::uname(&names);
    const std::size_t version = putString(layout, names.release, std::strlen(names.release));
    layout.put<std::uint32_t>(system + 24, static_cast<std::uint32_t>(version));
    directory[0] = {kSystemInfoStream, 56, static_cast<std::uint32_t>(system)};

    // The crashing thread's context.
    const std::size_t context = layout.reserve(kContextSize, 16);
    if (uc != nullptr)
        putContext(layout, context, uc);

    // The stack from just below the stack pointer up to the end of its mapping.
    const std::uint64_t sp = uc != nullptr ? static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RSP]) : 0;
    std::uint64_t stackStart = 0;
    std::uint64_t stackSize = 0;
    for (const char* p = gMaps; p < gMaps + mapsSize && *p != '\0';) {
        Mapping m;
        p = parseMapping(p, m);
        if (m.readable && sp >= m.start && sp < m.end) {
            stackStart = sp - kStackBelow >= m.start ? sp - kStackBelow : m.start;
            const std::uint64_t end = m.end - sp > kStackAbove ? sp + kStackAbove : m.end;
            stackSize = end - stackStart;
        }
    }

    // Exception: the signal number stands as the exception code, as Linux minidumps have it.
    const std::size_t exception = layout.reserve(168);
    layout.put<std::uint32_t>(exception, threadId);
    layout.put<std::uint32_t>(exception + 8, static_cast<std::uint32_t>(signal));
    layout.put<std::uint32_t>(exception + 12, info != nullptr ? static_cast<std::uint32_t>(info->si_code) : 0);
    const auto address = info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    layout.put<std::uint64_t>(exception + 24, static_cast<std::uint64_t>(address));
    layout.put<std::uint32_t>(exception + 160, static_cast<std::uint32_t>(kContextSize));
    layout.put<std::uint32_t>(exception + 164, static_cast<std::uint32_t>(context));
    directory[1] = {kExceptionStream, 168, static_cast<std::uint32_t>(exception)};

    // Modules: the first mapping of a file at offset 0 up to the last mapping of the same file.
    const std::size_t modules = layout.reserve(4 + kMaxModules * kModuleSize, 4);
    if (modules == SIZE_MAX || context == SIZE_MAX)
        return false;
    std::uint32_t moduleCount = 0;
    for (const char* p = gMaps; p < gMaps + mapsSize && *p != '\0';) {
        Mapping m;
        p = parseMapping(p, m);
        if (m.pathLength == 0 || m.path[0] != '/')
            continue;
        const std::size_t at = modules + 4 + (moduleCount > 0 ? moduleCount - 1 : 0) * kModuleSize;
        if (moduleCount > 0) {
            std::uint32_t nameRva = 0;
            std::memcpy(&nameRva, gBuffer + at + 20, 4);
            std::uint32_t nameBytes = 0;
            std::memcpy(&nameBytes, gBuffer + nameRva, 4);
            bool same = nameBytes == 2 * m.pathLength;
            for (std::size_t i = 0; same && i < m.pathLength; ++i)
                same = gBuffer[nameRva + 4 + 2 * i] == static_cast<unsigned char>(m.path[i]);
            if (same) {
                std::uint64_t base = 0;
                std::memcpy(&base, gBuffer + at, 8);
                layout.put<std::uint32_t>(at + 8, static_cast<std::uint32_t>(m.end - base));
                continue;
            }
        }
        if (m.offset != 0 || moduleCount == kMaxModules)
            continue;
        const std::size_t name = putString(layout, m.path, m.pathLength);
        if (name == SIZE_MAX)
            break;
        const std::size_t entry = modules + 4 + moduleCount * kModuleSize;
        layout.put<std::uint64_t>(entry, m.start);
        layout.put<std::uint32_t>(entry + 8, static_cast<std::uint32_t>(m.end - m.start));
        layout.put<std::uint32_t>(entry + 20, static_cast<std::uint32_t>(name));
        layout.put<std::uint32_t>(entry + 24, 0xFEEF04BD); // VS_FIXEDFILEINFO signature
        ++moduleCount;
    }
    layout.put<std::uint32_t>(modules, moduleCount);
    directory[2] = {kModuleListStream, static_cast<std::uint32_t>(4 + moduleCount * kModuleSize),
                    static_cast<std::uint32_t>(modules)};

    const std::size_t threads = layout.reserve(4 + 48, 4);
    const std::size_t memory = layout.reserve(4 + 16, 4);
    if (threads == SIZE_MAX || memory == SIZE_MAX)
        return false;

    // The stack bytes and the memory map follow the laid-out part of the file.
    const std::size_t tail = (layout.size + 15) / 16 * 16;
    const std::size_t stackRva = tail;
    const std::size_t mapsRva = stackRva + stackSize;

    layout.put<std::uint32_t>(threads, 1);
    layout.put<std::uint32_t>(threads + 4, threadId);
    layout.put<std::uint64_t>(threads + 4 + 24, stackStart);
    layout.put<std::uint32_t>(threads + 4 + 32, static_cast<std::uint32_t>(stackSize));
    layout.put<std::uint32_t>(threads + 4 + 36, static_cast<std::uint32_t>(stackRva));
    layout.put<std::uint32_t>(threads + 4 + 40, static_cast<std::uint32_t>(kContextSize));
    layout.put<std::uint32_t>(threads + 4 + 44, static_cast<std::uint32_t>(context));
    directory[3] = {kThreadListStream, 52, static_cast<std::uint32_t>(threads)};

    layout.put<std::uint32_t>(memory, 1);
    layout.put<std::uint64_t>(memory + 4, stackStart);
    layout.put<std::uint32_t>(memory + 12, static_cast<std::uint32_t>(stackSize));
    layout.put<std::uint32_t>(memory + 16, static_cast<std::uint32_t>(stackRva));
    directory[4] = {kMemoryListStream, 20, static_cast<std::uint32_t>(memory)};
    directory[5] = {kLinuxMapsStream, static_cast<std::uint32_t>(mapsSize), static_cast<std::uint32_t>(mapsRva)};

    layout.put<std::uint32_t>(header, kSignature);
    layout.put<std::uint32_t>(header + 4, kVersion);
    layout.put<std::uint32_t>(header + 8, kStreams);
    layout.put<std::uint32_t>(header + 12, static_cast<std::uint32_t>(dir));
    layout.put<std::uint32_t>(header + 20, static_cast<std::uint32_t>(::time(nullptr)));
    for (std::size_t i = 0; i < kStreams; ++i) {
        layout.put<std::uint32_t>(dir + 12 * i, directory[i].type);
        layout.put<std::uint32_t>(dir + 12 * i + 4, directory[i].size);
        layout.put<std::uint32_t>(dir + 12 * i + 8, directory[i].rva);
    }

    static const unsigned char zeros[16] = {};
    return writeAll(fd, gBuffer, layout.size) && writeAll(fd, zeros, tail - layout.size) &&
           // The crashed thread's stack, at the address the dump records for it.
           // NOLINTNEXTLINE(performance-no-int-to-ptr)
           writeAll(fd, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(stackStart)), stackSize) &&
           writeAll(fd, gMaps, mapsSize);
}

} // namespace Platform
