#pragma once

#include <cstdint>

// Bit buffer and cached bit reader over caller-owned bytes. Reads past the valid bits deliver 0 bits
// and drive the valid-bit count negative; memory past the given length is never touched.
struct KsvBitBuffer {
    std::int32_t validBits = 0;
    std::uint32_t bitCounter = 0;
    std::uint32_t bitPosition = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t sizeInBits = 0;
};

struct KsvBitReader {
    std::uint32_t cacheWord = 0;
    std::uint32_t bitsInCache = 0;
    KsvBitBuffer buffer;
};

void KsvTools_BitBufferInit(KsvBitBuffer* buffer, const std::uint8_t* bytes, std::uint32_t size,
                            std::uint32_t validBits);
std::uint32_t KsvTools_BitBufferGetBits(KsvBitBuffer* buffer, int n);
void KsvTools_BitBufferPushBack(KsvBitBuffer* buffer, std::uint32_t n);
void KsvTools_BitBufferPushForward(KsvBitBuffer* buffer, std::uint32_t n);

void KsvTools_BitReaderInit(KsvBitReader* reader, const std::uint8_t* bytes, std::uint32_t size,
                            std::uint32_t validBits);
std::uint32_t KsvTools_BitReaderReadBits(KsvBitReader* reader, int n);
void KsvTools_BitReaderSync(KsvBitReader* reader);
void KsvTools_BitReaderPushBack(KsvBitReader* reader, std::uint32_t n);
void KsvTools_BitReaderSkipBits(KsvBitReader* reader, std::uint32_t n);
void KsvTools_BitReaderSeek(KsvBitReader* reader, std::int32_t n);
std::int32_t KsvTools_BitReaderGetValidBits(KsvBitReader* reader);
