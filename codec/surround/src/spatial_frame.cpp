#include "spatial_frame.h"

#include <algorithm>
#include <cstring>

#include "entropy_decoding.h"
#include "parameter_mapping.h"
#include "residual_decoding.h"
#include "spatial_decoder.h"
#include "surround/mps_decoder.h"

namespace {

// ISO/IEC 23003-1, bsFreqResStride and bsFreqResStrideSmg.
constexpr int kStrides[4] = {1, 2, 5, 28};
// Output channels with temporal shaping flags per tree: subband temporal processing, guided envelope shaping.
constexpr int kStpChannels[3] = {5, 5, 4};
constexpr int kGesChannels[3] = {5, 5, 5};
// Envelope reshaping ratios of ISO/IEC 23003-1 (2^(index / (bsEnvQuantMode + 2) - 1)), stored as half the ratio:
// min(32767, round(16384 x ratio)), by bsEnvQuantMode and index.
constexpr std::int16_t kEnvelopeHalfRatio[2][5] = {{8192, 11585, 16384, 23170, 32767},
                                                   {8192, 10321, 13004, 16384, 20643}};
constexpr int kReshapeLevels = 5;
constexpr int kDefaultCpc = 10;

int halve(int value, int kind)
{
    return kind == kMpsCld ? value / 2 : value >> 1;
}

int doubled(int value, int kind)
{
    if (kind == kMpsCld && (value == 7 || value == -7))
        return value * 2 + (value > 0 ? 1 : -1);
    return value * 2;
}

struct FrameReader {
    MpsBitReader* r;
    MpsSpatialFrame* f;
};

/// EcData of one parameter kind of one row over bands start..stop-1.
std::int32_t MpsFrame_ParseEcData(FrameReader& fr, int kind, int row, int start, int stop, int defaultValue)
{
    MpsBitReader* r = fr.r;
    MpsSpatialFrame* f = fr.f;
    MpsDataModes& m = f->modes[kind];
    std::int8_t* previous = f->previous[kind][row];
    for (int i = 0; i < f->numParamSets; ++i)
        m.mode[row][i] = static_cast<std::int8_t>(MpsBits_Read(r, 2));
    int state = m.coarseState[row];
    int read = 0;
    bool secondOfPair = false;
    for (int i = 0; i < f->numParamSets; ++i) {
        if (m.mode[row][i] == kMpsDefault) {
            for (int b = start; b < stop; ++b)
                previous[b] = static_cast<std::int8_t>(state ? halve(defaultValue, kind) : defaultValue);
            continue;
        }
        if (m.mode[row][i] != kMpsRead)
            continue;
        if (secondOfPair) {
            secondOfPair = false;
            continue;
        }
        const bool pair = MpsBits_Read(r, 1) != 0;
        const int coarse = static_cast<int>(MpsBits_Read(r, 1));
        const int strideCode = static_cast<int>(MpsBits_Read(r, 2));
        if (read + (pair ? 1 : 0) >= kMpsParamSetsMax)
            return kMpsEcSet;
        if (coarse != state)
            for (int b = start; b < stop; ++b)
                previous[b] = static_cast<std::int8_t>(coarse ? halve(previous[b], kind) : doubled(previous[b], kind));
        const int sets = pair ? 2 : 1;
        for (int s = 0; s < sets; ++s) {
            m.coarse[row][read + s] = static_cast<std::int8_t>(coarse);
            m.stride[row][read + s] = static_cast<std::int8_t>(strideCode);
        }
        if (stop > start) {
            int borders[kMpsMaxParamBands + 1];
            const int groups = MpsParams_StrideGroups(kStrides[strideCode], start, stop, borders);
            std::int8_t reduced[kMpsMaxDataBands];
            for (int g = 0; g < groups; ++g)
                reduced[g] = previous[borders[g]];
            const MpsEcRequest q{kind, coarse != 0, groups, pair, !(f->independent && read == 0), reduced};
            std::int8_t out[2][kMpsMaxDataBands];
            const std::int32_t status = MpsEc_DataPair(r, q, out);
            if (status != kMpsOk)
                return status;
            for (int s = 0; s < sets; ++s)
                for (int g = 0; g < groups; ++g)
                    f->coded[kind][row][read + s][start + g] = out[s][g];
            for (int g = 0; g < groups; ++g)
                for (int b = borders[g]; b < borders[g + 1]; ++b)
                    previous[b] = out[sets - 1][g];
        }
        state = coarse;
        read += sets;
        secondOfPair = pair;
    }
    m.coarseState[row] = static_cast<std::int8_t>(state);
    m.readSets[row] = static_cast<std::int8_t>(read);
    return kMpsOk;
}

std::int32_t parseFraming(MpsBitReader* r, MpsSpatialFrame* f, int numSlots)
{
    const bool variable = MpsBits_Read(r, 1) != 0;
    const int sets = static_cast<int>(MpsBits_Read(r, 3)) + 1;
    if (sets == kMpsParamSetsMax)
        return kMpsParamSets; // the decoder adds a set of its own at the end of the frame
    f->prevNumParamSets = f->numParamSets;
    f->numParamSets = sets;
    int previous = -1;
    for (int i = 0; i < sets; ++i) {
        if (variable) {
            const int range = numSlots - sets + i - previous;
            int slot = previous + 1;
            if (range >= 2) {
                int bits = 0;
                while ((1 << bits) < range)
                    ++bits;
                slot += static_cast<int>(MpsBits_Read(r, bits));
            }
            f->paramSlot[i] = slot;
        } else {
            f->paramSlot[i] = ((i + 1) * numSlots + sets - 1) / sets - 1;
        }
        if (f->paramSlot[i] >= numSlots || f->paramSlot[i] <= previous)
            return kMpsBadSlot;
        previous = f->paramSlot[i];
    }
    return kMpsOk;
}

std::int32_t parseOttAndTtt(FrameReader& fr, const MpsSetup& s)
{
    const SpatialSpecificConfig& c = s.config;
    for (int box = 0; box < c.numOttBoxes; ++box) {
        const std::int32_t status = MpsFrame_ParseEcData(fr, kMpsCld, box, 0, s.ottBands[box], s.ottDefaultCld[box]);
        if (status != kMpsOk)
            return status;
    }
    if (c.oneIcc) {
        const std::int32_t status = MpsFrame_ParseEcData(fr, kMpsIcc, 0, 0, c.numParamBands, 0);
        if (status != kMpsOk)
            return status;
    } else {
        for (int box = 0; box < c.numOttBoxes; ++box) {
            if (s.ottLfe[box])
                continue;
            const std::int32_t status = MpsFrame_ParseEcData(fr, kMpsIcc, box, 0, s.ottBands[box], 0);
            if (status != kMpsOk)
                return status;
        }
    }
    for (int box = 0; box < c.numTttBoxes; ++box) {
        const int lowStop = c.tttDualMode ? c.tttBandsLow : c.numParamBands;
        const int regions[2][3] = {{c.tttModeLow, 0, lowStop}, {c.tttModeHigh, lowStop, c.numParamBands}};
        for (int region = 0; region < 2; ++region) {
            const auto [mode, start, stop] = regions[region];
            if (region == 1 && (!c.tttDualMode || start >= stop))
                continue;
            const int row = c.numOttBoxes + 4 * box + 2 * region;
            std::int32_t status = kMpsOk;
            if (mode >= 2) {
                status = MpsFrame_ParseEcData(fr, kMpsCld, row, start, stop, s.tttDefaultCld1);
                if (status == kMpsOk)
                    status = MpsFrame_ParseEcData(fr, kMpsCld, row + 1, start, stop, s.tttDefaultCld2);
            } else {
                status = MpsFrame_ParseEcData(fr, kMpsCpc, row, start, stop, kDefaultCpc);
                if (status == kMpsOk)
                    status = MpsFrame_ParseEcData(fr, kMpsCpc, row + 1, start, stop, kDefaultCpc);
                if (status == kMpsOk)
                    status = MpsFrame_ParseEcData(fr, kMpsIcc, row, start, stop, 0);
            }
            if (status != kMpsOk)
                return status;
        }
    }
    return kMpsOk;
}

void parseSmoothing(MpsBitReader* r, MpsSpatialFrame* f, int numParamBands)
{
    for (int i = 0; i < f->numParamSets; ++i) {
        f->smoothMode[i] = static_cast<std::int8_t>(MpsBits_Read(r, 2));
        if (f->smoothMode[i] >= 2)
            f->smoothTime[i] = static_cast<std::int8_t>(MpsBits_Read(r, 2));
        if (f->smoothMode[i] == 3) {
            f->smoothStride[i] = static_cast<std::int8_t>(MpsBits_Read(r, 2));
            const int groups = (numParamBands - 1) / kStrides[f->smoothStride[i]] + 1;
            for (int g = 0; g < groups; ++g)
                f->smoothFlags[i][g] = static_cast<std::int8_t>(MpsBits_Read(r, 1));
        }
    }
}

std::int32_t parseTempShape(MpsBitReader* r, MpsSpatialFrame* f, const SpatialSpecificConfig& c)
{
    std::memset(f->stpEnable, 0, sizeof(f->stpEnable));
    std::memset(f->gesEnable, 0, sizeof(f->gesEnable));
    if (c.tempShapeConfig == 0)
        return kMpsOk;
    if (c.tempShapeConfig > 2)
        return kMpsTempShape;
    if (!MpsBits_Read(r, 1))
        return kMpsOk;
    const bool ges = c.tempShapeConfig == 2;
    const int channels = ges ? kGesChannels[c.treeConfig] : kStpChannels[c.treeConfig];
    std::int8_t* enable = ges ? f->gesEnable : f->stpEnable;
    for (int ch = 0; ch < channels; ++ch)
        enable[ch] = static_cast<std::int8_t>(MpsBits_Read(r, 1));
    if (!ges)
        return kMpsOk;
    for (int ch = 0; ch < channels; ++ch) {
        if (!enable[ch])
            continue;
        std::int8_t indices[kMpsMaxSlots];
        const std::int32_t status = MpsEc_ReshapeRunLength(r, indices, c.numSlots);
        if (status != kMpsOk)
            return status;
        for (int slot = 0; slot < c.numSlots; ++slot) {
            const int index = std::clamp<int>(indices[slot], 0, kReshapeLevels - 1);
            f->envelope[ch][slot] = static_cast<std::int32_t>(kEnvelopeHalfRatio[c.envQuantMode][index]) * 65536;
        }
    }
    return kMpsOk;
}

std::int32_t parseExtensionFrame(MpsBitReader* r, MpsSpatialFrame* f, const SpatialSpecificConfig& c)
{
    constexpr int kLastKnownType = 11;
    f->residualBytes = 0;
    for (int e = 0; e < c.numExtensions; ++e) {
        if (c.extensionTypes[e] > kLastKnownType)
            continue;
        std::int32_t length = static_cast<std::int32_t>(MpsBits_Read(r, 8));
        if (length == 255)
            length += static_cast<std::int32_t>(MpsBits_Read(r, 16));
        if (8 * length > MpsBits_Left(r))
            return kMpsTruncated;
        const std::int32_t start = MpsBits_Position(r);
        if (c.extensionTypes[e] == kMpsExtResidual && c.residualCoding) {
            if (length > kMpsMaxResidualBytes)
                return kMpsBadValue;
            for (std::int32_t i = 0; i < length; ++i)
                f->residual[i] = static_cast<std::uint8_t>(MpsBits_Read(r, 8));
            f->residualBytes = length;
        }
        MpsBits_SeekTo(r, start + 8 * length);
    }
    return kMpsOk;
}

std::int32_t MpsFrame_Parse(MpsBitReader* r, MpsSpatialDecoder* d)
{
    const MpsSetup& s = d->setup;
    const SpatialSpecificConfig& c = s.config;
    MpsSpatialFrame* f = &d->frame;
    std::int32_t status = parseFraming(r, f, c.numSlots);
    if (status != kMpsOk)
        return status;
    f->independent = static_cast<std::int32_t>(MpsBits_Read(r, 1));
    FrameReader fr{r, f};
    status = parseOttAndTtt(fr, s);
    if (status != kMpsOk)
        return status;
    parseSmoothing(r, f, c.numParamBands);
    status = parseTempShape(r, f, c);
    if (status != kMpsOk)
        return status;
    if (c.arbitraryDownmix) {
        for (int ch = 0; ch < c.numInChan; ++ch) {
            status = MpsFrame_ParseEcData(fr, kMpsCld, c.numOttBoxes + 4 * c.numTttBoxes + ch, 0, c.numParamBands, 0);
            if (status != kMpsOk)
                return status;
        }
    }
    MpsBits_ByteAlign(r);
    status = parseExtensionFrame(r, f, c);
    if (status != kMpsOk)
        return status;
    if (MpsBits_Overrun(r))
        return kMpsTruncated;
    return MpsFrame_ParseResidualData(d, f);
}

} // namespace

void MpsSpatialFrame_Reset(MpsSpatialFrame* frame)
{
    std::memset(frame->previous, 0, sizeof(frame->previous));
    for (MpsDataModes& m : frame->modes)
        std::memset(m.coarseState, 0, sizeof(m.coarseState));
    frame->numParamSets = 1;
    frame->prevNumParamSets = 1;
}

void MpsSpatialFrame_Invalidate(MpsSpatialDecoder* decoder)
{
    decoder->newFrame = 0;
}

std::int32_t MpsDecoder_ParseFrame(MpsSpatialDecoder* d, const SpatialSpecificConfig&, const std::uint8_t* data,
                                   std::int32_t bytes, std::int32_t* bitsRead)
{
    *bitsRead = 0;
    if (bytes <= 0)
        return kMpsParamSets;
    MpsBitReader r;
    MpsBits_Init(&r, data, 8 * bytes);
    // The frame is read over a copy, so that a damaged frame leaves the carried rows of the last good one.
    const MpsSpatialFrame saved = d->frame;
    const std::int32_t status = MpsFrame_Parse(&r, d);
    *bitsRead = std::min(MpsBits_Position(&r), 8 * bytes);
    if (status != kMpsOk) {
        d->frame = saved;
        return status;
    }
    d->newFrame = 1;
    return kMpsOk;
}
