#include <cmath>
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"

namespace {

double q31(std::int32_t x)
{
    return x / 2147483648.0;
}

TEST(FixedPoint, LogarithmAndPowerGiveTheirKnownValues)
{
    EXPECT_EQ(KsvTools_FixLog2(0x7FFFFFFF), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(KsvTools_FixLog2(0x40000000)), 0xFE036976u);
    EXPECT_EQ(static_cast<std::uint32_t>(KsvTools_FixLog2(0)), 0x80000001u);
    EXPECT_EQ(KsvTools_FixLog2(-5), 0);

    EXPECT_EQ(KsvTools_FixPow2(0), 0x7FFFFFFF);
    EXPECT_EQ(KsvTools_FixPow2(-0x2000000), 0x3FFE8000);
    EXPECT_EQ(KsvTools_FixPow2(0x1000000), 1);
    EXPECT_EQ(KsvTools_FixPow2(0x3E000000), 0x7FFFFFFF);
    EXPECT_EQ(KsvTools_FixPow2(-0x3E000000), 0);

    EXPECT_EQ(KsvTools_FixLog2Int(0), 0);
    EXPECT_EQ(KsvTools_FixLog2Int(193), 0);
    EXPECT_EQ(KsvTools_FixLog2Int(2), 0x2000000);
    EXPECT_NEAR(KsvTools_FixLog2Int(192) / 33554432.0, std::log2(192.0), 1e-7);
}

TEST(FixedPoint, LogarithmAndPowerFollowTheFormulaOverTheirRange)
{
    for (double x = 0.001; x < 1.0; x *= 1.37) {
        const auto fixed = static_cast<std::int32_t>(x * 2147483648.0);
        EXPECT_NEAR(KsvTools_FixLog2(fixed) / 33554432.0, std::log2(x), 0.01) << x;
    }
    for (double x = -20.0; x < 0.0; x += 0.77) {
        const auto fixed = static_cast<std::int32_t>(x * 33554432.0);
        EXPECT_NEAR(q31(KsvTools_FixPow2(fixed)) / std::exp2(x), 1.0, 2e-4) << x;
    }
}

TEST(FixedPoint, PowersOfMantissasFollowTheFormula)
{
    // 10^(-v / 80) for the concealment gain tables: base 10^(-0.25/20) in Q31 raised to v.
    for (int v : {1, 12, 40, 255}) {
        int s = 0;
        const std::int32_t m = KsvTools_FixPowNorm(0x7C5E4E02, 31, v, 0, &s);
        EXPECT_NEAR(m * std::exp2(-s), std::pow(10.0, -v / 80.0), 2e-3 * std::pow(10.0, -v / 80.0)) << v;
    }
    // 10^(63 x 0.25 / 20) for the dynamic range control.
    int s = 0;
    const std::int32_t m = KsvTools_FixPowNorm(0x50000000, 27, 63 * 0x0199999A, 31, &s);
    EXPECT_NEAR(m * std::exp2(-s), std::pow(10.0, 63 * 0.25 / 20.0), 0.02);
    const std::int32_t p = KsvTools_FixPow2Norm(-0x01000000, 25, &s);
    EXPECT_NEAR(p * std::exp2(-s), std::exp2(-0.5), 1e-4);
    const std::int32_t cube = KsvTools_FixPowInt(0x60000000, 31, 3, &s);
    EXPECT_NEAR(cube * std::exp2(-s), 0.75 * 0.75 * 0.75, 1e-6);
}

TEST(FixedPoint, SquareRootsAndDivisions)
{
    int e = 0;
    EXPECT_EQ(KsvTools_FixInvSqrtNorm(0, &e), 1);
    EXPECT_EQ(e, 1);
    const std::int32_t g = KsvTools_FixInvSqrtNorm(0x40000000, &e);
    EXPECT_NEAR(q31(g) * std::exp2(e), std::sqrt(2.0), 1e-4);
    for (double x = 1e-6; x < 1.0; x *= 2.3) {
        const auto fixed = static_cast<std::int32_t>(x * 2147483648.0);
        const std::int32_t inv = KsvTools_FixInvSqrtNorm(fixed, &e);
        EXPECT_NEAR(q31(inv) * std::exp2(e) * std::sqrt(x), 1.0, 3e-4) << x;
        EXPECT_NEAR(q31(KsvTools_FixSqrt(fixed)), std::sqrt(x), 1e-4) << x;
    }
    EXPECT_EQ(KsvTools_FixDivideQ31(12345, 12345), 0x7FFFFFFF);
    EXPECT_EQ(KsvTools_FixDivideQ31(1, 2), 0x40000000);
    EXPECT_NEAR(q31(KsvTools_FixDivideQ31(1000, 3000)), 1.0 / 3.0, 1e-4);
    EXPECT_EQ(KsvTools_FixDivideBits(-4, 8, 16), 0);
    const std::int32_t q = KsvTools_FixDivideNorm31(300, 7, &e);
    EXPECT_NEAR(q * std::exp2(-e), 300.0 / 7.0, 1e-6);
}

TEST(FixedPoint, RoundingFamily)
{
    struct Case {
        double value;
        std::int32_t floor, ceil, trunc, round;
    };
    // Values with 8 integer bits (23 fractional bits).
    for (const Case& c : {Case{2.5, 2, 3, 2, 3}, Case{-2.5, -3, -2, -2, -3}, Case{-2.25, -3, -2, -2, -2},
                          Case{1.75, 1, 2, 1, 2}, Case{3.0, 3, 3, 3, 3}}) {
        const auto a = static_cast<std::int32_t>(c.value * 8388608.0);
        EXPECT_EQ(KsvTools_FixFloorToInt(a, 8), c.floor) << c.value;
        EXPECT_EQ(KsvTools_FixCeilToInt(a, 8), c.ceil) << c.value;
        EXPECT_EQ(KsvTools_FixTruncToInt(a, 8), c.trunc) << c.value;
        EXPECT_EQ(KsvTools_FixRoundToInt(a, 8), c.round) << c.value;
        EXPECT_EQ(KsvTools_FixRound(a, 8), KsvFix_Shl(c.round, 23)) << c.value;
    }
    EXPECT_EQ(KsvTools_FixCeil(0x7FFFFFFF, 8), 0x7FFFFFFF);
    EXPECT_EQ(KsvTools_FixRescale(3, 2, 31), 3 << 29);
    EXPECT_EQ(KsvTools_FixRescale(0x300, 8, 0), 3);
    EXPECT_EQ(KsvTools_FixClz(0), 32);
    EXPECT_EQ(KsvTools_FixClz(-1), 0);
    EXPECT_EQ(KsvTools_FixClz(1), 31);
    EXPECT_EQ(KsvTools_FloatRoundToInt(-2.5f), -3);
}

TEST(FixedPoint, SineCosineAndHeadroom)
{
    const auto halfPi = static_cast<std::int32_t>(std::numbers::pi / 2 * 536870912.0);
    EXPECT_EQ(SbrDecoder_FixSin(halfPi), 32767 << 16);
    for (double angle = -3.1; angle < 3.1; angle += 0.13) {
        const auto fixed = static_cast<std::int32_t>(angle * 536870912.0);
        EXPECT_NEAR(q31(SbrDecoder_FixSin(fixed)), std::sin(angle), 4e-3) << angle;
        EXPECT_NEAR(q31(SbrDecoder_FixCos(fixed)), std::cos(angle), 4e-3) << angle;
    }
    const std::int32_t loud[3] = {5, 0x40000000, -7};
    const std::int32_t zero[2] = {0, 0};
    const std::int32_t small[2] = {-256, 255};
    EXPECT_EQ(SbrDecoder_FixHeadroom(loud, 3), 0);
    EXPECT_EQ(SbrDecoder_FixHeadroom(zero, 2), 31);
    EXPECT_EQ(SbrDecoder_FixHeadroom(small, 2), 23);
}

TEST(FixOps, WrapAndSaturateWithoutUndefinedBehaviour)
{
    EXPECT_EQ(KsvFix_Shl(-1, 31), INT32_MIN);
    EXPECT_EQ(KsvFix_Shl(1, 40), 0);
    EXPECT_EQ(KsvFix_ShlSat(0x40000000, 2), INT32_MAX);
    EXPECT_EQ(KsvFix_ShlSat(-0x40000000, 2), INT32_MIN);
    EXPECT_EQ(KsvFix_MulQ31(INT32_MIN, INT32_MIN), INT32_MIN);
    EXPECT_EQ(KsvFix_AddSat(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(KsvFix_Saturate16(40000), 32767);
    EXPECT_EQ(KsvFix_Norm(0), 31);
    EXPECT_EQ(KsvFix_Norm(-1), 31);
    EXPECT_EQ(KsvFix_Norm(1), 30);
    EXPECT_EQ(KsvFix_Norm(INT32_MIN), 0);
}

} // namespace
