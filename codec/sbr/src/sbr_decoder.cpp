// The SBR decoder interface: handle, element set-up, the payload holder and the per-frame order of work.

#include "codec/sbr/sbr_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ps_decoder.h"
#include "sbr_internal.h"

using namespace codec::sbr;

namespace {

/// Capability flags of the library record.
constexpr std::int32_t kLibraryFlags = 63;
constexpr int kMaxPayloadBits = 4096;

bool isSupportedAot(int type)
{
    return type == 2 || type == 5 || type == 20 || type == 29 || type == 39 || type == 143 || type == 146;
}

bool allowsPs(int type)
{
    return type == 2 || type == 5 || type == 20 || type == 29 || type == 143 || type == 146;
}

void freeElement(SbrDecoder* d)
{
    if (d->element == nullptr)
        return;
    for (SbrChannel*& channel : d->element->channel) {
        delete channel;
        channel = nullptr;
    }
    delete d->element;
    d->element = nullptr;
}

/// Defaults in force, no SBR output until a header arrives.
void useDefaults(SbrDecoder* d, SbrElement* e)
{
    SbrHeader_SetDefaults(&e->header, static_cast<int>(d->coreSampleRate), d->coreFrameLength);
    SbrFreq_Reset(&e->header);
    e->header.lowSubband = 32;
    e->header.highSubband = 32;
    e->lppSettings.numPatches = 0;
    e->header.status = kHeaderWaiting;
    for (SbrChannel* channel : e->channel) {
        if (channel != nullptr)
            channel->envCalc.firstFrame = true;
    }
}

/// Tables, patches and limiter bands for a new header; false when the header gives none.
bool applyHeader(SbrElement* e)
{
    SbrHeaderData& h = e->header;
    const int oldKx = h.lowSubband;
    if (SbrFreq_Reset(&h) != kSbrOk || SbrLpp_Reset(&e->lppSettings, &h) != kSbrOk ||
        SbrEnvCalc_ResetLimiterBands(&h, &e->lppSettings) != kSbrOk)
        return false;
    for (SbrChannel* channel : e->channel) {
        if (channel != nullptr)
            SbrChannel_ResetForHeader(channel, oldKx, h.lowSubband, h.highSubband);
    }
    return true;
}

int initRates(SbrDecoder* d, std::uint32_t outputRate, std::uint32_t coreRate, int lowPower, int frameLength, int type)
{
    if (coreRate < 8000 || coreRate > 24000 || outputRate > 48000)
        return kSbrUnsupported;
    if (outputRate == 0)
        outputRate = 2 * coreRate;
    // Dual rate, or single rate: the same SBR data, synthesised at the core rate.
    if (outputRate != 2 * coreRate && outputRate != coreRate)
        return kSbrUnsupported;
    if (frameLength != 960 && frameLength != 1024)
        return kSbrUnsupported;
    d->rateMode = outputRate == coreRate ? 2 : 1;
    d->lowPower = lowPower;
    d->coreFrameLength = frameLength;
    d->outputSampleRate = outputRate;
    d->coreSampleRate = coreRate;
    d->audioObjectType = type;
    if (d->element != nullptr) {
        SbrElement* e = d->element;
        SbrHeader_SetDefaults(&e->header, static_cast<int>(coreRate), frameLength);
        SbrFreq_Reset(&e->header);
        e->header.status = kHeaderDefaultsSet;
        for (int c = 0; c < e->channelCount; ++c) {
            SbrChannel_Init(e->channel[c], d->rateMode);
            SbrChannel_ResetPrevFrame(&e->channel[c]->prev, e->header.numberTimeSlots);
        }
        if (allowsPs(type) && d->psDecoder == nullptr) {
            if (PsDecoder_Init(&d->psDecoder, frameLength) != 0)
                return kSbrPsCreateFailed;
        } else if (d->psDecoder != nullptr && PsDecoder_Init(&d->psDecoder, frameLength) != 0) {
            return kSbrPsCreateFailed;
        }
    }
    return kSbrOk;
}

struct FramePayload {
    const std::uint8_t* bytes = nullptr;
    int bits = 0;
    int crc = 0;
    std::uint32_t elementId = 0xFFFFFFFFu;
    bool usable = false;
};

/// CRC-8 (x^8 + x^4 + x^3 + x^2 + 1, start value 0xFF) over count bits of the payload from bit first.
int crc8Over(const FramePayload& payload, int first, int count)
{
    KsvBitReader reader;
    KsvTools_BitReaderInit(&reader, payload.bytes, kKsvLinearBufferSize, payload.bits, kKsvBitRead);
    KsvTools_BitReaderSkipBits(&reader, static_cast<std::uint32_t>(std::max(first, 0)));
    std::uint32_t crc = 0xFF;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t bit = KsvTools_BitReaderReadBits(&reader, 1);
        const std::uint32_t top = (crc >> 7) & 1u;
        crc = (crc << 1) & 0xFFu;
        if (top != bit)
            crc ^= 0x1Du;
    }
    return static_cast<int>(crc);
}

/// Reads the payload's header and frame data; true when the frame data are usable.
bool readPayload(SbrDecoder* d, SbrElement* e, const FramePayload& payload, SbrFrameData* frames, PsDecoder* ps)
{
    SbrHeaderData& h = e->header;
    KsvBitReader reader;
    KsvTools_BitReaderInit(&reader, payload.bytes, kKsvLinearBufferSize, payload.bits, kKsvBitRead);
    const bool errorResilient = d->audioObjectType == 143 || d->audioObjectType == 146;
    int crc8 = -1;
    std::int32_t crcStart = 0;
    if (payload.crc != 0 && errorResilient) {
        // An 8-bit CRC over the frame data that follow it, checked once they are parsed.
        crc8 = static_cast<int>(KsvTools_BitReaderReadBits(&reader, 8));
        crcStart = KsvTools_BitReaderGetValidBits(&reader);
    } else if (payload.crc != 0) {
        if (payload.bits < 10 || SbrCrc_Check(&reader, payload.bits) == 0)
            return false;
    }
    if (KsvTools_BitReaderReadBits(&reader, 1) != 0) {
        if (SbrHeader_Parse(&h, &reader, static_cast<int>(payload.elementId)) != 0) {
            if (!applyHeader(e)) {
                useDefaults(d, e);
                return false;
            }
            h.status = kHeaderChanged;
        }
    }
    if (h.status == kHeaderDefaultsSet) {
        useDefaults(d, e);
        return false;
    }
    if (h.status == kHeaderWaiting)
        return false;
    int ok;
    if (e->elementType == 1)
        ok = SbrFrame_ParsePair(&h, &frames[0], &frames[1], &reader);
    else
        ok = SbrFrame_ParseSingle(&h, &frames[0], &reader, ps);
    if (ok == 0)
        return false;
    const int left = KsvTools_BitReaderGetValidBits(&reader);
    if (crc8 >= 0 && (left < 0 || crc8 != (crc8Over(payload, payload.bits - crcStart, crcStart - left) ^ 0xFF)))
        return false;
    const int type = d->audioObjectType;
    return left >= 0 && !((type == 2 || type == 5 || type == 29) && left >= 8);
}

int decodeElement(SbrDecoder* d, SbrBitstreamHolder* holder, std::int16_t* pcm, int interleaved,
                  const std::uint8_t* outputOrder, int* channels, int payloadValid, PsDecoder* ps, int* psActive)
{
    SbrElement* e = d->element;
    SbrHeaderData& h = e->header;
    *psActive = 0;
    FramePayload current;
    current.bytes = holder->payload;
    current.bits = holder->payloadCount > 0 ? holder->payloadBits : 0;
    current.crc = holder->crcPresent;
    current.elementId = holder->elementId;
    current.usable = payloadValid != 0 && holder->payloadCount > 0 &&
                     (holder->elementId == static_cast<std::uint32_t>(e->elementType) || e->elementType == 3);
    std::uint8_t delayed[kSbrPayloadBytes];
    FramePayload payload = current;
    if (d->delayPayload) {
        // This frame decodes the payload that came with the core frame now being output.
        std::memcpy(delayed, e->delayedPayload, sizeof(delayed));
        payload.bytes = delayed;
        payload.bits = e->delayedBits;
        payload.crc = e->delayedCrc;
        payload.elementId = e->delayedElementId;
        payload.usable = e->delayedValid;
        std::memcpy(e->delayedPayload, holder->payload, sizeof(e->delayedPayload));
        e->delayedBits = current.bits;
        e->delayedCrc = current.crc;
        e->delayedElementId = current.elementId;
        e->delayedValid = current.usable;
    }
    if (payload.elementId > 1 || payload.bits <= 0)
        payload.usable = false;

    h.prevFrameError = h.frameError;
    SbrFrameData frames[2];
    bool usable = payload.usable && readPayload(d, e, payload, frames, ps);
    if (h.status == kHeaderDefaultsSet)
        useDefaults(d, e);
    if (!usable)
        h.frameError = true;
    if (e->elementType != 1)
        frames[0].coupling = 0;
    int result = kSbrOk;
    if (h.status == kHeaderRunning || (h.status == kHeaderChanged && usable)) {
        SbrEnv_DecodeElement(&h, &frames[0], &e->channel[0]->prev, e->elementType == 1 ? &frames[1] : nullptr,
                             e->elementType == 1 ? &e->channel[1]->prev : nullptr);
        h.status = kHeaderRunning;
    } else if (h.status == kHeaderChanged) {
        result = kSbrPayloadError;
    }
    const bool applySbr = h.status == kHeaderRunning;

    bool psRuns = false;
    if (ps != nullptr && (PsDecoder_HasNewData(ps) || (PsDecoder_WasActive(ps) && h.frameError))) {
        if (h.frameError)
            PsDecoder_ClearAfterError(ps);
        Ps_DecodeParameters(ps, 2 * h.numberTimeSlots);
        psRuns = true;
        *psActive = 1;
    }

    const int inChannels = e->elementType == 1 ? 2 : 1;
    const int outChannels = 2;
    const int frameLength = d->coreFrameLength;
    const int inStride = interleaved != 0 ? inChannels : 1;
    const int outStride = interleaved != 0 ? outChannels : 1;
    const int m0 = outputOrder != nullptr ? outputOrder[0] : 0;
    const int m1 = outputOrder != nullptr && outputOrder[1] < 2 ? outputOrder[1] : 1;
    const int offset0 = interleaved != 0 ? m0 : m0 * 2 * frameLength;
    const int offset1 = interleaved != 0 ? m1 : m1 * 2 * frameLength;
    const bool mps = e->channel[0]->mpsOutput;
    // Real-valued processing on request; parametric stereo needs the complex slot matrix.
    const bool lowPower = d->lowPower != 0 && ps == nullptr;
    for (int c = 0; c < inChannels; ++c) {
        std::int16_t* base = pcm + (c == 0 ? offset0 : offset1);
        const bool withPs = c == 0 && psRuns;
        SbrChannel_ProcessFrame(e->channel[c], base, base, withPs ? e->channel[1] : nullptr, pcm + offset1, inStride,
                                outStride, &h, &frames[c], &e->lppSettings, applySbr, c == 0 ? ps : nullptr, withPs,
                                lowPower);
    }
    if (inChannels == 1 && !psRuns && mps) {
        // A mono element feeds both channels of the surround rows, as it does both channels of the PCM.
        const int rows = kTimeStep * h.numberTimeSlots + kOverlapSlots;
        const SbrChannel* left = e->channel[0];
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < kQmfBands; ++k) {
                left->mpsRe[r][2 * k + 1] = left->mpsRe[r][2 * k];
                left->mpsIm[r][2 * k + 1] = left->mpsIm[r][2 * k];
            }
        }
    }
    if (inChannels == 1 && !psRuns && !mps) {
        const int samples = (d->rateMode == 2 ? 1 : 2) * frameLength;
        if (interleaved != 0) {
            for (int i = 0; i < samples; ++i)
                pcm[2 * i + offset1] = pcm[2 * i + offset0];
        } else {
            std::memmove(pcm + offset1, pcm + offset0, sizeof(std::int16_t) * samples);
        }
        if (e->channel[1] != nullptr && ps != nullptr) {
            // The right channel's synthesis follows the mono one, ready for parametric stereo.
            SbrChannel_CopySynthesis(e->channel[0], e->channel[1]);
        }
    }
    *channels = outChannels;
    return result;
}

} // namespace

int SbrDecoder_Open(SbrDecoder** handle)
{
    if (handle == nullptr)
        return kSbrOutOfMemory;
    *handle = new (std::nothrow) SbrDecoder;
    return *handle != nullptr ? kSbrOk : kSbrOutOfMemory;
}

int SbrDecoder_Close(SbrDecoder** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return kSbrOk;
    SbrDecoder* d = *handle;
    PsDecoder_Free(&d->psDecoder);
    freeElement(d);
    delete d;
    *handle = nullptr;
    return kSbrOk;
}

int SbrDecoder_InitElement(SbrDecoder* d, std::uint32_t coreSampleRate, std::uint32_t outputSampleRate,
                           int coreFrameLength, int lowPower, int audioObjectType, const void* lowDelayConfig,
                           const std::uint8_t* elementIds, int restart)
{
    (void)lowDelayConfig;
    if (d == nullptr)
        return kSbrNullHandle;
    if (!isSupportedAot(audioObjectType) || audioObjectType == 39)
        return kSbrUnsupported;
    const int first = elementIds != nullptr ? elementIds[0] : 255;
    const bool hasElement = first == 0 || first == 1 || first == 3;
    const int channels = first == 1 ? 2 : hasElement ? 1 : 0;
    d->lowPower = lowPower;
    if (d->initialised && restart == 0 && (d->element != nullptr) == hasElement && d->elementChannels == channels &&
        d->coreSampleRate == coreSampleRate && d->audioObjectType == audioObjectType)
        return kSbrOk;
    d->initialised = false;
    if (hasElement) {
        if (d->element == nullptr) {
            d->element = new (std::nothrow) SbrElement;
            if (d->element == nullptr)
                return kSbrOutOfMemory;
        }
        SbrElement* e = d->element;
        e->elementType = first;
        e->delayedValid = false;
        e->delayedBits = 0;
        e->delayedElementId = 0xFFFFFFFFu;
        d->delayPayload = true;
        e->channelCount = channels == 2 || allowsPs(audioObjectType) ? 2 : 1;
        for (int c = 0; c < 2; ++c) {
            if (c < e->channelCount && e->channel[c] == nullptr) {
                e->channel[c] = new (std::nothrow) SbrChannel;
                if (e->channel[c] == nullptr)
                    return kSbrOutOfMemory;
            } else if (c >= e->channelCount) {
                delete e->channel[c];
                e->channel[c] = nullptr;
            }
        }
    } else {
        freeElement(d);
    }
    d->elementCount = hasElement ? 1 : 0;
    const int status = initRates(d, outputSampleRate, coreSampleRate, lowPower, coreFrameLength, audioObjectType);
    if (status != kSbrOk)
        return status;
    // Stored only after a successful set-up, so that a refused one is tried again.
    d->elementChannels = channels;
    d->initialised = true;
    return kSbrOk;
}

int SbrDecoder_SetParam(SbrDecoder* d, int id, std::int32_t value)
{
    switch (id) {
    case kSbrParamDelayPayload:
        if (value != 0 && value != 1)
            return kSbrInvalidParameter;
        if (d == nullptr)
            return kSbrNullHandle;
        d->delayPayload = value != 0;
        return kSbrOk;
    case kSbrParamLowPower:
        if (d == nullptr)
            return kSbrNullHandle;
        d->lowPower = value == 1 ? 1 : 0;
        return kSbrOk;
    default:
        return kSbrInvalidParameter;
    }
}

void SbrDecoder_ResetElements(SbrDecoder* d)
{
    if (d == nullptr || d->element == nullptr)
        return;
    SbrHeaderData& h = d->element->header;
    if (h.status == kHeaderChanged || h.status == kHeaderRunning) {
        h.status = kHeaderWaiting;
        h.frameError = true;
    }
}

int SbrDecoder_Apply(SbrDecoder* d, SbrBitstreamHolder* holder, std::int16_t* pcm, int* channels, int* outputSampleRate,
                     const std::uint8_t* outputOrder, int interleaved, int payloadValid, int* psActive)
{
    *psActive = 0;
    if (d == nullptr || holder == nullptr || !d->initialised)
        return kSbrUnsupported;
    if (d->element == nullptr)
        return kSbrOk;
    SbrElement* e = d->element;
    PsDecoder* ps = nullptr;
    // The slot matrix is always complex here, so a low-power request does not keep parametric stereo out.
    if (e->elementType != 1 && d->psDecoder != nullptr &&
        (d->audioObjectType == 2 || d->audioObjectType == 5 || d->audioObjectType == 29 || d->audioObjectType == 143)) {
        if (e->channel[1] == nullptr)
            return kSbrUnsupported;
        ps = d->psDecoder;
    }
    const int inChannels = e->elementType == 1 ? 2 : 1;
    if (interleaved == 0) {
        for (int c = inChannels - 1; c > 0; --c)
            std::memmove(pcm + c * 2 * d->coreFrameLength, pcm + c * d->coreFrameLength,
                         sizeof(std::int16_t) * d->coreFrameLength);
    }
    const int result = decodeElement(d, holder, pcm, interleaved, outputOrder, channels, payloadValid, ps, psActive);
    *outputSampleRate = static_cast<int>(d->outputSampleRate);
    // The QMF-domain hand-over holds for the frame it was given for only.
    for (SbrChannel* channel : e->channel) {
        if (channel != nullptr)
            channel->mpsOutput = false;
    }
    return result;
}

int SbrDecoder_SetQmfBuffers(SbrDecoder* d, std::int32_t* const* realRows, std::int32_t* const* imagRows)
{
    if (d == nullptr || d->element == nullptr || realRows == nullptr || imagRows == nullptr)
        return kSbrOk;
    for (int i = 0; i < 2; ++i) {
        SbrChannel* channel = d->element->channel[i];
        if (channel == nullptr)
            continue;
        channel->mpsOutput = true;
        for (int j = 0; j < kMaxSlotRows; ++j) {
            channel->mpsRe[j] = realRows[j] + i;
            channel->mpsIm[j] = imagRows[j] + i;
        }
    }
    return kSbrOk;
}

SbrBitstreamHolder* SbrDecoder_CreateBitstreamHolder()
{
    return new (std::nothrow) SbrBitstreamHolder;
}

void SbrDecoder_FreeBitstreamHolder(SbrBitstreamHolder** holder)
{
    if (holder == nullptr)
        return;
    delete *holder;
    *holder = nullptr;
}

void SbrDecoder_ResetBitstreamHolder(SbrBitstreamHolder* holder)
{
    if (holder == nullptr)
        return;
    holder->payloadCount = 0;
    holder->elementId = 0xFFFFFFFFu;
    holder->crcPresent = 0;
    holder->payloadBits = 0;
}

int SbrDecoder_StorePayload(SbrBitstreamHolder* holder, KsvBitReader* reader, int* bits, int crcPresent,
                            std::uint32_t elementId, int elementIndex, int audioObjectType)
{
    if (!isSupportedAot(audioObjectType)) {
        *bits = 0;
        return kSbrUnsupported;
    }
    const int count = *bits;
    if (holder == nullptr || elementId > 1 || count >= kMaxPayloadBits || count <= 0 || holder->payloadCount > 0 ||
        elementIndex != 0) {
        *bits = 0;
        return kSbrPayloadError;
    }
    holder->payloadBits = count;
    holder->crcPresent = static_cast<std::uint8_t>(crcPresent != 0 ? 1 : 0);
    holder->elementId = elementId;
    std::memset(holder->payload, 0, sizeof(holder->payload));
    int left = count;
    int index = 0;
    while (left >= 8) {
        holder->payload[index++] = static_cast<std::uint8_t>(KsvTools_BitReaderReadBits(reader, 8));
        left -= 8;
    }
    if (left > 0)
        holder->payload[index] = static_cast<std::uint8_t>(
            KsvTools_BitReaderReadBits(reader, static_cast<std::uint32_t>(left)) << (8 - left));
    holder->payloadCount = 1;
    *bits = 0;
    return kSbrOk;
}

int SbrDecoder_ParseExtension(SbrBitstreamHolder* holder, KsvBitReader* reader, std::uint32_t elementId, int bits)
{
    if (holder == nullptr || bits < 1)
        return kSbrOk;
    if (elementId > 1 || holder->payloadCount >= 1)
        return kSbrPayloadError;
    const int bytes = std::min((bits + 7) / 8, kSbrPayloadBytes);
    holder->elementId = elementId;
    holder->crcPresent = 1;
    holder->payloadBits = (bits + 7) / 8 <= kSbrPayloadBytes ? bits : 8 * kSbrPayloadBytes;
    std::memset(holder->payload, 0, sizeof(holder->payload));
    // The payload ends the access unit, stored backwards: its first byte is the unit's last, bit-reversed.
    const int remaining = KsvTools_BitReaderGetValidBits(reader);
    if (remaining >= 8)
        KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(remaining - 8));
    for (int i = 0; i < bytes; ++i) {
        std::uint32_t byte = KsvTools_BitReaderReadBits(reader, 8);
        std::uint32_t reversed = 0;
        for (int b = 0; b < 8; ++b, byte >>= 1)
            reversed = (reversed << 1) | (byte & 1u);
        holder->payload[i] = static_cast<std::uint8_t>(reversed);
        KsvTools_BitReaderPushBack(reader, 16);
    }
    holder->payloadCount = 1;
    return kSbrOk;
}

int SbrDecoder_HolderHasPayload(const SbrBitstreamHolder* holder)
{
    return holder != nullptr && holder->payloadCount > 0 ? 1 : 0;
}

int SbrDecoder_GetLibInfo(KsvLibInfo* records)
{
    if (records == nullptr)
        return -1;
    KsvLibInfo* record = KsvTools_LibInfoFindFree(records);
    if (record == nullptr)
        return -1;
    KsvTools_LibInfoFill(record, kKsvModuleSbr, "SBR Decoder", "17:12:21", 1, 9, 11, kLibraryFlags);
    return 0;
}
