#pragma once

// Small builders of DAB structures for the decoder tests: bit fields, FIBs, packets, PAD and data groups.

#include "dabdecoder/crc.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

/// Most-significant-bit-first writer: fields as (value, bits).
class Bits {
public:
    Bits& put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (bit_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (bit_ % 8));
            ++bit_;
        }
        return *this;
    }
    Bits& put(std::initializer_list<std::pair<std::uint32_t, int>> fields)
    {
        for (auto [value, bits] : fields)
            put(value, bits);
        return *this;
    }
    Bits& bytes(const Bytes& b)
    {
        for (auto byte : b)
            put(byte, 8);
        return *this;
    }
    Bytes done() const { return bytes_; }

private:
    Bytes bytes_;
    int bit_ = 0;
};

inline void appendCrc(Bytes& b)
{
    const std::uint16_t crc = Crc16Ccitt(b.data(), b.size());
    b.push_back(static_cast<std::uint8_t>(crc >> 8));
    b.push_back(static_cast<std::uint8_t>(crc));
}

/// A FIG: type and length byte, then its data (the type's header byte first).
inline Bytes fig(int type, const Bytes& data)
{
    Bytes out = {static_cast<std::uint8_t>(type << 5 | data.size())};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

/// A FIG type 0 with C/N, OE, P/D and extension, then the entries' bytes.
inline Bytes fig0(int extension, const Bytes& entries, int cn = 0, int oe = 0, int pd = 0)
{
    Bytes data = {static_cast<std::uint8_t>(cn << 7 | oe << 6 | pd << 5 | extension)};
    data.insert(data.end(), entries.begin(), entries.end());
    return fig(0, data);
}

/// A 32-byte FIB: the FIGs, the end marker and zero fill, then the CRC.
inline Bytes fib(std::initializer_list<Bytes> figs)
{
    Bytes out;
    for (const auto& f : figs)
        out.insert(out.end(), f.begin(), f.end());
    if (out.size() < 30)
        out.push_back(0xFF);
    out.resize(30, 0);
    appendCrc(out);
    return out;
}

/// A packet of 24 x (lengthCode + 1) bytes with its CRC.
inline Bytes packet(int address, int firstLast, int continuity, const Bytes& data, int lengthCode = 0)
{
    const int length = 24 * (lengthCode + 1);
    Bytes out = {static_cast<std::uint8_t>(lengthCode << 6 | continuity << 4 | firstLast << 2 | address >> 8),
                 static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(data.size())};
    out.insert(out.end(), data.begin(), data.end());
    out.resize(static_cast<std::size_t>(length - 2), 0);
    appendCrc(out);
    return out;
}

/// An MSC data group with CRC, segment field and transport id (EN 300 401, 5.3.3) around a segment
/// (repetition 0, its size in the segmentation header).
inline Bytes dataGroup(int type, int transportId, int segment, bool last, const Bytes& segmentBytes, int continuity = 0)
{
    Bytes out = {static_cast<std::uint8_t>(0x40 | 0x20 | 0x10 | type),
                 static_cast<std::uint8_t>(continuity << 4),
                 static_cast<std::uint8_t>((last ? 0x80 : 0) | segment >> 8),
                 static_cast<std::uint8_t>(segment),
                 0x12,
                 static_cast<std::uint8_t>(transportId >> 8),
                 static_cast<std::uint8_t>(transportId),
                 static_cast<std::uint8_t>(segmentBytes.size() >> 8 & 0x1F),
                 static_cast<std::uint8_t>(segmentBytes.size())};
    out.insert(out.end(), segmentBytes.begin(), segmentBytes.end());
    appendCrc(out);
    return out;
}

} // namespace test
