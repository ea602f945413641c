// Fire code of the DAB+ superframe header (ETSI TS 102 563, 5.2): generator (x^11 + 1)(x^5 + x^3 + x^2 + x + 1),
// over the 9 bytes 2 to 10 followed by the 16-bit code in bytes 0 and 1.

#include <bit>

#include "superframe.h"

namespace {

constexpr unsigned kP5 = 0x2F;          // x^5 + x^3 + x^2 + x + 1
constexpr unsigned kGenerator = 0x782F; // x^16 + x^14 + x^13 + x^12 + x^11 + x^5 + x^3 + x^2 + x + 1, without x^16
constexpr int kCodewordBytes = 11;
constexpr int kCodewordBits = 8 * kCodewordBytes;
constexpr int kMaxBurstSpan = 6;

// Codeword byte i: positions 0 to 8 are header bytes 2 to 10, positions 9 and 10 are bytes 0 and 1.
int headerIndex(int position)
{
    return position < 9 ? position + 2 : position - 9;
}

unsigned modP5(unsigned long long poly)
{
    for (int bit = 63; bit >= 5; --bit) {
        if (poly & (1ULL << bit))
            poly ^= static_cast<unsigned long long>(kP5) << (bit - 5);
    }
    return static_cast<unsigned>(poly);
}

} // namespace

std::uint16_t DABplusParser_FirecodeCompute(const std::uint8_t* header)
{
    unsigned crc = 0;
    for (int i = 2; i < kCodewordBytes; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const unsigned in = (header[i] >> bit) & 1u;
            const unsigned top = (crc >> 15) & 1u;
            crc = ((crc << 1) & 0xFFFF) ^ ((in ^ top) ? kGenerator : 0);
        }
    }
    return static_cast<std::uint16_t>(crc);
}

FirecodeResult DABplusParser_FirecodeCheck(std::uint8_t* header, bool correct)
{
    unsigned s5 = 0;
    unsigned s11 = 0;
    for (int position = 0; position < kCodewordBytes; ++position) {
        const unsigned byte = header[headerIndex(position)];
        for (int bit = 7; bit >= 0; --bit) {
            const unsigned in = (byte >> bit) & 1u;
            s5 = (s5 << 1) | in;
            if (s5 & 0x20)
                s5 ^= 0x20 | kP5;
            s11 = (s11 << 1) | in;
            if (s11 & 0x800)
                s11 ^= 0x801;
        }
    }
    if (s5 == 0 && s11 == 0)
        return FirecodeResult::Clean;
    if (s11 == 0)
        return FirecodeResult::Uncorrectable;

    // Trap the burst: rotate the lowest set bit up by 11 until the set bits span fewer than 6 places.
    unsigned long long burst = s11;
    while (true) {
        const int low = std::countr_zero(burst);
        const int high = 63 - std::countl_zero(burst);
        if (high - low < kMaxBurstSpan)
            break;
        if (low >= 11)
            return FirecodeResult::Uncorrectable;
        burst = (burst & ~(1ULL << low)) | (1ULL << (low + 11));
    }

    // The burst's offset: a multiple of 11 places whose remainder modulo p5 matches (each step multiplies by x^11).
    int offset = -1;
    unsigned remainder = modP5(burst);
    for (int i = 0; i < 8; ++i) {
        if (remainder == s5) {
            offset = i;
            break;
        }
        remainder = modP5(static_cast<unsigned long long>(remainder) << 11);
    }
    if (offset < 0)
        return FirecodeResult::Uncorrectable;
    const int shift = 11 * offset; // bit b of the burst is the power x^(b + shift) of the codeword
    if (63 - std::countl_zero(burst) + shift >= kCodewordBits)
        return FirecodeResult::Uncorrectable;
    if (correct) {
        for (int b = 0; b < 64; ++b) {
            if ((burst & (1ULL << b)) == 0)
                continue;
            const int p = b + shift;
            const int position = kCodewordBytes - 1 - p / 8;
            header[headerIndex(position)] ^= static_cast<std::uint8_t>(1u << (p % 8));
        }
    }
    return FirecodeResult::Corrected;
}
