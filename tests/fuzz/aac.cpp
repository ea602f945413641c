// Fuzz target of the AAC decoder: the first byte picks a configuration (or, when its top bit is set,
// the next byte gives the length of a configuration taken from the input), the rest is a run of access
// units, each preceded by a 2-byte length. Every unit is decoded, some with the conceal flag.

#include <cstdint>
#include <vector>

#include "codec/aac/aac_decoder.h"

namespace {

constexpr std::uint8_t kConfigs[4][2] = {{0x11, 0x94}, {0x12, 0x8C}, {0x13, 0x14}, {0x11, 0x8C}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    AacDecoder* decoder = AacDecoder_Open(0);
    if (decoder == nullptr)
        return 0;
    std::size_t p = 1;
    if ((data[0] & 0x80) != 0 && size >= 2) {
        const std::size_t length = std::min<std::size_t>(data[1], size - 2);
        AacDecoder_ConfigRaw(decoder, data + 2, static_cast<std::uint32_t>(length));
        p = 2 + length;
    } else {
        AacDecoder_ConfigRaw(decoder, kConfigs[data[0] & 3], 2);
    }
    AacDecoder_SetParam(decoder, 3, (data[0] & 0x40) != 0 ? 0 : 2);
    std::vector<std::uint8_t> ancillary(512);
    AacDecoder_SetAncillaryBuffer(decoder, ancillary.data(), static_cast<int>(ancillary.size()));
    std::vector<std::int16_t> pcm(2 * 1920);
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
