// The bit buffer, descriptor encoding and the AVC configuration record, against the byte layouts
// of ISO/IEC 14496-1 and 14496-15.

#include <gtest/gtest.h>

#include "bit_buffer.h"
#include "descriptors.h"
#include "sample_entry.h"

namespace {

TEST(BitBuffer, FieldsOfAnyWidthReadBackBigEndian)
{
    CISOBitBuffer bits;
    bits.WriteBits(0x1, 4);
    bits.WriteBits(0x23, 8);
    bits.WriteBits(0x456, 12);
    EXPECT_EQ(bits.ReadBits(24), 0x123456u);
    bits.WriteBits(0, 20);
    bits.WriteBits(0xABCDE, 20);
    bits.ReadBits(20);
    EXPECT_EQ(bits.ReadBits(20), 0xABCDEu);
    EXPECT_FALSE(bits.Overrun());
    EXPECT_EQ(bits.ReadBits(8), 0u) << "zero bits past the end";
    EXPECT_TRUE(bits.Overrun());
    bits.SkipBits(-8);
    EXPECT_EQ(bits.GetReadPosition(), 56u);
}

TEST(Descriptors, SizeFieldsUseSevenBitsPerByte)
{
    struct Case {
        std::uint32_t payload;
        std::vector<std::uint8_t> field;
    };
    for (const Case& c :
         {Case{127, {0x7F}}, Case{128, {0x81, 0x00}}, Case{16383, {0xFF, 0x7F}}, Case{16384, {0x81, 0x80, 0x00}}}) {
        CISOBitBuffer bits;
        writeDescriptorHeader(bits, 0x05, c.payload);
        std::vector<std::uint8_t> expected = {0x05};
        expected.insert(expected.end(), c.field.begin(), c.field.end());
        EXPECT_EQ(bits.Bytes(), expected) << c.payload;
    }
}

TEST(Descriptors, EsDescriptorWithoutConfigurationIs23Bytes)
{
    CMp4ES_Descriptor es;
    CISOBitBuffer bits;
    es.write(bits);
    EXPECT_EQ(bits.Bytes(),
              (std::vector<std::uint8_t>{0x03, 0x15, 0x00, 0x00, 0x00, 0x04, 0x0D, 0x40, 0x15, 0,    0,   0,
                                         0,    0,    0,    0,    0,    0,    0,    0,    0x06, 0x01, 0x02}));
    CISOBitBuffer in(bits.Bytes());
    CMp4ES_Descriptor back;
    ASSERT_TRUE(back.read(in));
    EXPECT_EQ(back.decoderConfig.objectTypeIndication, 0x40);
    EXPECT_FALSE(back.decoderConfig.decoderSpecificInfo);
    // A size field larger than what follows is refused.
    std::vector<std::uint8_t> cut = bits.Bytes();
    cut.resize(10);
    CISOBitBuffer shortIn(cut);
    EXPECT_FALSE(CMp4ES_Descriptor{}.read(shortIn));
}

TEST(AvcConfiguration, RecordRoundTripsAndSetsThatOverrunAreDropped)
{
    const std::vector<std::uint8_t> record = {1, 0x4D, 0x40, 0x1E, 0xFF, 0xE1, 0, 10, 1,   2,   3,   4,  5,
                                              6, 7,    8,    9,    10,   1,    0, 4,  0xA, 0xB, 0xC, 0xD};
    AVCConfig config;
    config.ParseConfigurationRecord(record);
    ASSERT_EQ(config.sequenceParameterSets.size(), 1u);
    ASSERT_EQ(config.pictureParameterSets.size(), 1u);
    BoxWriter out;
    config.write(out);
    ASSERT_EQ(out.size(), 33u);
    EXPECT_EQ(std::vector<std::uint8_t>(out.data().begin() + 8, out.data().end()), record);

    std::vector<std::uint8_t> overrun = record;
    overrun[7] = 40; // the set claims more bytes than the record holds
    config.ParseConfigurationRecord(overrun);
    EXPECT_TRUE(config.sequenceParameterSets.empty());
}

} // namespace

namespace {

TEST(BitBuffer, RingsWrapGrowableBuffersGrowAndRefillsJoin)
{
    CISOBitBuffer ring(8);
    for (std::uint32_t v = 1; v <= 12; ++v)
        ring.WriteBits(v, 8);
    EXPECT_EQ(ring.Bytes(), (std::vector<std::uint8_t>{9, 10, 11, 12})) << "the first four bytes are overwritten";
    const std::uint8_t nine[9] = {};
    EXPECT_EQ(ring.LoadBytes(nine, 9), -1);

    CISOBitBuffer grown;
    for (int i = 0; i < 100000; ++i)
        grown.WriteBits(std::uint32_t(i), 8);
    EXPECT_EQ(grown.GetBitsAvailable(), 800000u);
    EXPECT_EQ(grown.Bytes().size(), 100000u);
    EXPECT_EQ(grown.Bytes()[99999], std::uint8_t(99999));

    CISOBitBuffer refilled(8);
    refilled.WriteBits(0xAB, 8);
    refilled.SetRefill([](CISOBitBuffer& buffer) {
        buffer.WriteBits(0xCD, 8);
        return std::size_t(1);
    });
    EXPECT_EQ(refilled.ReadBits(16), 0xABCDu);
    EXPECT_FALSE(refilled.Overrun());
}

} // namespace

namespace {

TEST(Descriptors, OptionalDescriptorsBeforeAnUnknownTagAreKept)
{
    // ES descriptor: decoder configuration, SL configuration, a language descriptor (0x43), then an
    // unknown tag whose bytes are dropped.
    const std::vector<std::uint8_t> bytes = {0x03, 0x1D, 0x00, 0x01, 0x00, 0x04, 0x0D, 0x40, 0x15, 0,    0,
                                             0,    0,    0,    0,    0,    0,    0,    0,    0,    0x06, 0x01,
                                             0x02, 0x43, 0x03, 'd',  'e',  'u',  0x7E, 0x01, 0xFF};
    CISOBitBuffer in(bytes);
    CMp4ES_Descriptor es;
    ASSERT_TRUE(es.read(in));
    EXPECT_EQ(es.optionalDescriptors, (std::vector<std::uint8_t>{0x43, 0x03, 'd', 'e', 'u'}));
    CISOBitBuffer out;
    es.write(out);
    EXPECT_EQ(out.Bytes().size(), 28u);
    EXPECT_EQ(out.Bytes()[1], 0x1A);
}

} // namespace

TEST(QuickTimeSound, ChannelLayoutTagComesFromTheLayoutBoxOrTheChannelCount)
{
    struct Case {
        std::optional<std::uint32_t> layoutTag; // none: the entry has no "chan"
        std::vector<std::uint32_t> labels;
        std::uint16_t channels;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0x00650002, {3, 1, 2, 5, 6, 4}, 6, 0x00650002}, // a tag of its own wins
        {0, {3, 1, 2, 5, 6, 4}, 2, 0x007C0006},
        {0, {1, 2, 3, 4, 5, 6}, 2, 0x00790006},
        {0, {1, 2, 5, 6, 3, 4}, 2, 0x007A0006},
        {0, {1, 3, 2, 5, 6, 4}, 2, 0x007B0006},
        {0, {1, 2, 3, 4, 6, 5}, 6, 0},
        {0, {7}, 2, 0x00640001},
        {0, {1, 2}, 1, 0x00650002},
        {0, {}, 2, 0},
        {std::nullopt, {}, 1, 0x00640001},
        {std::nullopt, {}, 2, 0x00650002},
        {std::nullopt, {}, 6, 0x00790006},
        {std::nullopt, {}, 8, 0},
    };
    for (const Case& c : cases) {
        SampleEntry entry;
        entry.channelLayoutTag = c.layoutTag;
        entry.channelLabels = c.labels;
        entry.channelCount = c.channels;
        EXPECT_EQ(entry.GetChannelLayoutTag(), c.expected)
            << "tag " << c.layoutTag.value_or(~0u) << ", " << c.labels.size() << " labels, " << c.channels
            << " channels";
    }
}

TEST(QuickTimeSound, SettingTheLayoutTagMakesTheLayoutBoxOnlyWhenMissing)
{
    SampleEntry entry;
    entry.channelCount = 1;
    entry.channelBitmap = 0;
    entry.SetChannelLayoutTag(0x00790006);
    EXPECT_EQ(entry.channelBitmap, 3u) << "a new layout box has bitmap 3";
    EXPECT_EQ(entry.GetChannelLayoutTag(), 0x00790006u);
    entry.channelBitmap = 7;
    entry.SetChannelLayoutTag(0x00640001);
    EXPECT_EQ(entry.channelBitmap, 7u) << "an existing layout box keeps its bitmap";
    EXPECT_EQ(entry.GetChannelLayoutTag(), 0x00640001u);
}
