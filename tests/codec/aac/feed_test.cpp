#include <gtest/gtest.h>

#include <cstdint>

#include "channel_stream.h"
#include "codec/aac/aac_decoder.h"
#include "hcr.h"

namespace {

using namespace codec::aac;

// Bytes appended to a reader that has already cached bits must neither overwrite unread bytes nor be
// lost: the cached bits count as unread.
TEST(AacFeedBitReader, AppendsBehindTheUnreadBitsOfACachedReader)
{
    std::uint8_t ring[8] = {};
    KsvBitReader reader;
    KsvTools_BitReaderInit(&reader, ring, 8, 0, kKsvBitRead);
    const std::uint8_t first[5] = {0xA5, 0x5A, 0x01, 0x02, 0x03};
    int valid = 5;
    AacDecoder_FeedBitReader(&reader, first, 5, &valid);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 8), 0xA5u);
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 4), 0x5u);

    const std::uint8_t second[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    valid = 6;
    AacDecoder_FeedBitReader(&reader, second, 6, &valid);
    EXPECT_EQ(valid, 2) << "28 unread bits leave room for 4 of the 6 bytes";
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 4), 0xAu);
    const std::uint32_t expected[7] = {0x01, 0x02, 0x03, 0x10, 0x20, 0x30, 0x40};
    for (std::uint32_t byte : expected)
        EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 8), byte);
    EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), 0);

    // The rest of the same input comes from its tail.
    AacDecoder_FeedBitReader(&reader, second, 6, &valid);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 16), 0x5060u);
}

TEST(AacHcr, ReorderedLengthIsLimitedByTheElementType)
{
    struct Case {
        int elementId;
        std::uint8_t bytes[3];
        int length, longest;
    };
    // 14 + 6 bits: all ones gives 16383 and 63; 6000 and 20 pass unchanged.
    const Case cases[] = {
        {0, {0xFF, 0xFF, 0xF0}, 6144, 49},
        {1, {0xFF, 0xFF, 0xF0}, 12288, 49},
        {0, {0x5D, 0xC1, 0x40}, 6000, 20},
    };
    for (const Case& c : cases) {
        HcrState state;
        AacDecoder_HcrSetElementType(&state, c.elementId);
        ChannelStream channel;
        channel.hcr = &state;
        KsvBitReader reader;
        KsvTools_BitReaderInit(&reader, c.bytes, kKsvLinearBufferSize, 24, kKsvBitRead);
        AacDecoder_HcrReadLengths(&reader, &channel);
        EXPECT_EQ(channel.reorderedLength, c.length) << c.elementId;
        EXPECT_EQ(channel.longestCodeword, c.longest) << c.elementId;
    }
}

} // namespace
