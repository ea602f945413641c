// The data group CRC of ETSI EN 300 401, 5.3.3.4: CRC-16 with the generator x^16 + x^12 + x^5 + 1,
// preset to all ones, most significant bit first, transmitted inverted. The CRC-8 (x^8 + x^4 + x^3 +
// x^2 + 1, preset 0xFF, inverted) is kept beside it.

#include <array>

#include "instance.h"

namespace ruz {
namespace {

constexpr std::array<u16, 256> makeCrc16Table()
{
    std::array<u16, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<u16>(crc);
    }
    return table;
}

constexpr std::array<u8, 256> makeCrc8Table()
{
    std::array<u8, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? (crc << 1) ^ 0x1D : crc << 1;
        table[i] = static_cast<u8>(crc);
    }
    return table;
}

constexpr auto kCrc16Table = makeCrc16Table();
constexpr auto kCrc8Table = makeCrc8Table();

} // namespace

u16 crc16(const u8* data, u32 length)
{
    u16 crc = 0xFFFF;
    for (u32 i = 0; i < length; ++i)
        crc = static_cast<u16>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ data[i]) & 0xFF]);
    return static_cast<u16>(~crc);
}

u8 crc8(const u8* data, u32 length)
{
    u8 crc = 0xFF;
    for (u32 i = 0; i < length; ++i)
        crc = kCrc8Table[crc ^ data[i]];
    return static_cast<u8>(~crc);
}

bool crcMatches(const u8* data, u32 coveredLength)
{
    return crc16(data, coveredLength) == be16(data + coveredLength);
}

} // namespace ruz
