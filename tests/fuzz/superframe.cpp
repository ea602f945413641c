// Sub-channel bytes through the DAB+ decoder: superframe search, Reed-Solomon and Fire-code correction, AU
// splitting and the Layer II path. The first byte chooses the sub-channel index (bits 0-5), whether every
// superframe's protection is made right before decoding (bit 6: AU CRCs, Fire code and RS parity of each
// 120 x n bytes in turn, so that the fuzzer reaches the AUs and the AAC decoder behind them) and the
// parameter of bit 7.

#include <cstdint>
#include <vector>

#include "dabplus/dabplus_decoder.h"
#include "superframe_protection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::int32_t n = 1 + (data[0] & 0x3F) % 24;
    const std::int32_t frameSize = DABplusDecoder_GetFrameSize(n);
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 0x40) != 0)
        fuzz::protectSuperframes(bytes, n);
    DABplusDecoder* decoder = nullptr;
    if (DABplusDecoder_Open(&decoder, n) != kDABplusOk)
        return 0;
    DABplusDecoder_SetParam(decoder, kDABplusParamSurround, data[0] >> 7);
    std::vector<std::int16_t> pcm(25600);
    const std::uint8_t* input = bytes.data();
    std::int32_t frames = static_cast<std::int32_t>(bytes.size() / static_cast<std::size_t>(frameSize));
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
