#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "guided_envelope_shaping.h"
#include "spatial_decoder.h"
#include "surround/mps_decoder.h"

namespace {

TEST(GuidedEnvelopeShaping, RatioOneLeavesSteadyNoiseAndRatioTwoRaisesTheSlotBySixDecibels)
{
    auto d = std::make_unique<MpsSpatialDecoder>();
    SpatialSpecificConfig c{};
    MpsConfig_SetDefault(&c, 48000, 32);
    c.matrixMode = 0;
    c.tempShapeConfig = 2;
    ASSERT_EQ(MpsSpatialDecoder_Init(d.get(), c, 0, 0), kMpsOk);
    auto rows = std::make_unique<MpsUpmixRows>();
    std::mt19937 random(8);
    std::normal_distribution<double> noise(0, 1 << 22);
    const std::int8_t enable[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    std::int32_t values[8] = {};
    auto slot = [&](std::int32_t value) {
        *rows = MpsUpmixRows{};
        for (int k = 0; k < 71; ++k) {
            rows->inRe[0][k] = rows->directRe[0][k] = static_cast<std::int32_t>(noise(random));
            rows->inIm[0][k] = rows->directIm[0][k] = static_cast<std::int32_t>(noise(random));
            rows->inRe[1][k] = static_cast<std::int32_t>(noise(random));
        }
        values[0] = value;
        const auto before = std::make_unique<MpsUpmixRows>(*rows);
        MpsGes_ApplySlot(&d->ges, d->setup, enable, values, rows.get());
        double in = 0, out = 0;
        for (int k = 6; k < 71; ++k) {
            in += static_cast<double>(before->directRe[0][k]) * before->directRe[0][k];
            out += static_cast<double>(rows->directRe[0][k]) * rows->directRe[0][k];
        }
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(rows->directRe[0][k], before->directRe[0][k]); // hybrid bands 0..5 are never scaled
        return 10 * std::log10(out / in);
    };
    constexpr std::int32_t kRatioOne = 16384 * 65536; // half the ratio, Q31
    for (int s = 0; s < 300; ++s)
        slot(kRatioOne);
    EXPECT_NEAR(slot(kRatioOne), 0.0, 0.1);
    EXPECT_NEAR(slot(0x7FFFFFFF), 6.02, 0.3);
}

TEST(GuidedEnvelopeShaping, TheFirstEnvelopesStartFromThePresetWeightedEnergy)
{
    // A fresh channel, one slot of constant bands 12..41: the weighted energy K is their energy, and the envelope
    // sqrt(K / L) with L = alphaShort x preset + (1 - alphaShort) x K, the preset 2^30 at 2^-18 of the squared
    // sample (downmix gain 1; a downmix gain of 2, shift 1, lowers it by 6 dB).
    const double alphaShort = 0x7B707280 / 2147483648.0;
    struct Case {
        int gainDmx;
        double preset;
        double energy;
    };
    for (const Case c : {Case{0, 0x1p48, 0x1p48}, Case{0, 0x1p48, 0x1p42}, Case{4, 0x1p46, 0x1p46}}) {
        SCOPED_TRACE(testing::Message() << c.gainDmx << " " << c.energy);
        auto d = std::make_unique<MpsSpatialDecoder>();
        SpatialSpecificConfig config{};
        MpsConfig_SetDefault(&config, 48000, 32);
        config.tempShapeConfig = 2;
        config.fixedGainDmx = c.gainDmx;
        ASSERT_EQ(MpsSpatialDecoder_Init(d.get(), config, 0, 0), kMpsOk);
        std::int32_t re[71] = {}, im[71] = {};
        const auto x = static_cast<std::int32_t>(std::sqrt(c.energy / 60));
        for (int k = 12; k < 42; ++k)
            re[k] = im[k] = x;
        const double k = 60.0 * x * x;
        const double expected = std::sqrt(k / (alphaShort * c.preset + (1 - alphaShort) * k));
        const MpsFloat envelope = MpsGes_Envelope(&d->ges.channels[0], re, im, 71);
        EXPECT_NEAR(MpsFloat_ToFixed(envelope, 24) / 16777216.0, expected, 0.01 * expected);
    }
}

} // namespace
