#include <algorithm>
#include <cstdint>

#include "ksv/fft.h"
#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"

namespace {

constexpr int kQuarter = 480;
constexpr std::int32_t kAngleToIndex = 0x4C64F59; // 960 / pi x 2^18: index = angle (Q29) x 960 / pi, rounded

int angleIndex(std::int32_t angle)
{
    const std::int64_t scaled = (static_cast<std::int64_t>(angle) * kAngleToIndex) >> 32;
    return static_cast<int>((scaled * 2 + 0x8000) >> 16);
}

/// sin(pi j / 960), j = 0..480, Q15: the DCT's quarter-wave table of 480.
std::int32_t entry(int j)
{
    static const std::int16_t* const table = KsvTools_QuarterSineTable(kQuarter);
    return table[j];
}

// The complement stands for the negative value, one least significant bit below the exact negation.
std::int32_t toQ31(std::int32_t value16)
{
    return KsvFix_Shl(value16, 16);
}

} // namespace

std::int32_t SbrDecoder_FixSin(std::int32_t angle)
{
    const int i = angleIndex(angle);
    if (i >= 0 && i < kQuarter)
        return toQ31(entry(i));
    if (i >= kQuarter)
        return toQ31(entry(std::max(0, 960 - i)));
    if (i >= -kQuarter)
        return toQ31(~entry(-i));
    return toQ31(~entry(std::max(0, 960 + i)));
}

std::int32_t SbrDecoder_FixCos(std::int32_t angle)
{
    const int i = std::abs(angleIndex(angle));
    if (i <= kQuarter)
        return toQ31(entry(kQuarter - i));
    return toQ31(~entry(std::min(kQuarter, i - kQuarter)));
}

int SbrDecoder_FixHeadroom(const std::int32_t* v, int n)
{
    std::int32_t folded = 0;
    for (int k = 0; k < n; ++k)
        folded |= v[k] ^ (v[k] >> 31);
    return KsvFix_Norm(folded);
}
