#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dabplus/dabplus_decoder.h"
#include "frame_writer.h"
#include "support/sub_channel.h"

namespace {

using l2test::FrameSpec;

// A complete surround payload (ISO/IEC 23003-1): type 7 (configuration and frame in one piece), the configuration
// block of a 48 kHz, 18-slot, 28-band 5-2-5 configuration with matrix mode and the fixed gains off, and a spatial
// frame with one parameter set that reads box 1 (left / left surround) as 0 dB.
const std::vector<std::uint8_t> kPayload = {0x06, 0x32, 0x24, 0x80, 0x00, 0x07, 0x04, 0x09, 0x9D, 0xE0, 0x00, 0x00};
constexpr std::uint32_t kPayloadType = 7;

/// 48 kHz stereo at 192 kbit/s with noise in the lowest eight subbands of both channels, each frame carrying the
/// surround payload in its ancillary field.
std::vector<std::uint8_t> noiseStream(int frames)
{
    std::mt19937 random(21);
    std::vector<FrameSpec> specs;
    for (int f = 0; f < frames; ++f) {
        FrameSpec spec;
        for (int ch = 0; ch < 2; ++ch)
            for (int sb = 0; sb < 8; ++sb) {
                int allocation = 4;
                while (l2test::steps(spec, sb, allocation) == 0)
                    --allocation;
                spec.allocation[ch][sb] = allocation;
                const int steps = l2test::steps(spec, sb, allocation);
                for (int part = 0; part < 3; ++part)
                    spec.scaleFactor[ch][sb][part] = 8 + sb;
                for (int i = 0; i < 36; ++i)
                    spec.value[ch][sb][i] = std::uniform_int_distribution<int>(0, steps - 1)(random);
            }
        spec.xpad = l2test::surroundField(kPayload, kPayloadType, static_cast<int>(kPayload.size()));
        specs.push_back(spec);
    }
    return l2test::writeStream(specs);
}

TEST(Layer2Surround, ASurroundPayloadInTheAncillaryFieldReachesTheIntendedSpeakers)
{
    // Through the DAB+ decoder's Layer II path: L = Ls = 0.7071 x left, R = right, the rest silent, delayed by the
    // real-valued filter banks.
    const std::vector<std::uint8_t> stream = noiseStream(100);
    const int n = 24; // 192 kbit/s
    const test::DecodedPcm stereo = test::decodeSubChannel(stream, n, false);
    const test::DecodedPcm six = test::decodeSubChannel(stream, n, true);
    ASSERT_EQ(stereo.channels, 2);
    ASSERT_EQ(six.channels, 6);
    ASSERT_GT(stereo.pcm.size(), 2u * 90u * 1152u);
    constexpr std::size_t kDelay = 1601;
    EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 0, 0, std::sqrt(0.5), kDelay), 40.0);
    EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 4, 0, std::sqrt(0.5), kDelay), 40.0);
    EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 1, 1, 1.0, kDelay), 40.0);
    for (int ch : {2, 3, 5})
        EXPECT_LT(test::channelSnr(six.pcm, stereo.pcm, ch, -1, 0, kDelay), 4.0) << "channel " << ch;
}

} // namespace
