#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "layer2/layer2_decoder.h"
#include "support/files.h"
#include "support/layer2_frames.h"
#include "support/sub_channel.h"

namespace {

test::Layer2Decoded decode(const test::Bytes& bytes, int frameBytes, bool surround)
{
    return test::decodeLayer2Frames(bytes, frameBytes, surround);
}

TEST(Layer2Surround, AStereoServiceWithSurroundOnPlaysInSixChannels)
{
    // Without spatial data the surround decoder plays the stereo downmix on left and right, delayed by the
    // filter banks of real-valued processing.
    const test::Bytes bytes = test::readFile(test::dataPath("audio/layer2-48k-joint-128.sub"));
    const test::Layer2Decoded stereo = decode(bytes, 24 * 16, false);
    const test::Layer2Decoded six = decode(bytes, 24 * 16, true);
    ASSERT_EQ(stereo.channels, 2);
    ASSERT_EQ(six.channels, 6);
    const std::size_t frames = stereo.pcm.size() / 2;
    ASSERT_EQ(six.pcm.size(), 6 * frames);
    constexpr std::size_t kDelay = 1601;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, ch, ch, 1.0, kDelay), 45.0) << "channel " << ch;
    for (int ch = 2; ch < 6; ++ch)
        EXPECT_LT(test::channelSnr(six.pcm, stereo.pcm, ch, -1, 0, kDelay), 4.0) << "channel " << ch;
}

} // namespace
