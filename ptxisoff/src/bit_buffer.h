#pragma once

#include <cstdint>
#include <span>
#include <vector>

/// A first-in first-out store of bits, most significant bit first, for big-endian fields of 1 to 32
/// bits. Reading past the written bits gives zero bits and marks the buffer as overrun.
class CISOBitBuffer {
public:
    CISOBitBuffer() = default;
    explicit CISOBitBuffer(std::span<const std::uint8_t> bytes);

    std::uint32_t ReadBits(int n);
    void WriteBits(std::uint32_t value, int n);
    /// Moves the read position by offset bits (or to offset when absolute), within the written bits.
    void SkipBits(std::int64_t offset, bool absolute = false);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    void ReadBytes(std::uint8_t* out, std::size_t count);
    /// Pads the written bits with zeros to a whole byte.
    void AlignWrite();
    void Reset();

    std::uint64_t GetBitsAvailable() const { return writeBit_ - readBit_; }
    std::uint64_t GetReadPosition() const { return readBit_; }
    std::uint64_t GetWritePosition() const { return writeBit_; }
    std::uint64_t GetReadCount() const { return readBit_ - readCountStart_; }
    void ResetReadCount() { readCountStart_ = readBit_; }
    bool Overrun() const { return overrun_; }
    /// The written bytes (a last partial byte included).
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t readBit_ = 0;
    std::uint64_t writeBit_ = 0;
    std::uint64_t readCountStart_ = 0;
    bool overrun_ = false;
};
