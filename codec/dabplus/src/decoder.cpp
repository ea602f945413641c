#include <algorithm>
#include <cstring>
#include <iterator>

#include "codec/aac/aac_decoder.h"
#include "decoder_state.h"
#include "ksv/system.h"
#include "layer2/layer2_decoder.h"

namespace {

constexpr std::int32_t kPcmBudgetBytesPerChannel = 1920 * 2;
constexpr std::int32_t kMultichannelFlag = 1 << 4;
constexpr int kLayer2DeclaredBufferBytes = 2048;
constexpr int kParamTableCount = 4;

enum class Target { None, Aac, Layer2, Both, Parser };

// A parameter of DABplusDecoder_SetParam: where it is kept and where it goes.
struct ParamRow {
    std::int32_t id;
    Target target;
    std::int32_t aacId;
    std::int32_t layer2Id;
};

constexpr ParamRow kParams[] = {
    {kDABplusParamInterleaved, Target::Both, kAacParamPcmInterleave, kLayer2ParamInterleaved},
    {kDABplusParamSyncLossThreshold, Target::Parser, -1, -1},
    {kDABplusParamAacFadeOutFrames, Target::Aac, kAacParamFadeOutFrames, -1},
    {kDABplusParamAacFadeInFrames, Target::Aac, kAacParamFadeInFrames, -1},
    {kDABplusParamAacReleaseFrames, Target::Aac, kAacParamReleaseFrames, -1},
    {kDABplusParamAacComfortNoiseLevel, Target::Aac, kAacParamComfortNoiseLevel, -1},
    {kDABplusParamLayer2FadeOutFrames, Target::Layer2, -1, kLayer2ParamFadeOutLength},
    {kDABplusParamLayer2FadeInFrames, Target::Layer2, -1, kLayer2ParamFadeInLength},
    {kDABplusParamLayer2RecoveryFrames, Target::Layer2, -1, kLayer2ParamRecoveryFrames},
    {kDABplusParamLayer2NoiseLevel, Target::Layer2, -1, kLayer2ParamNoiseLevel},
    {kDABplusParamAacDrcBoost, Target::Aac, kAacParamDrcBoost, -1},
    {kDABplusParamAacDrcCut, Target::Aac, kAacParamDrcCut, -1},
    {kDABplusParamAacTargetLevel, Target::Aac, kAacParamDrcTargetLevel, -1},
    {kDABplusParamLayer2Drc, Target::Layer2, -1, kLayer2ParamDrc},
    {kDABplusParamSurround, Target::Both, kAacParamSurroundOn, kLayer2ParamSurround},
    {kDABplusParamSurroundMode, Target::Both, kAacParamSurroundMode, kLayer2ParamSurroundMode},
    {kDABplusParamSurround5, Target::Both, kAacParamSurround5, kLayer2ParamSurround5},
    {kDABplusParamSurround3, Target::Both, kAacParamSurround3, kLayer2ParamSurroundDownmix},
    {kDABplusParamLowPower, Target::Both, kAacParamLowPower, kLayer2ParamSurroundRealValued},
};

const ParamRow* findParam(std::int32_t id)
{
    for (const ParamRow& row : kParams) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

void storeParam(DABplusStoredParams& p, std::int32_t id, std::int32_t value)
{
    switch (id) {
    case kDABplusParamInterleaved:
        p.interleaved = value;
        break;
    case kDABplusParamAacFadeOutFrames:
    case kDABplusParamAacFadeInFrames:
    case kDABplusParamAacReleaseFrames:
    case kDABplusParamAacComfortNoiseLevel:
        p.aacConceal[id - kDABplusParamAacFadeOutFrames] = value;
        break;
    case kDABplusParamLayer2FadeOutFrames:
    case kDABplusParamLayer2FadeInFrames:
    case kDABplusParamLayer2RecoveryFrames:
    case kDABplusParamLayer2NoiseLevel:
        p.layer2Conceal[id - kDABplusParamLayer2FadeOutFrames] = value;
        break;
    case kDABplusParamAacDrcBoost:
        p.aacDrcBoost = static_cast<std::int16_t>(value);
        break;
    case kDABplusParamAacDrcCut:
        p.aacDrcCut = static_cast<std::int16_t>(value);
        break;
    case kDABplusParamAacTargetLevel:
        p.aacReferenceLevel = static_cast<std::int16_t>(value);
        break;
    case kDABplusParamLayer2Drc:
        p.layer2Drc = static_cast<std::int16_t>(value);
        break;
    case kDABplusParamSurround:
    case kDABplusParamSurroundMode:
    case kDABplusParamSurround5:
    case kDABplusParamSurround3:
        p.surround[id - kDABplusParamSurround] = static_cast<std::int8_t>(value);
        break;
    case kDABplusParamLowPower:
        p.lowPower = static_cast<std::int8_t>(value);
        break;
    default:
        break;
    }
}

// A Layer II answer counts as acceptance when it is success or "no handle" (the decoder does not exist yet).
bool layer2Accepts(std::uint32_t status)
{
    return status == kLayer2Ok || status == kLayer2NoHandle;
}

std::uint32_t setLayer2(DABplusDecoder* h, std::int32_t id, std::int32_t value)
{
    if (h->layer2 == nullptr)
        return kLayer2NoHandle;
    return Layer2Decoder_SetParam(h->layer2, static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(value));
}

// Replays the stored parameters into a new Layer II decoder; 3 at the first rejection.
std::int32_t replayLayer2(DABplusDecoder* h)
{
    const DABplusStoredParams& p = h->params;
    auto apply = [&](std::uint32_t status) { return layer2Accepts(status); };
    if (p.interleaved >= 0 && !apply(setLayer2(h, kLayer2ParamInterleaved, p.interleaved)))
        return kDABplusParameterRejected;
    for (int i = 0; i < kParamTableCount; ++i) {
        if (p.layer2Conceal[i] >= 0 && !apply(setLayer2(h, kLayer2ParamFadeOutLength + i, p.layer2Conceal[i])))
            return kDABplusParameterRejected;
    }
    if (p.layer2FadeOutTable[0] >= 0 &&
        !apply(Layer2Decoder_SetParamData(h->layer2, kLayer2ParamFadeOutTable, p.layer2FadeOutTable)))
        return kDABplusParameterRejected;
    if (p.layer2FadeInTable[0] >= 0 &&
        !apply(Layer2Decoder_SetParamData(h->layer2, kLayer2ParamFadeInTable, p.layer2FadeInTable)))
        return kDABplusParameterRejected;
    if (p.layer2Drc >= 0 && !apply(setLayer2(h, kLayer2ParamDrc, p.layer2Drc)))
        return kDABplusParameterRejected;
    for (int i = 0; i < 4; ++i) {
        if (p.surround[i] >= 0 && !apply(setLayer2(h, kLayer2ParamSurround + i, p.surround[i])))
            return kDABplusParameterRejected;
    }
    if (p.lowPower >= 0 && !apply(setLayer2(h, kLayer2ParamSurroundRealValued, p.lowPower)))
        return kDABplusParameterRejected;
    return kDABplusOk;
}

void copyUnitRecord(DABplusDecoder* h)
{
    const DABplusParserHeader* header = DABplusParser_GetHeaderInfo(h->parser);
    const DABplusUnitRecord& u = header->unit;
    DABplusStreamInfo* info = h->info;
    auto byte = [](std::int32_t v) { return static_cast<std::uint8_t>(v); };
    info->synchronised = byte(header->synchronised);
    info->unitInfoValid = byte(u.unitParsed);
    info->unitOk = byte(u.unitOk);
    info->goodAusAfterFailedCorrection = byte(u.goodAusAfterFailedCorrection);
    info->allAusDelivered = byte(u.allAusDelivered);
    for (int i = 0; i < kDABplusMaxAus; ++i)
        info->auLoss[i] = byte(u.auLoss[i]);
    info->firecodeOk = byte(u.firecodeOk);
    info->firecodeCorrected = byte(u.firecodeCorrections);
    info->firecodeFailed = byte(u.firecodeFailures);
    info->ausRecovered = byte(u.ausRecovered);
    info->rsOk = byte(u.rsOk);
    info->rsCodewords = byte(u.rsCodewords);
    info->rsCodewordsTouched = byte(u.rsTouched);
    info->rsCorrectedCodewords = byte(u.rsCorrected);
    info->rsFailedCodewords = byte(u.rsFailed);
    info->rsCorrectedSymbols = static_cast<std::uint16_t>(u.rsCorrectedSymbols);
    info->rsPaddingViolations = byte(u.rsPaddingViolations);
    if (!header->synchronised) {
        info->channels = 0;
        info->bitRate = 0;
        info->frameLength = 0;
    }
}

// Cuts the scale-factor CRC out of a Layer II frame's PAD (EN 300 401, 7.4.1): the F-PAD moves in front of it.
void cutScfCrc(DABplusDecoder* h, int padBytes, const Layer2StreamInfo* stream)
{
    if (padBytes <= 0)
        return;
    const int perChannel = stream->channels > 1 ? h->subchannelIndex / 2 : h->subchannelIndex;
    const int crcBytes = perChannel < 7 && stream->sampleRate == 48000 ? 2 : 4;
    if (padBytes < crcBytes + 2)
        return;
    h->pad[padBytes - crcBytes - 2] = h->pad[padBytes - 2];
    h->pad[padBytes - crcBytes - 1] = h->pad[padBytes - 1];
    h->info->pad = h->pad;
    h->info->padLength = padBytes - crcBytes;
}

std::int32_t decodeLayer2Frame(DABplusDecoder* h, std::int16_t* pcm, std::int32_t pcmSamples, std::int32_t* samples)
{
    DABplusStreamInfo* info = h->info;
    std::int32_t status = kDABplusOk;
    if (h->layer2 == nullptr) {
        DABplusDecoder_CloseAac(h);
        h->layer2 = Layer2Decoder_Open(0, 0, 1, 1);
        if (h->layer2 == nullptr)
            return kDABplusOutOfMemory;
        status = replayLayer2(h);
        h->layer2FlushPending = 0;
    }
    if (h->auTable.configurationCounter != h->configurationSeen) {
        Layer2Decoder_Flush(h->layer2);
        h->configurationSeen = h->auTable.configurationCounter;
        ++info->configurationChanges;
        // A Layer II stream has no AudioSpecificConfig: none may stay behind from an earlier DAB+ stream.
        info->configurationLength = 0;
        std::memset(info->configuration, 0, sizeof info->configuration);
    }
    if (h->layer2FlushPending) {
        Layer2Decoder_Flush(h->layer2);
        h->layer2FlushPending = 0;
    }
    const int index = h->auIndex;
    int conceal = 0;
    if (h->auTable.length[index] > 0) {
        int length = h->auTable.length[index];
        Layer2Decoder_Fill(h->layer2, h->auTable.au[index], kLayer2DeclaredBufferBytes, &length);
    } else {
        conceal = 1;
        ++info->concealed;
    }
    int frameSamples = 0;
    int padBits = 0;
    const std::uint32_t result =
        Layer2Decoder_DecodeFrame(h->layer2, pcm + *samples, pcmSamples - *samples, &frameSamples, h->pad,
                                  kDABplusPadBytes, &padBits, conceal, &info->surroundConfiguration);
    h->lastLayer2Status = result;
    ++h->auIndex; // consumed even when it fails, so that a frame that always fails cannot stop decoding
    if (!Layer2Status_DeliversPcm(result)) {
        if (result == kLayer2NotLayer2 || result == kLayer2UnsupportedRate || result == kLayer2NoAllocationTable)
            return kDABplusUnsupportedConfiguration;
        return kDABplusCoreDecoderError;
    }
    *samples += frameSamples;
    const Layer2StreamInfo* stream = Layer2Decoder_GetStreamInfo(h->layer2);
    info->mode = kDABplusModeLayer2;
    info->channels = stream->outputChannels;
    info->frameLength = kLayer2FrameSamples;
    info->bitRate = stream->bitRate;
    info->pad = nullptr;
    info->padLength = 0;
    info->secondPadLength = 0;
    if (result == kLayer2Concealed) {
        ++info->concealed;
        ++info->auLoss[0];
        info->unitOk = 0;
        info->allAusDelivered = 0;
    } else {
        info->allAusDelivered = 1;
    }
    if (conceal)
        info->sampleRate = stream->outputSampleRate;
    else if (stream->outputSampleRate != info->sampleRate)
        return kDABplusCoreDecoderError;
    cutScfCrc(h, padBits / 8, stream);
    return status;
}

} // namespace

void DABplusDecoder_CloseLayer2(DABplusDecoder* h)
{
    Layer2Decoder_Close(&h->layer2);
}

std::int32_t DABplusDecoder_GetFrameSize(std::int32_t n)
{
    return n >= 1 && n <= kDABplusMaxSubchannelIndex ? 24 * n : 0;
}

std::int32_t DABplusDecoder_Open(DABplusDecoder** handle, std::int32_t n)
{
    if (handle == nullptr)
        return kDABplusInvalidArgument;
    *handle = nullptr;
    KsvLibInfo records[kKsvLibInfoRecords] = {};
    DABplusDecoder_GetLibInfo(records);

    auto* h = static_cast<DABplusDecoder*>(KsvTools_AlignedCalloc(sizeof(DABplusDecoder), 8));
    if (h == nullptr)
        return kDABplusOutOfMemory;
    h->info = static_cast<DABplusStreamInfo*>(KsvTools_HeapCalloc(1, sizeof(DABplusStreamInfo)));
    if (h->info == nullptr) {
        DABplusDecoder_Close(&h);
        return kDABplusOutOfMemory;
    }
    h->params = DABplusStoredParams{};
    std::fill(std::begin(h->params.aacFadeOutTable), std::end(h->params.aacFadeOutTable), -1);
    std::fill(std::begin(h->params.aacFadeInTable), std::end(h->params.aacFadeInTable), -1);
    std::fill(std::begin(h->params.layer2FadeOutTable), std::end(h->params.layer2FadeOutTable), -1);
    std::fill(std::begin(h->params.layer2FadeInTable), std::end(h->params.layer2FadeInTable), -1);

    if (n < 1 || n > kDABplusMaxSubchannelIndex) {
        DABplusDecoder_Close(&h);
        return kDABplusBadSubchannelIndex;
    }
    h->lastParserStatus = DABplusParser_Open(&h->parser, n);
    if (h->parser == nullptr) {
        DABplusDecoder_Close(&h);
        return kDABplusOutOfMemory;
    }
    h->subchannelIndex = n;
    if (DABplusDecoder_CheckCapabilities(records) != 0) {
        DABplusDecoder_Close(&h);
        return kDABplusSubDecoderFailure;
    }
    const std::int32_t flags = KsvTools_LibInfoGetFlags(records, kKsvModuleDabPlusDecoder);
    h->minimumPcmBytes = (flags & kMultichannelFlag) ? 6 * kPcmBudgetBytesPerChannel : 2 * kPcmBudgetBytesPerChannel;
    *handle = h;
    return kDABplusOk;
}

std::int32_t DABplusDecoder_SetParam(DABplusDecoder* h, std::int32_t id, std::int32_t value)
{
    if (h == nullptr)
        return kDABplusNullHandle;
    const ParamRow* row = findParam(id);
    if (row == nullptr)
        return kDABplusUnknownParameter;
    if (row->target == Target::Parser) {
        DABplusParser_SetSyncLossThreshold(h->parser, value);
        return kDABplusOk;
    }
    bool accepted = false;
    bool rejected = false;
    if (row->target == Target::Aac || row->target == Target::Both) {
        // Without an AAC decoder it answers that it has no handle, which counts as acceptance.
        const int status = h->aac != nullptr ? AacDecoder_SetParam(h->aac, row->aacId, value) : kAacNullHandle;
        accepted = status == kAacOk || status == kAacNullHandle;
        rejected = !accepted;
    }
    if (row->target == Target::Layer2 || row->target == Target::Both) {
        const bool ok = layer2Accepts(setLayer2(h, row->layer2Id, value));
        accepted = accepted || ok;
        rejected = rejected || !ok;
    }
    if (accepted)
        storeParam(h->params, id, value);
    return rejected ? kDABplusParameterRejected : kDABplusOk;
}

std::int32_t DABplusDecoder_SetParamData(DABplusDecoder* h, std::int32_t id, const std::int16_t* values)
{
    if (h == nullptr)
        return kDABplusNullHandle;
    if (values == nullptr)
        return kDABplusInvalidArgument;
    const std::size_t bytes = sizeof(std::int16_t) * kDABplusTableValues;
    switch (id) {
    case kDABplusParamAacFadeOutTable:
    case kDABplusParamAacFadeInTable: {
        const int aacId = id == kDABplusParamAacFadeOutTable ? kAacParamFadeOutTable : kAacParamFadeInTable;
        if (h->aac != nullptr && AacDecoder_SetParamData(h->aac, aacId, values) != kAacOk)
            return kDABplusParameterRejected;
        std::memcpy(id == kDABplusParamAacFadeOutTable ? h->params.aacFadeOutTable : h->params.aacFadeInTable, values,
                    bytes);
        return kDABplusOk;
    }
    case kDABplusParamLayer2FadeOutTable:
    case kDABplusParamLayer2FadeInTable: {
        const int layer2Id = id == kDABplusParamLayer2FadeOutTable ? kLayer2ParamFadeOutTable : kLayer2ParamFadeInTable;
        if (h->layer2 != nullptr && !layer2Accepts(Layer2Decoder_SetParamData(h->layer2, layer2Id, values)))
            return kDABplusParameterRejected;
        std::memcpy(id == kDABplusParamLayer2FadeOutTable ? h->params.layer2FadeOutTable : h->params.layer2FadeInTable,
                    values, bytes);
        return kDABplusOk;
    }
    default:
        return kDABplusUnknownParameter;
    }
}

std::int32_t DABplusDecoder_DecodeFrame(DABplusDecoder* h, const std::uint8_t* input, std::int32_t* frames,
                                        std::int16_t* pcm, std::int32_t pcmBytes, std::int32_t* samples,
                                        DABplusStreamInfo** info)
{
    if (h == nullptr)
        return kDABplusNullHandle;
    if (info == nullptr)
        return kDABplusInvalidArgument;
    *info = nullptr;
    if (pcm == nullptr || samples == nullptr || frames == nullptr) {
        *info = h->info;
        return kDABplusInvalidArgument;
    }
    *samples = 0;
    *info = h->info;
    if (pcmBytes < h->minimumPcmBytes)
        return kDABplusPcmBufferTooSmall;
    if (*frames < 0 || input == nullptr)
        *frames = 0;

    DABplusStreamInfo* si = h->info;
    si->unitInfoValid = 0;
    si->pad = nullptr;
    si->padLength = 0;
    si->secondPadLength = 0;
    si->configurationChanges = 0;
    si->concealed = 0;
    si->bitRate = 0;

    if (h->auIndex >= h->auTable.count) {
        h->auIndex = 0;
        const std::int32_t status = DABplusParser_Parse(h->parser, input, frames, &h->auTable);
        h->lastParserStatus = status;
        if (status == kDABplusParserNeedFrames)
            return kDABplusNeedMoreInput;
        if (status != kDABplusParserOk)
            return kDABplusSuperframeError;
        copyUnitRecord(h);
    }
    if (h->auIndex >= h->auTable.count)
        return kDABplusOk;
    si->sampleRate = DABplusParser_GetSampleRate(h->parser);
    const std::int32_t pcmSamples = pcmBytes / 2;
    switch (h->auTable.count) {
    case 1:
        return decodeLayer2Frame(h, pcm, pcmSamples, samples);
    case 2:
    case 3:
    case 4:
    case 6:
        return DABplusDecoder_DecodeAacUnit(h, pcm, pcmSamples, samples);
    default:
        return kDABplusSubDecoderFailure;
    }
}

std::int32_t DABplusDecoder_GetAUTable(DABplusDecoder* h, const DABplusAUTable** table, std::int32_t* index)
{
    if (h == nullptr)
        return kDABplusNullHandle;
    if (table != nullptr)
        *table = &h->auTable;
    if (index != nullptr)
        *index = h->auIndex;
    return kDABplusOk;
}

std::int32_t DABplusDecoder_Reset(DABplusDecoder* h, std::int32_t n)
{
    if (h == nullptr)
        return kDABplusNullHandle;
    const std::int32_t status = DABplusParser_Reset(h->parser, n);
    h->lastParserStatus = status;
    if (status == kDABplusParserBadIndex)
        return kDABplusBadSubchannelIndex;
    if (status != kDABplusParserOk)
        return kDABplusSubDecoderFailure;
    h->subchannelIndex = n;
    h->auIndex = 0;
    h->auTable.count = 0;
    if (h->aac != nullptr)
        h->aacRestartPending = 1;
    if (h->layer2 != nullptr)
        h->layer2FlushPending = 1;
    return kDABplusOk;
}

std::int32_t DABplusDecoder_Close(DABplusDecoder** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return kDABplusNullHandle;
    DABplusDecoder* h = *handle;
    DABplusDecoder_CloseLayer2(h);
    DABplusDecoder_CloseAac(h);
    DABplusParser_Close(&h->parser);
    KsvTools_HeapFree(h->info);
    KsvTools_AlignedFree(h);
    *handle = nullptr;
    return kDABplusOk;
}

std::int32_t DABplusDecoder_GetLibInfo(KsvLibInfo* records)
{
    if (records == nullptr)
        return -1;
    DABplusParser_GetLibInfo(records);
    AacDecoder_GetLibInfo(records);
    Layer2Decoder_GetLibInfo(records);
    if (KsvTools_LibInfoHasModule(records, kKsvModuleDabPlusDecoder))
        return -1;
    KsvLibInfo* record = KsvTools_LibInfoFindFree(records);
    if (record == nullptr)
        return -1;
    const std::int32_t layer2 = KsvTools_LibInfoGetFlags(records, kKsvModuleLayer2);
    const std::int32_t aac = KsvTools_LibInfoGetFlags(records, kKsvModuleAac);
    std::int32_t flags = 6;
    if (layer2 & 1)
        flags += 1;
    if ((aac & (1 << 12)) && (layer2 & (1 << 4)))
        flags += 8;
    if (layer2 & (1 << 3))
        flags += 16;
    KsvTools_LibInfoFill(record, kKsvModuleDabPlusDecoder, "DAB+ Decoder", "17:12:25", 1, 7, 0, flags);
    return 0;
}

std::int32_t DABplusDecoder_CheckCapabilities(const KsvLibInfo* records)
{
    if (KsvTools_LibInfoGetFlags(records, kKsvModuleLayer2) & (1 << 2))
        return -1;
    const std::int32_t aac = KsvTools_LibInfoGetFlags(records, kKsvModuleAac);
    const std::int32_t sbr = KsvTools_LibInfoGetFlags(records, kKsvModuleSbr);
    if ((aac & 0x41) != 0x41 || (sbr & 0x3) == 0 || (sbr & 0x20) == 0)
        return -1;
    return 0;
}

std::int32_t DABplusDecoder_GetNrAUsPerSuperframe(const std::uint8_t* headerByte)
{
    if (headerByte == nullptr) {
        KsvTools_PrintMessage("DABplusDecoder_GetNrAUsPerSuperframe(): Invalid argument\n");
        return 0;
    }
    return DABplusParser_AuCount(*headerByte);
}
