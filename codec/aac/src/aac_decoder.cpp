#include "codec/aac/aac_decoder.h"

#include <algorithm>

#include "aac_decoder_internal.h"
#include "codec/aac/residual_stream.h"
#include "surround/mps_decoder.h"

using namespace codec::aac;

namespace {

/// Capability flags of the library record.
constexpr std::int32_t kLibraryFlags = 0x7B45;

/// The largest access unit taken: far beyond what a DAB+ superframe can carry.
constexpr std::uint32_t kMaxAccessUnitBytes = 1u << 16;

/// Creates the SBR decoder when missing and sets up its element for the configuration: 0, 2 (out of
/// memory) or 0x2009 (refused).
int initSbr(AacDecoder* d)
{
    if (d->sbrDecoder == nullptr && SbrDecoder_Open(&d->sbrDecoder) != kSbrOk)
        return 2;
    std::uint8_t elements[7];
    for (int i = 0; i < 7; ++i)
        elements[i] = static_cast<std::uint8_t>(d->elementSequence[i] & 0xFF);
    const int status =
        SbrDecoder_InitElement(d->sbrDecoder, static_cast<std::uint32_t>(d->coreSampleRate),
                               static_cast<std::uint32_t>(d->info.extensionSampleRate), d->frameLength,
                               d->lowPowerInUse, d->objectType, nullptr, elements, d->restartPending ? 1 : 0);
    if (status == kSbrOutOfMemory)
        return 2;
    if (status != kSbrOk)
        return 0x2009;
    d->restartPending = false;
    SbrDecoder_SetParam(d->sbrDecoder, kSbrParamDelayPayload, d->delaySwitch);
    SbrDecoder_SetCoreLevel(d->sbrDecoder, d->sbrCoreLevel);
    return 0;
}

/// SBR over the core PCM of this frame, when a payload was kept for it.
int applySbr(AacDecoder* d, std::int16_t* pcm, int flags)
{
    if (!d->sbrPayloadStored)
        return 0;
    // The requested processing, or real-valued SBR except for a mono core that may carry parametric stereo.
    const int type = d->objectType;
    if (d->lowPowerRequested != -1)
        d->lowPowerInUse = d->lowPowerRequested;
    else
        d->lowPowerInUse = (d->channels == 1 && (type == 2 || type == 5 || type == 29 || type == 143)) ? 0 : 1;
    if ((flags & kAacFlagRestart) != 0)
        d->restartPending = true;
    else if ((flags & kAacFlagSbrReset) != 0)
        SbrDecoder_ResetElements(d->sbrDecoder);
    // A payload the SBR decoder cannot take (say in a 48 kHz AAC-LC stream) leaves the core output alone.
    const int status = initSbr(d);
    if (status == 2)
        return 2;
    if (status != 0)
        return 0;
    static constexpr std::uint8_t kOutputOrder[2] = {0, 1};
    int channels = d->info.numChannels;
    int rate = d->info.coreSampleRate;
    int ps = 0;
    // With surround on, SBR leaves its QMF-domain output in the surround decoder's rows instead of PCM.
    const bool handOver = d->surroundOn != 0 && d->mps != nullptr;
    if (handOver) {
        std::int32_t* rowsRe[kMpsQmfRows];
        std::int32_t* rowsIm[kMpsQmfRows];
        MpsDecoder_GetQmfBuffers(d->mps, rowsRe, rowsIm);
        SbrDecoder_SetQmfBuffers(d->sbrDecoder, rowsRe, rowsIm);
    }
    const int result = SbrDecoder_Apply(d->sbrDecoder, d->sbrHolder, pcm, &channels, &rate, kOutputOrder, d->interleave,
                                        d->frameValid ? 1 : 0, &ps);
    if (result != kSbrOk && result != kSbrNullHandle) {
        SbrDecoder_Close(&d->sbrDecoder);
        d->info.sbrFlag = 0;
        return 0;
    }
    d->sbrHandedOver = handOver;
    d->info.sbrFlag = 1;
    d->info.numChannels = channels;
    d->info.sampleRate = rate;
    if (rate != d->info.coreSampleRate)
        d->info.frameSize = 2 * d->info.coreFrameLength;
    if (ps != 0)
        d->info.psFlag = 1;
    return 0;
}

int AacDecoder_ConfigChanged(AacDecoder* d, const MpegTransportConfig* config)
{
    const int status = AacDecoder_CoreInit(d, config);
    if (status != 0)
        return status;
    const int type = config->audioObjectType;
    if (d->lowPowerRequested == -1)
        d->lowPowerInUse = (d->channels == 1 && (type == 2 || type == 5 || type == 29 || type == 143)) ? 0 : 1;
    else
        d->lowPowerInUse = d->lowPowerRequested;
    d->sbr = SbrPayloadHolder{};
    d->lastCoreLevel = kSbrFullCoreLevel;
    SbrDecoder_ResetBitstreamHolder(d->sbrHolder);
    if (config->sbrPresent == 0)
        return 0;
    const int status2 = initSbr(d);
    return status2;
}

int AacDecoder_TransportCallback(void* user, const MpegTransportConfig* config)
{
    const int status = AacDecoder_ConfigChanged(static_cast<AacDecoder*>(user), config);
    if (status == 0)
        return 0;
    return status >= 0x2000 && status <= 0x200C ? kMpegTransportUnsupportedObject : kMpegTransportUnsupported;
}

/// The MPEG Surround upmix of the frame in pcm, in place. The core's time-domain output is its input.
int applySurround(AacDecoder* d, std::int16_t* pcm, int flags)
{
    // With the delaying concealment the payload of the previous access unit belongs to the audio output now.
    if (d->surroundDoubleBuffering)
        d->surroundBufferIndex ^= 1;
    MpsDecoder_SetParam(d->mps, kMpsParamRealValued, d->lowPowerInUse);
    MpsDecoder_SetParam(d->mps, kMpsParamTimeDomainInput, d->sbrHandedOver ? 0 : 1);
    if ((flags & (kAacFlagSbrReset | kAacFlagRestart)) != 0)
        MpsDecoder_Reset(d->mps);
    SurroundPayload& payload = d->surround[d->surroundBufferIndex];
    int bits = 8 * payload.fill;
    int channels = d->info.numChannels;
    int frameSize = d->info.frameSize;
    const std::int32_t status = MpsDecoder_DecodeFrame(d->mps, payload.bytes, &bits, pcm, d->info.sampleRate, &channels,
                                                       &frameSize, d->interleave);
    payload.fill = bits / 8;
    if (status != kMpsOk)
        return status;
    d->info.numChannels = channels;
    d->info.frameSize = frameSize;
    d->info.surroundFlag = 1;
    return 0;
}

} // namespace

AacDecoder* AacDecoder_Open(std::uint32_t format)
{
    MpegTransport* opened = MpegTransport_Open(format);
    if (opened == nullptr)
        return nullptr;
    AacDecoder* d = AacDecoder_CoreOpen(format);
    if (d == nullptr) {
        MpegTransport_Close(&opened);
        return nullptr;
    }
    d->transport = opened;
    d->sbrHolder = SbrDecoder_CreateBitstreamHolder();
    if (d->sbrHolder == nullptr) {
        AacDecoder_Close(d);
        return nullptr;
    }
    if (MpsDecoder_Open(&d->mps) != kMpsOk) {
        AacDecoder_Close(d);
        return nullptr;
    }
    MpsDecoder_SetResidualReader(d->mps, AacResidual_ReadChannelStream);
    MpegTransport_RegisterCallback(opened, AacDecoder_TransportCallback, d);
    d->lowPowerRequested = -1;
    d->lowPowerInUse = 0;
    d->delaySwitch = d->conceal.method == kConcealInterpolate ? 1 : 0;
    return d;
}

void AacDecoder_Close(AacDecoder* decoder)
{
    if (decoder == nullptr)
        return;
    SbrDecoder_FreeBitstreamHolder(&decoder->sbrHolder);
    SbrDecoder_Close(&decoder->sbrDecoder);
    MpsDecoder_Close(&decoder->mps);
    MpegTransport_Close(&decoder->transport);
    AacDecoder_CoreClose(decoder);
}

int AacDecoder_ConfigRaw(AacDecoder* decoder, const std::uint8_t* bytes, std::uint32_t length)
{
    if (decoder == nullptr)
        return kAacNullHandle;
    const int status = MpegTransport_ParseConfig(decoder->transport, bytes, length);
    if (status == 0)
        return 0;
    if (status == 0x203)
        return kAacUnsupportedFormat;
    if (status == kMpegTransportUnsupportedObject)
        return kAacUnsupportedFrameLength;
    return kAacTransportError;
}

int AacDecoder_Fill(AacDecoder* decoder, const std::uint8_t* bytes, std::uint32_t size, int* bytesValid)
{
    if (decoder == nullptr)
        return kAacNullHandle;
    KsvBitReader* reader = MpegTransport_GetBitReader(decoder->transport);
    if (*bytesValid <= 0) {
        // No access unit: forget the last one, whose bytes may be gone by now.
        KsvTools_BitReaderInit(reader, nullptr, kKsvLinearBufferSize, 0, kKsvBitRead);
        return 0;
    }
    const std::uint32_t count = std::min<std::uint32_t>(static_cast<std::uint32_t>(*bytesValid), size);
    // A linear reader over exactly the access unit's bytes: nothing past them is ever touched.
    KsvTools_BitReaderInit(reader, bytes, kKsvLinearBufferSize,
                           static_cast<std::int32_t>(8 * std::min(count, kMaxAccessUnitBytes)), kKsvBitRead);
    *bytesValid = 0;
    return 0;
}

void AacDecoder_FeedBitReader(KsvBitReader* reader, const std::uint8_t* bytes, std::uint32_t size, int* bytesValid)
{
    if (reader == nullptr || bytes == nullptr || bytesValid == nullptr || *bytesValid <= 0)
        return;
    KsvTools_BitReaderSync(reader);
    std::uint32_t left = std::min(static_cast<std::uint32_t>(*bytesValid), size);
    KsvTools_BitBufferFeed(&reader->buffer, bytes, size, &left);
    *bytesValid = static_cast<int>(left);
}

int AacDecoder_DecodeFrame(AacDecoder* d, std::int16_t* pcm, int flags)
{
    if (d == nullptr)
        return kAacNullHandle;
    KsvBitReader* reader = MpegTransport_GetBitReader(d->transport);
    const std::int32_t before = KsvTools_BitReaderGetValidBits(reader);
    if ((flags & (kAacFlagConceal | kAacFlagDiscardInput)) == 0) {
        const int result = MpegTransport_ReadAccessUnit(d->transport, &d->accessUnitBits);
        if (result == 1) {
            flags |= kAacFlagSbrReset;
        } else if (result >= 0x200 && result <= 0x204) {
            return result == 0x203 ? kAacUnsupportedFormat : kAacTransportError;
        } else if (result >= 0x100 && result <= 0x104) {
            return result == 0x101 ? kAacAccessUnitTooShort : kAacNotEnoughInput;
        } else if (result != 0) {
            if (d->info.numChannels == 0)
                return kAacNotEnoughInput;
            flags |= kAacFlagConceal;
        }
    }
    if ((flags & kAacFlagDiscardInput) != 0)
        KsvTools_BitReaderInit(reader, nullptr, kKsvLinearBufferSize, 0, kKsvBitRead);
    const bool askedToConceal = (flags & kAacFlagConceal) != 0;
    int status = AacDecoder_DecodeRawDataBlock(d, flags, pcm, d->interleave);
    if (askedToConceal) {
        status = 0;
    } else {
        if (MpegTransport_EndAccessUnit(d->transport) != 0)
            d->frameValid = false;
        const std::int32_t consumed = before - KsvTools_BitReaderGetValidBits(reader);
        if (d->info.frameSize > 0)
            d->info.bitRate =
                static_cast<std::int32_t>(static_cast<std::int64_t>(d->info.sampleRate) * consumed / d->info.frameSize);
        if (status != 0 && (status < 0x4000 || status > 0x400E))
            return status;
    }
    d->info.sampleRate = d->info.coreSampleRate;
    d->info.frameSize = d->info.coreFrameLength;
    d->sbrHandedOver = false;
    // SBR conceals with its core. A faulty or concealed frame, or a core that is fading out or muted, gives
    // it no valid frame: fading out, its envelope concealment falls one 3 dB step a frame as the core does.
    // Where the core's level parts from that, the high band takes the core's level: silent while the core
    // is muted, and fading in with the core, so that valid SBR frames do not restore the highs over a core
    // that is still held down.
    const bool frameGood = d->frameValid && status == 0 && (flags & kAacFlagConceal) == 0;
    const ConcealState* conceal = d->persistent[0] != nullptr ? d->persistent[0]->conceal.get() : nullptr;
    std::int32_t coreLevel = kSbrFullCoreLevel;
    if (conceal != nullptr && (conceal->state == kConcealMuted || conceal->state == kConcealFadingIn))
        coreLevel = AacDecoder_ConcealOutputLevel(conceal);
    const bool coreHeldDown =
        conceal != nullptr && (conceal->state == kConcealMuted || conceal->state == kConcealFadingOut);
    if (!frameGood || coreHeldDown)
        d->frameValid = false;
    // The core's output takes a new level over this frame and the next (the overlap-add, then the QMF
    // analysis delay), while the high band takes it at once: it keeps the lower of this frame's and the
    // last frame's levels. A restart begins afresh.
    if ((flags & kAacFlagRestart) != 0)
        d->lastCoreLevel = kSbrFullCoreLevel;
    d->sbrCoreLevel = std::min(coreLevel, d->lastCoreLevel);
    d->lastCoreLevel = coreLevel;
    if (applySbr(d, pcm, flags) != 0)
        return kAacOutOfMemory;
    d->info.surroundFlag = 0;
    if (d->surroundOn && applySurround(d, pcm, flags) != 0)
        status = kAacSurroundFailed;
    d->surround[d->surroundBufferIndex].fill = 0;
    return status;
}

AacStreamInfo* AacDecoder_GetStreamInfo(AacDecoder* decoder)
{
    return decoder != nullptr ? &decoder->info : nullptr;
}

int AacDecoder_SetConcealMethod(AacDecoder* d, int method)
{
    if (d == nullptr)
        return kAacNullHandle;
    if (method != kConcealMute && method != kConcealInterpolate)
        return kAacInvalidParameter;
    const int status = AacDecoder_SetConcealParams(&d->conceal, method, kConcealUnchanged, kConcealUnchanged,
                                                   kConcealUnchanged, kConcealUnchanged);
    if (status != 0)
        return status;
    const int delay = method == kConcealInterpolate ? 1 : 0;
    d->delaySwitch = delay;
    AacDecoder_DrcSetParam(&d->drc, kDrcDeferral, delay);
    d->surroundDoubleBuffering = delay != 0;
    return 0;
}

int AacDecoder_SetParam(AacDecoder* d, int id, std::int32_t value)
{
    const auto inRange = [value](int low, int high) { return value >= low && value <= high; };
    switch (id) {
    case kAacParamPcmInterleave:
        if (!inRange(0, 1))
            return kAacInvalidParameter;
        if (d == nullptr)
            return kAacNullHandle;
        d->interleave = value;
        return 0;
    case kAacParamConcealMethod:
        return AacDecoder_SetConcealMethod(d, value);
    case kAacParamFadeOutFrames:
    case kAacParamFadeInFrames:
    case kAacParamReleaseFrames:
    case kAacParamComfortNoiseLevel: {
        const int high = id == kAacParamReleaseFrames ? 31 : id == kAacParamComfortNoiseLevel ? 127 : 15;
        if (!inRange(0, high))
            return kAacInvalidParameter;
        if (d == nullptr)
            return kAacNullHandle;
        const int u = kConcealUnchanged;
        return AacDecoder_SetConcealParams(
            &d->conceal, u, id == kAacParamFadeOutFrames ? value : u, id == kAacParamFadeInFrames ? value : u,
            id == kAacParamReleaseFrames ? value : u, id == kAacParamComfortNoiseLevel ? value : u);
    }
    case kAacParamDrcBoost:
    case kAacParamDrcCut:
    case kAacParamDrcTargetLevel: {
        const int low = id == kAacParamDrcTargetLevel ? -127 : 0;
        if (!inRange(low, 127))
            return kAacInvalidParameter;
        if (d == nullptr)
            return kAacNullHandle;
        const int type = id == kAacParamDrcBoost ? kDrcBoost : id == kAacParamDrcCut ? kDrcCut : kDrcTargetLevel;
        return AacDecoder_DrcSetParam(&d->drc, type, value);
    }
    case kAacParamSurroundOn:
        if (!inRange(0, 1))
            return kAacInvalidParameter;
        if (d == nullptr)
            return kAacNullHandle;
        d->surroundOn = value;
        return 0;
    case kAacParamSurroundMode:
        if (!inRange(-1, 3))
            return kAacInvalidParameter;
        if (d == nullptr)
            return kAacNullHandle;
        d->surroundMode = value;
        MpsDecoder_SetParam(d->mps, kMpsParamOperatingMode, value);
        return 0;
    case kAacParamSurround5:
        if (!inRange(0, 7))
            return kAacInvalidParameter;
        if (d == nullptr)
            return kAacNullHandle;
        MpsDecoder_SetParam(d->mps, kMpsParamReserved5, value);
        return 0;
    case kAacParamSurround3:
        if (!inRange(0, 1))
            return kAacInvalidParameter;
        if (d == nullptr)
            return kAacNullHandle;
        MpsDecoder_SetParam(d->mps, kMpsParamDownmixCopy, value);
        return 0;
    case kAacParamSurround4:
        if (d == nullptr)
            return kAacNullHandle;
        MpsDecoder_SetParam(d->mps, kMpsParamBinaural, value);
        return 0;
    case kAacParamLowPower:
        if (d == nullptr)
            return kAacNullHandle;
        d->lowPowerRequested = value;
        return 0;
    case kAacParamTransport1:
        if (d == nullptr)
            return kAacNullHandle;
        return MpegTransport_SetParam(d->transport, 1, value);
    default:
        return kAacInvalidParameter;
    }
}

int AacDecoder_SetParamData(AacDecoder* d, int id, const std::int16_t* values)
{
    if (id != kAacParamFadeOutTable && id != kAacParamFadeInTable)
        return kAacInvalidParameter;
    if (values == nullptr)
        return kAacInvalidParameter;
    for (int i = 0; i < 16; ++i) {
        if (values[i] < 0 || values[i] > 255)
            return kAacInvalidParameter;
    }
    if (d == nullptr)
        return kAacNullHandle;
    return id == kAacParamFadeOutTable ? AacDecoder_SetFadeTables(&d->conceal, values, nullptr)
                                       : AacDecoder_SetFadeTables(&d->conceal, nullptr, values);
}

int AacDecoder_SetAncillaryBuffer(AacDecoder* d, std::uint8_t* buffer, int size)
{
    if (d == nullptr)
        return kAacNullHandle;
    if (size < 0)
        return kAacAncillaryNegativeSize;
    d->ancillary = AncillaryCollector{};
    d->ancillary.buffer = buffer;
    d->ancillary.size = size;
    return 0;
}

int AacDecoder_GetAncillaryElement(AacDecoder* d, int index, std::uint8_t** data, int* length)
{
    *data = nullptr;
    *length = 0;
    if (d == nullptr || index < 0 || index >= kMaxAncillaryElements || index >= d->ancillary.count ||
        d->ancillary.buffer == nullptr)
        return 0;
    *data = d->ancillary.buffer + d->ancillary.offsets[index];
    *length = d->ancillary.offsets[index + 1] - d->ancillary.offsets[index];
    return 0;
}

int AacDecoder_GetLibInfo(KsvLibInfo* records)
{
    if (records == nullptr)
        return -1;
    SbrDecoder_GetLibInfo(records);
    MpsDecoder_GetLibInfo(records);
    MpegTransport_GetLibInfo(records);
    KsvTools_GetLibInfo(records);
    KsvLibInfo* record = KsvTools_LibInfoFindFree(records);
    if (record == nullptr)
        return -1;
    KsvTools_LibInfoFill(record, kKsvModuleAac, "AAC Decoder Lib", "17:12:25", 1, 9, 7, kLibraryFlags);
    return 0;
}
