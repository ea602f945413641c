#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "mps_writer.h"
#include "spatial_decoder.h"
#include "spatial_specific_config.h"
#include "surround/mps_decoder.h"

namespace {

std::int32_t parse(const std::vector<std::uint8_t>& bytes, SpatialSpecificConfig* config, int lengthBytes = -1)
{
    MpsBitReader r;
    MpsBits_Init(&r, bytes.data(), 8 * static_cast<std::int32_t>(bytes.size()));
    return MpsConfig_ParseSpatialSpecificConfig(&r, config,
                                                lengthBytes < 0 ? static_cast<int>(bytes.size()) : lengthBytes);
}

mpstest::Extension residualExtension(int bands)
{
    // Residual configuration: 48 kHz, one frame, residual in the first OTT box only.
    mpstest::BitWriter w;
    w.put(3, 4);
    w.put(0, 2);
    w.put(1, 1);
    w.put(static_cast<std::uint32_t>(bands), 5);
    for (int box = 1; box < 4; ++box)
        w.put(0, 1);
    w.align();
    return {0, w.bytes()};
}

TEST(SpatialSpecificConfig, ReadsTheFieldsOfA525Configuration)
{
    mpstest::Config c;
    c.frameLength = 17;
    c.freqRes = 2;
    c.lfeBands = 3;
    c.tempShapeConfig = 1;
    c.extensions = {residualExtension(5), {7, std::vector<std::uint8_t>(300, 0xA5)}};
    SpatialSpecificConfig config{};
    ASSERT_EQ(parse(mpstest::writeSpatialSpecificConfig(c), &config), kMpsOk);
    EXPECT_EQ(config.samplingFrequency, 48000);
    EXPECT_EQ(config.numSlots, 18);
    EXPECT_EQ(config.numParamBands, 20);
    EXPECT_EQ(config.numInChan, 2);
    EXPECT_EQ(config.numOutChan, 6);
    EXPECT_EQ(config.numOttBoxes, 3);
    EXPECT_EQ(config.numTttBoxes, 1);
    EXPECT_EQ(config.ottBands[0], 3);
    EXPECT_EQ(config.tttModeLow, 1);
    EXPECT_EQ(config.tempShapeConfig, 1);
    EXPECT_EQ(config.residualCoding, 1);
    EXPECT_EQ(config.residualPresent[0], 1);
    EXPECT_EQ(config.residualBands[0], 5);
    EXPECT_EQ(config.numExtensions, 2);
    EXPECT_EQ(config.extensionTypes[1], 7); // 300 bytes: the 16-bit escape of the length
}

TEST(SpatialSpecificConfig, RefusesWhatWouldIndexPastTheTables)
{
    struct Case {
        const char* what;
        void (*change)(mpstest::Config&);
        std::int32_t status;
    };
    const Case cases[] = {
        {"tree 7", [](mpstest::Config& c) { c.treeConfig = 7; }, kMpsBadTree},
        {"quant mode 3", [](mpstest::Config& c) { c.quantMode = 3; }, kMpsBadQuantMode},
        {"surround gain 5", [](mpstest::Config& c) { c.gainSur = 5; }, kMpsBadValue},
        {"LFE gain 7", [](mpstest::Config& c) { c.gainLfe = 7; }, kMpsBadValue},
        {"LFE bands above the parameter bands", [](mpstest::Config& c) { c.lfeBands = 29; }, kMpsBadValue},
        {"residual bands above the parameter bands",
         [](mpstest::Config& c) {
             c.freqRes = 7;
             c.lfeBands = 4;
             c.extensions = {residualExtension(5)};
         },
         kMpsBadValue},
        {"nine extensions",
         [](mpstest::Config& c) {
             c.extensions.assign(9, {9, {1}});
         },
         kMpsBadValue},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        mpstest::Config c;
        k.change(c);
        SpatialSpecificConfig config{};
        EXPECT_EQ(parse(mpstest::writeSpatialSpecificConfig(c), &config), k.status);
    }
}

TEST(SpatialSpecificConfig, EveryTruncationIsAParseError)
{
    mpstest::Config c;
    c.extensions = {residualExtension(5), {9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}}};
    const std::vector<std::uint8_t> bytes = mpstest::writeSpatialSpecificConfig(c);
    SpatialSpecificConfig config{};
    ASSERT_EQ(parse(bytes, &config), kMpsOk);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        // The length field claims the whole configuration; the payload holds n bytes of it.
        EXPECT_LT(parse(cut, &config, static_cast<int>(bytes.size())), 0) << n;
        // An extension whose length runs past the configuration's own length.
        // A configuration length that ends inside an extension: that extension is refused.
        const std::int32_t status = parse(bytes, &config, static_cast<int>(n));
        EXPECT_TRUE(status < 0 || config.numExtensions < 2) << n;
    }
}

TEST(SpatialDecoderSetup, RangesAndAFailedSetupLeavesTheOldOneWhole)
{
    auto* decoder = new MpsSpatialDecoder{};
    SpatialSpecificConfig good{};
    MpsConfig_SetDefault(&good, 48000, 32);
    ASSERT_EQ(MpsSpatialDecoder_Init(decoder, good, 1, 0), kMpsOk);
    EXPECT_EQ(decoder->setup.paramBandBorders[28], 71);
    EXPECT_EQ(decoder->setup.numDecorrelators, 2);
    EXPECT_EQ(decoder->setup.numMatrixVectors, 5);
    struct Case {
        int slots, rate, bands, tree;
        std::int32_t status;
    };
    for (const Case& k :
         {Case{36, 96000, 4, 0, kMpsOk}, Case{37, 48000, 28, 2, kMpsBadSlots}, Case{15, 48000, 28, 2, kMpsBadSlots},
          Case{32, 96001, 28, 2, kMpsBadSampleRate}, Case{32, 15999, 28, 2, kMpsBadSampleRate},
          Case{32, 48000, 0, 2, kMpsBadBands}, Case{32, 48000, 28, 3, kMpsRefused}}) {
        SpatialSpecificConfig c = good;
        c.numSlots = k.slots;
        c.samplingFrequency = k.rate;
        c.numParamBands = k.bands;
        c.treeConfig = k.tree;
        MpsSpatialDecoder before = *decoder;
        EXPECT_EQ(MpsSpatialDecoder_Init(decoder, c, 1, 0), k.status) << k.slots << " " << k.rate;
        if (k.status != kMpsOk) {
            EXPECT_TRUE(decoder->setup.config == before.setup.config);
        }
        MpsSpatialDecoder_Init(decoder, good, 1, 0);
    }
    SpatialSpecificConfig ttt0 = good;
    ttt0.tttModeLow = 0;
    ASSERT_EQ(MpsSpatialDecoder_Init(decoder, ttt0, 0, 0), kMpsOk);
    EXPECT_EQ(decoder->setup.numMatrixVectors, 6); // a third decorrelator for the prediction in complex mode
    delete decoder;
}

} // namespace
