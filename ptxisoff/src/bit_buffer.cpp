#include "bit_buffer.h"

#include <algorithm>

#include "mediator.h"

CISOBitBuffer::CISOBitBuffer(std::size_t capacity) : bytes_((capacity + 3) / 4 * 4, 0) {}

CISOBitBuffer::CISOBitBuffer(std::span<const std::uint8_t> bytes)
    : bytes_((bytes.size() + 3) / 4 * 4, 0), growable_(true)
{
    LoadBytes(bytes.data(), bytes.size());
    writeBit_ = std::uint64_t(bytes.size()) * 8;
}

std::uint32_t CISOBitBuffer::takeBits(int n)
{
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        value = value << 1 | ((bytes_[readBit_ >> 3] >> (7 - (readBit_ & 7))) & 1);
        if (++readBit_ == capacityBits() && !growable_)
            readBit_ = 0;
    }
    available_ -= std::uint64_t(n);
    readCount_ += std::uint64_t(n);
    return value;
}

std::uint32_t CISOBitBuffer::ReadBits(int n)
{
    if (n <= 0)
        return 0;
    if (available_ >= std::uint64_t(n))
        return takeBits(n);
    const int first = int(available_);
    std::uint32_t value = takeBits(first);
    const int rest = n - first;
    if (Refill() && available_ >= std::uint64_t(rest))
        return (rest == 32 ? 0 : value << rest) | takeBits(rest);
    overrun_ = true;
    return rest == 32 ? 0 : value << rest;
}

void CISOBitBuffer::WriteBits(std::uint32_t value, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        if (writeBit_ >= capacityBits()) {
            if (growable_)
                bytes_.resize(bytes_.size() + kGrowthBytes, 0);
            else if (bytes_.empty())
                return;
            else
                writeBit_ = 0;
        }
        std::uint8_t& byte = bytes_[writeBit_ >> 3];
        const auto mask = std::uint8_t(0x80 >> (writeBit_ & 7));
        byte = (value >> i) & 1 ? byte | mask : byte & std::uint8_t(~mask);
        ++writeBit_;
        ++available_;
        if (!growable_ && writeBit_ == capacityBits())
            writeBit_ = 0;
    }
}

void CISOBitBuffer::SkipBits(std::int64_t offset, bool absolute)
{
    if (absolute)
        offset -= std::int64_t(readBit_);
    if (offset > 0) {
        if (std::uint64_t(offset) > available_ && !mediator_) {
            // Nothing can follow: stop at the last bit held.
            readBit_ += available_;
            if (!growable_ && capacityBits() && readBit_ >= capacityBits())
                readBit_ -= capacityBits();
            available_ = 0;
            overrun_ = true;
            return;
        }
        if (std::uint64_t(offset) > available_) {
            // Beyond what is held: empty the buffer and take what a refill brings.
            const std::uint64_t beyond = std::uint64_t(offset) - available_;
            readBit_ = writeBit_ = available_ = 0;
            if (Refill())
                SkipBits(std::int64_t(std::min(beyond, available_)));
            else
                overrun_ = true;
            return;
        }
        available_ -= std::uint64_t(offset);
        readBit_ += std::uint64_t(offset);
        if (!growable_ && capacityBits() && readBit_ >= capacityBits())
            readBit_ -= capacityBits();
        return;
    }
    const std::uint64_t back = std::min<std::uint64_t>(std::uint64_t(-offset), readBit_);
    readBit_ -= back;
    available_ += back;
}

int CISOBitBuffer::LoadBytes(const std::uint8_t* bytes, std::size_t count)
{
    if (count > bytes_.size())
        return -1;
    std::copy(bytes, bytes + count, bytes_.begin());
    available_ = std::uint64_t(count) * 8;
    return 0;
}

void CISOBitBuffer::WriteBytes(std::span<const std::uint8_t> bytes)
{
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
        WriteBits(0, int(8 - (writeBit_ & 7)));
}

void CISOBitBuffer::Reset()
{
    readBit_ = writeBit_ = available_ = 0;
    overrun_ = false;
}

int CISOBitBuffer::Refill()
{
    if (!mediator_)
        return 0;
    mediator_->Notify(*this, kEventRefill);
    return available_ > 0 ? 1 : 0;
}

std::vector<std::uint8_t> CISOBitBuffer::Bytes() const
{
    const std::size_t n = std::size_t(std::min<std::uint64_t>((writeBit_ + 7) / 8, bytes_.size()));
    return std::vector<std::uint8_t>(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(n));
}
