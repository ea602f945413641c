#pragma once

// Bit buffer and cached bit reader of the codec tool library. Bits are numbered from the most significant
// bit of each byte. A linear buffer of any length is a ring of size 2^31, whose masks never wrap.
//
// Bounds: a buffer set up with valid bits covers only the first (valid bits + 7) / 8 bytes of the caller's
// memory, whatever its declared size; reads beyond them give 0 bits (the valid count then goes negative) and
// writes beyond them are dropped. A ring that is fed (KsvTools_BitBufferFeed) or set up empty covers its size.

#include <cstdint>

enum KsvBitMode : std::int32_t { kKsvBitRead = 0, kKsvBitWrite = 1 };

inline constexpr std::uint32_t kKsvLinearBufferSize = 0x80000000u;

struct KsvBitBuffer {
    std::int32_t validBits;    ///< bits written and not yet read; negative after reading past the end
    std::uint32_t writeIndex;  ///< byte-wise feeding writes here (wraps at the size)
    std::uint32_t readIndex;   ///< byte-wise draining reads here (wraps at the size)
    std::uint32_t bitCounter;  ///< bits read or written since last set; byte alignment is measured on it
    std::uint32_t bitPosition; ///< next bit; wraps at the size in bits
    std::uint8_t* data;
    std::uint32_t size;     ///< bytes of the ring, a power of two
    std::uint32_t sizeBits; ///< 8 x size (0 for a linear buffer: the mask is then all ones)
    std::uint32_t length;   ///< bytes of the caller's memory that may be touched
};

struct KsvBitReader {
    std::uint32_t cache;       ///< cached bits, right-aligned
    std::uint32_t bitsInCache; ///< 0 to 31
    KsvBitBuffer buffer;
    std::int32_t mode; ///< KsvBitMode
};

/// 2^n - 1 for n = 0 to 32.
extern const std::uint32_t kKsvBitMask[33];

void KsvTools_BitBufferInit(KsvBitBuffer* bb, const std::uint8_t* bytes, std::uint32_t size, std::int32_t validBits);
void KsvTools_BitBufferReset(KsvBitBuffer* bb);
/// The next n bits (0 to 32), most significant first, right-aligned.
std::uint32_t KsvTools_BitBufferGetBits(KsvBitBuffer* bb, std::uint32_t n);
void KsvTools_BitBufferPutBits(KsvBitBuffer* bb, std::uint32_t value, std::uint32_t n);
void KsvTools_BitBufferPushBack(KsvBitBuffer* bb, std::uint32_t n, std::int32_t mode);
void KsvTools_BitBufferPushForward(KsvBitBuffer* bb, std::uint32_t n, std::int32_t mode);
void KsvTools_BitBufferByteAlign(KsvBitBuffer* bb, std::int32_t mode);
std::int32_t KsvTools_BitBufferGetValidBits(const KsvBitBuffer* bb);
std::int32_t KsvTools_BitBufferGetFreeBits(const KsvBitBuffer* bb);
void KsvTools_BitBufferSetBitCounter(KsvBitBuffer* bb, std::uint32_t value);
std::uint32_t KsvTools_BitBufferGetBitCounter(const KsvBitBuffer* bb);
/// Copies n whole bytes from the (byte-aligned) position.
void KsvTools_BitBufferReadBytes(KsvBitBuffer* bb, std::uint8_t* destination, std::uint32_t n);
/// Copies min(free bytes, bytes left) bytes from input + inputSize - bytesLeft into the ring.
void KsvTools_BitBufferFeed(KsvBitBuffer* bb, const std::uint8_t* input, std::uint32_t inputSize,
                            std::uint32_t* bytesLeft);
/// Drains up to min(n, valid bits / 8) bytes; n becomes the count drained.
void KsvTools_BitBufferFetch(KsvBitBuffer* bb, std::uint8_t* destination, std::uint32_t* n);

void KsvTools_BitReaderInit(KsvBitReader* br, const std::uint8_t* bytes, std::uint32_t size, std::int32_t validBits,
                            std::int32_t mode);
/// The next n bits, n from 0 to 31.
inline std::uint32_t KsvTools_BitReaderReadBits(KsvBitReader* br, std::uint32_t n)
{
    if (n >= br->bitsInCache && br->bitsInCache < 31) {
        const std::uint32_t refill = 31 - br->bitsInCache;
        br->cache = (br->cache << refill) | KsvTools_BitBufferGetBits(&br->buffer, refill);
        br->bitsInCache = 31;
    }
    br->bitsInCache -= n;
    return (br->cache >> br->bitsInCache) & kKsvBitMask[n];
}
void KsvTools_BitReaderSync(KsvBitReader* br);
void KsvTools_BitReaderPushBack(KsvBitReader* br, std::uint32_t n);
void KsvTools_BitReaderSkipBits(KsvBitReader* br, std::uint32_t n);
void KsvTools_BitReaderSeek(KsvBitReader* br, std::int32_t n);
/// Bits not yet read, cached bits included (negative after reading past the end).
std::int32_t KsvTools_BitReaderGetValidBits(KsvBitReader* br);
std::int32_t KsvTools_BitReaderGetFreeBits(const KsvBitReader* br);
