#include <array>
#include <cmath>
#include <numbers>

#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"

namespace {

constexpr int kQuarter = 480;
constexpr std::int32_t kAngleToIndex = 0x4C64F59; // 960 / pi x 2^18: index = angle (Q29) x 960 / pi, rounded

const std::array<std::int16_t, kQuarter + 1>& sineTable()
{
    static const std::array<std::int16_t, kQuarter + 1> table = [] {
        std::array<std::int16_t, kQuarter + 1> t{};
        for (int j = 0; j <= kQuarter; ++j) {
            const long value = std::lround(32768.0 * std::sin(std::numbers::pi * j / 960.0));
            t[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(std::min(value, 32767L));
        }
        return t;
    }();
    return table;
}

int angleIndex(std::int32_t angle)
{
    const std::int64_t scaled = (static_cast<std::int64_t>(angle) * kAngleToIndex) >> 32;
    return static_cast<int>((scaled * 2 + 0x8000) >> 16);
}

std::int32_t entry(int j)
{
    return sineTable()[static_cast<std::size_t>(j)];
}

// The complement stands for the negative value, one least significant bit below the exact negation.
std::int32_t toQ31(std::int32_t value16)
{
    return KsvFix_Shl(value16, 16);
}

} // namespace

const std::int16_t* KsvTools_SineTable960()
{
    return sineTable().data();
}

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
