#include "surround/mps_decoder.h"

#include <cstring>

#include "spatial_decoder.h"
#include "spatial_frame.h"

namespace {

constexpr int kQmfBufferValues = 5376;
constexpr int kQmfRowStride = 128;
constexpr int kPayloadBytes = 2048;
constexpr int kDefaultSamplingFrequency = 48000;
constexpr int kDefaultSlots = 32;

enum FrameType : int {
    kContinuation = 0,
    kLastFragment = 1,
    kFirstFragment = 2,
    kComplete = 3,
    kNoFrame = 4,
};

enum ConfigType : int {
    kConfigFrame = 0,    ///< a spatial frame
    kConfigAndFrame = 1, ///< a configuration block, then a spatial frame
    kConfigNone = -1,
};

enum SyncState : int {
    kNotConfigured = 0,
    kWaitingForConfig = 1,
    kRunning = 2,
};

} // namespace

struct MpsDecoder {
    std::int32_t* qmfReal;
    std::int32_t* qmfImag;
    std::uint8_t payload[kPayloadBytes]; ///< fragments collect here
    std::int32_t held;                   ///< payload bytes held
    SpatialSpecificConfig current;       ///< the configuration the spatial decoder is set up with
    SpatialSpecificConfig parsed;        ///< the last one read
    MpsSpatialDecoder* spatial;
    std::int16_t pcmWork[kMpsMaxInputChannels * kMpsMaxFrameSize];
    std::int32_t operatingMode;
    std::int32_t realValued;
    std::int32_t binaural;
    std::int32_t downmixCopy;
    std::int32_t timeDomainInput;
    std::int32_t previousFrameType;
    std::int32_t syncState;
    std::int32_t reconfigure;
};

namespace {

std::int32_t MpsDecoder_Configure(MpsDecoder* d, const SpatialSpecificConfig& config)
{
    const std::int32_t status = MpsSpatialDecoder_Init(d->spatial, config, d->realValued, d->operatingMode);
    if (status == kMpsOk)
        d->current = config;
    return status;
}

/// 0 when the two configurations agree in every field, else kMpsConfigChanged.
std::int32_t MpsDecoder_CompareConfig(const SpatialSpecificConfig& parsed, const SpatialSpecificConfig& current)
{
    return parsed == current ? kMpsOk : kMpsConfigChanged;
}

bool fragmentOutOfOrder(int frameType, int previous)
{
    const bool inFragments = previous == kFirstFragment || previous == kContinuation;
    if (frameType == kContinuation || frameType == kLastFragment)
        return !inFragments;
    return frameType == kFirstFragment && inFragments;
}

/// Collects fragments; the payload to parse, or null when nothing is to be parsed. False on overflow.
bool assemblePayload(MpsDecoder* d, const std::uint8_t* data, int n, int* frameType, int* configType,
                     const std::uint8_t** payload)
{
    *payload = nullptr;
    switch (*frameType) {
    case kFirstFragment:
        if (n > kPayloadBytes)
            return false;
        std::memcpy(d->payload, data, static_cast<std::size_t>(n));
        d->held = n;
        *configType = kConfigNone;
        return true;
    case kContinuation:
    case kLastFragment:
        if (d->held + n - 1 > kPayloadBytes)
            return false;
        std::memcpy(d->payload + d->held, data + 1, static_cast<std::size_t>(n - 1));
        d->held += n - 1;
        if (*frameType == kContinuation)
            *configType = kConfigNone;
        else
            *payload = d->payload;
        return true;
    case kComplete:
        d->held = n;
        *payload = data;
        return true;
    default:
        *configType = kConfigNone;
        return true;
    }
}

void reconfigureIfPending(MpsDecoder* d)
{
    if (d->reconfigure) {
        MpsDecoder_Configure(d, d->current);
        d->reconfigure = 0;
    }
}

/// Reads the configuration block and the spatial frame from the payload; h counts the bits read.
void parsePayload(MpsDecoder* d, const std::uint8_t* payload, int configType, int* h)
{
    if (configType == kConfigAndFrame) {
        const int start = *h / 8;
        SpatialSpecificConfig parsed{};
        const std::int32_t bits = MpsDecoder_ParseConfig(payload + start, d->held - start, &parsed);
        if (bits < 0) {
            KsvTools_PrintFormatted("MPS Parse error\n");
            d->syncState = kNotConfigured;
            return;
        }
        *h += bits;
        d->parsed = parsed;
        if (MpsDecoder_CompareConfig(parsed, d->current) == kMpsConfigChanged)
            d->reconfigure = 1;
        if (d->syncState == kWaitingForConfig || d->reconfigure) {
            d->syncState = MpsDecoder_Configure(d, parsed) == kMpsOk ? kRunning : kNotConfigured;
            d->reconfigure = 0;
        }
    }
    if (d->syncState != kRunning)
        return;
    reconfigureIfPending(d);
    const int start = (*h + 7) / 8;
    std::int32_t bitsRead = 0;
    if (MpsDecoder_ParseFrame(d->spatial, d->current, payload + start, d->held - start, &bitsRead) != kMpsOk) {
        KsvTools_PrintFormatted("MPS Parse error\n");
        d->syncState = kNotConfigured;
    }
    *h += bitsRead;
}

} // namespace

std::int32_t MpsDecoder_Open(MpsDecoder** handle)
{
    if (handle == nullptr)
        return kMpsOpenFailed;
    auto* d = static_cast<MpsDecoder*>(KsvTools_AlignedCalloc(sizeof(MpsDecoder), 8));
    *handle = d;
    if (d == nullptr)
        return kMpsOpenFailed;
    d->qmfReal = static_cast<std::int32_t*>(KsvTools_AlignedCalloc(sizeof(std::int32_t) * kQmfBufferValues, 8));
    d->qmfImag = static_cast<std::int32_t*>(KsvTools_AlignedCalloc(sizeof(std::int32_t) * kQmfBufferValues, 8));
    d->spatial = static_cast<MpsSpatialDecoder*>(KsvTools_AlignedCalloc(sizeof(MpsSpatialDecoder), 8));
    if (d->qmfReal == nullptr || d->qmfImag == nullptr || d->spatial == nullptr)
        return kMpsOpenFailed;
    MpsStp_Create(&d->spatial->stp);
    d->realValued = 1;
    d->timeDomainInput = 1;
    d->previousFrameType = kLastFragment;
    d->syncState = kWaitingForConfig;
    MpsConfig_SetDefault(&d->parsed, kDefaultSamplingFrequency, kDefaultSlots);
    const std::int32_t status = MpsDecoder_Configure(d, d->parsed);
    if (status == kMpsOk)
        d->reconfigure = 1;
    return status;
}

void MpsDecoder_Close(MpsDecoder** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    MpsDecoder* d = *handle;
    KsvTools_AlignedFree(d->spatial);
    KsvTools_AlignedFree(d->qmfImag);
    KsvTools_AlignedFree(d->qmfReal);
    KsvTools_AlignedFree(d);
    *handle = nullptr;
}

void MpsDecoder_SetResidualReader(MpsDecoder* d, MpsResidualReader reader)
{
    if (d != nullptr && d->spatial != nullptr)
        d->spatial->residual.read = reader;
}

std::int32_t MpsDecoder_GetQmfBuffers(MpsDecoder* d, std::int32_t* realRows[kMpsQmfRows],
                                      std::int32_t* imagRows[kMpsQmfRows])
{
    if (d == nullptr)
        return kMpsNullHandle;
    for (int k = 0; k < kMpsQmfRows; ++k) {
        realRows[k] = d->qmfReal + kQmfRowStride * k;
        imagRows[k] = d->qmfImag + kQmfRowStride * k;
    }
    return kMpsOk;
}

void MpsDecoder_Reset(MpsDecoder* d)
{
    if (d != nullptr && d->syncState == kRunning) {
        d->syncState = kNotConfigured;
        d->held = 0;
    }
}

std::int32_t MpsDecoder_DecodeFrame(MpsDecoder* d, const std::uint8_t* data, int* bits, std::int16_t* pcm, int,
                                    int* channels, int* frameSize, int interleaved)
{
    if (d == nullptr)
        return kMpsNullHandle;
    if (bits == nullptr || pcm == nullptr || channels == nullptr || frameSize == nullptr)
        return kMpsRefused;
    const int n = data != nullptr && *bits > 0 ? (*bits + 7) / 8 : 0;
    int h = 0;
    int frameType = kNoFrame;
    int configType = kConfigNone;
    if (n > 0 && d->operatingMode != 1) {
        frameType = data[0] & 3;
        configType = (data[0] >> 2) & 3;
        h = 8;
        if (configType == kConfigFrame || configType == kConfigAndFrame) {
            if (fragmentOutOfOrder(frameType, d->previousFrameType))
                d->syncState = kNotConfigured;
            if (d->syncState == kNotConfigured)
                frameType = kNoFrame;
        } else {
            configType = kConfigNone; // types 2 and 3 carry nothing to parse
        }
    }

    const std::uint8_t* payload = nullptr;
    std::int32_t result = kMpsOk;
    if (!assemblePayload(d, data, n, &frameType, &configType, &payload)) {
        // A payload beyond the buffer: the fragments are dropped and the block plays as the downmix.
        result = kMpsPayloadOverflow;
        d->held = 0;
        d->syncState = kNotConfigured;
        frameType = kNoFrame;
        configType = kConfigNone;
    }
    MpsSpatialFrame_Invalidate(d->spatial);
    if (payload != nullptr && configType != kConfigNone)
        parsePayload(d, payload, configType, &h);
    else if (result == kMpsOk)
        reconfigureIfPending(d);

    int flags = 0;
    if (d->syncState == kNotConfigured || (configType != kConfigNone && d->syncState != kRunning) ||
        (configType == kConfigNone && d->operatingMode != 1 && d->syncState == kWaitingForConfig))
        flags |= kMpsFlagBypass;
    if (d->downmixCopy)
        flags |= kMpsFlagDownmixCopy;

    const int inputChannels = *channels;
    const int samples = *frameSize;
    std::int32_t status = kMpsRefused;
    if (d->timeDomainInput && inputChannels >= 1 && inputChannels <= kMpsMaxInputChannels && samples >= 0 &&
        samples <= kMpsMaxFrameSize) {
        std::memcpy(d->pcmWork, pcm, sizeof(std::int16_t) * static_cast<std::size_t>(inputChannels * samples));
        status =
            MpsSpatialDecoder_ApplyTimeDomain(d->spatial, d->pcmWork, inputChannels, pcm, samples, flags, interleaved);
    } else if (!d->timeDomainInput) {
        // The SBR decoder left the downmix's QMF slots in the handle's rows; the low bands are read ahead.
        std::int32_t* rowsRe[kMpsQmfRows];
        std::int32_t* rowsIm[kMpsQmfRows];
        MpsDecoder_GetQmfBuffers(d, rowsRe, rowsIm);
        status = MpsSpatialDecoder_ApplyQmfDomain(d->spatial, rowsRe, d->realValued ? nullptr : rowsIm, inputChannels,
                                                  pcm, samples, flags, 1, interleaved);
    }
    *channels = kMpsOutputChannels;
    *bits -= h;
    if (status != kMpsOk) {
        *frameSize = 0;
        return status;
    }
    if (d->syncState == kNotConfigured) {
        d->syncState = kWaitingForConfig;
        frameType = kNoFrame;
    }
    d->previousFrameType = frameType;
    return result;
}

std::int32_t MpsDecoder_SetParam(MpsDecoder* d, std::uint32_t id, int value)
{
    if (d == nullptr)
        return kMpsNullHandle;
    switch (id) {
    case kMpsParamOperatingMode:
        if (value == d->operatingMode)
            return kMpsOk;
        if (value == 2)
            return kMpsRefused; // binaural output needs a binaural capability
        d->operatingMode = value;
        d->reconfigure = 1;
        return kMpsOk;
    case kMpsParamRealValued: {
        const std::int32_t realValued = value != 0 ? 1 : 0;
        if (realValued != d->realValued) {
            d->realValued = realValued;
            d->reconfigure = 1;
        }
        return kMpsOk;
    }
    case kMpsParamTimeDomainInput:
        d->timeDomainInput = value;
        return kMpsOk;
    case kMpsParamDownmixCopy:
        d->downmixCopy = value;
        return kMpsOk;
    case kMpsParamBinaural:
        if (value == d->binaural)
            return kMpsOk;
        if (value != -1)
            return kMpsRefused;
        d->binaural = value;
        d->reconfigure = 1;
        return kMpsOk;
    default:
        return kMpsRefused;
    }
}

int MpsDecoder_GetLibInfo(KsvLibInfo* records)
{
    if (records == nullptr)
        return -1;
    KsvLibInfo* record = KsvTools_LibInfoFindFree(records);
    if (record == nullptr)
        return -1;
    KsvTools_LibInfoFill(record, kKsvModuleSurround, "MPEG Surround Decoder", "17:12:24", 1, 0, 9, 0);
    return 0;
}
