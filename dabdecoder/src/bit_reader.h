#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dab {

/// Most-significant-bit-first reader over a byte span with a hard end: reads past the end give zero
/// bits and set overrun(), which the parser checks once per unit.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes, std::size_t bytePosition = 0)
        : bytes_(bytes), bit_(bytePosition * 8)
    {
    }

    /// n = 1..32
    std::uint32_t read(int n)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i) {
            value <<= 1;
            if (bit_ < bytes_.size() * 8)
                value |= (bytes_[bit_ >> 3] >> (7 - (bit_ & 7))) & 1U;
            else
                overrun_ = true;
            ++bit_;
        }
        return value;
    }
    std::uint8_t read8(int n) { return static_cast<std::uint8_t>(read(n)); }
    std::uint16_t read16(int n) { return static_cast<std::uint16_t>(read(n)); }

    void skip(int n)
    {
        bit_ += static_cast<std::size_t>(n);
        if (bit_ > bytes_.size() * 8)
            overrun_ = true;
    }

    /// Copies whole bytes from a byte-aligned position.
    void readBytes(std::uint8_t* out, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = read8(8);
    }

    std::size_t bytePosition() const { return (bit_ + 7) / 8; }
    bool overrun() const { return overrun_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t bit_;
    bool overrun_ = false;
};

} // namespace dab
