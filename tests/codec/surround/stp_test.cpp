#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "spatial_decoder.h"
#include "subband_temporal_processing.h"
#include "surround/mps_decoder.h"

namespace {

struct Stp {
    std::unique_ptr<MpsSpatialDecoder> d = std::make_unique<MpsSpatialDecoder>();
    std::unique_ptr<MpsUpmixRows> rows = std::make_unique<MpsUpmixRows>();
    MpsStpState state;
    std::mt19937 random{3};
    Stp()
    {
        SpatialSpecificConfig c{};
        MpsConfig_SetDefault(&c, 48000, 32);
        c.matrixMode = 0;
        c.tempShapeConfig = 1;
        EXPECT_EQ(MpsSpatialDecoder_Init(d.get(), c, 0, 0), kMpsOk);
        MpsStp_Create(&state);
    }
    /// Noise of the given amplitudes in the direct and diffuse rows of every channel.
    void fill(double direct, double diffuse)
    {
        std::normal_distribution<double> noise(0, 1);
        for (int o = 0; o < 6; ++o)
            for (int k = 0; k < 71; ++k) {
                rows->directRe[o][k] = static_cast<std::int32_t>(direct * noise(random));
                rows->directIm[o][k] = static_cast<std::int32_t>(direct * noise(random));
                rows->diffuseRe[o][k] = static_cast<std::int32_t>(diffuse * noise(random));
                rows->diffuseIm[o][k] = static_cast<std::int32_t>(diffuse * noise(random));
            }
    }
};

TEST(SubbandTemporalProcessing, WithoutEnablesTheDiffusePartIsAddedAsItIs)
{
    Stp t;
    const std::int8_t off[8] = {};
    for (int slot = 0; slot < 40; ++slot) {
        t.fill(1 << 20, 1 << 19);
        const auto before = std::make_unique<MpsUpmixRows>(*t.rows);
        MpsSpatialDecoder_ApplyStp(&t.state, t.d->setup, off, t.rows.get());
        for (int o = 0; o < 6; ++o)
            for (int k = 0; k < 71; ++k) {
                ASSERT_EQ(t.rows->directRe[o][k], before->directRe[o][k] + before->diffuseRe[o][k]);
                ASSERT_EQ(t.rows->directIm[o][k], before->directIm[o][k] + before->diffuseIm[o][k]);
            }
    }
}

TEST(SubbandTemporalProcessing, GainsFollowTheDownmixAgainstTheDiffuseEnvelopeWithinTheirLimits)
{
    const std::int8_t on[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // A silent downmix: the shaped channels' gains fall to their lower limit, 0.3546.
    Stp silent;
    for (int slot = 0; slot < 200; ++slot) {
        silent.fill(0, 1 << 20);
        MpsSpatialDecoder_ApplyStp(&silent.state, silent.d->setup, on, silent.rows.get());
    }
    EXPECT_NEAR(silent.state.scale[0] / double(1 << 29), 23240 / 65536.0, 1e-3);
    EXPECT_NEAR(silent.state.scale[5] / double(1 << 29), 1.0, 1e-3); // the LFE is not shaped
    // A loud downmix over a silent diffuse part: the upper limit, 2.82.
    Stp loud;
    for (int slot = 0; slot < 200; ++slot) {
        loud.fill(1 << 24, 0);
        MpsSpatialDecoder_ApplyStp(&loud.state, loud.d->setup, on, loud.rows.get());
    }
    EXPECT_NEAR(loud.state.scale[0] / double(1 << 29), 184812 / 65536.0, 1e-3);
}

} // namespace
