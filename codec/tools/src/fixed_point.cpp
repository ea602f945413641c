#include "ksv/fixed_point.h"

#include <array>
#include <cmath>

#include "ksv/fix_ops.h"

namespace {

// Series of ln(1 - x) = -x - x^2/2 - x^3/3 - x^4/4 - x^5/5, Q15.
constexpr std::int32_t kLogSeries[5] = {-32767, -16384, -10923, -8192, -6554};
// Series of 2^f - 1: ln2, ln2^2/2, ln2^3/6, ln2^4/24, ln2^5/120, Q15.
constexpr std::int32_t kPowSeries[5] = {22713, 7872, 1819, 315, 44};

constexpr std::int32_t kMinusInfinity = INT32_MIN + 1; // 0x80000001
constexpr std::int32_t kOne = INT32_MAX;
constexpr std::int32_t kInvLn2Minus1 = 0x7154764F; // 1/ln2 - 1 in Q32
constexpr std::int32_t kQ25Limit = 0x3E000000;     // 31.0 in Q25
constexpr std::int32_t kSqrt2Half = 0x5A827980;    // sqrt(2)/2 in Q31

std::int32_t series(const std::int32_t (&w)[5], std::int32_t a)
{
    std::int32_t acc = 0;
    std::int32_t p = a;
    for (std::int32_t coefficient : w) {
        acc = KsvFix_AddWrap(acc, KsvFix_MulHigh(KsvFix_Shl(coefficient, 16), p));
        p = KsvFix_MulQ31(p, a);
    }
    return acc;
}

// log2(i) in Q25 for i = 0..192; entry 0 is never returned.
const std::array<std::int32_t, 193>& log2IntTable()
{
    static const std::array<std::int32_t, 193> table = [] {
        std::array<std::int32_t, 193> t{};
        t[0] = kMinusInfinity;
        for (int i = 1; i <= 192; ++i)
            t[i] = static_cast<std::int32_t>(std::lround(std::log2(static_cast<double>(i)) * 33554432.0));
        return t;
    }();
    return table;
}

// 1/sqrt((128 + i) / 256) in Q30, truncated, i = 0..127.
const std::array<std::int32_t, 128>& invSqrtTable()
{
    static const std::array<std::int32_t, 128> table = [] {
        std::array<std::int32_t, 128> t{};
        for (int i = 0; i < 128; ++i)
            t[i] = static_cast<std::int32_t>(
                std::floor(1073741824.0L / std::sqrt(static_cast<long double>(128 + i) / 256.0L)));
        return t;
    }();
    return table;
}

} // namespace

std::int32_t KsvTools_FixLog2(std::int32_t x)
{
    if (x < 0)
        return 0;
    if (x == 0)
        return kMinusInfinity;
    const int n = KsvFix_Norm(x);
    const std::int32_t m = KsvFix_Shl(x, n);
    const std::int32_t acc = series(kLogSeries, kOne - m); // ln(m) in Q30
    const std::int32_t log2 = KsvFix_AddWrap(acc, KsvFix_MulHigh(acc, kInvLn2Minus1)) >> 5;
    return KsvFix_AddWrap(log2, KsvFix_Shl(-n, 25));
}

void KsvTools_FixLog2Vector(const std::int32_t* source, std::int32_t* destination, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = KsvTools_FixLog2(source[i]);
}

std::int32_t KsvTools_FixLog2Int(int i)
{
    return i >= 1 && i <= 192 ? log2IntTable()[static_cast<std::size_t>(i)] : 0;
}

std::int32_t KsvTools_FixLog2Norm(std::int32_t a, int b, int* n)
{
    const int k = KsvFix_Norm(a);
    const std::int32_t d = KsvTools_FixLog2(KsvFix_Shl(a, k));
    const std::int32_t e = 31 - k - b;
    const int bits = KsvFix_Norm(e);
    *n = bits;
    if (bits < 25)
        return KsvFix_AddWrap(KsvFix_Shl(e, bits), d >> (25 - bits));
    return KsvFix_AddWrap(KsvFix_Shl(e, bits), KsvFix_Shl(d, bits - 25));
}

std::int32_t KsvTools_FixPow2(std::int32_t x)
{
    if (x == 0 || x >= kQ25Limit)
        return kOne;
    if (x <= -kQ25Limit)
        return 0;
    std::int32_t f;
    std::int32_t base;
    if (x > 0) {
        f = KsvFix_Shl(x & 0x1FFFFFF, 6);
        base = 1 << (x >> 25);
    } else {
        f = kOne - KsvFix_Shl((-x) & 0x1FFFFFF, 6);
        base = 0x40000000 >> ((-x) >> 25);
    }
    const std::int32_t p = KsvFix_Shl(series(kPowSeries, f), 1) >> 16; // 2^f - 1 in Q15
    const std::int64_t high = static_cast<std::int64_t>(base >> 16) * 2 * p;
    const std::int64_t low = (static_cast<std::int64_t>(base & 0xFFFF) * p + 0x4000) >> 15;
    return KsvFix_Wrap32(base + high + low);
}

void KsvTools_FixPow2Vector(const std::int32_t* source, std::int32_t* destination, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = KsvTools_FixPow2(source[i]);
}

std::int32_t KsvTools_FixPow2Norm(std::int32_t x, int b, int* s)
{
    std::int32_t h;
    std::int64_t f;
    if (b >= 32) {
        h = 0;
        f = KsvFix_Shr(x, b - 31);
    } else {
        h = x >> b;
        const std::uint32_t fraction = static_cast<std::uint32_t>(x) - (static_cast<std::uint32_t>(h) << b);
        f = static_cast<std::int64_t>(static_cast<std::uint64_t>(fraction) << (31 - b));
        f &= 0xFFFFFFFF;
        if (f >= 0x80000000)
            f -= 0x100000000;
    }
    if (f > 0) {
        h = KsvFix_AddWrap(h, 1);
        f -= 0x80000000;
    }
    *s = 31 - h;
    return KsvTools_FixPow2(static_cast<std::int32_t>(f) >> 6);
}

std::int32_t KsvTools_FixPowNorm(std::int32_t a, int b, std::int32_t y, int d, int* s)
{
    int n = 0;
    const std::int32_t log = KsvTools_FixLog2Norm(a, b, &n);
    const int f = y == INT32_MIN ? 0 : KsvFix_Norm(static_cast<std::int32_t>(KsvFix_AbsU(y)));
    const std::int32_t product = KsvFix_MulQ31(log, KsvFix_Shl(y, f));
    return KsvTools_FixPow2Norm(product, f + n + d - 31, s);
}

std::int32_t KsvTools_FixPowInt(std::int32_t a, int b, int n, int* s)
{
    if (n == 0) {
        *s = 31;
        return kOne;
    }
    if (a == 0) {
        *s = 0;
        return 0;
    }
    const int k = KsvFix_Norm(a);
    const std::int32_t m = KsvFix_Shl(a, k);
    const int count = n < 0 ? -n : n;
    std::int32_t product = m;
    int shift = 31 + count * (k + b - 31);
    for (int i = 1; i < count; ++i) {
        product = KsvFix_MulQ31(product, m);
        const int renorm = KsvFix_Norm(product);
        product = KsvFix_Shl(product, renorm);
        shift += renorm;
    }
    if (n < 0) {
        // 1 / (p x 2^-shift) = (2^30 / p) x 2^(shift - 30), the quotient a Q31 fraction.
        const std::int32_t q = KsvTools_FixDivideBits(0x40000000, product >> 1 > 0 ? product : 1, 16);
        *s = 61 - shift;
        return q;
    }
    *s = shift;
    return product;
}

std::int32_t KsvTools_FixInvSqrtNorm(std::int32_t x, int* e)
{
    if (x == 0) {
        *e = 1;
        return 1;
    }
    if (x < 0)
        return 0;
    const int n = KsvFix_Norm(x);
    const std::int32_t m = KsvFix_Shl(x, n);
    int exponent = n + 2;
    std::int32_t g = invSqrtTable()[static_cast<std::size_t>((m >> 23) & 0x7F)];
    const std::int32_t mg2 = KsvFix_MulHigh(KsvFix_MulHigh(g, g), m); // m g^2 in Q27
    g = KsvFix_AddWrap(g, KsvFix_Shl(KsvFix_MulHigh(0x8000000 - mg2, g), 4));
    if (exponent & 1)
        g = KsvFix_Shl(KsvFix_MulHigh(g, kSqrt2Half), 2);
    *e = exponent >> 1;
    return g;
}

std::int32_t KsvTools_FixSqrt(std::int32_t x)
{
    int e = 0;
    const std::int32_t g = KsvTools_FixInvSqrtNorm(x, &e);
    const std::int64_t scaled = e >= 1 ? static_cast<std::int64_t>(x) << (e - 1) : static_cast<std::int64_t>(x);
    return KsvFix_Wrap32(((scaled * g) >> 32) * 4);
}

std::int32_t KsvTools_FixDivideBits(std::int32_t a, std::int32_t b, int n)
{
    std::int64_t rest = a >> 1;
    const std::int64_t divisor = b >> 1;
    if (rest == 0)
        return 0;
    std::uint32_t q = 0;
    for (int i = 0; i < n - 1; ++i) {
        rest *= 2;
        q *= 2;
        if (rest >= divisor) {
            rest -= divisor;
            q += 1;
        }
    }
    return static_cast<std::int32_t>(n >= 32 ? q : q << (32 - n));
}

static std::int32_t divideNorm(std::int32_t a, std::int32_t b, int* e, int bits)
{
    if (a == 0) {
        *e = 31;
        return 0;
    }
    const int na = KsvFix_Norm(a);
    const int nb = b == 0 ? 0 : KsvFix_Norm(b);
    *e = na - nb + 30;
    return KsvTools_FixDivideBits(KsvFix_Shl(a, na) >> 1, KsvFix_Shl(b, nb), bits);
}

std::int32_t KsvTools_FixDivideNorm16(std::int32_t a, std::int32_t b, int* e)
{
    return divideNorm(a, b, e, 16);
}

std::int32_t KsvTools_FixDivideNorm31(std::int32_t a, std::int32_t b, int* e)
{
    return divideNorm(a, b, e, 31);
}

std::int32_t KsvTools_FixDivideQ31(std::int32_t a, std::int32_t b)
{
    int e = 0;
    const std::int32_t q = KsvTools_FixDivideNorm16(a, b, &e);
    if (q == 0x40000000 && e == 30)
        return kOne;
    return e < 31 ? KsvFix_Shl(q, 31 - e) : KsvFix_Shr(q, e - 31);
}

std::int32_t KsvTools_FixMulNorm(std::int32_t a, std::int32_t b, int* e)
{
    if (a == 0 || b == 0) {
        *e = 31;
        return 0;
    }
    const int na = KsvFix_Norm(a);
    const int nb = KsvFix_Norm(b);
    *e = na + nb;
    return KsvFix_MulQ31(KsvFix_Shl(a, na), KsvFix_Shl(b, nb));
}

std::int32_t KsvTools_FixMulQ15(std::int32_t a, std::int32_t b)
{
    return KsvFix_Wrap32((static_cast<std::int64_t>(a) * b + 0x4000) >> 15);
}

std::int32_t KsvTools_FixMac16(std::int32_t acc, std::int32_t b, std::int32_t y)
{
    const auto low = static_cast<std::int16_t>(b & 0xFFFF);
    return KsvFix_Wrap32(acc + ((static_cast<std::int64_t>(low) * y) >> 16));
}

int KsvTools_FixClz(std::int32_t x)
{
    if (x < 0)
        return 0;
    return std::countl_zero(static_cast<std::uint32_t>(x));
}

namespace {

int fractionBits(int integerBits)
{
    return std::clamp(31 - integerBits, 0, 31);
}

std::int32_t fractionOf(std::int32_t a, int s)
{
    return s == 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(a) & ((1u << s) - 1));
}

} // namespace

std::int32_t KsvTools_FixFloorToInt(std::int32_t a, int b)
{
    return a >> fractionBits(b);
}

std::int32_t KsvTools_FixFloor(std::int32_t a, int b)
{
    const int s = fractionBits(b);
    return KsvFix_Shl(a >> s, s);
}

std::int32_t KsvTools_FixCeilToInt(std::int32_t a, int b)
{
    const int s = fractionBits(b);
    return (a >> s) + (fractionOf(a, s) != 0 ? 1 : 0);
}

std::int32_t KsvTools_FixCeil(std::int32_t a, int b)
{
    const int s = fractionBits(b);
    if (fractionOf(a, s) == 0)
        return a;
    const std::int64_t up = (static_cast<std::int64_t>(a >> s) + 1) << s;
    return up > INT32_MAX ? kOne : static_cast<std::int32_t>(up);
}

std::int32_t KsvTools_FixTruncToInt(std::int32_t a, int b)
{
    const int s = fractionBits(b);
    if (a < 0 && fractionOf(a, s) != 0)
        return static_cast<std::int32_t>((static_cast<std::int64_t>(a) + (std::int64_t{1} << s)) >> s);
    return a >> s;
}

std::int32_t KsvTools_FixTrunc(std::int32_t a, int b)
{
    const int s = fractionBits(b);
    return KsvFix_Shl(KsvTools_FixTruncToInt(a, b), s);
}

std::int32_t KsvTools_FixRoundToInt(std::int32_t a, int b)
{
    const int s = fractionBits(b);
    if (s == 0)
        return a;
    if (a == kOne)
        return (kOne >> s) + 1;
    const std::int64_t half = std::int64_t{1} << (s - 1);
    if (a >= 0)
        return static_cast<std::int32_t>((static_cast<std::int64_t>(a) + half) >> s);
    if (fractionOf(a, s) == half)
        return a >> s;
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) + half) >> s);
}

std::int32_t KsvTools_FixRound(std::int32_t a, int b)
{
    const int s = fractionBits(b);
    const std::int64_t rounded = static_cast<std::int64_t>(KsvTools_FixRoundToInt(a, b)) << s;
    if (a >= 0 && rounded > INT32_MAX)
        return kOne;
    return KsvFix_Wrap32(rounded);
}

std::int32_t KsvTools_FloatRoundToInt(float x)
{
    if (x == 0.0f)
        return 0;
    return static_cast<std::int32_t>(std::lround(x));
}

std::int32_t KsvTools_FixRescale(std::int32_t a, int b, int y)
{
    if (y >= b)
        return KsvFix_Shl(a, std::min(y - b, 31));
    return KsvFix_Shr(a, std::min(b - y, 31));
}
