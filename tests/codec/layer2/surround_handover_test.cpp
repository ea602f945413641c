#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "dabplus/dabplus_decoder.h"
#include "frame_writer.h"
#include "support/sub_channel.h"

namespace {

using l2test::surroundNoiseStream;

TEST(Layer2Surround, ASurroundPayloadInTheAncillaryFieldReachesTheIntendedSpeakers)
{
    // Through the DAB+ decoder's Layer II path: L = Ls = 0.7071 x left, R = right, the rest silent, delayed by the
    // real-valued filter banks.
    const std::vector<std::uint8_t> stream = surroundNoiseStream(100, 100);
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
