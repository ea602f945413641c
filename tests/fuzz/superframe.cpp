// Sub-channel bytes through the DAB+ decoder: superframe search, Reed-Solomon and Fire-code correction, AU
// splitting and the Layer II path. The first byte chooses the sub-channel index.

#include <cstdint>
#include <vector>

#include "dabplus/dabplus_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::int32_t n = 1 + data[0] % 24;
    const std::int32_t frameSize = DABplusDecoder_GetFrameSize(n);
    DABplusDecoder* decoder = nullptr;
    if (DABplusDecoder_Open(&decoder, n) != kDABplusOk)
        return 0;
    DABplusDecoder_SetParam(decoder, 18, data[0] >> 7);
    std::vector<std::int16_t> pcm(25600);
    const std::uint8_t* input = data + 1;
    std::int32_t frames = static_cast<std::int32_t>((size - 1) / static_cast<std::size_t>(frameSize));
    for (int calls = 0; calls < 16 * frames + 64; ++calls) {
        const std::int32_t before = frames;
        std::int32_t samples = 0;
        DABplusStreamInfo* info = nullptr;
        const std::int32_t status =
            DABplusDecoder_DecodeFrame(decoder, input, &frames, pcm.data(), 51200, &samples, &info);
        input += static_cast<std::ptrdiff_t>(before - frames) * frameSize;
        if (status == kDABplusNeedMoreInput)
            break;
    }
    DABplusDecoder_Close(&decoder);
    return 0;
}
