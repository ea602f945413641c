#pragma once

// ISO/IEC 11172-3 and ISO/IEC 13818-3, subclause 2.4.2.3: Layer II bit rates in kbit/s by bitrate_index,
// for ID 0 (lower sampling frequencies) and ID 1 (MPEG-1); 0 (free format) and 15 (forbidden) have none.

#include <cstdint>

inline constexpr std::int32_t kLayer2BitRateKbps[2][16] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
};
