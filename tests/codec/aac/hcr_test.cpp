#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aac_band_tables.h"
#include "hcr.h"

namespace {

using namespace codec::aac;

struct Fixture {
    std::vector<std::int32_t> spectrum = std::vector<std::int32_t>(1024, 99);
    BandTables bands{&kBandOffsets960[3], &kBandOffsets120[3]};
    HcrState state;
    ChannelStream channel;

    Fixture()
    {
        channel.spectrum = spectrum.data();
        channel.bands = &bands;
        channel.hcr = &state;
        channel.ics.windowSequence = kOnlyLong;
        channel.ics.numGroups = 1;
        channel.ics.groupLength[0] = 1;
    }
};

TEST(AacHcr, SectionListsAndLengthsAreChecked)
{
    Fixture f;
    f.channel.numSections = 65;
    for (int i = 0; i < 65; ++i)
        f.channel.sectionCodebook[i] = 1, f.channel.sectionLines[i] = 4;
    f.channel.reorderedLength = 100;
    f.channel.longestCodeword = 11;
    EXPECT_NE(AacDecoder_HcrInit(&f.state, &f.channel) & kHcrLongSectionCount, 0u);
    f.channel.numSections = 1;
    f.channel.sectionCodebook[0] = 12;
    EXPECT_NE(AacDecoder_HcrInit(&f.state, &f.channel) & kHcrLongCodebook, 0u);
    f.channel.sectionCodebook[0] = 1;
    f.channel.reorderedLength = 10;
    EXPECT_NE(AacDecoder_HcrInit(&f.state, &f.channel) & kHcrLengthTooShort, 0u);
    f.channel.reorderedLength = 11;
    EXPECT_EQ(AacDecoder_HcrInit(&f.state, &f.channel), 0u);
}

TEST(AacHcr, OneCodewordDecodesFromItsSegmentAndLeavesTheRest)
{
    Fixture f;
    f.channel.numSections = 1;
    f.channel.sectionCodebook[0] = 1;
    f.channel.sectionLines[0] = 4;
    f.channel.reorderedLength = 8;
    f.channel.longestCodeword = 1;
    ASSERT_EQ(AacDecoder_HcrInit(&f.state, &f.channel), 0u);
    // Codebook 1's 1-bit codeword "0" stands for (0, 0, 0, 0).
    const std::uint8_t bytes[] = {0x00};
    KsvBitReader reader{};
    KsvTools_BitReaderInit(&reader, bytes, kKsvLinearBufferSize, 8, kKsvBitRead);
    const std::uint32_t errors = AacDecoder_HcrDecode(&f.state, &f.channel, &reader);
    EXPECT_EQ(errors, kHcrBitsLeft);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.spectrum[i], 0);
    EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), 8);
}

TEST(AacHcr, PriorityAndOtherCodewordsShareTheSegments)
{
    // Two sections: codebook 11 (priority) with one pair and codebook 1 with 4 lines. Segments get
    // min(49, 6) bits; codebook 11 (0, 0) is "0000", codebook 1 (0, 0, 0, 0) is "0".
    Fixture f;
    f.channel.numSections = 2;
    f.channel.sectionCodebook[0] = 1;
    f.channel.sectionLines[0] = 4;
    f.channel.sectionCodebook[1] = 11;
    f.channel.sectionLines[1] = 2;
    f.channel.reorderedLength = 6;
    f.channel.longestCodeword = 6;
    ASSERT_EQ(AacDecoder_HcrInit(&f.state, &f.channel), 0u);
    const std::uint8_t bytes[] = {0x00};
    KsvBitReader reader{};
    KsvTools_BitReaderInit(&reader, bytes, kKsvLinearBufferSize, 8, kKsvBitRead);
    EXPECT_EQ(AacDecoder_HcrDecode(&f.state, &f.channel, &reader) & ~kHcrBitsLeft, 0u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f.spectrum[i], 0) << i;
}

TEST(AacHcr, ErrorMarkersBecomeZero)
{
    Fixture f;
    f.spectrum[5] = kHcrErrorValue;
    f.spectrum[6] = -kHcrErrorValue;
    AacDecoder_HcrClean(&f.channel);
    EXPECT_EQ(f.spectrum[5], 0);
    EXPECT_EQ(f.spectrum[6], 0);
    EXPECT_EQ(f.spectrum[7], 99);
}

} // namespace
