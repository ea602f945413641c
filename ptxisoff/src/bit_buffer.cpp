#include "bit_buffer.h"

CISOBitBuffer::CISOBitBuffer(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end())
{
    writeBit_ = std::uint64_t(bytes.size()) * 8;
}

std::uint32_t CISOBitBuffer::ReadBits(int n)
{
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        std::uint32_t bit = 0;
        if (readBit_ < writeBit_) {
            bit = (bytes_[readBit_ >> 3] >> (7 - (readBit_ & 7))) & 1;
            ++readBit_;
        } else {
            overrun_ = true;
        }
        value = value << 1 | bit;
    }
    return value;
}

void CISOBitBuffer::WriteBits(std::uint32_t value, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        if ((writeBit_ & 7) == 0)
            bytes_.push_back(0);
        if ((value >> i) & 1)
            bytes_.back() |= std::uint8_t(0x80 >> (writeBit_ & 7));
        ++writeBit_;
    }
}

void CISOBitBuffer::SkipBits(std::int64_t offset, bool absolute)
{
    std::int64_t target = absolute ? offset : std::int64_t(readBit_) + offset;
    if (target < 0)
        target = 0;
    if (std::uint64_t(target) > writeBit_) {
        overrun_ = true;
        target = std::int64_t(writeBit_);
    }
    readBit_ = std::uint64_t(target);
}

void CISOBitBuffer::WriteBytes(std::span<const std::uint8_t> bytes)
{
    if ((writeBit_ & 7) == 0) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        writeBit_ += std::uint64_t(bytes.size()) * 8;
        return;
    }
    for (std::uint8_t byte : bytes)
        WriteBits(byte, 8);
}

void CISOBitBuffer::ReadBytes(std::uint8_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = std::uint8_t(ReadBits(8));
}

void CISOBitBuffer::AlignWrite()
{
    if (writeBit_ & 7)
        writeBit_ += 8 - (writeBit_ & 7);
}

void CISOBitBuffer::Reset()
{
    bytes_.clear();
    readBit_ = writeBit_ = readCountStart_ = 0;
    overrun_ = false;
}
