#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "low_power_borders.h"
#include "spatial_decoder.h"

namespace {

/// A 28-band set-up's band mapping, as the spatial decoder builds it.
std::unique_ptr<MpsSpatialDecoder> realDecoder()
{
    auto d = std::make_unique<MpsSpatialDecoder>();
    SpatialSpecificConfig config{};
    MpsConfig_SetDefault(&config, 48000, 32);
    EXPECT_EQ(MpsSpatialDecoder_Init(d.get(), config, 1, 0), 0);
    return d;
}

TEST(LowPowerBorders, EveryParameterBandChangeFromHybridBand14IsABorder)
{
    const auto d = realDecoder();
    const MpsBorderState& b = d->borders;
    ASSERT_GT(b.count, 5);
    for (int i = 0; i < b.count; ++i) {
        const int lo = b.band[i] + 7;
        EXPECT_GE(lo + 1, 14);
        EXPECT_NE(d->setup.paramBandOfHybridBand[lo], d->setup.paramBandOfHybridBand[lo + 1]) << "border " << i;
    }
    int expected = 0;
    for (int k = 14; k < kMpsHybridBands; ++k)
        expected += d->setup.paramBandOfHybridBand[k] != d->setup.paramBandOfHybridBand[k - 1] ? 1 : 0;
    EXPECT_EQ(b.count, expected);
}

TEST(LowPowerBorders, TheAliasingSignOfABorderDecidesItsFlag)
{
    // x(t) alternating in sign gives a negative lag-one correlation, which marks borders below an even QMF band;
    // a steady x(t) marks the odd ones. Silence marks none.
    struct Case {
        const char* name;
        int pattern; // 0 silence, 1 steady, 2 alternating
        int flaggedParity;
    };
    for (const Case c : {Case{"silence", 0, -1}, Case{"steady", 1, 1}, Case{"alternating", 2, 0}}) {
        SCOPED_TRACE(c.name);
        const auto d = realDecoder();
        std::int32_t in[2][kMpsMaxHybridBands] = {};
        for (int t = 0; t < 32; ++t) {
            const std::int32_t v = c.pattern == 0 ? 0 : (c.pattern == 2 && t % 2 == 1 ? -1 : 1) * (1 << 24);
            for (int k = 0; k < kMpsHybridBands; ++k)
                in[0][k] = in[1][k] = v;
            MpsLowPower_DetectAliasing(&d->borders, in, 2, t == 0, t == 31, 0);
        }
        for (int i = 0; i < d->borders.count; ++i)
            EXPECT_EQ(d->borders.flags[i][2] != 0, d->borders.band[i] % 2 == c.flaggedParity) << "border " << i;
    }
}

TEST(LowPowerBorders, FlaggedBordersTakeTheMeanOfTheirTwoBands)
{
    const auto d = realDecoder();
    MpsBorderState& b = d->borders;
    const std::int8_t* bandOf = d->setup.paramBandOfHybridBand;
    std::int32_t previous[kMpsMaxParamBands];
    std::int32_t current[kMpsMaxParamBands];
    for (int p = 0; p < kMpsMaxParamBands; ++p) {
        previous[p] = 1000000 * p;
        current[p] = 2000000 * p;
    }
    const int i = 2;
    const int lo = b.band[i] + 7;
    b.flags[i][0] = 0; // the previous set's decision
    b.flags[i][1] = 1; // the current set's decision
    std::int32_t coefficients[kMpsMaxHybridBands] = {};
    // w = 1: the current coefficients alone; with the flag set both bands take their mean.
    MpsLowPower_BorderCoeffs(b, bandOf, 0, previous, current, 0x7FFFFFFF, 0, coefficients);
    const double expected = (current[bandOf[lo]] + current[bandOf[lo + 1]]) / 2.0;
    EXPECT_NEAR(coefficients[lo], expected, 4);
    EXPECT_NEAR(coefficients[lo + 1], expected, 4);
    // w = 0: the previous coefficients, whose decision is clear: each band keeps its own.
    MpsLowPower_BorderCoeffs(b, bandOf, 0, previous, current, 0, 0x7FFFFFFF, coefficients);
    EXPECT_NEAR(coefficients[lo], previous[bandOf[lo]], 4);
    EXPECT_NEAR(coefficients[lo + 1], previous[bandOf[lo + 1]], 4);
    // An unflagged border elsewhere keeps the table values.
    const int other = b.band[i + 2] + 7;
    EXPECT_NEAR(coefficients[other], previous[bandOf[other]], 4);
}

} // namespace
