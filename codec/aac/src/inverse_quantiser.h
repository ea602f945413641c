#pragma once

#include <cstdint>

namespace codec::aac {

constexpr int kMaxQuantisedValue = 8191;

/// |x|^(4/3) = mantissa x 2^(exponent - 30), mantissa normalised to [2^30, 2^31), for x = 1..8191.
struct Pow43 {
    std::uint32_t mantissa;
    std::int8_t exponent;
};

const Pow43* AacDecoder_Pow43Table();

/// 2^(r/4) x 2^30 for r = 0..3.
extern const std::int32_t kPow2QuarterQ30[4];

} // namespace codec::aac
