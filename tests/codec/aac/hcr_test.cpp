#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "aac_band_tables.h"
#include "hcr.h"
#include "huffman.h"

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

/// The path to the leaf of a packed value in a codebook's bit tree.
bool findLeaf(const HuffmanBitTree& tree, int node, int packed, std::vector<int>& path)
{
    for (int bit = 0; bit < 2; ++bit) {
        const std::int16_t next = tree.next[2 * node + bit];
        path.push_back(bit);
        if ((next < 0 && -next - 1 == packed) || (next > 0 && findLeaf(tree, next, packed, path)))
            return true;
        path.pop_back();
    }
    return false;
}

/// The whole codeword of values in a spectral codebook (1 to 11): the Huffman body, the sign bits of an
/// unsigned codebook, then the escapes of codebook 11.
std::vector<int> encode(int codebook, const std::vector<int>& values)
{
    AacDecoder_InitCodebooks();
    const bool isUnsigned = codebook == 3 || codebook == 4 || codebook >= 7;
    const int bitsPerValue = codebook <= 4 ? 2 : codebook == 11 ? 5 : 4;
    const int offset = codebook <= 2 ? 1 : (codebook == 5 || codebook == 6) ? 4 : 0;
    int packed = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        int v = isUnsigned ? std::abs(values[i]) : values[i];
        if (codebook == 11)
            v = std::min(v, 16);
        packed |= (v + offset) << (bitsPerValue * static_cast<int>(i));
    }
    std::vector<int> bits;
    EXPECT_TRUE(findLeaf(AacDecoder_SpectralBitTree(codebook), 0, packed, bits));
    if (isUnsigned) {
        for (const int v : values) {
            if (v != 0)
                bits.push_back(v < 0 ? 1 : 0);
        }
    }
    if (codebook == 11) {
        for (const int v : values) {
            const int magnitude = std::abs(v);
            if (magnitude < 16)
                continue;
            int length = 4;
            while ((2 << length) <= magnitude)
                ++length;
            for (int i = 4; i < length; ++i)
                bits.push_back(1);
            bits.push_back(0);
            for (int i = length - 1; i >= 0; --i)
                bits.push_back((magnitude - (1 << length)) >> i & 1);
        }
    }
    return bits;
}

/// Reordered data of the given length: bits written forwards from the left and backwards from the right.
struct Reordered {
    std::vector<int> bits;

    explicit Reordered(int length) : bits(static_cast<std::size_t>(length), 0) {}
    void left(const std::vector<int>& codeword, int at = 0)
    {
        for (std::size_t i = 0; i < codeword.size() && at + i < bits.size(); ++i)
            bits[at + i] = codeword[i];
    }
    void right(const std::vector<int>& codeword, std::size_t count)
    {
        for (std::size_t i = 0; i < count && i < bits.size(); ++i)
            bits[bits.size() - 1 - i] = codeword[i];
    }
    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out(bits.size() / 8 + 1, 0);
        for (std::size_t i = 0; i < bits.size(); ++i)
            out[i / 8] = static_cast<std::uint8_t>(out[i / 8] | bits[i] << (7 - i % 8));
        return out;
    }
};

struct Section {
    int codebook;
    int lines;
};

/// Sets up a long block of the sections and decodes the reordered data; the error flags.
std::uint32_t decode(Fixture& f, const std::vector<Section>& sections, int longest, const Reordered& data)
{
    f.channel.numSections = static_cast<int>(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        f.channel.sectionCodebook[i] = static_cast<std::uint8_t>(sections[i].codebook);
        f.channel.sectionLines[i] = static_cast<std::uint16_t>(sections[i].lines);
    }
    f.channel.reorderedLength = static_cast<int>(data.bits.size());
    f.channel.longestCodeword = longest;
    EXPECT_EQ(AacDecoder_HcrInit(&f.state, &f.channel), 0u);
    const std::vector<std::uint8_t> bytes = data.bytes();
    KsvBitReader reader{};
    KsvTools_BitReaderInit(&reader, bytes.data(), kKsvLinearBufferSize, static_cast<std::uint32_t>(8 * bytes.size()),
                           kKsvBitRead);
    return AacDecoder_HcrDecode(&f.state, &f.channel, &reader);
}

TEST(AacHcr, SegmentsEndAtTheFirstCodewordThatDoesNotFit)
{
    // In priority order: codebook 11 (segment width 49), codebook 9 (17) and codebook 1 (11) in 62 bits.
    // Codebook 9 does not fit after the first segment, so neither it nor codebook 1 gets a segment, though
    // codebook 1 would fit: the one segment takes all 62 bits. Codebook 9 is the first non-priority set
    // and reads from the segment's right end backwards; codebook 1 is the second and reads forwards.
    Fixture f;
    Reordered data(62);
    const std::vector<int> first = encode(11, {0, 0});
    const std::vector<int> second = encode(9, {1, -2});
    data.left(first);
    data.left(encode(1, {1, 0, -1, 0}), static_cast<int>(first.size()));
    data.right(second, second.size());
    const std::uint32_t errors = decode(f, {{11, 2}, {9, 2}, {1, 4}}, 49, data);
    EXPECT_EQ(errors, kHcrBitsLeft);
    const std::vector<std::int32_t> expected = {0, 0, 1, -2, 1, 0, -1, 0};
    EXPECT_EQ(std::vector<std::int32_t>(f.spectrum.begin(), f.spectrum.begin() + 8), expected);
}

TEST(AacHcr, PriorityCodewordsReportOverreadsAndOverlengthsByCodebookKind)
{
    // One priority codeword in a segment one bit narrower than the codeword: with nothing after it the
    // codeword runs past the segment; with bits after it (the one segment takes them all) it is too long.
    struct Case {
        int codebook;
        std::vector<int> values;
        std::uint32_t overread;
        std::uint32_t tooLong;
    };
    for (const Case& c : {Case{1, {1, -1, 1, 0}, kHcrPriorityOverreadSigned, kHcrPriorityTooLongSigned},
                          Case{3, {2, -1, 0, 1}, kHcrPriorityOverreadUnsigned, kHcrPriorityTooLongUnsigned},
                          Case{11, {17, -3}, kHcrPriorityOverreadEscape, kHcrPriorityTooLongEscape}}) {
        SCOPED_TRACE(c.codebook);
        const std::vector<int> codeword = encode(c.codebook, c.values);
        const int width = static_cast<int>(codeword.size()) - 1;
        const int lines = c.codebook == 11 ? 2 : 4;
        {
            Fixture f;
            Reordered data(width);
            data.left(codeword);
            EXPECT_EQ(decode(f, {{c.codebook, lines}}, width, data), c.overread);
        }
        {
            Fixture f;
            Reordered data(width + 4);
            data.left(codeword);
            EXPECT_EQ(decode(f, {{c.codebook, lines}}, width, data) & ~kHcrBitsLeft, c.tooLong);
        }
    }
}

TEST(AacHcr, NonPriorityCodewordsReportTheStateInWhichTheirBitsRanOut)
{
    // A codebook 11 codeword fills its segment from the left; the non-priority codeword reads the bits
    // after it from the right end backwards and gets only the first `bits` of its codeword.
    const std::vector<int> priority = encode(11, {17, 17});
    const int width = static_cast<int>(priority.size());
    struct Case {
        int codebook;
        std::vector<int> values;
        int missing; // bits of the codeword it does not get
        std::uint32_t flag;
    };
    const std::vector<Case> cases = {
        {1, {1, -1, 1, 0}, 1, kHcrOverreadSignedBody},
        {3, {2, 0, 1, 0}, 3, kHcrOverreadUnsignedBody}, // two signs and the body's last bit missing
        {3, {2, 0, 1, 0}, 1, kHcrOverreadSigns},
        {11, {17, 0}, 7, kHcrOverreadEscapeBody}, // sign, prefix end and 4 word bits, and the body's last
        {11, {17, 0}, 6, kHcrOverreadEscapeSigns},
        {11, {17, 0}, 5, kHcrOverreadEscapePrefix},
        {11, {17, 0}, 1, kHcrOverreadEscapeWord},
        {11, {17, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codebook << " missing " << c.missing);
        const std::vector<int> codeword = encode(c.codebook, c.values);
        const int bits = static_cast<int>(codeword.size()) - c.missing;
        ASSERT_LT(bits, std::min(width, c.codebook == 1 ? 11 : c.codebook == 3 ? 20 : 49)); // gets no segment
        Fixture f;
        Reordered data(width + bits);
        data.left(priority);
        data.right(codeword, static_cast<std::size_t>(bits));
        const std::vector<Section> sections =
            c.codebook == 11 ? std::vector<Section>{{11, 4}} : std::vector<Section>{{11, 2}, {c.codebook, 4}};
        EXPECT_EQ(decode(f, sections, width, data), c.flag);
        if (c.flag == 0) {
            EXPECT_EQ(f.spectrum[2], 17);
            EXPECT_EQ(f.spectrum[3], 0);
        }
    }
}

TEST(AacHcr, AtMost270SegmentsAreMade)
{
    // Codebook 5's (0, 0) is a one-bit codeword; with a longest codeword of 1 bit every codeword fits a
    // segment of its own, up to the limit.
    for (const int codewords : {270, 271}) {
        SCOPED_TRACE(codewords);
        Fixture f;
        const Reordered data(codewords);
        const std::uint32_t errors = decode(f, {{5, 2 * codewords}}, 1, data);
        EXPECT_EQ(errors & kHcrTooManySegments, codewords > 270 ? kHcrTooManySegments : 0u);
    }
}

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
