#include "dabdecoder/crc.h"

#include <array>

namespace {

constexpr std::uint16_t kCrc16Polynomial = 0x1021;
constexpr std::uint8_t kCrc8Polynomial = 0x1D;

constexpr std::array<std::uint16_t, 256> makeCrc16Table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned value = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x8000) ? (value << 1) ^ kCrc16Polynomial : value << 1;
        table[i] = static_cast<std::uint16_t>(value);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> makeCrc8Table()
{
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80) ? (value << 1) ^ kCrc8Polynomial : value << 1;
        table[i] = static_cast<std::uint8_t>(value);
    }
    return table;
}

constexpr auto kCrc16Table = makeCrc16Table();
constexpr auto kCrc8Table = makeCrc8Table();

} // namespace

std::uint16_t Crc16Ccitt(const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ data[i]) & 0xFF]);
    return static_cast<std::uint16_t>(~crc);
}

int Crc16Check(const std::uint8_t* data, std::size_t length, std::uint16_t crc)
{
    return Crc16Ccitt(data, length) == crc ? 1 : 0;
}

std::uint8_t Crc8(const std::uint8_t* data, std::size_t length)
{
    std::uint8_t crc = 0xFF;
    for (std::size_t i = 0; i < length; ++i)
        crc = kCrc8Table[crc ^ data[i]];
    return static_cast<std::uint8_t>(~crc);
}

int Crc8Check(const std::uint8_t* data, std::size_t length, std::uint8_t crc)
{
    return Crc8(data, length) == crc ? 1 : 0;
}

void Crc16MakeTable(std::uint16_t* table)
{
    for (std::size_t i = 0; i < kCrc16Table.size(); ++i)
        table[i] = kCrc16Table[i];
}

void Crc8MakeTable(std::uint8_t* table)
{
    for (std::size_t i = 0; i < kCrc8Table.size(); ++i)
        table[i] = kCrc8Table[i];
}
