#pragma once

// Decoding a whole sub-channel through the DAB+ decoder, and comparing a six-channel output with a stereo
// decode, for the tests of the surround hand-over. Header only: the test program links codec_dabplus.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dabplus/dabplus_decoder.h"
#include "ksv/system.h"

namespace test {

struct DecodedPcm {
    std::vector<std::int16_t> pcm; ///< interleaved
    int channels = 0;              ///< of the last frame that delivered samples
};

/// Every frame of input, a sub-channel of n x 8 kbit/s, through a fresh decoder with MPEG Surround on or off.
inline DecodedPcm decodeSubChannel(const std::vector<std::uint8_t>& input, int n, bool surround)
{
    KsvTools_ResetSections();
    DABplusDecoder* h = nullptr;
    EXPECT_EQ(DABplusDecoder_Open(&h, n), kDABplusOk);
    DABplusDecoder_SetParam(h, kDABplusParamSurround, surround ? 1 : 0);
    const std::int32_t size = DABplusDecoder_GetFrameSize(n);
    std::int32_t frames = static_cast<std::int32_t>(input.size()) / size;
    const std::uint8_t* p = input.data();
    std::vector<std::int16_t> pcm(6 * 1920 * 4);
    DecodedPcm out;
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

/// SNR in dB of channel ch of six (interleaved six-channel PCM) against gain x channel source of stereo
/// (interleaved two-channel PCM), delayed by delay samples; source -1: the mean square of the channel instead.
inline double channelSnr(const std::vector<std::int16_t>& six, const std::vector<std::int16_t>& stereo, int ch,
                         int source, double gain, std::size_t delay)
{
    const std::size_t frames = std::min(stereo.size() / 2, six.size() / 6);
    double signal = 0, noise = 0;
    for (std::size_t i = 4 * delay; i < frames; ++i) {
        const double expected = source < 0 ? 0.0 : gain * stereo[2 * (i - delay) + static_cast<std::size_t>(source)];
        const double e = six[6 * i + static_cast<std::size_t>(ch)] - expected;
        signal += expected * expected;
        noise += e * e;
    }
    return source < 0 ? noise / static_cast<double>(frames) : 10 * std::log10(signal / std::max(noise, 1.0));
}

} // namespace test
