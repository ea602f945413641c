#pragma once

// Bounded bit reader over one surround payload: past its end it gives zeros and remembers the overrun.

#include <cstdint>

#include "ksv/bit_buffer.h"

struct MpsBitReader {
    KsvBitReader reader;
    std::int32_t totalBits;
};

inline void MpsBits_Init(MpsBitReader* r, const std::uint8_t* bytes, std::int32_t validBits)
{
    r->totalBits = validBits > 0 ? validBits : 0;
    // An empty payload gets no memory at all: the bit buffer would take a buffer without valid bits as a ring
    // of its whole size.
    KsvTools_BitReaderInit(&r->reader, r->totalBits > 0 ? bytes : nullptr, kKsvLinearBufferSize, r->totalBits,
                           kKsvBitRead);
}

/// Up to 24 bits, most significant first.
inline std::uint32_t MpsBits_Read(MpsBitReader* r, int n)
{
    return n == 0 ? 0 : KsvTools_BitReaderReadBits(&r->reader, static_cast<std::uint32_t>(n));
}

inline std::int32_t MpsBits_Left(MpsBitReader* r)
{
    return KsvTools_BitReaderGetValidBits(&r->reader);
}

inline std::int32_t MpsBits_Position(MpsBitReader* r)
{
    return r->totalBits - MpsBits_Left(r);
}

inline bool MpsBits_Overrun(MpsBitReader* r)
{
    return MpsBits_Left(r) < 0;
}

/// Moves to an absolute bit position of the payload (forwards or backwards).
inline void MpsBits_SeekTo(MpsBitReader* r, std::int32_t position)
{
    KsvTools_BitReaderSeek(&r->reader, position - MpsBits_Position(r));
}

inline void MpsBits_ByteAlign(MpsBitReader* r)
{
    const std::int32_t position = MpsBits_Position(r);
    MpsBits_SeekTo(r, (position + 7) & ~7);
}
