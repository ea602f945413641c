#include "spatial_specific_config.h"

#include "surround/mps_decoder.h"

// ISO/IEC 23003-1, table of bsTreeConfig: inputs, outputs, OTT boxes, TTT boxes, LFE flag per OTT box.
const MpsTree kMpsTrees[kMpsTreeCount] = {
    {1, 6, 5, 0, {0, 0, 0, 0, 1}}, // 5-1-5, variant 1
    {1, 6, 5, 0, {0, 0, 1, 0, 0}}, // 5-1-5, variant 2
    {2, 6, 3, 1, {1, 0, 0, 0, 0}}, // 5-2-5
    {2, 8, 5, 1, {1, 0, 0, 0, 0}}, // 7-2-7, variant 1
    {2, 8, 5, 1, {1, 0, 0, 0, 0}}, // 7-2-7, variant 2
    {6, 8, 2, 0, {0, 0, 0, 0, 0}}, // 7-5-7, variant 1
    {6, 8, 2, 0, {0, 0, 0, 0, 0}}, // 7-5-7, variant 2
};

const std::int32_t kMpsParamBandsOfFreqRes[8] = {0, 28, 20, 14, 10, 7, 5, 4};

namespace {

// ISO/IEC 23003-1, bsSamplingFrequencyIndex.
constexpr std::int32_t kSamplingFrequencies[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                   22050, 16000, 12000, 11025, 8000,  7350};
constexpr int kFrequencyEscape = 15;
constexpr int kMaxGainCode = 4; // bsFixedGainsSur and bsFixedGainsLFE have five values

std::int32_t readBits(MpsBitReader* r, int n)
{
    return static_cast<std::int32_t>(MpsBits_Read(r, n));
}

std::int32_t readSamplingFrequency(MpsBitReader* r)
{
    const int index = readBits(r, 4);
    if (index == kFrequencyEscape)
        return readBits(r, 24);
    return MpsConfig_SamplingFrequency(index);
}

/// A residual sampling frequency must come from the table: it selects the residual band tables.
bool readTableFrequency(MpsBitReader* r, std::int32_t* frequency)
{
    const int index = readBits(r, 4);
    *frequency = MpsConfig_SamplingFrequency(index);
    return *frequency != 0;
}

std::int32_t parseHrtf(MpsBitReader* r, SpatialSpecificConfig* c)
{
    c->hrtfSet = readBits(r, 2);
    if (c->hrtfSet != 0)
        return kMpsOk; // the set-up refuses it
    c->hrtfFreqRes = readBits(r, 3);
    c->hrtfBands = kMpsParamBandsOfFreqRes[c->hrtfFreqRes];
    c->hrtfChannels = readBits(r, 4);
    c->hrtfAsymmetric = readBits(r, 1);
    if (c->hrtfChannels > kMpsMaxHrtfChannels)
        return kMpsBadValue;
    // The HRTF parameters are read past: no stage of this decoder renders binaural output.
    const int bands = c->hrtfBands;
    for (int ch = 0; ch < c->hrtfChannels; ++ch) {
        for (int side = 0; side < (c->hrtfAsymmetric ? 2 : 1); ++side)
            for (int b = 0; b < bands; ++b)
                readBits(r, 6);
        for (int part = 0; part < 2; ++part) // phase, then ICC
            if (readBits(r, 1))
                for (int b = 0; b < bands; ++b)
                    readBits(r, 6);
    }
    return kMpsOk;
}

std::int32_t parseExtensionContent(MpsBitReader* r, SpatialSpecificConfig* c, int type)
{
    switch (type) {
    case kMpsExtResidual:
        c->residualCoding = 1;
        if (!readTableFrequency(r, &c->residualSamplingFrequency))
            return kMpsBadValue;
        c->residualFrames = readBits(r, 2);
        for (int box = 0; box < c->numOttBoxes + c->numTttBoxes; ++box) {
            c->residualPresent[box] = readBits(r, 1);
            if (c->residualPresent[box]) {
                c->residualBands[box] = readBits(r, 5);
                if (c->residualBands[box] > c->numParamBands)
                    return kMpsBadValue;
            }
        }
        return kMpsOk;
    case kMpsExtArbitraryDownmixResidual:
        c->arbitraryDownmix = 2;
        if (!readTableFrequency(r, &c->arbDmxResidualSamplingFrequency))
            return kMpsBadValue;
        c->arbDmxResidualFrames = readBits(r, 2);
        c->arbDmxResidualBands = readBits(r, 5);
        return c->arbDmxResidualBands > c->numParamBands ? kMpsBadValue : kMpsOk;
    case kMpsExtArbitraryTree:
        c->arbitraryTree = 1; // the tree description itself is passed over
        return kMpsOk;
    default:
        return kMpsOk;
    }
}

std::int32_t MpsConfig_ParseExtensionConfig(MpsBitReader* r, SpatialSpecificConfig* c, std::int32_t bitsLeft)
{
    c->residualCoding = 0;
    c->arbitraryTree = 0;
    c->numExtensions = 0;
    while (bitsLeft > 7) {
        const std::int32_t headerStart = MpsBits_Position(r);
        const int type = readBits(r, 4);
        std::int32_t length = readBits(r, 4);
        if (length == 15) {
            length += readBits(r, 8);
            if (length == 270)
                length += readBits(r, 16);
        }
        const std::int32_t header = MpsBits_Position(r) - headerStart;
        if (c->numExtensions == kMpsMaxExtensions)
            return kMpsBadValue;
        c->extensionTypes[c->numExtensions] = type;
        if (length == 0 || bitsLeft - header <= 0)
            break;
        if (8 * length > bitsLeft - header)
            return kMpsTruncated;
        const std::int32_t contentStart = MpsBits_Position(r);
        const std::int32_t status = parseExtensionContent(r, c, type);
        if (status != kMpsOk)
            return status;
        if (MpsBits_Position(r) > contentStart + 8 * length)
            return kMpsTruncated;
        MpsBits_SeekTo(r, contentStart + 8 * length);
        ++c->numExtensions;
        bitsLeft -= header + 8 * length;
    }
    return kMpsOk;
}

} // namespace

std::int32_t MpsConfig_SamplingFrequency(int index)
{
    return index >= 0 && index < 13 ? kSamplingFrequencies[index] : 0;
}

std::int32_t MpsConfig_ParseSpatialSpecificConfig(MpsBitReader* r, SpatialSpecificConfig* c, std::int32_t lengthBytes)
{
    *c = SpatialSpecificConfig{};
    const std::int32_t start = MpsBits_Position(r);
    const std::int32_t end = start + 8 * lengthBytes;
    if (lengthBytes < 0 || end > r->totalBits)
        return kMpsTruncated;

    c->samplingFrequency = readSamplingFrequency(r);
    c->numSlots = readBits(r, 7) + 1;
    c->numParamBands = kMpsParamBandsOfFreqRes[readBits(r, 3)];
    c->treeConfig = readBits(r, 4);
    if (c->treeConfig >= kMpsTreeCount)
        return kMpsBadTree;
    const MpsTree& tree = kMpsTrees[c->treeConfig];
    c->numInChan = tree.inputs;
    c->numOutChan = tree.outputs;
    c->numOttBoxes = tree.ottBoxes;
    c->numTttBoxes = tree.tttBoxes;

    c->quantMode = readBits(r, 2);
    if (c->quantMode > 2)
        return kMpsBadQuantMode;
    c->oneIcc = readBits(r, 1);
    c->arbitraryDownmix = readBits(r, 1);
    c->fixedGainSur = readBits(r, 3);
    c->fixedGainLfe = readBits(r, 3);
    c->fixedGainDmx = readBits(r, 3);
    if (c->fixedGainSur > kMaxGainCode || c->fixedGainLfe > kMaxGainCode)
        return kMpsBadValue;
    c->matrixMode = readBits(r, 1);
    c->tempShapeConfig = readBits(r, 2);
    c->decorrConfig = readBits(r, 2);
    c->audio3dMode = readBits(r, 1);

    for (int box = 0; box < c->numOttBoxes; ++box) {
        if (tree.lfe[box]) {
            c->ottBands[box] = readBits(r, 5);
            if (c->ottBands[box] > c->numParamBands)
                return kMpsBadValue;
        }
    }
    for (int box = 0; box < c->numTttBoxes; ++box) {
        c->tttDualMode = readBits(r, 1);
        c->tttModeLow = readBits(r, 3);
        if (c->tttDualMode) {
            c->tttModeHigh = readBits(r, 3);
            c->tttBandsLow = readBits(r, 5);
            if (c->tttBandsLow > c->numParamBands)
                return kMpsBadValue;
        }
    }
    if (c->tempShapeConfig == 2)
        c->envQuantMode = readBits(r, 1);
    if (c->audio3dMode) {
        const std::int32_t status = parseHrtf(r, c);
        if (status != kMpsOk)
            return status;
    }
    MpsBits_ByteAlign(r);
    if (MpsBits_Position(r) > end)
        return kMpsTruncated;
    const std::int32_t status = MpsConfig_ParseExtensionConfig(r, c, end - MpsBits_Position(r));
    if (status != kMpsOk)
        return status;
    MpsBits_ByteAlign(r);
    if (MpsBits_Position(r) > end || MpsBits_Overrun(r))
        return kMpsTruncated;
    MpsBits_SeekTo(r, end);
    return kMpsOk;
}

void MpsConfig_SetDefault(SpatialSpecificConfig* c, std::int32_t samplingFrequency, std::int32_t numSlots)
{
    *c = SpatialSpecificConfig{};
    c->samplingFrequency = samplingFrequency;
    c->numSlots = numSlots;
    c->numParamBands = 28;
    c->treeConfig = 2;
    const MpsTree& tree = kMpsTrees[2];
    c->numInChan = tree.inputs;
    c->numOutChan = tree.outputs;
    c->numOttBoxes = tree.ottBoxes;
    c->numTttBoxes = tree.tttBoxes;
    c->fixedGainSur = 2;
    c->fixedGainLfe = 1;
    c->matrixMode = 1;
    c->ottBands[0] = 28; // the LFE box
    c->tttModeLow = 1;
}

std::int32_t MpsDecoder_ParseConfig(const std::uint8_t* data, std::int32_t bytes, SpatialSpecificConfig* config)
{
    MpsBitReader r;
    MpsBits_Init(&r, data, 8 * bytes);
    const bool extraWord = MpsBits_Read(&r, 1) != 0;
    std::int32_t length = static_cast<std::int32_t>(MpsBits_Read(&r, 7));
    if (length == 127)
        length += static_cast<std::int32_t>(MpsBits_Read(&r, 16));
    const std::int32_t status = MpsConfig_ParseSpatialSpecificConfig(&r, config, length);
    if (status != kMpsOk)
        return status;
    if (extraWord)
        MpsBits_Read(&r, 16);
    if (MpsBits_Overrun(&r))
        return kMpsTruncated;
    return MpsBits_Position(&r);
}
