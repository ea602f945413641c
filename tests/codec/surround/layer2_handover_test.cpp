#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "layer2/layer2_decoder.h"
#include "support/files.h"

namespace {

struct Decoded {
    std::vector<std::int16_t> pcm;
    int channels = 0;
};

Decoded decode(const test::Bytes& bytes, int frameBytes, bool surround)
{
    Layer2Decoder* decoder = Layer2Decoder_Open(0, 0, 1, 1);
    EXPECT_EQ(Layer2Decoder_SetParam(decoder, kLayer2ParamSurround, surround ? 1 : 0), kLayer2Ok);
    EXPECT_EQ(Layer2Decoder_SetParam(decoder, kLayer2ParamSurroundDownmix, 0), kLayer2Ok);
    Decoded out;
    std::vector<std::int16_t> pcm(6 * 1152);
    std::uint8_t pad[200];
    for (std::size_t offset = 0; offset + static_cast<std::size_t>(frameBytes) <= bytes.size();
         offset += static_cast<std::size_t>(frameBytes)) {
        int count = frameBytes;
        Layer2Decoder_Fill(decoder, bytes.data() + offset, 2048, &count);
        int samples = 0;
        int padBits = 0;
        std::uint8_t mps = 0;
        const std::uint32_t status = Layer2Decoder_DecodeFrame(decoder, pcm.data(), static_cast<int>(pcm.size()),
                                                               &samples, pad, 200, &padBits, 0, &mps);
        EXPECT_TRUE(Layer2Status_DeliversPcm(status)) << std::hex << status;
        out.pcm.insert(out.pcm.end(), pcm.begin(), pcm.begin() + samples);
        out.channels = Layer2Decoder_GetStreamInfo(decoder)->outputChannels;
    }
    Layer2Decoder_Close(&decoder);
    return out;
}

TEST(Layer2Surround, AStereoServiceWithSurroundOnPlaysInSixChannels)
{
    // Without spatial data the surround decoder plays the stereo downmix on left and right, delayed by the
    // filter banks of real-valued processing.
    const test::Bytes bytes = test::readFile(test::dataPath("audio/layer2-48k-joint-128.sub"));
    const Decoded stereo = decode(bytes, 24 * 16, false);
    const Decoded six = decode(bytes, 24 * 16, true);
    ASSERT_EQ(stereo.channels, 2);
    ASSERT_EQ(six.channels, 6);
    const std::size_t frames = stereo.pcm.size() / 2;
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
