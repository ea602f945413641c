#include "codec/transport/interim_bit_reader.h"

void KsvTools_BitBufferInit(KsvBitBuffer* buffer, const std::uint8_t* bytes, std::uint32_t size,
                            std::uint32_t validBits)
{
    buffer->validBits = static_cast<std::int32_t>(validBits);
    buffer->bitCounter = 0;
    buffer->bitPosition = 0;
    buffer->data = bytes;
    buffer->size = size;
    buffer->sizeInBits = validBits;
}

std::uint32_t KsvTools_BitBufferGetBits(KsvBitBuffer* buffer, int n)
{
    if (n == 0)
        return 0;
    std::uint64_t word = 0;
    const std::uint32_t position = buffer->bitPosition;
    const std::uint32_t end = buffer->sizeInBits;
    std::uint32_t byte = position >> 3;
    for (int i = 0; i < 5; ++i, ++byte) {
        word <<= 8;
        if (8 * static_cast<std::uint64_t>(byte) < end)
            word |= buffer->data[byte];
    }
    // Bits at or past the end read as 0, including those of a partly valid last byte.
    const std::uint32_t offset = position & 7;
    std::uint32_t value = static_cast<std::uint32_t>((word << (24 + offset)) >> (64 - n));
    if (static_cast<std::uint64_t>(position) + n > end) {
        const std::uint32_t beyond = position >= end ? static_cast<std::uint32_t>(n) : position + n - end;
        value = beyond >= 32 ? 0 : value & ~((1u << beyond) - 1);
    }
    buffer->bitPosition += n;
    buffer->bitCounter += n;
    buffer->validBits -= n;
    return value;
}

void KsvTools_BitBufferPushBack(KsvBitBuffer* buffer, std::uint32_t n)
{
    buffer->bitPosition -= n;
    buffer->bitCounter -= n;
    buffer->validBits += static_cast<std::int32_t>(n);
}

void KsvTools_BitBufferPushForward(KsvBitBuffer* buffer, std::uint32_t n)
{
    buffer->bitPosition += n;
    buffer->bitCounter += n;
    buffer->validBits -= static_cast<std::int32_t>(n);
}

void KsvTools_BitReaderInit(KsvBitReader* reader, const std::uint8_t* bytes, std::uint32_t size,
                            std::uint32_t validBits)
{
    KsvTools_BitBufferInit(&reader->buffer, bytes, size, validBits);
    reader->cacheWord = 0;
    reader->bitsInCache = 0;
}

std::uint32_t KsvTools_BitReaderReadBits(KsvBitReader* reader, int n)
{
    if (n == 0)
        return 0;
    if (static_cast<std::uint32_t>(n) > reader->bitsInCache) {
        const int refill = 31 - static_cast<int>(reader->bitsInCache);
        reader->cacheWord = (reader->cacheWord << refill) | KsvTools_BitBufferGetBits(&reader->buffer, refill);
        reader->bitsInCache = 31;
    }
    reader->bitsInCache -= n;
    return (reader->cacheWord >> reader->bitsInCache) & ((1u << n) - 1);
}

void KsvTools_BitReaderSync(KsvBitReader* reader)
{
    KsvTools_BitBufferPushBack(&reader->buffer, reader->bitsInCache);
    reader->bitsInCache = 0;
    reader->cacheWord = 0;
}

void KsvTools_BitReaderPushBack(KsvBitReader* reader, std::uint32_t n)
{
    KsvTools_BitReaderSync(reader);
    KsvTools_BitBufferPushBack(&reader->buffer, n);
}

void KsvTools_BitReaderSkipBits(KsvBitReader* reader, std::uint32_t n)
{
    if (n < reader->bitsInCache) {
        reader->bitsInCache -= n;
        return;
    }
    KsvTools_BitReaderSync(reader);
    KsvTools_BitBufferPushForward(&reader->buffer, n);
}

void KsvTools_BitReaderSeek(KsvBitReader* reader, std::int32_t n)
{
    if (n < 0)
        KsvTools_BitReaderPushBack(reader, static_cast<std::uint32_t>(-static_cast<std::int64_t>(n)));
    else
        KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(n));
}

std::int32_t KsvTools_BitReaderGetValidBits(KsvBitReader* reader)
{
    KsvTools_BitReaderSync(reader);
    return reader->buffer.validBits;
}
