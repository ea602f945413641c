#pragma once

// Named wrapping and saturating integer helpers: every shift, product and sum of the fixed-point code that
// could overflow goes through one of these, so that nothing relies on undefined behaviour.

#include <algorithm>
#include <bit>
#include <cstdint>

/// Two's-complement wrap of a 64-bit value to 32 bits.
constexpr std::int32_t KsvFix_Wrap32(std::int64_t x)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x)));
}

/// Left shift that wraps like the machine's (shift counts of 32 or more give 0).
constexpr std::int32_t KsvFix_Shl(std::int32_t x, int n)
{
    return n >= 32 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << n);
}

/// Arithmetic right shift; counts of 32 or more give the sign.
constexpr std::int32_t KsvFix_Shr(std::int32_t x, int n)
{
    return x >> std::min(n, 31);
}

/// Shift by a signed count: left for positive, right for negative, each limited to 31 and wrapping.
constexpr std::int32_t KsvFix_ShiftWrap(std::int32_t x, int n)
{
    return n >= 0 ? KsvFix_Shl(x, std::min(n, 31)) : KsvFix_Shr(x, -n);
}

/// The nearest 32-bit value. Values in range, the common case, take one comparison.
constexpr std::int32_t KsvFix_Saturate32(std::int64_t x)
{
    const auto narrow = static_cast<std::int32_t>(x);
    if (narrow == x)
        return narrow;
    return x < 0 ? INT32_MIN : INT32_MAX;
}

constexpr std::int16_t KsvFix_Saturate16(std::int32_t x)
{
    const auto narrow = static_cast<std::int16_t>(x);
    if (narrow == x)
        return narrow;
    return x < 0 ? INT16_MIN : INT16_MAX;
}

/// Left shift that saturates instead of wrapping (counts limited to 31; negative counts shift right).
constexpr std::int32_t KsvFix_ShlSat(std::int32_t x, int n)
{
    if (n <= 0)
        return KsvFix_Shr(x, -n);
    return KsvFix_Saturate32(static_cast<std::int64_t>(x) << std::min(n, 31));
}

constexpr std::int32_t KsvFix_AddSat(std::int32_t a, std::int32_t b)
{
    return KsvFix_Saturate32(static_cast<std::int64_t>(a) + b);
}

constexpr std::int32_t KsvFix_SubSat(std::int32_t a, std::int32_t b)
{
    return KsvFix_Saturate32(static_cast<std::int64_t>(a) - b);
}

constexpr std::int32_t KsvFix_AddWrap(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t KsvFix_SubWrap(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

/// The high word of the 64-bit product.
constexpr std::int32_t KsvFix_MulHigh(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * b) >> 32);
}

/// Q31 product: the high word of the 64-bit product, doubled (wrapping only for -1 x -1).
constexpr std::int32_t KsvFix_MulQ31(std::int32_t a, std::int32_t b)
{
    return KsvFix_Shl(KsvFix_MulHigh(a, b), 1);
}

/// Redundant sign bits: the left shift that keeps the value's sign (31 for 0 and -1).
constexpr int KsvFix_Norm(std::int32_t x)
{
    const auto folded = static_cast<std::uint32_t>(x ^ (x >> 31));
    return std::countl_zero(folded) - 1;
}

/// Absolute value as unsigned, defined for INT32_MIN.
constexpr std::uint32_t KsvFix_AbsU(std::int32_t x)
{
    return x < 0 ? 0u - static_cast<std::uint32_t>(x) : static_cast<std::uint32_t>(x);
}
