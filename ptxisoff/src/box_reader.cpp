#include "box_reader.h"

#include <algorithm>
#include <cstring>

#include "box_types.h"
#include "ptxisoff/iso_exception.h"

SourceStream::SourceStream(ISOGenericStream& stream) : stream_(stream), size_(stream.GetSize())
{
    block_.resize(kBlockSize);
}

bool SourceStream::load(std::uint64_t block)
{
    const std::uint64_t start = block * kBlockSize;
    if (start == blockStart_)
        return blockLength_ > 0;
    blockStart_ = start;
    blockLength_ = 0;
    if (start >= size_ || !stream_.Seek(start))
        return false;
    const std::uint32_t wanted = std::uint32_t(std::min<std::uint64_t>(kBlockSize, size_ - start));
    const std::int32_t got = stream_.Read(wanted, block_.data());
    blockLength_ = got > 0 ? std::min<std::size_t>(std::size_t(got), wanted) : 0;
    return blockLength_ > 0;
}

std::size_t SourceStream::read(std::uint64_t position, std::uint8_t* out, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = position + done;
        if (!load(at / kBlockSize))
            break;
        const std::size_t inBlock = std::size_t(at - blockStart_);
        if (inBlock >= blockLength_)
            break;
        const std::size_t n = std::min(count - done, blockLength_ - inBlock);
        std::memcpy(out + done, block_.data() + inBlock, n);
        done += n;
    }
    return done;
}

std::int64_t SourceStream::readDirect(std::uint64_t position, std::uint8_t* out, std::uint32_t count)
{
    if (position > size_ || count > size_ - position || !stream_.Seek(position))
        return -1;
    std::uint32_t done = 0;
    while (done < count) {
        const std::int32_t got = stream_.Read(count - done, out + done);
        if (got <= 0 || std::uint32_t(got) > count - done)
            break;
        done += std::uint32_t(got);
    }
    return done;
}

void BoxCursor::take(std::uint8_t* out, std::size_t count)
{
    std::size_t inside = std::size_t(std::min<std::uint64_t>(count, remaining()));
    std::size_t got = inside ? source_->read(position_, out, inside) : 0;
    if (got < count) {
        std::memset(out + got, 0, count - got);
        overrun_ = true;
    }
    position_ += count;
}

std::uint8_t BoxCursor::u8()
{
    std::uint8_t b[1];
    take(b, 1);
    return b[0];
}

std::uint16_t BoxCursor::u16()
{
    std::uint8_t b[2];
    take(b, 2);
    return std::uint16_t(b[0] << 8 | b[1]);
}

std::uint32_t BoxCursor::u24()
{
    std::uint8_t b[3];
    take(b, 3);
    return std::uint32_t(b[0]) << 16 | std::uint32_t(b[1]) << 8 | b[2];
}

std::uint32_t BoxCursor::u32()
{
    std::uint8_t b[4];
    take(b, 4);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

std::uint64_t BoxCursor::u64()
{
    const std::uint64_t high = u32();
    return high << 32 | u32();
}

std::vector<std::uint8_t> BoxCursor::bytes(std::uint64_t count)
{
    const std::uint64_t inside = std::min(count, remaining());
    std::vector<std::uint8_t> out(static_cast<std::size_t>(inside));
    if (inside)
        take(out.data(), out.size());
    if (inside < count) {
        overrun_ = true;
        position_ = end_;
    }
    return out;
}

void BoxCursor::skip(std::uint64_t count)
{
    if (count > remaining()) {
        overrun_ = true;
        position_ = end_;
        return;
    }
    position_ += count;
}

void BoxCursor::requireEntries(std::uint64_t count, std::uint64_t entryBytes) const
{
    if (entryBytes && count > remaining() / entryBytes)
        ISO_THROW(kISOBadBoxSize);
}

std::optional<BoxHeader> readChildHeader(BoxCursor& parent, bool zeroIsTerminator)
{
    if (parent.remaining() < 8) {
        parent.skipRest();
        return std::nullopt;
    }
    BoxHeader header;
    header.start = parent.position();
    const std::uint32_t size32 = parent.u32();
    header.type = parent.u32();
    if (!isValidBoxType(header.type) || (size32 == 0 && zeroIsTerminator)) {
        parent.skipRest();
        return std::nullopt;
    }
    std::uint64_t size = size32;
    if (size32 == 1) {
        if (parent.remaining() < 8) {
            parent.skipRest();
            return std::nullopt;
        }
        size = parent.u64();
        header.largeSize = true;
    }
    header.payload = parent.position();
    const std::uint64_t headerBytes = header.payload - header.start;
    if (size < headerBytes) {
        parent.skipRest();
        return std::nullopt;
    }
    if (size - headerBytes > parent.remaining())
        ISO_THROW(kISOBadBoxSize);
    header.end = header.start + size;
    return header;
}
