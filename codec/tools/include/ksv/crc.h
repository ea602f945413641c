#pragma once

// CRC engine of the codec tool library: a most-significant-bit-first CRC of up to 16 bits over up to three
// regions of a stream that a parser marks while it reads. The 16-bit CRCs with the polynomials 0x1021 and
// 0x8005 run byte-wise through a table, every other one bit by bit.

#include <cstdint>

#include "ksv/bit_buffer.h"

struct KsvCrcRegion {
    std::uint8_t active;
    std::int32_t maxBits; ///< negative: exactly |maxBits| bits; 0: the region's length
    std::int32_t bits;
    std::int32_t start; ///< the reader's valid bits when the region was opened
};

struct KsvCrcState {
    KsvCrcRegion regions[3];
    const std::uint16_t* table; ///< 256 entries, or null
    std::uint16_t polynomial;   ///< without its top term
    std::uint16_t topBit;       ///< 1 << (width - 1); 0 for width 0
    std::uint16_t startValue;
    std::uint8_t width;
    std::int32_t nextOpen;
    std::int32_t nextClose;
    std::uint16_t value;
};

void KsvTools_CrcInit(KsvCrcState* state, std::uint16_t polynomial, std::uint16_t startValue, std::uint8_t width);
void KsvTools_CrcReset(KsvCrcState* state);
/// Opens the next of the three regions at the reader's position; returns its slot.
int KsvTools_CrcStartRegion(KsvCrcState* state, KsvBitReader* reader, std::int32_t maxBits);
/// Closes the region and folds its bits into the running value.
void KsvTools_CrcEndRegion(KsvCrcState* state, KsvBitReader* reader, int slot);
std::uint16_t KsvTools_CrcGetValue(const KsvCrcState* state);

/// Folds whole bytes into a CRC-16 register through the table of its polynomial (0x1021 or 0x8005).
std::uint16_t KsvTools_Crc16Bytes(std::uint16_t polynomial, std::uint16_t value, const std::uint8_t* bytes,
                                  std::uint32_t count);
