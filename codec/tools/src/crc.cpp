#include <array>
#include <cstdlib>

#include "ksv/crc.h"

namespace {

constexpr std::array<std::uint16_t, 256> makeTable(std::uint16_t polynomial)
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned value = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x8000) ? ((value << 1) ^ polynomial) : (value << 1);
        table[i] = static_cast<std::uint16_t>(value);
    }
    return table;
}

constexpr auto kTable1021 = makeTable(0x1021);
constexpr auto kTable8005 = makeTable(0x8005);

std::uint16_t foldBit(const KsvCrcState* state, std::uint16_t value, unsigned bit)
{
    const unsigned top = (value & state->topBit) != 0 ? 1u : 0u;
    return static_cast<std::uint16_t>(((bit ^ top) * state->polynomial) ^ (static_cast<unsigned>(value) << 1));
}

std::uint16_t foldByte(const std::uint16_t* table, std::uint16_t value, unsigned byte)
{
    return static_cast<std::uint16_t>((static_cast<unsigned>(value) << 8) ^ table[(byte ^ (value >> 8)) & 0xFF]);
}

// A read-mode reader standing at the region's first bit.
KsvBitReader regionReader(const KsvBitReader* reader, const KsvCrcRegion& region)
{
    KsvBitReader copy = *reader;
    if (reader->mode == kKsvBitRead) {
        KsvTools_BitReaderSync(&copy);
        KsvTools_BitReaderSeek(&copy, copy.buffer.validBits - region.start);
    } else {
        KsvTools_BitReaderInit(&copy, reader->buffer.data, reader->buffer.size, reader->buffer.validBits, kKsvBitRead);
        copy.buffer.length = reader->buffer.length;
        KsvTools_BitReaderSkipBits(&copy, static_cast<std::uint32_t>(region.start));
    }
    return copy;
}

void foldRegion(KsvCrcState* state, const KsvBitReader* reader, const KsvCrcRegion& region)
{
    KsvBitReader copy = regionReader(reader, region);
    const std::int32_t target = std::abs(region.maxBits);
    std::int32_t toRead;
    if (region.maxBits < 0)
        toRead = target;
    else
        toRead = (region.bits / 8) * 8 >= region.maxBits ? region.maxBits : region.bits;
    if (toRead < 0)
        toRead = 0;

    std::uint16_t value = state->value;
    std::int32_t done = 0;
    for (; done + 8 <= toRead; done += 8) {
        const std::uint32_t byte = KsvTools_BitReaderReadBits(&copy, 8);
        if (state->table != nullptr) {
            value = foldByte(state->table, value, byte);
        } else {
            for (int bit = 7; bit >= 0; --bit)
                value = foldBit(state, value, (byte >> bit) & 1);
        }
    }
    for (; done < toRead; ++done)
        value = foldBit(state, value, KsvTools_BitReaderReadBits(&copy, 1));
    if (state->table != nullptr) {
        for (; target - done > 8; done += 8)
            value = static_cast<std::uint16_t>((static_cast<unsigned>(value) << 8) ^ state->table[value >> 8]);
    }
    for (; done < target; ++done)
        value = foldBit(state, value, 0);
    state->value = value;
}

} // namespace

void KsvTools_CrcInit(KsvCrcState* state, std::uint16_t polynomial, std::uint16_t startValue, std::uint8_t width)
{
    state->width = width;
    state->polynomial = polynomial;
    state->startValue = startValue;
    state->topBit = width == 0 ? 0 : static_cast<std::uint16_t>(1u << (width - 1));
    state->table = nullptr;
    if (width == 16 && polynomial == 0x1021)
        state->table = kTable1021.data();
    else if (width == 16 && polynomial == 0x8005)
        state->table = kTable8005.data();
    KsvTools_CrcReset(state);
}

void KsvTools_CrcReset(KsvCrcState* state)
{
    state->value = state->startValue;
    for (KsvCrcRegion& region : state->regions)
        region.active = 0;
    state->nextOpen = 0;
    state->nextClose = 0;
}

int KsvTools_CrcStartRegion(KsvCrcState* state, KsvBitReader* reader, std::int32_t maxBits)
{
    const int slot = state->nextOpen;
    KsvCrcRegion& region = state->regions[slot];
    region.active = 1;
    region.maxBits = maxBits;
    KsvTools_BitReaderSync(reader);
    region.start = reader->buffer.validBits;
    region.bits = 0;
    state->nextOpen = (state->nextOpen + 1) % 3;
    return slot;
}

void KsvTools_CrcEndRegion(KsvCrcState* state, KsvBitReader* reader, int slot)
{
    KsvTools_BitReaderSync(reader);
    KsvCrcRegion& region = state->regions[slot];
    region.bits =
        reader->mode == kKsvBitRead ? region.start - reader->buffer.validBits : reader->buffer.validBits - region.start;
    if (region.maxBits == 0)
        region.maxBits = region.bits;
    foldRegion(state, reader, region);
    region.active = 0;
    state->nextClose = (state->nextClose + 1) % 3;
}

std::uint16_t KsvTools_CrcGetValue(const KsvCrcState* state)
{
    return static_cast<std::uint16_t>(state->value & ((static_cast<unsigned>(state->topBit) << 1) - 1));
}

std::uint16_t KsvTools_Crc16Bytes(std::uint16_t polynomial, std::uint16_t value, const std::uint8_t* bytes,
                                  std::uint32_t count)
{
    const std::uint16_t* table = polynomial == 0x8005 ? kTable8005.data() : kTable1021.data();
    for (std::uint32_t i = 0; i < count; ++i)
        value = foldByte(table, value, bytes[i]);
    return value;
}
