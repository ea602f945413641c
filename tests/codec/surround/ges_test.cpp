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

} // namespace
