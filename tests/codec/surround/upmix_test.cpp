#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "parameter_mapping.h"
#include "spatial_decoder.h"
#include "surround/mps_decoder.h"
#include "upmix.h"

namespace {

/// A spatial decoder set up for tree 0 with every parameter at its default.
struct Tree0 {
    std::unique_ptr<MpsSpatialDecoder> d = std::make_unique<MpsSpatialDecoder>();
    std::unique_ptr<MpsUpmixRows> rows = std::make_unique<MpsUpmixRows>();
    explicit Tree0(int realMode)
    {
        SpatialSpecificConfig c{};
        MpsConfig_SetDefault(&c, 48000, 32);
        c.treeConfig = 0;
        c.numInChan = 1;
        c.numOttBoxes = 5;
        c.numTttBoxes = 0;
        c.ottBands[0] = 0;
        c.ottBands[4] = 28;
        EXPECT_EQ(MpsSpatialDecoder_Init(d.get(), c, realMode, 0), kMpsOk);
        MpsSpatialFrame f{};
        f.numParamSets = 1;
        f.paramSlot[0] = 31;
        EXPECT_EQ(MpsSpatialDecoder_MapFrameParameters(d->setup, f, &d->params), kMpsOk);
    }
    void box3(int cld, int icc)
    {
        for (int k = 0; k < 28; ++k) {
            d->params.cldIndex[3][0][k] = static_cast<std::int8_t>(cld);
            d->params.iccIndex[3][0][k] = static_cast<std::int8_t>(icc);
        }
        ASSERT_EQ(MpsSpatialDecoder_CalcMatrices(d->setup, d->params, 0, &d->matrices), kMpsOk);
    }
    /// One slot of the upmix; the outputs are direct + diffuse.
    void slot(std::mt19937& random, std::int32_t w)
    {
        std::normal_distribution<double> noise(0, 1 << 22);
        for (int k = 0; k < 71; ++k) {
            rows->inRe[0][k] = static_cast<std::int32_t>(noise(random));
            rows->inIm[0][k] = static_cast<std::int32_t>(noise(random));
        }
        MpsUpmix_ApplyPreMatrix(d.get(), w, rows.get());
        ASSERT_EQ(MpsUpmix_Decorrelate(d.get(), rows.get()), kMpsOk);
        MpsUpmix_ApplyPostMatrix(d.get(), w, rows.get());
    }
    double out(int channel, int k) const
    {
        return static_cast<double>(rows->directRe[channel][k]) + rows->diffuseRe[channel][k];
    }
};

TEST(Upmix, FullCorrelationPansTheDownmixAndInterpolatesBetweenSets)
{
    for (int realMode = 0; realMode < 2; ++realMode) {
        SCOPED_TRACE(realMode ? "real" : "complex");
        Tree0 t(realMode);
        t.box3(15, 0); // 0 dB, ICC 1: L = R = 0.7071 x input, nothing diffuse
        std::mt19937 random(1);
        t.slot(random, 0x7FFFFFFF);
        for (int k = 0; k < 71; ++k) {
            const double x = t.rows->inRe[0][k];
            EXPECT_NEAR(t.out(0, k), std::sqrt(0.5) * x, 1e-3 * std::abs(x) + 64) << k;
            EXPECT_NEAR(t.out(1, k), std::sqrt(0.5) * x, 1e-3 * std::abs(x) + 64) << k;
            EXPECT_EQ(t.rows->diffuseRe[0][k], 0);
            EXPECT_NEAR(t.out(4, k), 0, 64);
        }
        // Half way from these matrices to box 3 at +10 dB: L = (0.7071 + 0.9535) / 2.
        MpsUpmix_SaveMatrices(t.d.get());
        t.box3(20, 0);
        t.slot(random, 0x40000000);
        for (int k = 0; k < 71; ++k) {
            const double x = t.rows->inRe[0][k];
            EXPECT_NEAR(t.out(0, k), (std::sqrt(0.5) + std::sqrt(10.0 / 11)) / 2 * x, 2e-3 * std::abs(x) + 64) << k;
        }
    }
}

TEST(Upmix, ZeroCoherenceDecorrelatesLeftAndRightAndKeepsThePower)
{
    for (int realMode = 0; realMode < 2; ++realMode) {
        SCOPED_TRACE(realMode ? "real" : "complex");
        Tree0 t(realMode);
        t.box3(15, 5); // ICC index 5: coherence 0
        std::mt19937 random(2);
        double l2 = 0, r2 = 0, lr = 0, x2 = 0;
        for (int s = 0; s < 1500; ++s) {
            t.slot(random, 0x7FFFFFFF);
            if (s < 100)
                continue;
            for (int k = 12; k < 71; ++k) {
                l2 += t.out(0, k) * t.out(0, k);
                r2 += t.out(1, k) * t.out(1, k);
                lr += t.out(0, k) * t.out(1, k);
                x2 += static_cast<double>(t.rows->inRe[0][k]) * t.rows->inRe[0][k];
            }
        }
        EXPECT_LT(std::abs(lr) / std::sqrt(l2 * r2), 0.3);
        EXPECT_NEAR(10 * std::log10((l2 + r2) / x2), 0.0, 2.0);
    }
}

TEST(Upmix, SmoothingBlendsOnlyTheFlaggedBands)
{
    Tree0 t(0);
    t.box3(15, 0);
    MpsUpmix_SaveMatrices(t.d.get());
    t.box3(20, 0);
    const std::int16_t previous = t.d->upmixHistory.m2Real[0][0][5];
    const std::int16_t current = t.d->matrices.m2Real[0][0][5];
    // Smoothing time 64 slots, 32 elapsed: half way, in band 5 only.
    t.d->params.paramSlot[0] = 31;
    t.d->params.smoothTime[0] = 64;
    std::memset(t.d->params.smoothFlag[0], 0, sizeof(t.d->params.smoothFlag[0]));
    t.d->params.smoothFlag[0][5] = 1;
    t.d->upmixHistory.smoothReferenceSlot = 31; // a whole frame of 32 slots ago
    MpsUpmix_SmoothMatrices(t.d.get(), 0);
    EXPECT_NEAR(t.d->matrices.m2Real[0][0][5], (previous + current) / 2.0, 2);
    EXPECT_EQ(t.d->matrices.m2Real[0][0][6], current);
    EXPECT_EQ(t.d->upmixHistory.smoothReferenceSlot, 31);
}

} // namespace
