#pragma once

// Decoding a DAB Layer II sub-channel frame by frame, as the DAB+ decoder hands it over. Header only: the test
// program links codec_layer2.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "layer2/layer2_decoder.h"

namespace test {

struct Layer2Decoded {
    std::vector<std::int16_t> pcm; ///< interleaved
    int channels = 0;              ///< output channels and rate after the last frame
    int sampleRate = 0;
    int concealed = 0; ///< frames reported as concealed
    int frames = 0;
};

/// Every whole frame of frameBytes in bytes through a fresh decoder; each must deliver PCM. With surround given,
/// MPEG Surround is switched on or off (without downmix) first; otherwise the decoder keeps its defaults.
inline Layer2Decoded decodeLayer2Frames(const std::vector<std::uint8_t>& bytes, int frameBytes,
                                        std::optional<bool> surround = std::nullopt)
{
    Layer2Decoder* decoder = Layer2Decoder_Open(0, 0, 1, 1);
    if (surround) {
        EXPECT_EQ(Layer2Decoder_SetParam(decoder, kLayer2ParamSurround, *surround ? 1 : 0), kLayer2Ok);
        EXPECT_EQ(Layer2Decoder_SetParam(decoder, kLayer2ParamSurroundDownmix, 0), kLayer2Ok);
    }
    Layer2Decoded out;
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
        out.concealed += status == kLayer2Concealed ? 1 : 0;
        out.pcm.insert(out.pcm.end(), pcm.begin(), pcm.begin() + samples);
        ++out.frames;
        out.channels = Layer2Decoder_GetStreamInfo(decoder)->outputChannels;
        out.sampleRate = Layer2Decoder_GetStreamInfo(decoder)->outputSampleRate;
    }
    Layer2Decoder_Close(&decoder);
    return out;
}

} // namespace test
