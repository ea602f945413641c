// The DAB+ path of the decoder: one access unit per call through the AAC decoder.

#include <algorithm>
#include <cstring>

#include "codec/aac/aac_decoder.h"
#include "decoder_state.h"

namespace {

/// SBR signalled, core 24 kHz, extension 48 kHz, 2 channels, AAC-LC core with 960-sample frames: used until
/// the parser delivers the stream's own configuration.
constexpr std::uint8_t kPlaceholderConfig[] = {0x2B, 0x11, 0x8A, 0x00};
constexpr int kMaxFrameSamples = 1920;
constexpr int kSurroundChannels = 6; // what the MPEG Surround upmix writes
constexpr int kInterpolatingConcealment = 2;

/// The AAC decoder accepts a value, or answers that it has no handle yet.
bool aacAccepts(int status)
{
    return status == kAacOk || status == kAacNullHandle;
}

/// Replays the stored parameters into the AAC decoder; 3 at the first rejection. The concealment always
/// interpolates with one frame of delay, whatever the decoder was set to before.
std::int32_t replayAac(DABplusDecoder* h)
{
    const DABplusStoredParams& p = h->params;
    AacDecoder* aac = h->aac;
    if (p.interleaved >= 0 && !aacAccepts(AacDecoder_SetParam(aac, kAacParamPcmInterleave, p.interleaved)))
        return kDABplusParameterRejected;
    if (!aacAccepts(AacDecoder_SetParam(aac, kAacParamConcealMethod, kInterpolatingConcealment)))
        return kDABplusParameterRejected;
    for (int i = 0; i < 4; ++i) {
        if (p.aacConceal[i] >= 0 && !aacAccepts(AacDecoder_SetParam(aac, kAacParamFadeOutFrames + i, p.aacConceal[i])))
            return kDABplusParameterRejected;
    }
    if (p.aacFadeOutTable[0] >= 0 &&
        !aacAccepts(AacDecoder_SetParamData(aac, kAacParamFadeOutTable, p.aacFadeOutTable)))
        return kDABplusParameterRejected;
    if (p.aacFadeInTable[0] >= 0 && !aacAccepts(AacDecoder_SetParamData(aac, kAacParamFadeInTable, p.aacFadeInTable)))
        return kDABplusParameterRejected;
    if (p.aacDrcBoost >= 0 && !aacAccepts(AacDecoder_SetParam(aac, kAacParamDrcBoost, p.aacDrcBoost)))
        return kDABplusParameterRejected;
    if (p.aacDrcCut >= 0 && !aacAccepts(AacDecoder_SetParam(aac, kAacParamDrcCut, p.aacDrcCut)))
        return kDABplusParameterRejected;
    if (p.aacReferenceLevel >= -1 &&
        !aacAccepts(AacDecoder_SetParam(aac, kAacParamDrcTargetLevel, p.aacReferenceLevel)))
        return kDABplusParameterRejected;
    const int surroundIds[4] = {kAacParamSurroundOn, kAacParamSurroundMode, kAacParamSurround5, kAacParamSurround3};
    for (int i = 0; i < 4; ++i) {
        if (p.surround[i] >= 0 && !aacAccepts(AacDecoder_SetParam(aac, surroundIds[i], p.surround[i])))
            return kDABplusParameterRejected;
    }
    if (p.lowPower >= 0 && !aacAccepts(AacDecoder_SetParam(aac, kAacParamLowPower, p.lowPower)))
        return kDABplusParameterRejected;
    return kDABplusOk;
}

std::int32_t modeOf(const AacStreamInfo* stream)
{
    if (stream->sbrFlag != 0 && stream->psFlag != 0)
        return kDABplusModeAacSbrPs;
    return stream->sbrFlag != 0 ? kDABplusModeAacSbr : kDABplusModeAacLc;
}

} // namespace

std::int32_t DABplusDecoder_DecodeAacUnit(DABplusDecoder* h, std::int16_t* pcm, std::int32_t pcmSamples,
                                          std::int32_t* samples)
{
    DABplusStreamInfo* info = h->info;
    std::int32_t status = kDABplusOk;
    if (h->aac == nullptr) {
        DABplusDecoder_CloseLayer2(h);
        h->aac = AacDecoder_Open(0);
        if (h->aac == nullptr)
            return kDABplusOutOfMemory;
        h->lastSubDecoderStatus = AacDecoder_ConfigRaw(h->aac, kPlaceholderConfig, sizeof(kPlaceholderConfig));
        if (h->lastSubDecoderStatus != 0)
            return kDABplusSubDecoderFailure;
        h->aacRestartPending = 0;
    }
    const int index = h->auIndex;
    // The unit counts as consumed whatever happens below, so that one that always fails cannot stop decoding.
    ++h->auIndex;
    if (h->auTable.configurationCounter != h->configurationSeen) {
        std::uint8_t surround = 0;
        const std::int32_t length = DABplusParser_BuildAudioConfig(h->parser, info->configuration, &surround);
        if (length <= 0)
            return kDABplusSuperframeError;
        info->configurationLength = length;
        h->lastSubDecoderStatus = AacDecoder_ConfigRaw(h->aac, info->configuration, static_cast<std::uint32_t>(length));
        if (h->lastSubDecoderStatus != 0)
            return kDABplusSubDecoderFailure;
        info->surroundConfiguration = surround;
        status = replayAac(h);
        h->configurationSeen = h->auTable.configurationCounter;
        ++info->configurationChanges;
    }
    int flags = 0;
    int padLength = 0;
    if (h->auTable.length[index] > 0) {
        int valid = h->auTable.length[index];
        AacDecoder_Fill(h->aac, h->auTable.au[index], static_cast<std::uint32_t>(valid), &valid);
        h->lastSubDecoderStatus =
            AacDecoder_SetAncillaryBuffer(h->aac, h->pad + padLength, kDABplusPadBytes - padLength);
        if (h->lastSubDecoderStatus != 0)
            return kDABplusSubDecoderFailure;
    } else {
        flags = kAacFlagConceal;
        ++info->concealed;
    }
    if (h->aacRestartPending != 0) {
        flags |= kAacFlagRestart;
        h->aacRestartPending = 0;
    }
    const int maxChannels = h->params.surround[0] == 1 ? kSurroundChannels : 2;
    if (pcmSamples - *samples < maxChannels * kMaxFrameSamples)
        return kDABplusPcmBufferTooSmall;
    const int result = AacDecoder_DecodeFrame(h->aac, pcm + *samples, flags);
    if (result >= 0x4000 && result <= 0x400E) {
        if ((flags & kAacFlagConceal) == 0)
            ++info->concealed;
    } else if (result != 0) {
        return kDABplusCoreDecoderError;
    }
    const AacStreamInfo* stream = AacDecoder_GetStreamInfo(h->aac);
    info->mode = modeOf(stream);
    info->bitRate = stream->bitRate;
    info->channels = stream->numChannels;
    info->frameLength = stream->frameSize;
    if (stream->sampleRate != info->sampleRate) {
        // A frame that did not reach the stream's rate (SBR missing or failed) is replaced by silence.
        info->frameLength = std::min(2 * stream->frameSize, kMaxFrameSamples);
        if (info->channels > 0)
            std::fill_n(pcm + *samples, info->frameLength * info->channels, std::int16_t{0});
        ++info->concealed;
    }
    *samples += info->frameLength * info->channels;
    std::uint8_t* data = nullptr;
    int length = 0;
    const int ancillary = AacDecoder_GetAncillaryElement(h->aac, 0, &data, &length);
    if (ancillary == 0) {
        info->pad = h->pad;
        info->padLength += length;
    } else {
        h->lastSubDecoderStatus = ancillary;
    }
    return status;
}

void DABplusDecoder_CloseAac(DABplusDecoder* h)
{
    AacDecoder_Close(h->aac);
    h->aac = nullptr;
}
