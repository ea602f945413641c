// Bytes as Layer II frames: synchronisation, CRCs, allocation, scale factors, samples, ancillary field and
// the MPEG Surround payload search. The first byte chooses DAB mode, surround, the layout and concealment.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "layer2/layer2_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    Layer2Decoder* decoder = Layer2Decoder_Open(0, 0, flags & 1, 1);
    if (decoder == nullptr)
        return 0;
    Layer2Decoder_SetParam(decoder, 9, (flags >> 1) & 1);
    Layer2Decoder_SetParam(decoder, 0, (flags >> 2) & 1);
    Layer2Decoder_SetParam(decoder, 8, (flags >> 3) & 1 ? 127 : 0);
    std::vector<std::int16_t> pcm(6 * 1152);
    std::uint8_t pad[200];
    // The rest in pieces: each piece is handed over as the bytes of one frame.
    std::size_t offset = 1;
    int round = 0;
    while (offset < size && round < 256) {
        const std::size_t piece = std::min<std::size_t>(size - offset, 96 + (flags >> 4) * 64);
        int count = static_cast<int>(piece);
        Layer2Decoder_Fill(decoder, data + offset, 2048, &count);
        for (int i = 0; i < 3; ++i) {
            int samples = 0;
            int padBits = 0;
            std::uint8_t mps = 0;
            const int conceal = (round + i) % 7 == 6 ? 1 : 0;
            Layer2Decoder_DecodeFrame(decoder, pcm.data(), static_cast<int>(pcm.size()), &samples, pad, 200, &padBits,
                                      conceal, &mps);
        }
        offset += piece;
        ++round;
    }
    Layer2Decoder_Close(&decoder);
    return 0;
}
