#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CMediator;

/// A first-in first-out store of bits, most significant bit first, for big-endian fields of 1 to 32
/// bits. A buffer of fixed capacity is a ring: reading and writing continue at its start when they
/// reach its end. A growable buffer grows by 16,384 words instead. Reading more bits than are
/// available asks the mediator for data once, then gives zero bits and marks the buffer as overrun.
class CISOBitBuffer {
public:
    static constexpr std::size_t kGrowthBytes = 16384 * 4;

    /// An empty growable buffer.
    CISOBitBuffer() : growable_(true) {}
    /// A ring of capacity bytes (rounded up to whole 32-bit words), not growable.
    explicit CISOBitBuffer(std::size_t capacity);
    /// A buffer holding the bytes, ready to be read.
    explicit CISOBitBuffer(std::span<const std::uint8_t> bytes);

    std::uint32_t ReadBits(int n);
    void WriteBits(std::uint32_t value, int n);
    /// Moves the read position by offset bits, or to the bit offset when absolute; a backward move
    /// stops at bit 0, a forward one beyond the array empties the buffer and asks for a refill.
    void SkipBits(std::int64_t offset, bool absolute = false);
    /// Copies the bytes to the start of the array; -1 (nothing changed) when they do not fit.
    int LoadBytes(const std::uint8_t* bytes, std::size_t count);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    void ReadBytes(std::uint8_t* out, std::size_t count);
    /// Pads the written bits with zeros to a whole byte.
    void AlignWrite();
    void Reset();
    void SetGrowable() { growable_ = true; }
    /// The mediator asked for more bits (event 0); a missing one leaves the one set before.
    void SetMediator(CMediator* mediator)
    {
        if (mediator)
            mediator_ = mediator;
    }
    /// Asks the mediator for data; 1 when bits are available afterwards (0 without a mediator).
    int Refill();

    std::uint64_t GetBitsAvailable() const { return available_; }
    std::uint64_t GetReadPosition() const { return readBit_; }
    std::uint64_t GetWritePosition() const { return writeBit_; }
    std::uint64_t GetReadCount() const { return readCount_; }
    void ResetReadCount() { readCount_ = 0; }
    bool Overrun() const { return overrun_; }
    /// The bytes from the start of the array to the write position (a last partial byte included).
    std::vector<std::uint8_t> Bytes() const;

private:
    std::uint64_t capacityBits() const { return std::uint64_t(bytes_.size()) * 8; }
    std::uint32_t takeBits(int n);

    std::vector<std::uint8_t> bytes_;
    std::uint64_t readBit_ = 0;
    std::uint64_t writeBit_ = 0;
    std::uint64_t available_ = 0;
    std::uint64_t readCount_ = 0;
    bool growable_ = false;
    bool overrun_ = false;
    CMediator* mediator_ = nullptr;
};
