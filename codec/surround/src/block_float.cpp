#include "block_float.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace {

int bitLength(std::uint64_t x)
{
    return static_cast<int>(std::bit_width(x));
}

std::uint64_t magnitude(std::int64_t x)
{
    return x < 0 ? static_cast<std::uint64_t>(-(x + 1)) + 1 : static_cast<std::uint64_t>(x);
}

/// x >> n for any n >= 0 (arithmetic).
std::int64_t shiftDown(std::int64_t x, int n)
{
    return n >= 63 ? (x < 0 ? -1 : 0) : x >> n;
}

} // namespace

MpsFloat MpsFloat_From(std::int64_t x, int e)
{
    if (x == 0)
        return kMpsFloatZero;
    const int shift = bitLength(magnitude(x)) - 31;
    if (shift > 0)
        return {static_cast<std::int32_t>(x >> shift), e + shift};
    return {static_cast<std::int32_t>(x * (std::int64_t{1} << -shift)), e + shift};
}

MpsFloat MpsFloat_Mul(MpsFloat a, MpsFloat b)
{
    return MpsFloat_From(static_cast<std::int64_t>(a.m) * b.m, a.e + b.e);
}

MpsFloat MpsFloat_Add(MpsFloat a, MpsFloat b)
{
    if (a.m == 0)
        return b;
    if (b.m == 0)
        return a;
    // Both mantissas widened by 31 bits, the smaller operand aligned to the larger exponent.
    const int e = std::max(a.e, b.e);
    const std::int64_t x = shiftDown(static_cast<std::int64_t>(a.m) << 31, e - a.e);
    const std::int64_t y = shiftDown(static_cast<std::int64_t>(b.m) << 31, e - b.e);
    return MpsFloat_From(shiftDown(x, 1) + shiftDown(y, 1), e - 30);
}

MpsFloat MpsFloat_Sub(MpsFloat a, MpsFloat b)
{
    return MpsFloat_Add(a, {b.m == INT32_MIN ? INT32_MAX : -b.m, b.e});
}

MpsFloat MpsFloat_Div(MpsFloat a, MpsFloat b)
{
    if (b.m == 0 || a.m == 0)
        return kMpsFloatZero;
    return MpsFloat_From((static_cast<std::int64_t>(a.m) << 31) / b.m, a.e - b.e - 31);
}

MpsFloat MpsFloat_Sqrt(MpsFloat a)
{
    if (a.m <= 0)
        return kMpsFloatZero;
    // sqrt(m x 2^e) with an even exponent: the mantissa widened to 62 or 61 bits, then an integer square root.
    const bool odd = (a.e & 1) != 0;
    const std::uint64_t x = static_cast<std::uint64_t>(a.m) << (odd ? 31 : 32);
    const int e = (a.e - (odd ? 31 : 32)) / 2;
    std::uint64_t root = 0;
    for (std::uint64_t bit = std::uint64_t{1} << 31; bit != 0; bit >>= 1) {
        const std::uint64_t trial = root | bit;
        if (trial * trial <= x)
            root = trial;
    }
    return MpsFloat_From(static_cast<std::int64_t>(root), e);
}

bool MpsFloat_Less(MpsFloat a, MpsFloat b)
{
    return MpsFloat_Sub(a, b).m < 0;
}

std::int32_t MpsFloat_ToFixed(MpsFloat a, int fractionBits)
{
    if (a.m == 0)
        return 0;
    const int shift = a.e + fractionBits;
    if (shift >= 0) {
        if (shift >= 1)
            return a.m > 0 ? INT32_MAX : INT32_MIN;
        return a.m;
    }
    return static_cast<std::int32_t>(shiftDown(a.m, -shift));
}
