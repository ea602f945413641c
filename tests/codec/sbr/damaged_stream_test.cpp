#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "reference_support.h"
#include "support/files.h"

namespace {

/// The loudest 20 ms block of one channel, as RMS.
double loudestBlock(const std::vector<std::int16_t>& pcm, int channels, int channel, std::size_t from)
{
    constexpr std::size_t kBlock = 960;
    double loudest = 0;
    for (std::size_t start = from; (start + kBlock) * channels <= pcm.size(); start += kBlock) {
        double sum = 0;
        for (std::size_t i = start; i < start + kBlock; ++i) {
            const double v = pcm[i * channels + channel];
            sum += v * v;
        }
        loudest = std::max(loudest, std::sqrt(sum / kBlock));
    }
    return loudest;
}

// Damaged superframes (beyond what Reed-Solomon corrects) and random SBR bits: decoding goes on, the
// output keeps its rate and channels, and no block is much louder than the loudest of the clean decode.
TEST(SbrDamagedStreams, ConcealWithoutABurstOfNoise)
{
    struct Case {
        const char* name;
        int kbps;
    };
    const Case cases[] = {{"dabplus-sbr-48k-stereo-64", 64}, {"dabplus-ps-48k-stereo-40", 40}};
    for (const Case& c : cases) {
        const auto clean = test::readFile(test::dataPath(std::string("audio/") + c.name + ".sub"));
        const test::DecodedStream reference = test::decodeSubChannelBytes(clean, c.kbps);
        std::mt19937 random(7);
        auto damaged = clean;
        // Byte errors beyond correction in the second 24 ms frame of every other superframe.
        const std::size_t frame = static_cast<std::size_t>(c.kbps) * 3;
        for (std::size_t f = 6; (f + 1) * frame < damaged.size(); f += 10) {
            for (int i = 0; i < 150; ++i)
                damaged[f * frame + random() % frame] ^= static_cast<std::uint8_t>(1 + random() % 255);
        }
        const test::DecodedStream decoded = test::decodeSubChannelBytes(damaged, c.kbps);
        EXPECT_EQ(decoded.channels, 2) << c.name;
        EXPECT_EQ(decoded.sampleRate, 48000) << c.name;
        EXPECT_GT(decoded.pcm.size(), reference.pcm.size() / 2) << c.name;
        // The damage reached the audio: some frames were concealed.
        EXPECT_LT(test::snrDb(decoded.pcm, reference.pcm, 2, 48000, 0, 0.0), 30.0) << c.name;
        for (int ch = 0; ch < 2; ++ch) {
            const double limit = 1.5 * loudestBlock(reference.pcm, 2, ch, 0);
            EXPECT_LT(loudestBlock(decoded.pcm, 2, ch, 0), limit) << c.name << " channel " << ch;
        }
    }
}

} // namespace

namespace {

// Planar output (channel after channel) carries the same samples as interleaved output, for a channel
// pair (real-valued SBR) and for parametric stereo from a mono element, where a low-power request keeps
// the complex processing that parametric stereo needs.
TEST(SbrOutputLayout, PlanarAndInterleavedOutputAgree)
{
    struct Case {
        const char* name;
        int kbps;
    };
    const Case cases[] = {{"dabplus-sbr-48k-stereo-64", 64}, {"dabplus-ps-48k-stereo-40", 40}};
    for (const Case& c : cases) {
        const auto input = test::readFile(test::dataPath(std::string("audio/") + c.name + ".sub"));
        const test::DecodedStream interleaved = test::decodeSubChannelBytes(input, c.kbps);
        const test::DecodedStream planar = test::decodeSubChannelBytes(input, c.kbps, -1, true);
        ASSERT_FALSE(interleaved.pcm.empty()) << c.name;
        EXPECT_EQ(planar.pcm, interleaved.pcm) << c.name;
        if (std::string(c.name).find("-ps-") != std::string::npos) {
            const test::DecodedStream lowPower = test::decodeSubChannelBytes(input, c.kbps, 1);
            EXPECT_EQ(lowPower.pcm, interleaved.pcm) << c.name;
        }
    }
}

} // namespace
