#pragma once

// MPEG Surround side information carried in the ancillary field of a Layer II frame.

#include <cstdint>

#include "ksv/bit_buffer.h"

inline constexpr int kLayer2MaxSurroundPayload = 1023;

struct Layer2SurroundPayload {
    std::uint8_t bytes[1 + kLayer2MaxSurroundPayload]; ///< the 4-bit payload type in byte 0, then the payload
    std::int32_t bits;                                 ///< including the type byte; 0 when none was found
};

enum class SurroundSearch { None, Found, CrcMismatch };

/// Searches the ancillary field (its start as the reader's valid bits, its length in bytes) for a payload.
/// Candidates that do not fit the field are skipped; after a CRC mismatch no payload is handed over.
/// The reader is left where it was.
SurroundSearch Layer2Surround_Extract(KsvBitReader* reader, std::int32_t fieldStartValidBits, std::int32_t fieldBytes,
                                      Layer2SurroundPayload* payload);
