#pragma once

// Level arithmetic of the envelope adjuster: positive values as a normalised Q31 mantissa and an
// exponent, with reciprocals and square roots looked up by the 8 bits below the mantissa's leading one.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "ksv/fix_ops.h"

namespace codec::sbr {

/// A positive level mantissa x 2^exponent, the mantissa read as a Q31 fraction and kept in [0.5, 1) (0
/// for a level of zero).
struct SbrLevel {
    std::int32_t mantissa = 0;
    std::int32_t exponent = 0;
};

inline constexpr SbrLevel kSbrLevelOne{0x40000000, 1};

namespace level {

inline constexpr std::int32_t kLargestExponent = 1000;

constexpr std::uint32_t isqrt(std::uint64_t x)
{
    std::uint64_t r = 0;
    for (std::uint64_t bit = std::uint64_t{1} << 62; bit != 0; bit >>= 2) {
        if (x >= r + bit) {
            x -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return static_cast<std::uint32_t>(r);
}

/// round(32767 / (1 + (i + 1) / 256)): the reciprocal of a mantissa 1.i (Q15, read as 0.5 to 1).
inline constexpr std::array<std::int16_t, 256> kReciprocal = [] {
    std::array<std::int16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((32767 * 256 + (257 + i) / 2) / (257 + i));
    return t;
}();

/// round(32767 x sqrt((1 + (i + 1) / 256) / 2)): the square root of a mantissa 0.5 x 1.i (Q15).
inline constexpr std::array<std::int16_t, 256> kSqrt = [] {
    std::array<std::int16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        // 32767^2 x (257 + i) / 512, rounded to the nearest integer root.
        const std::uint64_t square = std::uint64_t{32767} * 32767 * static_cast<std::uint64_t>(257 + i);
        const std::uint32_t root = isqrt(square * 4 / 512); // twice the root, for rounding
        t[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((root + 1) / 2);
    }
    return t;
}();

inline constexpr std::int32_t kSqrtHalf = 0x5A82799A;

inline SbrLevel normalise(std::int32_t mantissa, std::int32_t exponent)
{
    if (mantissa <= 0)
        return SbrLevel{};
    const int n = KsvFix_Norm(mantissa);
    return SbrLevel{KsvFix_Shl(mantissa, n), std::max(exponent - n, -kLargestExponent)};
}

} // namespace level

/// value x 2^exponent, value >= 0.
inline SbrLevel SbrLevel_FromInt64(std::int64_t value, int exponent)
{
    if (value <= 0)
        return SbrLevel{};
    const int bits = 64 - std::countl_zero(static_cast<std::uint64_t>(value));
    // value = m / 2^31 x 2^bits with m in [2^30, 2^31).
    const auto m = static_cast<std::int32_t>(bits > 31 ? value >> (bits - 31) : value << (31 - bits));
    return SbrLevel{m, exponent + bits};
}

/// a + b, aligned to the larger exponent.
inline SbrLevel SbrEnv_AddLevels(SbrLevel a, SbrLevel b)
{
    if (a.mantissa == 0)
        return b;
    if (b.mantissa == 0)
        return a;
    if (a.exponent < b.exponent)
        std::swap(a, b);
    const int d = a.exponent - b.exponent;
    const std::int32_t sum = (a.mantissa >> 1) + (d >= 31 ? 0 : (b.mantissa >> 1) >> d);
    return level::normalise(sum, a.exponent + 1);
}

inline SbrLevel SbrLevel_Multiply(SbrLevel a, SbrLevel b)
{
    if (a.mantissa == 0 || b.mantissa == 0)
        return SbrLevel{};
    return level::normalise(KsvFix_MulQ31(a.mantissa, b.mantissa),
                            std::min(a.exponent + b.exponent, level::kLargestExponent));
}

/// numerator / denominator by the reciprocal table, indexed by the 8 bits below the denominator's leading
/// one; a power of two divides exactly, and a zero denominator gives the largest level.
inline SbrLevel SbrEnv_DivideLevels(SbrLevel numerator, SbrLevel denominator)
{
    if (numerator.mantissa == 0)
        return SbrLevel{};
    if (denominator.mantissa == 0)
        return SbrLevel{0x40000000, level::kLargestExponent};
    const int exponent = numerator.exponent - denominator.exponent;
    if (denominator.mantissa == 0x40000000)
        return SbrLevel{numerator.mantissa,
                        std::clamp(exponent + 1, -level::kLargestExponent, level::kLargestExponent)};
    // 1 / d with d = mantissa / 2^31 in [0.5, 1): twice the table's Q15 value.
    const std::int32_t reciprocal =
        level::kReciprocal[static_cast<std::size_t>((denominator.mantissa >> 22) & 0xFF)] * 65536;
    const std::int32_t q = KsvFix_MulHigh(numerator.mantissa, reciprocal); // half the quotient's mantissa, Q30
    return level::normalise(q, std::clamp(exponent + 2, -level::kLargestExponent, level::kLargestExponent));
}

/// The square root by the table: an odd exponent takes a factor sqrt(1/2) and is rounded up before it is
/// halved. A level of zero gives mantissa 0 at exponent -16.
inline SbrLevel SbrEnv_SqrtLevel(SbrLevel a)
{
    if (a.mantissa <= 0)
        return SbrLevel{0, -16};
    std::int32_t m = level::kSqrt[static_cast<std::size_t>((a.mantissa >> 22) & 0xFF)] * 65536;
    std::int32_t e = a.exponent;
    if ((e & 1) != 0) {
        m = KsvFix_MulQ31(m, level::kSqrtHalf);
        e += 1;
    }
    return level::normalise(m, e / 2);
}

/// The square root re-expressed at a given exponent: an integer r with root = r x 2^-exponent, saturated.
inline std::int32_t SbrEnv_SqrtLevel(SbrLevel a, int exponent);

/// Each stored gain and the new gain of a band brought to one exponent, the larger of the two, as Q31
/// mantissas (the stored levels are normalised, so the smaller one loses the least precision).
inline void SbrEnv_AlignFilterGains(const SbrLevel* stored, const SbrLevel* current, int count,
                                    std::int32_t* storedMantissa, std::int32_t* currentMantissa, int* exponent)
{
    for (int j = 0; j < count; ++j) {
        const SbrLevel a = stored[j];
        const SbrLevel b = current[j];
        const int e = a.mantissa == 0 ? b.exponent : b.mantissa == 0 ? a.exponent : std::max(a.exponent, b.exponent);
        storedMantissa[j] = a.mantissa == 0 ? 0 : KsvFix_Shr(a.mantissa, std::min(e - a.exponent, 31));
        currentMantissa[j] = b.mantissa == 0 ? 0 : KsvFix_Shr(b.mantissa, std::min(e - b.exponent, 31));
        exponent[j] = e;
    }
}

inline bool SbrLevel_Less(SbrLevel a, SbrLevel b)
{
    if (a.mantissa == 0 || b.mantissa == 0)
        return a.mantissa == 0 && b.mantissa != 0;
    return a.exponent != b.exponent ? a.exponent < b.exponent : a.mantissa < b.mantissa;
}

/// The level as an integer times 2^-exponent, saturated to 32 bits.
inline std::int32_t SbrLevel_ToFixed(SbrLevel a, int exponent)
{
    if (a.mantissa == 0)
        return 0;
    // mantissa x 2^(a.exponent - 31) x 2^exponent
    return KsvFix_ShlSat(a.mantissa, std::clamp(a.exponent - 31 + exponent, -62, 62));
}

inline std::int32_t SbrEnv_SqrtLevel(SbrLevel a, int exponent)
{
    return SbrLevel_ToFixed(SbrEnv_SqrtLevel(a), exponent);
}

} // namespace codec::sbr
