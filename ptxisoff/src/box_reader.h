#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ptxisoff/iso_stream.h"

/// The application's stream, read through a cache of one block.
class SourceStream {
public:
    static constexpr std::uint32_t kBlockSize = 8192;

    explicit SourceStream(ISOGenericStream& stream);

    std::uint64_t size() const { return size_; }
    /// Copies up to count bytes at position; the number copied (short at the end or on a read error).
    std::size_t read(std::uint64_t position, std::uint8_t* out, std::size_t count);
    /// Reads uncached, straight from the stream (sample data).
    std::int64_t readDirect(std::uint64_t position, std::uint8_t* out, std::uint32_t count);

private:
    bool load(std::uint64_t block);

    ISOGenericStream& stream_;
    std::uint64_t size_;
    std::vector<std::uint8_t> block_;
    std::uint64_t blockStart_ = ~std::uint64_t(0);
    std::size_t blockLength_ = 0;
};

/// A bounded window [position, end) of a stream: gives zeros past its end and remembers the overrun.
class BoxCursor {
public:
    BoxCursor(SourceStream& source, std::uint64_t position, std::uint64_t end)
        : source_(&source), position_(position), end_(end)
    {
    }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u24();
    std::uint32_t u32();
    std::uint64_t u64();
    /// Reads count bytes (at most what remains; the rest counts as overrun).
    std::vector<std::uint8_t> bytes(std::uint64_t count);
    void skip(std::uint64_t count);
    void skipRest() { position_ = end_; }

    std::uint64_t position() const { return position_; }
    std::uint64_t end() const { return end_; }
    std::uint64_t remaining() const { return end_ > position_ ? end_ - position_ : 0; }
    bool overrun() const { return overrun_; }
    SourceStream& source() const { return *source_; }
    void seek(std::uint64_t position) { position_ = position; }

    /// Throws code 1 unless count entries of entryBytes each fit in what remains.
    void requireEntries(std::uint64_t count, std::uint64_t entryBytes) const;

private:
    void take(std::uint8_t* out, std::size_t count);

    SourceStream* source_;
    std::uint64_t position_;
    std::uint64_t end_;
    bool overrun_ = false;
};

/// A box as read (ISO/IEC 14496-12, 4.2): its type, where it starts, where its payload starts and
/// where it ends. Reading a box means reading its payload through a cursor over exactly that payload.
struct BoxHeader {
    std::uint32_t type = 0;
    std::uint64_t start = 0;
    std::uint64_t payload = 0;
    std::uint64_t end = 0;
    bool largeSize = false;
    std::uint64_t payloadSize() const { return end - payload; }
};

/// Version and flags of a full box (ISO/IEC 14496-12, 4.2), read from the start of its payload.
struct VersionAndFlags {
    std::uint8_t version = 0;
    std::uint32_t flags = 0;
};

inline VersionAndFlags readVersionAndFlags(BoxCursor& payload)
{
    VersionAndFlags box;
    box.version = payload.u8();
    box.flags = payload.u24();
    return box;
}

/// Reads the next child header inside the cursor's window and moves past it. None, with the cursor at
/// its end, when fewer than 8 bytes remain or the header is invalid (sizes below 8 included); a size
/// of 0 is a terminator when allowed, else invalid. A child larger than the rest of its parent throws
/// code 1 before it is read.
std::optional<BoxHeader> readChildHeader(BoxCursor& parent, bool zeroIsTerminator = false);
