#include "ksv/bit_buffer.h"

void KsvTools_BitReaderInit(KsvBitReader* br, const std::uint8_t* bytes, std::uint32_t size, std::int32_t validBits,
                            std::int32_t mode)
{
    KsvTools_BitBufferInit(&br->buffer, bytes, size, validBits);
    br->cache = 0;
    br->bitsInCache = 0;
    br->mode = mode;
}

void KsvTools_BitReaderSync(KsvBitReader* br)
{
    if (br->mode == kKsvBitRead)
        KsvTools_BitBufferPushBack(&br->buffer, br->bitsInCache, kKsvBitRead);
    else
        KsvTools_BitBufferPutBits(&br->buffer, br->cache & kKsvBitMask[br->bitsInCache], br->bitsInCache);
    br->cache = 0;
    br->bitsInCache = 0;
}

void KsvTools_BitReaderPushBack(KsvBitReader* br, std::uint32_t n)
{
    KsvTools_BitReaderSync(br);
    KsvTools_BitBufferPushBack(&br->buffer, n, br->mode);
}

void KsvTools_BitReaderSkipBits(KsvBitReader* br, std::uint32_t n)
{
    if (br->mode == kKsvBitRead && n < br->bitsInCache) {
        br->bitsInCache -= n;
        return;
    }
    KsvTools_BitReaderSync(br);
    KsvTools_BitBufferPushForward(&br->buffer, n, br->mode);
}

void KsvTools_BitReaderSeek(KsvBitReader* br, std::int32_t n)
{
    if (n < 0)
        KsvTools_BitReaderPushBack(br, 0u - static_cast<std::uint32_t>(n));
    else
        KsvTools_BitReaderSkipBits(br, static_cast<std::uint32_t>(n));
}

std::int32_t KsvTools_BitReaderGetValidBits(KsvBitReader* br)
{
    KsvTools_BitReaderSync(br);
    return br->buffer.validBits;
}

std::int32_t KsvTools_BitReaderGetFreeBits(const KsvBitReader* br)
{
    return KsvTools_BitBufferGetFreeBits(&br->buffer);
}
