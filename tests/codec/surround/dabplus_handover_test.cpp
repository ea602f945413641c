#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dabplus/dabplus_decoder.h"
#include "ksv/system.h"
#include "mps_writer.h"
#include "support/files.h"
#include "support/sub_channel.h"
#include "surround_stream.h"

namespace {

using Decoded = test::DecodedPcm;

Decoded decode(const std::string& name, int kbps, bool surround)
{
    return test::decodeSubChannel(test::readFile(test::dataPath("audio/" + name + ".sub")), kbps / 8, surround);
}

TEST(DABplusSurround, AnAacServiceWithSurroundOnPlaysInSixChannels)
{
    // No spatial data in the stream: the stereo downmix on left and right, delayed by the real-valued filter banks.
    const Decoded stereo = decode("dabplus-lc-48k-stereo-128", 128, false);
    const Decoded six = decode("dabplus-lc-48k-stereo-128", 128, true);
    ASSERT_EQ(stereo.channels, 2);
    ASSERT_EQ(six.channels, 6);
    const std::size_t frames = stereo.pcm.size() / 2;
    ASSERT_GT(frames, 100000u);
    ASSERT_EQ(six.pcm.size(), 6 * frames);
    constexpr std::size_t kDelay = 1601;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, ch, ch, 1.0, kDelay), 45.0) << "channel " << ch;
    for (int ch = 2; ch < 6; ++ch)
        EXPECT_LT(test::channelSnr(six.pcm, stereo.pcm, ch, -1, 0, kDelay), 4.0) << "channel " << ch;
}

TEST(DABplusSurround, AnHeAacServiceCarriesItsSurroundDataToTheIntendedSpeakers)
{
    // 5-2-5 for 30-slot blocks (1920 samples at the SBR rate), matrix mode 0, gain codes 0; one parameter set with
    // box 1 (left / left surround) read as 0 dB: L = Ls = 0.7071 x left, R = right, the rest silent.
    mpstest::BitWriter w;
    w.put(0, 1);  // fixed framing
    w.put(0, 3);  // one parameter set
    w.put(1, 1);  // independent
    w.put(0, 2);  // box 0 CLD: default
    w.put(3, 2);  // box 1 CLD: read
    w.put(0, 1);  // no pair
    w.put(0, 1);  // fine
    w.put(3, 2);  // stride 28: one band
    w.put(1, 1);  // PCM
    w.put(15, 5); // CLD 0 dB
    for (int element = 0; element < 6; ++element)
        w.put(0, 2);
    w.put(0, 2); // smoothing
    w.align();
    mpstest::Config config;
    config.frameLength = 29;
    config.matrixMode = 0;
    config.gainSur = 0;
    config.gainLfe = 0;
    const std::vector<std::uint8_t> payload = mpstest::writeConfigPayload(config, w.bytes());
    const mpstest::SurroundSubChannel sub =
        mpstest::addSurround(test::readFile(test::dataPath("audio/dabplus-sbr-48k-stereo-64.sub")), 8, payload);
    ASSERT_GT(sub.n, 8);
    const Decoded stereo = test::decodeSubChannel(sub.bytes, sub.n, false);
    const Decoded six = test::decodeSubChannel(sub.bytes, sub.n, true);
    ASSERT_EQ(stereo.channels, 2);
    ASSERT_EQ(six.channels, 6);
    ASSERT_GT(stereo.pcm.size(), 2u * 200000u);
    ASSERT_EQ(six.pcm.size() / 6, stereo.pcm.size() / 2);
    constexpr std::size_t kDelay = 1601; // real-valued filter banks, time-domain input
    EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 0, 0, std::sqrt(0.5), kDelay), 40.0);
    EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 4, 0, std::sqrt(0.5), kDelay), 40.0);
    EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 1, 1, 1.0, kDelay), 40.0);
    for (int ch : {2, 3, 5})
        EXPECT_LT(test::channelSnr(six.pcm, stereo.pcm, ch, -1, 0, kDelay), 4.0) << "channel " << ch;
}

} // namespace
