#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "ec_writer.h"
#include "low_power_borders.h"
#include "spatial_decoder.h"
#include "spatial_frame.h"
#include "surround/mps_decoder.h"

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

namespace {

/// A 5-2-5 frame (one set, smoothing off) whose box 1 sends parameter bands 0..16 to the left and 17..27 to the
/// left surround channel; every other element default.
std::vector<std::uint8_t> splitFrame()
{
    mpstest::BitWriter w;
    w.put(0, 1); // fixed framing
    w.put(0, 3); // one set
    w.put(1, 1); // independent
    const auto defaults = [&] { w.put(0, 2); };
    defaults(); // box 0 CLD
    mpstest::EcRead read;
    read.strideCode = 0;
    read.data.type = 0;
    read.data.bands = 28;
    read.data.scheme = mpstest::Scheme::Pcm;
    read.data.values[0].assign(28, 15);
    for (int b = 17; b < 28; ++b)
        read.data.values[0][static_cast<std::size_t>(b)] = -15;
    EXPECT_TRUE(mpstest::writeEcData(w, {{3}, {read}}));
    for (int element = 0; element < 6; ++element) // box 2 CLD, ICC of boxes 1 and 2, CPC 1, CPC 2, TTT ICC
        defaults();
    w.put(0, 2); // smoothing
    w.align();
    return w.bytes();
}

/// Energy of x at frequency f (Hz, 48 kHz) over samples from..end (a Goertzel filter with a Hann window).
double energyAt(const std::vector<double>& x, double f, std::size_t from)
{
    const double omega = 2 * std::numbers::pi * f / 48000;
    double re = 0, im = 0;
    const std::size_t n = x.size() - from;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        re += w * x[from + i] * std::cos(omega * static_cast<double>(i));
        im -= w * x[from + i] * std::sin(omega * static_cast<double>(i));
    }
    return re * re + im * im;
}

/// Output channel `channel` for a tone of `freq` Hz on the left downmix, just below the QMF border at 4500 Hz
/// that parts parameter bands 16 and 17; with `corrected` false the border list is emptied.
std::vector<double> toneOutput(bool corrected, int channel, double freq)
{
    auto d = std::make_unique<MpsSpatialDecoder>();
    SpatialSpecificConfig config{};
    MpsConfig_SetDefault(&config, 48000, 32);
    config.matrixMode = 0;
    EXPECT_EQ(MpsSpatialDecoder_Init(d.get(), config, 1, 0), kMpsOk);
    if (!corrected)
        d->borders.count = 0;
    const std::vector<std::uint8_t> frame = splitFrame();
    constexpr int kBlock = 2048;
    std::vector<std::int16_t> in(2 * kBlock), out(6 * kBlock);
    std::vector<double> result;
    for (int block = 0; block < 24; ++block) {
        for (int i = 0; i < kBlock; ++i) {
            const double t = static_cast<double>(block * kBlock + i);
            in[static_cast<std::size_t>(2 * i)] =
                static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * freq * t / 48000)));
            in[static_cast<std::size_t>(2 * i + 1)] = 0;
        }
        std::int32_t bits = 0;
        EXPECT_EQ(MpsDecoder_ParseFrame(d.get(), config, frame.data(), static_cast<std::int32_t>(frame.size()), &bits),
                  kMpsOk);
        EXPECT_EQ(MpsSpatialDecoder_ApplyTimeDomain(d.get(), in.data(), 2, out.data(), kBlock, 0, 1), kMpsOk);
        for (int i = 0; i < kBlock; ++i)
            result.push_back(out[static_cast<std::size_t>(6 * i + channel)]);
    }
    return result;
}

TEST(LowPowerBorders, EqualisingAnAliasedBorderRemovesTheMirrorImage)
{
    // Left and left surround take the parameter bands on either side of the border at 4500 Hz at full and at no
    // gain. Real-valued banks then leave the tone's mirror image about the border (9000 Hz - f) as loud as the tone;
    // equalised coefficients cancel it.
    const std::size_t from = 4 * 2048;
    for (const int channel : {0, 4})
        for (const double f : {4460.0, 4480.0}) {
            SCOPED_TRACE(testing::Message() << "channel " << channel << ", " << f << " Hz");
            const auto with = toneOutput(true, channel, f);
            const auto without = toneOutput(false, channel, f);
            const double imageWith = 10 * std::log10(energyAt(with, 9000 - f, from) / energyAt(with, f, from));
            const double imageWithout = 10 * std::log10(energyAt(without, 9000 - f, from) / energyAt(without, f, from));
            EXPECT_LT(imageWith, -80.0);
            EXPECT_GT(imageWithout, -10.0);
        }
}

} // namespace
