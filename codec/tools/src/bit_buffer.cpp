#include <algorithm>

#include "ksv/bit_buffer.h"

namespace {

constexpr std::uint32_t makeMask(int n)
{
    return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
}

std::uint32_t byteAt(const KsvBitBuffer* bb, std::uint32_t index)
{
    index &= bb->size - 1;
    return index < bb->length ? bb->data[index] : 0u;
}

std::uint32_t bitMask(const KsvBitBuffer* bb)
{
    return bb->sizeBits - 1; // all ones for the linear buffer, whose size in bits wraps to 0
}

void advance(KsvBitBuffer* bb, std::uint32_t n)
{
    bb->bitPosition = (bb->bitPosition + n) & bitMask(bb);
    bb->bitCounter += n;
}

std::int32_t wrapAdd(std::int32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}

std::int32_t wrapSub(std::int32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - b);
}

} // namespace

const std::uint32_t kKsvBitMask[33] = {
    makeMask(0),  makeMask(1),  makeMask(2),  makeMask(3),  makeMask(4),  makeMask(5),  makeMask(6),
    makeMask(7),  makeMask(8),  makeMask(9),  makeMask(10), makeMask(11), makeMask(12), makeMask(13),
    makeMask(14), makeMask(15), makeMask(16), makeMask(17), makeMask(18), makeMask(19), makeMask(20),
    makeMask(21), makeMask(22), makeMask(23), makeMask(24), makeMask(25), makeMask(26), makeMask(27),
    makeMask(28), makeMask(29), makeMask(30), makeMask(31), makeMask(32),
};

void KsvTools_BitBufferInit(KsvBitBuffer* bb, const std::uint8_t* bytes, std::uint32_t size, std::int32_t validBits)
{
    bb->validBits = validBits;
    bb->writeIndex = 0;
    bb->readIndex = 0;
    bb->bitCounter = 0;
    bb->bitPosition = 0;
    bb->data = const_cast<std::uint8_t*>(bytes); // written only through the write mode, on the writer's own bytes
    bb->size = size;
    bb->sizeBits = size * 8u;
    if (validBits > 0)
        bb->length = std::min(size, (static_cast<std::uint32_t>(validBits) + 7) / 8);
    else
        bb->length = bytes != nullptr ? size : 0;
}

void KsvTools_BitBufferReset(KsvBitBuffer* bb)
{
    bb->validBits = 0;
    bb->writeIndex = 0;
    bb->readIndex = 0;
    bb->bitCounter = 0;
    bb->bitPosition = 0;
}

std::uint32_t KsvTools_BitBufferGetBits(KsvBitBuffer* bb, std::uint32_t n)
{
    if (n == 0)
        return 0;
    const std::uint32_t position = bb->bitPosition;
    const std::uint32_t index = position >> 3;
    const std::uint32_t offset = position & 7;
    std::uint32_t word;
    if (index + 4 < bb->length && index + 4 <= bb->size - 1) {
        const std::uint8_t* p = bb->data + index;
        word = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        word <<= offset;
        if (offset != 0 && n > 24)
            word |= std::uint32_t{p[4]} >> (8 - offset);
    } else {
        word = (byteAt(bb, index) << 24) | (byteAt(bb, index + 1) << 16) | (byteAt(bb, index + 2) << 8) |
               byteAt(bb, index + 3);
        word <<= offset;
        if (offset != 0 && n > 24)
            word |= byteAt(bb, index + 4) >> (8 - offset);
    }
    advance(bb, n);
    bb->validBits = wrapSub(bb->validBits, n);
    return word >> (32 - n);
}

void KsvTools_BitBufferPutBits(KsvBitBuffer* bb, std::uint32_t value, std::uint32_t n)
{
    std::uint32_t left = n;
    while (left > 0) {
        const std::uint32_t index = (bb->bitPosition >> 3) & (bb->size - 1);
        const std::uint32_t offset = bb->bitPosition & 7;
        const std::uint32_t take = std::min(8 - offset, left);
        const std::uint32_t bits = (value >> (left - take)) & kKsvBitMask[take];
        const std::uint32_t shift = 8 - offset - take;
        if (index < bb->length) {
            const std::uint32_t mask = kKsvBitMask[take] << shift;
            bb->data[index] = static_cast<std::uint8_t>((bb->data[index] & ~mask) | (bits << shift));
        }
        bb->bitPosition = (bb->bitPosition + take) & bitMask(bb);
        left -= take;
    }
    bb->bitCounter += n;
    bb->validBits = wrapAdd(bb->validBits, n);
}

void KsvTools_BitBufferPushBack(KsvBitBuffer* bb, std::uint32_t n, std::int32_t mode)
{
    bb->bitPosition = (bb->bitPosition - n) & bitMask(bb);
    bb->bitCounter -= n;
    bb->validBits = mode == kKsvBitRead ? wrapAdd(bb->validBits, n) : wrapSub(bb->validBits, n);
}

void KsvTools_BitBufferPushForward(KsvBitBuffer* bb, std::uint32_t n, std::int32_t mode)
{
    advance(bb, n);
    bb->validBits = mode == kKsvBitRead ? wrapSub(bb->validBits, n) : wrapAdd(bb->validBits, n);
}

void KsvTools_BitBufferByteAlign(KsvBitBuffer* bb, std::int32_t mode)
{
    const std::uint32_t rest = bb->bitCounter & 7;
    if (rest != 0) {
        if (mode == kKsvBitRead)
            KsvTools_BitBufferPushForward(bb, 8 - rest, kKsvBitRead);
        else
            KsvTools_BitBufferPutBits(bb, 0, 8 - rest);
    }
    bb->bitCounter = 0;
}

std::int32_t KsvTools_BitBufferGetValidBits(const KsvBitBuffer* bb)
{
    return bb->validBits;
}

std::int32_t KsvTools_BitBufferGetFreeBits(const KsvBitBuffer* bb)
{
    return static_cast<std::int32_t>(bb->sizeBits - static_cast<std::uint32_t>(bb->validBits));
}

void KsvTools_BitBufferSetBitCounter(KsvBitBuffer* bb, std::uint32_t value)
{
    bb->bitCounter = value;
}

std::uint32_t KsvTools_BitBufferGetBitCounter(const KsvBitBuffer* bb)
{
    return bb->bitCounter;
}

void KsvTools_BitBufferReadBytes(KsvBitBuffer* bb, std::uint8_t* destination, std::uint32_t n)
{
    const std::uint32_t index = bb->bitPosition >> 3;
    for (std::uint32_t i = 0; i < n; ++i)
        destination[i] = static_cast<std::uint8_t>(byteAt(bb, index + i));
    KsvTools_BitBufferPushForward(bb, 8 * n, kKsvBitRead);
}

void KsvTools_BitBufferFeed(KsvBitBuffer* bb, const std::uint8_t* input, std::uint32_t inputSize,
                            std::uint32_t* bytesLeft)
{
    bb->length = bb->size; // a fed ring is the caller's memory of its whole size
    const std::uint32_t freeBytes = (bb->sizeBits - static_cast<std::uint32_t>(bb->validBits)) / 8;
    const std::uint32_t count = std::min(freeBytes, *bytesLeft);
    const std::uint8_t* source = input + (inputSize - *bytesLeft);
    for (std::uint32_t i = 0; i < count; ++i) {
        bb->data[bb->writeIndex] = source[i];
        bb->writeIndex = (bb->writeIndex + 1) & (bb->size - 1);
    }
    bb->validBits = wrapAdd(bb->validBits, 8 * count);
    *bytesLeft -= count;
}

void KsvTools_BitBufferFetch(KsvBitBuffer* bb, std::uint8_t* destination, std::uint32_t* n)
{
    const std::uint32_t available = bb->validBits > 0 ? static_cast<std::uint32_t>(bb->validBits) / 8 : 0;
    const std::uint32_t count = std::min(*n, available);
    for (std::uint32_t i = 0; i < count; ++i) {
        destination[i] = static_cast<std::uint8_t>(byteAt(bb, bb->readIndex));
        bb->readIndex = (bb->readIndex + 1) & (bb->size - 1);
    }
    bb->validBits = wrapSub(bb->validBits, 8 * count);
    *n = count;
}
