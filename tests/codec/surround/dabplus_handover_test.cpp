#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dabplus/dabplus_decoder.h"
#include "ksv/system.h"
#include "support/files.h"

namespace {

struct Decoded {
    std::vector<std::int16_t> pcm;
    int channels = 0;
};

Decoded decode(const std::string& name, int kbps, bool surround)
{
    const test::Bytes input = test::readFile(test::dataPath("audio/" + name + ".sub"));
    KsvTools_ResetSections();
    DABplusDecoder* h = nullptr;
    EXPECT_EQ(DABplusDecoder_Open(&h, kbps / 8), kDABplusOk);
    DABplusDecoder_SetParam(h, 18, surround ? 1 : 0);
    const std::int32_t size = DABplusDecoder_GetFrameSize(kbps / 8);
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

} // namespace
