#pragma once

// Interpolation of matrix coefficients between the previous parameter set and the current one: previous x w1 +
// current x w, for Q31 weights w and w1 = 1 - w.

#include <algorithm>
#include <cstdint>

#include "ksv/fix_ops.h"

/// Q31 coefficients; saturating.
inline std::int32_t MpsBlend32(std::int32_t previous, std::int32_t current, std::int32_t w, std::int32_t w1)
{
    return KsvFix_Saturate32(2 *
                             (static_cast<std::int64_t>(KsvFix_MulHigh(previous, w1)) + KsvFix_MulHigh(w, current)));
}

/// Q15 coefficients; saturating.
inline std::int16_t MpsBlend16(std::int16_t previous, std::int16_t current, std::int32_t w, std::int32_t w1)
{
    const std::int64_t sum =
        ((static_cast<std::int64_t>(previous) * w1) >> 16) + ((static_cast<std::int64_t>(current) * w) >> 16);
    return KsvFix_Saturate16(
        static_cast<std::int32_t>(std::clamp<std::int64_t>((2 * sum) >> 16, INT32_MIN, INT32_MAX)));
}
