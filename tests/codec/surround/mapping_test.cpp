#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "parameter_mapping.h"
#include "spatial_decoder.h"
#include "surround/mps_decoder.h"

namespace {

struct Fixture {
    std::unique_ptr<MpsSpatialDecoder> d = std::make_unique<MpsSpatialDecoder>();
    std::unique_ptr<MpsSpatialFrame> f = std::make_unique<MpsSpatialFrame>();
    explicit Fixture(int tree = 2, int quantMode = 0)
    {
        SpatialSpecificConfig c{};
        MpsConfig_SetDefault(&c, 48000, 32);
        if (tree != 2) {
            c.treeConfig = tree;
            c.numInChan = 1;
            c.numOttBoxes = 5;
            c.numTttBoxes = 0;
            c.ottBands[0] = 0;
            c.ottBands[tree == 0 ? 4 : 2] = 28;
        }
        c.quantMode = quantMode;
        EXPECT_EQ(MpsSpatialDecoder_Init(d.get(), c, 1, 0), kMpsOk);
        *f = MpsSpatialFrame{};
        f->numParamSets = 1;
        f->paramSlot[0] = 31;
    }
    /// Sets of one CLD row: data modes, and per read set a constant value, its coarse flag and stride.
    void cld(int row, std::initializer_list<int> modes, std::initializer_list<int> values, int coarse = 0,
             int stride = 0)
    {
        int i = 0;
        for (int m : modes)
            f->modes[0].mode[row][i++] = static_cast<std::int8_t>(m);
        int k = 0;
        for (int v : values) {
            for (int b = 0; b < 28; ++b)
                f->coded[0][row][k][b] = static_cast<std::int8_t>(v);
            f->modes[0].coarse[row][k] = static_cast<std::int8_t>(coarse);
            f->modes[0].stride[row][k] = static_cast<std::int8_t>(stride);
            ++k;
        }
        f->modes[0].readSets[row] = static_cast<std::int8_t>(k);
    }
    std::int32_t map() { return MpsSpatialDecoder_MapFrameParameters(d->setup, *f, &d->params); }
};

TEST(ParameterMapping, DataModesGiveTheTableIndices)
{
    // Defaults: tree 2's boxes default to CLD 15 (index 30); a coarse 3 is index 21, a fine 3 index 18.
    Fixture t;
    t.cld(0, {0}, {});
    t.cld(1, {3}, {3}, 1);
    t.cld(2, {3}, {3});
    ASSERT_EQ(t.map(), kMpsOk);
    EXPECT_EQ(t.d->params.cldIndex[0][0][5], 30);
    EXPECT_EQ(t.d->params.cldIndex[1][0][27], 21);
    EXPECT_EQ(t.d->params.cldIndex[2][0][0], 18);
    EXPECT_EQ(t.d->params.extendFrame, 0);
    EXPECT_EQ(t.d->params.tttCpc1Index[0][0], 30); // CPC 10 is 1.0
    EXPECT_EQ(t.d->params.smoothTime[0], 256);

    // Read, interpolate, read at slots 7, 15, 31 with 4 and 12: the middle set is 4 + 8 x 8 / 24 = 6, index 21.
    t.f->numParamSets = 3;
    t.f->paramSlot[0] = 7;
    t.f->paramSlot[1] = 15;
    t.f->paramSlot[2] = 31;
    t.cld(1, {3, 2, 3}, {4, 12});
    ASSERT_EQ(t.map(), kMpsOk);
    EXPECT_EQ(t.d->params.cldIndex[1][0][3], 19);
    EXPECT_EQ(t.d->params.cldIndex[1][1][3], 21);
    EXPECT_EQ(t.d->params.cldIndex[1][2][3], 27);

    // A last set at slot 20 of 32: a set is added at slot 31 with the same indices.
    t.f->numParamSets = 1;
    t.f->paramSlot[0] = 20;
    t.cld(1, {3}, {-5});
    ASSERT_EQ(t.map(), kMpsOk);
    EXPECT_EQ(t.d->params.numParamSets, 2);
    EXPECT_EQ(t.d->params.paramSlot[1], 31);
    EXPECT_EQ(t.d->params.cldIndex[1][1][9], 10);
}

TEST(ParameterMapping, CarriedRowsKeepTheirOwnResolution)
{
    Fixture t;
    // A coarse read (5 -> index 25), then next frame "keep": still coarse.
    t.cld(1, {3}, {5}, 1);
    ASSERT_EQ(t.map(), kMpsOk);
    t.cld(1, {1}, {});
    ASSERT_EQ(t.map(), kMpsOk);
    EXPECT_EQ(t.d->params.cldIndex[1][0][0], 25);
    // "Default" after a coarse read clears the resolution: a following keep reads the default as fine.
    t.f->numParamSets = 2;
    t.f->paramSlot[0] = 15;
    t.cld(1, {0, 1}, {});
    ASSERT_EQ(t.map(), kMpsOk);
    EXPECT_EQ(t.d->params.cldIndex[1][1][0], 30);
    // An interpolated first set takes the previous frame's last row at slot -1: from 15 (fine) to 3 at slot 31.
    t.f->numParamSets = 2;
    t.f->paramSlot[0] = 15;
    t.f->paramSlot[1] = 31;
    t.cld(1, {2, 3}, {3});
    ASSERT_EQ(t.map(), kMpsOk);
    EXPECT_EQ(t.d->params.cldIndex[1][0][0], 15 + 15 + (3 - 15) * 16 / 32);
    // An interpolated last set has no right neighbour.
    t.cld(1, {3, 2}, {3});
    EXPECT_EQ(t.map(), kMpsMapError);
}

TEST(ParameterMapping, StrideGroupsAndEnergyDependentQuantisation)
{
    struct Case {
        int stride, start, stop;
        std::vector<int> sizes;
    };
    for (const Case& c : {Case{5, 0, 28, {4, 4, 5, 5, 5, 5}}, Case{5, 0, 7, {4, 3}}, Case{5, 0, 6, {4, 2}},
                          Case{5, 0, 11, {4, 4, 3}}, Case{28, 3, 20, {17}}, Case{2, 20, 28, {2, 2, 2, 2}}}) {
        int borders[29];
        const int n = MpsParams_StrideGroups(c.stride, c.start, c.stop, borders);
        ASSERT_EQ(n, static_cast<int>(c.sizes.size()));
        EXPECT_EQ(borders[0], c.start);
        for (int g = 0; g < n; ++g)
            EXPECT_EQ(borders[g + 1] - borders[g], c.sizes[static_cast<std::size_t>(g)]) << c.stop << " " << g;
    }
    // Quant mode 1 under a parent at -11 dB: factor 3, so 4 becomes 12 (index 27); above 21 dB the factor is 5.
    EXPECT_EQ(MpsParams_RequantCld(1, 4, -11 << 23), 12);
    EXPECT_EQ(MpsParams_RequantCld(1, -2, -30 << 23), -10);
    EXPECT_EQ(MpsParams_RequantCld(2, 2, -25 << 23), 15);
    EXPECT_EQ(MpsParams_RequantCld(1, 4, 0), 4);
    // Tree 0 with quant mode 1: box 0 at -150 dB sends its first child box 1 to -150 dB, which then saturates.
    Fixture t(0, 1);
    t.cld(0, {3}, {-15});
    t.cld(1, {3}, {1});
    ASSERT_EQ(t.map(), kMpsOk);
    EXPECT_EQ(t.d->params.cldIndex[0][0][0], 0);
    EXPECT_EQ(t.d->params.cldIndex[1][0][0], 20); // 1 x 5 + 15
    EXPECT_EQ(t.d->params.cldIndex[2][0][0], 15); // box 0's second child sits at 0 dB: the value stays 0
}

} // namespace

namespace {

TEST(ParameterMapping, IccDifferencesOffsetTheBoxesValuesButNotTheCarriedRow)
{
    // Box 1 reads ICC 2 in every band; a residual's differences of 3 in bands 0..4 make them 5 there (limited to 7).
    Fixture t;
    t.f->modes[1].mode[1][0] = 3;
    for (int b = 0; b < 28; ++b)
        t.f->coded[1][1][0][b] = 2;
    t.f->modes[1].readSets[1] = 1;
    for (int b = 0; b < 5; ++b)
        t.f->iccDifference[1][0][b] = static_cast<std::int8_t>(b == 4 ? 7 : 3);
    ASSERT_EQ(t.map(), kMpsOk);
    EXPECT_EQ(t.d->params.iccIndex[1][0][0], 5);
    EXPECT_EQ(t.d->params.iccIndex[1][0][4], 7);
    EXPECT_EQ(t.d->params.iccIndex[1][0][5], 2);
    EXPECT_EQ(t.d->params.iccIndex[0][0][0], 0); // box 0: default, no differences
    // The next frame keeps box 1's values: the carried row holds them without the differences.
    *t.f = MpsSpatialFrame{};
    t.f->numParamSets = 1;
    t.f->paramSlot[0] = 31;
    t.f->modes[1].mode[1][0] = 1;
    ASSERT_EQ(t.map(), kMpsOk);
    EXPECT_EQ(t.d->params.iccIndex[1][0][0], 2);
}

} // namespace
