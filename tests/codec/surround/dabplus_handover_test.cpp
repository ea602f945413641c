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

/// One 5-2-5 frame with a single parameter set: box 1 (left / left surround) at 0 dB, everything else default.
std::vector<std::uint8_t> leftToLeftSurroundFrame()
{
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
    return w.bytes();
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
    mpstest::Config config;
    config.frameLength = 29;
    config.matrixMode = 0;
    config.gainSur = 0;
    config.gainLfe = 0;
    const std::vector<std::uint8_t> payload = mpstest::writeConfigPayload(config, leftToLeftSurroundFrame());
    const mpstest::SurroundSubChannel sub =
        mpstest::addSurround(test::readFile(test::dataPath("audio/dabplus-sbr-48k-stereo-64.sub")), 8, payload);
    ASSERT_GT(sub.n, 8);
    const Decoded stereo = test::decodeSubChannel(sub.bytes, sub.n, false);
    const Decoded six = test::decodeSubChannel(sub.bytes, sub.n, true);
    ASSERT_EQ(stereo.channels, 2);
    ASSERT_EQ(six.channels, 6);
    ASSERT_GT(stereo.pcm.size(), 2u * 200000u);
    ASSERT_EQ(six.pcm.size() / 6, stereo.pcm.size() / 2);
    // SBR hands its QMF rows to the surround decoder: its synthesis and the surround decoder's analysis drop out
    // of the road, so the upmix lags the stereo decode by 640 samples instead of the 1601 of time-domain input.
    // The time-domain road would miss these figures by 40 dB and more.
    constexpr std::size_t kDelay = 640;
    EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 0, 0, std::sqrt(0.5), kDelay), 40.0);
    EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 4, 0, std::sqrt(0.5), kDelay), 40.0);
    EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 1, 1, 1.0, kDelay), 40.0);
    for (int ch : {2, 3, 5})
        EXPECT_LT(test::channelSnr(six.pcm, stereo.pcm, ch, -1, 0, kDelay), 4.0) << "channel " << ch;
}

// The other cores hand over too. A mono core feeds both downmix channels of the rows, as it does both
// channels of its PCM (the right speaker stayed silent without that). Parametric stereo widens the mono core
// before the hand-over; the six look-ahead rows are not mixed yet: their low band keeps the analysis
// exponent (at the mixed rows' exponent the left speakers played noise 15 dB above the signal), and both
// channels read them as mono, which bounds the agreement with the stereo decode.
TEST(DABplusSurround, MonoAndParametricStereoCoresHandTheirRowsToTheSurroundDecoder)
{
    struct Case {
        const char* stream;
        int n;              ///< superframe size of the stream before the payload is added
        double left, right; ///< least SNR of the left pair and of the right speaker
    };
    mpstest::Config config;
    config.frameLength = 29;
    config.matrixMode = 0;
    config.gainSur = 0;
    config.gainLfe = 0;
    const std::vector<std::uint8_t> payload = mpstest::writeConfigPayload(config, leftToLeftSurroundFrame());
    for (const Case c :
         {Case{"dabplus-sbr-48k-mono-32", 4, 40.0, 40.0}, Case{"dabplus-ps-48k-stereo-40", 5, 17.0, 13.0}}) {
        const mpstest::SurroundSubChannel sub = mpstest::addSurround(
            test::readFile(test::dataPath(std::string("audio/") + c.stream + ".sub")), c.n, payload);
        const Decoded stereo = test::decodeSubChannel(sub.bytes, sub.n, false);
        const Decoded six = test::decodeSubChannel(sub.bytes, sub.n, true);
        ASSERT_EQ(six.channels, 6) << c.stream;
        ASSERT_EQ(six.pcm.size() / 6, stereo.pcm.size() / 2) << c.stream;
        constexpr std::size_t kDelay = 320; // complex processing for a mono core
        EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 0, 0, std::sqrt(0.5), kDelay), c.left) << c.stream;
        EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 4, 0, std::sqrt(0.5), kDelay), c.left) << c.stream;
        EXPECT_GT(test::channelSnr(six.pcm, stereo.pcm, 1, 1, 1.0, kDelay), c.right) << c.stream;
        for (int ch : {2, 3, 5})
            EXPECT_LT(test::channelSnr(six.pcm, stereo.pcm, ch, -1, 0, kDelay), 4.0) << c.stream << " channel " << ch;
    }
}

} // namespace
