#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/audio/reed_solomon.h"
#include "services/audio/superframe_checker.h"
#include "support/files.h"

using ZTV::checkFireCode;
using ZTV::correctSuperframe;
using ZTV::isLayer2Header;
using ZTV::SuperframeChecker;

namespace {

// The first superframe and the header of the next of a demo DAB+ sub-channel (bit rate n x 8 kbit/s).
struct Stream {
    std::string name;
    int n;
};

const Stream kDabPlus[] = {{"dabplus-lc-48k-stereo-128", 16},
                           {"dabplus-sbr-48k-stereo-64", 8},
                           {"dabplus-ps-32k-stereo-24", 3},
                           {"dabplus-lc-32k-mono-64", 8}};

test::Bytes subchannel(const std::string& name)
{
    return test::readFile(test::dataPath("audio/" + name + ".sub"));
}

} // namespace

TEST(FireCode, CleanHeadersOfEveryDemoSuperframe)
{
    for (const Stream& s : kDabPlus) {
        test::Bytes data = subchannel(s.name);
        const int superframe = 5 * 24 * s.n;
        for (std::size_t at = 0; at + 11 <= data.size(); at += static_cast<std::size_t>(superframe))
            EXPECT_EQ(checkFireCode(data.data() + at, true), 0) << s.name << " at " << at;
    }
}

TEST(FireCode, SingleBitFlipsAreFoundAndRepaired)
{
    const test::Bytes data = subchannel("dabplus-lc-48k-stereo-128");
    const std::vector<std::uint8_t> original(data.begin(), data.begin() + 11);
    for (int bit = 0; bit < 88; ++bit) {
        std::vector<std::uint8_t> header = original;
        header[static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(0x80 >> (bit % 8));
        EXPECT_EQ(checkFireCode(header.data(), true), 1) << bit;
        EXPECT_NE(header, original) << "check-only must not repair";
        EXPECT_EQ(checkFireCode(header.data(), false), 1) << bit;
        EXPECT_EQ(header, original) << bit;
    }
}

TEST(FireCode, LongBurstsAreUncorrectable)
{
    const test::Bytes data = subchannel("dabplus-lc-48k-stereo-128");
    std::vector<std::uint8_t> header(data.begin(), data.begin() + 11);
    // A burst of 9 bits (first and last set) across bytes 4 and 5.
    header[4] ^= 0x01;
    header[5] ^= 0xFF;
    EXPECT_EQ(checkFireCode(header.data(), true), 2);
}

TEST(BitPositions, HighestAndLowest)
{
    EXPECT_EQ(ZTV::highestBit(0), 0);
    EXPECT_EQ(ZTV::highestBit(1), 0);
    EXPECT_EQ(ZTV::highestBit(0x80000000u), 31);
    EXPECT_EQ(ZTV::lowestBit(0), 0);
    EXPECT_EQ(ZTV::lowestBit(0x50), 4);
}

TEST(Layer2Header, AcceptsDabRatesOnly)
{
    struct Case {
        std::uint8_t b1, b2;
        bool valid;
    };
    // Byte 1: 0xFD MPEG-1 Layer II without CRC, 0xF5 MPEG-2 Layer II; byte 2: bit-rate index, rate index.
    const Case cases[] = {
        {0xFD, 0x84, true},  // 128 kbit/s, 48 kHz
        {0xFC, 0xE4, true},  // 384 kbit/s, 48 kHz, with CRC
        {0xF5, 0x84, true},  // MPEG-2, 64 kbit/s, 24 kHz
        {0xF5, 0xE4, true},  // MPEG-2, 160 kbit/s
        {0xFD, 0x04, false}, // free format
        {0xFD, 0xF4, false}, // forbidden index
        {0xFD, 0x88, false}, // 32 kHz
        {0xFD, 0x80, false}, // 44.1 kHz
        {0xFB, 0x84, false}, // Layer III
        {0xEF, 0x84, false}, // MPEG 2.5 gives no DAB rate
        {0xE5, 0x84, false}, // reserved version
    };
    for (const Case& c : cases) {
        const std::uint8_t bytes[3] = {0xFF, c.b1, c.b2};
        EXPECT_EQ(isLayer2Header(bytes), c.valid) << std::hex << int{c.b1} << " " << int{c.b2};
    }
    const std::uint8_t noSync[3] = {0xFE, 0xFD, 0x84};
    EXPECT_FALSE(isLayer2Header(noSync));
}

TEST(ReedSolomonCache, OneCodecPerParameterSetAndAFullCache)
{
    const int dab = SuperframeChecker::instance().codecIndex();
    ASSERT_GE(dab, 0);
    EXPECT_EQ(ZTV::getReedSolomonCodec(8, 0x11D, 0, 1, 10, 135), dab);
    std::vector<int> indices;
    for (int roots = 2;; roots += 2) {
        const int index = ZTV::getReedSolomonCodec(8, 0x11D, 0, 1, roots, 100);
        if (index < 0)
            break;
        indices.push_back(index);
    }
    EXPECT_EQ(indices.size() + 1, 17u);
    EXPECT_EQ(ZTV::getReedSolomonCodec(8, 0x11D, 0, 1, 10, 135), dab);
    EXPECT_EQ(ZTV::getReedSolomonCodec(8, 0x11D, 0, 1, 2, 100), indices.front());
}

TEST(CorrectSuperframe, CorrectsUpToFiveBytesPerCodeword)
{
    const int n = 16;
    const test::Bytes data = subchannel("dabplus-lc-48k-stereo-128");
    const std::vector<std::uint8_t> clean(data.begin(), data.begin() + 120 * n);
    std::vector<std::uint8_t> sf = clean;
    EXPECT_TRUE(correctSuperframe(sf.data(), static_cast<int>(sf.size()), false));

    // Five wrong bytes in column 3, including two parity bytes.
    const int rows[] = {0, 17, 64, 112, 119};
    for (int row : rows)
        sf[static_cast<std::size_t>(3 + row * n)] ^= 0x5A;
    std::vector<std::uint8_t> damaged = sf;
    EXPECT_TRUE(correctSuperframe(sf.data(), static_cast<int>(sf.size()), false));
    EXPECT_EQ(sf, damaged) << "without write-back the superframe stays as it was";
    EXPECT_TRUE(correctSuperframe(sf.data(), static_cast<int>(sf.size()), true));
    for (int j = 0; j < 110 * n; ++j)
        ASSERT_EQ(sf[static_cast<std::size_t>(j)], clean[static_cast<std::size_t>(j)]) << j;
    EXPECT_NE(sf, clean) << "parity bytes are not written back";

    sf = clean;
    for (int row : {1, 2, 3, 4, 5, 6})
        sf[static_cast<std::size_t>(7 + row * n)] ^= 0x33;
    EXPECT_FALSE(correctSuperframe(sf.data(), static_cast<int>(sf.size()), true));
    EXPECT_FALSE(correctSuperframe(sf.data(), 119, false));
    EXPECT_FALSE(correctSuperframe(sf.data(), 0, false));
}

TEST(SuperframeStart, FoundAtTheStartOnlyWithSixFrames)
{
    SuperframeChecker& checker = SuperframeChecker::instance();
    for (const Stream& s : kDabPlus) {
        const test::Bytes data = subchannel(s.name);
        const int frame = 24 * s.n;
        EXPECT_TRUE(checker.isSuperframeStart(data.data(), 6 * frame, frame)) << s.name;
        EXPECT_FALSE(checker.isSuperframeStart(data.data(), 6 * frame - 1, frame)) << s.name;
        for (int k = 1; k < 5; ++k)
            EXPECT_FALSE(checker.isSuperframeStart(data.data() + k * frame, 6 * frame, frame)) << s.name << k;
        EXPECT_TRUE(checker.isSuperframeStart(data.data() + 5 * frame, 6 * frame, frame)) << s.name;
    }
    const std::vector<std::uint8_t> zeros(6 * 24 * 8, 0);
    EXPECT_EQ(checkFireCode(const_cast<std::uint8_t*>(zeros.data()), true), 0);
    EXPECT_FALSE(checker.isSuperframeStart(zeros.data(), static_cast<int>(zeros.size()), 24 * 8));
}

TEST(SuperframeStart, Layer2FramesAtOnce)
{
    const test::Bytes data = subchannel("layer2-48k-stereo-192");
    EXPECT_TRUE(SuperframeChecker::instance().isSuperframeStart(data.data(), 24 * 24, 24 * 24));
    const test::Bytes lsf = subchannel("layer2-24k-joint-64");
    EXPECT_TRUE(SuperframeChecker::instance().isSuperframeStart(lsf.data(), 24 * 8, 24 * 8));
}

TEST(SuperframeStart, DamagedReedSolomonIsRefused)
{
    test::Bytes data = subchannel("dabplus-sbr-48k-stereo-64");
    const int frame = 24 * 8;
    for (int row = 20; row < 26; ++row)
        data[static_cast<std::size_t>(2 + row * 8)] ^= 0xFF;
    EXPECT_FALSE(SuperframeChecker::instance().isSuperframeStart(data.data(), 6 * frame, frame));
}
