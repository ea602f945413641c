// Fuzz target of the SBR and parametric-stereo decoder behind the AAC decoder: the first byte picks an
// HE-AAC or HE-AAC v2 configuration (bit 2: real-valued SBR requested, bit 3: no payload delay), the rest
// is a run of access units, each preceded by a 2-byte length (top bit: conceal this frame). The SBR
// payloads travel in the units' fill elements.

#include <cstdint>
#include <vector>

#include "codec/aac/aac_decoder.h"

namespace {

// AudioSpecificConfigs: SBR stereo 48 kHz, SBR mono 48 kHz, PS 48 kHz, SBR stereo 32 kHz, PS 32 kHz,
// all with 960-sample frames.
constexpr std::uint8_t kConfigs[8][4] = {
    {0x2B, 0x11, 0x8A, 0x00}, {0x2B, 0x09, 0x8A, 0x00}, {0xEB, 0x09, 0x8A, 0x00}, {0x2C, 0x12, 0x8A, 0x00},
    {0xEC, 0x0A, 0x8A, 0x00}, {0x2B, 0x09, 0x8A, 0x00}, {0xEB, 0x09, 0x8A, 0x00}, {0x2B, 0x11, 0x8A, 0x00},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    AacDecoder* decoder = AacDecoder_Open(0);
    if (decoder == nullptr)
        return 0;
    AacDecoder_ConfigRaw(decoder, kConfigs[data[0] & 7], 4);
    if ((data[0] & 0x08) != 0)
        AacDecoder_SetParam(decoder, 3, 0);
    AacDecoder_SetParam(decoder, 18, (data[0] & 0x10) != 0 ? 1 : -1);
    std::vector<std::int16_t> pcm(2 * 2 * 1920);
    std::size_t p = 1;
    while (p + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(((data[p] << 8) | data[p + 1]) & 0x7FF, size - p - 2);
        const int flags = (data[p] & 0x80) != 0 ? 1 : 0;
        // The unit travels in its own buffer so that reads past its end are caught.
        std::vector<std::uint8_t> unit(data + p + 2, data + p + 2 + length);
        int valid = static_cast<int>(unit.size());
        AacDecoder_Fill(decoder, unit.data(), static_cast<std::uint32_t>(unit.size()), &valid);
        AacDecoder_DecodeFrame(decoder, pcm.data(), flags);
        p += 2 + length;
    }
    AacDecoder_Close(decoder);
    return 0;
}
