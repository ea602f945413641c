#include <cmath>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "dequantisation.h"
#include "parameter_mapping.h"
#include "spatial_decoder.h"
#include "surround/mps_decoder.h"
#include "upmix_matrix.h"

namespace {

// Output vectors of the trees (tree order) and PCM channels: L R C LFE Ls Rs.
constexpr int kVectorOfChannel[3][6] = {{0, 1, 2, 3, 4, 5}, {0, 2, 4, 5, 1, 3}, {0, 2, 4, 5, 1, 3}};

struct Upmix {
    std::unique_ptr<MpsSpatialDecoder> d = std::make_unique<MpsSpatialDecoder>();
    std::unique_ptr<MpsSpatialFrame> f = std::make_unique<MpsSpatialFrame>();
    int tree;
    Upmix(int treeConfig, int realMode, int matrixMode = 0) : tree(treeConfig)
    {
        SpatialSpecificConfig c{};
        MpsConfig_SetDefault(&c, 48000, 32);
        c.matrixMode = matrixMode;
        if (tree != 2) {
            c.treeConfig = tree;
            c.numInChan = 1;
            c.numOttBoxes = 5;
            c.numTttBoxes = 0;
            c.ottBands[0] = 0;
            c.ottBands[tree == 0 ? 4 : 2] = 28;
        }
        EXPECT_EQ(MpsSpatialDecoder_Init(d.get(), c, realMode, 0), kMpsOk);
        *f = MpsSpatialFrame{};
        f->numParamSets = 1;
        f->paramSlot[0] = 31;
        EXPECT_EQ(MpsSpatialDecoder_MapFrameParameters(d->setup, *f, &d->params), kMpsOk); // every set "default"
    }
    std::int32_t calc() { return MpsSpatialDecoder_CalcMatrices(d->setup, d->params, 0, &d->matrices); }
    /// The direct gain from downmix channel `input` to a PCM channel in band k: sum over the direct vectors.
    double gain(int channel, int input, int k = 5) const
    {
        const MpsMatrices& m = d->matrices;
        const int out = kVectorOfChannel[tree][channel];
        double sum = 0;
        for (int v = 0; v < (tree == 2 ? 3 : 1); ++v)
            sum += m.m2Real[out][v][k] / 32768.0 * (m.m1Real[v][input][k] / 268435456.0);
        return sum;
    }
};

TEST(UpmixMatrix, DequantisationTablesMatchTheStandardsValues)
{
    const std::int16_t c1[16] = {0,    184,  328,  583,   1036,  1840,  2595,  3654,
                                 5129, 7159, 9880, 12120, 14682, 17486, 20381, 23170};
    for (int i = 0; i < 16; ++i) {
        std::int32_t a = 0, b = 0;
        MpsDequant_CldGains(i, &a, &b);
        EXPECT_EQ(a >> 16, c1[i]) << i;
    }
    struct Energy {
        int i, j;
        std::int16_t v[4];
    };
    for (const Energy& e : {Energy{0, 7, {0, 0, 6144, 6144}}, Energy{15, 0, {0, 8689, 6144, 4344}},
                            Energy{15, 15, {7094, 7094, 5017, 5017}}, Energy{15, 30, {8689, 0, 4344, 6144}},
                            Energy{30, 0, {8689, 12288, 4344, 0}}, Energy{30, 15, {12288, 12288, 0, 0}},
                            Energy{30, 30, {12288, 8689, 0, 4344}}}) {
        std::int32_t out[4];
        MpsDequant_TttEnergy(e.i, e.j, out);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(out[v] >> 16, e.v[v]) << e.i << " " << e.j << " " << v;
    }
    EXPECT_EQ(MpsDequant_Cpc(0) >> 16, -8192);
    EXPECT_EQ(MpsDequant_Cpc(50) >> 16, 12288);
    // Table R keeps H11 + H21 at 5/6 where table P falls below it.
    EXPECT_EQ(MpsDequant_TableR(15, 7), 13653);
    EXPECT_EQ(MpsDequant_TableR(15, 0), MpsDequant_TableP(15, 0));
    std::int32_t m = 0;
    EXPECT_EQ(MpsDequant_AdgGain(15, &m), 1);
    EXPECT_EQ(m >> 16, 16384);
}

TEST(UpmixMatrix, PanningOfTheTreesInBothProcessingModes)
{
    struct Case {
        const char* what;
        int tree;
        int box, cld; // a CLD index set on one box (-1: defaults only)
        double expected[6];
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {"5-1-5 defaults", 0, -1, 0, {h, h, 0, 0, 0, 0}},
        {"5-1-5 variant 2 defaults", 1, -1, 0, {h, h, 0, 0, 0, 0}},
        {"box 3 at +10 dB", 0, 3, 20, {std::sqrt(10.0 / 11), std::sqrt(1.0 / 11), 0, 0, 0, 0}},
        {"box 0 at -150 dB", 0, 0, 0, {0, 0, 0, 0, h, h}},
        {"box 1 at -150 dB", 0, 1, 0, {0, 0, 1, 0, 0, 0}},
    };
    for (int realMode = 0; realMode < 2; ++realMode) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (realMode ? " real" : " complex"));
            Upmix u(c.tree, realMode);
            if (c.box >= 0)
                for (int k = 0; k < 28; ++k)
                    u.d->params.cldIndex[c.box][0][k] = static_cast<std::int8_t>(c.cld);
            ASSERT_EQ(u.calc(), kMpsOk);
            for (int ch = 0; ch < 6; ++ch)
                EXPECT_NEAR(u.gain(ch, 0), c.expected[ch], 2e-4) << "channel " << ch;
        }
        // 5-2-5, both CPCs 0 (index 20) and equal inputs: L = R = 1/3, C = sqrt(2) 2/3.
        Upmix u(2, realMode);
        for (int k = 0; k < 28; ++k)
            u.d->params.tttCpc1Index[0][k] = u.d->params.tttCpc2Index[0][k] = 20;
        ASSERT_EQ(u.calc(), kMpsOk);
        const double expected[6] = {1.0 / 3, 1.0 / 3, 2 * std::sqrt(2.0) / 3, 0, 0, 0};
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_NEAR(u.gain(ch, 0) + u.gain(ch, 1), expected[ch], 2e-4) << "channel " << ch;
        EXPECT_EQ(u.d->matrices.m1RowMode[5], kMpsRowCopy2OverTtt);
    }
}

TEST(UpmixMatrix, RefusedModesAndResidualBands)
{
    Upmix matrixMode(2, 1, 1); // the default configuration: matrix mode with TTT mode 1
    EXPECT_EQ(matrixMode.calc(), kMpsBadTree);
    EXPECT_EQ(matrixMode.d->matrices.m2Layout, nullptr);
    Upmix energy(2, 1);
    energy.d->setup.config.tttModeLow = 2;
    EXPECT_EQ(energy.calc(), kMpsBadTree);
    // A residual band of box 1: H12 and H22 are +1 and -1 exactly.
    Upmix residual(2, 0);
    residual.d->setup.residualBands[1] = 4;
    ASSERT_EQ(residual.calc(), kMpsOk);
    EXPECT_EQ(residual.d->matrices.m2Real[0][3][3], 32767);
    EXPECT_EQ(residual.d->matrices.m2Real[1][3][3], -32768);
    EXPECT_NE(residual.d->matrices.m2Real[0][3][4], 32767);
}

} // namespace
