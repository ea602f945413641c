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
#include "surround_stream.h"

namespace {

struct Decoded {
    std::vector<std::int16_t> pcm;
    int channels = 0;
};

Decoded decodeBytes(const std::vector<std::uint8_t>& input, int n, bool surround)
{
    KsvTools_ResetSections();
    DABplusDecoder* h = nullptr;
    EXPECT_EQ(DABplusDecoder_Open(&h, n), kDABplusOk);
    DABplusDecoder_SetParam(h, 18, surround ? 1 : 0);
    const std::int32_t size = DABplusDecoder_GetFrameSize(n);
    std::int32_t frames = static_cast<std::int32_t>(input.size()) / size;
    const std::uint8_t* p = input.data();
    std::vector<std::int16_t> pcm(6 * 1920 * 4);
    Decoded out;
    for (int calls = 0; calls < 4000; ++calls) {
        const std::int32_t before = frames;
        std::int32_t written = 0;
        DABplusStreamInfo* info = nullptr;
        const std::int32_t status = DABplusDecoder_DecodeFrame(
            h, p, &frames, pcm.data(), static_cast<std::int32_t>(pcm.size() * 2), &written, &info);
        p += static_cast<std::ptrdiff_t>(before - frames) * size;
        if (status == kDABplusNeedMoreInput)
            break;
        if (written > 0 && info != nullptr)
            out.channels = info->channels;
        out.pcm.insert(out.pcm.end(), pcm.begin(), pcm.begin() + written);
    }
    DABplusDecoder_Close(&h);
    return out;
}

Decoded decode(const std::string& name, int kbps, bool surround)
{
    return decodeBytes(test::readFile(test::dataPath("audio/" + name + ".sub")), kbps / 8, surround);
}

/// SNR of output channel ch (of six) against gain x channel source of the stereo decode, delayed.
double channelSnr(const Decoded& six, const Decoded& stereo, int ch, int source, double gain, std::size_t delay)
{
    const std::size_t frames = std::min(stereo.pcm.size() / 2, six.pcm.size() / 6);
    double signal = 0, noise = 0;
    for (std::size_t i = 4 * delay; i < frames; ++i) {
        const double expected =
            source < 0 ? 0.0 : gain * stereo.pcm[2 * (i - delay) + static_cast<std::size_t>(source)];
        const double e = six.pcm[6 * i + static_cast<std::size_t>(ch)] - expected;
        signal += expected * expected;
        noise += e * e;
    }
    return source < 0 ? noise / static_cast<double>(frames) : 10 * std::log10(signal / std::max(noise, 1.0));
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
    for (int ch = 0; ch < 6; ++ch) {
        double signal = 0, noise = 0;
        for (std::size_t i = 4 * kDelay; i < frames; ++i) {
            const double expected = ch < 2 ? stereo.pcm[2 * (i - kDelay) + static_cast<std::size_t>(ch)] : 0.0;
            const double e = six.pcm[6 * i + static_cast<std::size_t>(ch)] - expected;
            signal += expected * expected;
            noise += e * e;
        }
        if (ch < 2)
            EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 45.0) << "channel " << ch;
        else
            EXPECT_LT(noise / static_cast<double>(frames), 4.0) << "channel " << ch;
    }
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
    const Decoded stereo = decodeBytes(sub.bytes, sub.n, false);
    const Decoded six = decodeBytes(sub.bytes, sub.n, true);
    ASSERT_EQ(stereo.channels, 2);
    ASSERT_EQ(six.channels, 6);
    ASSERT_GT(stereo.pcm.size(), 2u * 200000u);
    ASSERT_EQ(six.pcm.size() / 6, stereo.pcm.size() / 2);
    // SBR hands its QMF rows to the surround decoder: its synthesis and the surround decoder's analysis drop out
    // of the road, so the upmix lags the stereo decode by 640 samples instead of the 1601 of time-domain input.
    // The time-domain road would miss these figures by 40 dB and more.
    constexpr std::size_t kDelay = 640;
    EXPECT_GT(channelSnr(six, stereo, 0, 0, std::sqrt(0.5), kDelay), 40.0);
    EXPECT_GT(channelSnr(six, stereo, 4, 0, std::sqrt(0.5), kDelay), 40.0);
    EXPECT_GT(channelSnr(six, stereo, 1, 1, 1.0, kDelay), 40.0);
    for (int ch : {2, 3, 5})
        EXPECT_LT(channelSnr(six, stereo, ch, -1, 0, kDelay), 4.0) << "channel " << ch;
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
        const Decoded stereo = decodeBytes(sub.bytes, sub.n, false);
        const Decoded six = decodeBytes(sub.bytes, sub.n, true);
        ASSERT_EQ(six.channels, 6) << c.stream;
        ASSERT_EQ(six.pcm.size() / 6, stereo.pcm.size() / 2) << c.stream;
        constexpr std::size_t kDelay = 320; // complex processing for a mono core
        EXPECT_GT(channelSnr(six, stereo, 0, 0, std::sqrt(0.5), kDelay), c.left) << c.stream;
        EXPECT_GT(channelSnr(six, stereo, 4, 0, std::sqrt(0.5), kDelay), c.left) << c.stream;
        EXPECT_GT(channelSnr(six, stereo, 1, 1, 1.0, kDelay), c.right) << c.stream;
        for (int ch : {2, 3, 5})
            EXPECT_LT(channelSnr(six, stereo, ch, -1, 0, kDelay), 4.0) << c.stream << " channel " << ch;
    }
}

} // namespace
