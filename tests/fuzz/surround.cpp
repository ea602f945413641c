// Bytes as MPEG Surround side information: fragments, configurations and spatial frames (residuals too). The first
// byte chooses the downmix channels, the layout, the processing mode, the block length and PCM or QMF-domain
// input; the rest is cut into payloads of the lengths that the bytes themselves give.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/aac/residual_stream.h"
#include "surround/mps_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    MpsDecoder* decoder = nullptr;
    if (MpsDecoder_Open(&decoder) != kMpsOk) {
        MpsDecoder_Close(&decoder);
        return 0;
    }
    MpsDecoder_SetResidualReader(decoder, AacResidual_ReadChannelStream);
    MpsDecoder_SetParam(decoder, kMpsParamRealValued, (flags >> 2) & 1);
    MpsDecoder_SetParam(decoder, kMpsParamDownmixCopy, (flags >> 3) & 1);
    const bool qmfInput = ((flags >> 6) & 1) != 0;
    if (qmfInput) {
        // QMF-domain rows as the SBR decoder leaves them, here a fixed pattern.
        MpsDecoder_SetParam(decoder, kMpsParamTimeDomainInput, 0);
        std::int32_t* rowsRe[kMpsQmfRows];
        std::int32_t* rowsIm[kMpsQmfRows];
        MpsDecoder_GetQmfBuffers(decoder, rowsRe, rowsIm);
        for (int row = 0; row < kMpsQmfRows; ++row)
            for (int i = 0; i < 128; ++i) {
                rowsRe[row][i] = (row * 7919 + i * 104729) % 2000003 - 1000001;
                rowsIm[row][i] = (row * 6007 + i * 15485863) % 2000003 - 1000001;
            }
    }
    static constexpr int kBlocks[4] = {1152, 960, 1024, 2304};
    const int block = kBlocks[(flags >> 4) & 3];
    std::vector<std::int16_t> pcm(6 * static_cast<std::size_t>(block));
    std::size_t offset = 1;
    int round = 0;
    while (offset < size && round < 256) {
        const std::size_t piece = std::min<std::size_t>(size - offset, 1 + data[offset]);
        ++offset;
        const std::size_t bytes = std::min(piece, size - offset);
        std::vector<std::uint8_t> payload(data + offset, data + offset + bytes);
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(i * 37);
        int bits = 8 * static_cast<int>(bytes);
        int channels = 1 + (flags & 1);
        int frameSize = block;
        MpsDecoder_DecodeFrame(decoder, payload.empty() ? nullptr : payload.data(), &bits, pcm.data(), 48000, &channels,
                               &frameSize, (flags >> 1) & 1);
        offset += bytes;
        ++round;
    }
    MpsDecoder_Close(&decoder);
    return 0;
}
