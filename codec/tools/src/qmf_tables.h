#pragma once

#include <cstdint>

/// The QMF window c[i] of ISO/IEC 14496-3 as round(32768 c): row r holds c[r + 128 k], k = 0..4. With
/// c[640 - i] = c[i] for i not a multiple of 128, rows 0..64 give every coefficient.
extern const std::int16_t kKsvQmfWindowRows[65][5];

/// Modulation twiddles, Q15: cos and sin(pi (2i + 1) / 128) for 64 bands, of 3 pi (2i + 1) / 256 for 32.
extern const std::int16_t kKsvQmfCos64[64];
extern const std::int16_t kKsvQmfSin64[64];
extern const std::int16_t kKsvQmfCos32[32];
extern const std::int16_t kKsvQmfSin32[32];

/// cos and sin(pi (2i + 1) / 256), Q15: the rotation that makes the 32-band complex synthesis the inverse
/// of the 32-band complex analysis.
extern const std::int16_t kKsvQmfPhaseCos32[32];
extern const std::int16_t kKsvQmfPhaseSin32[32];
