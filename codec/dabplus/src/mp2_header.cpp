// Layer II frame headers as the parser recognises them (ISO/IEC 11172-3 and 13818-3, 2.4.1.3).

#include "layer2_bit_rates.h"
#include "parser.h"

#include "ksv/system.h"

namespace {

constexpr int kMaxFrameBytes = 1152;

} // namespace

bool DABplusParser_CheckMp2Header(const std::uint8_t* bytes)
{
    if (bytes[0] != 0xFF || (bytes[1] & 0xF0) != 0xF0)
        return false;
    const int layer = (bytes[1] >> 1) & 3;
    if (layer != 2) // binary 10 is Layer II
        return false;
    const int bitRateIndex = bytes[2] >> 4;
    const int frequencyIndex = (bytes[2] >> 2) & 3;
    // Index 1 is 48 kHz for MPEG-1 and 24 kHz for the low sampling frequencies.
    return frequencyIndex == 1 && bitRateIndex != 0 && bitRateIndex != 15;
}

Mp2HeaderInfo DABplusParser_ReadMp2Header(const std::uint8_t* bytes)
{
    Mp2HeaderInfo info{};
    if (!DABplusParser_CheckMp2Header(bytes))
        return info;
    const int id = (bytes[1] >> 3) & 1;
    const int bitRateIndex = bytes[2] >> 4;
    info.sampleRate = id == 1 ? 48000 : 24000;
    info.bitRateKbps = kLayer2BitRateKbps[id][bitRateIndex];
    info.frameBytes = (id == 1 ? 24 : 48) * (info.bitRateKbps / 8);
    if (info.frameBytes == 0 || info.frameBytes > kMaxFrameBytes)
        return Mp2HeaderInfo{};
    info.channels = ((bytes[3] >> 6) & 3) == 3 ? 1 : 2;
    info.valid = true;
    return info;
}

int DABplusParser_CompareMp2Header(const std::uint8_t* stored, const std::uint8_t* frame)
{
    if (KsvTools_MemCompare(stored, frame, 4) == 0)
        return 0;
    if (KsvTools_MemCompare(stored, frame, 3) != 0)
        return DABplusParser_ReadMp2Header(frame).valid ? 1 : -1;
    const Mp2HeaderInfo a = DABplusParser_ReadMp2Header(stored);
    const Mp2HeaderInfo b = DABplusParser_ReadMp2Header(frame);
    if (!a.valid || !b.valid)
        return -1;
    return a.channels != b.channels ? 1 : 0;
}
