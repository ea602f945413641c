// The SBR decoder interface: handle, element set-up, the payload holder and the per-frame order of work.

#include "codec/sbr/sbr_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "ksv/crc.h"
#include "ps_decoder.h"
#include "sbr_internal.h"

using namespace codec::sbr;

namespace {

/// Capability flags of the library record.
constexpr std::int32_t kLibraryFlags = 63;
constexpr int kMaxPayloadBits = 4096;
/// CRC-8 of the error-resilient object types: x^8 + x^4 + x^3 + x^2 + 1, start value 0xFF.
constexpr std::uint16_t kCrc8Polynomial = 0x1D;
constexpr std::uint16_t kCrc8Start = 0xFF;
/// The SBR rate of the header defaults is always twice the core rate, also for single-rate output.
constexpr int kSbrRateFactor = 2;

enum ElementType : int { kSce = 0, kCpe = 1, kLfe = 3 };

/// Object types whose mono element gets a second channel and a parametric-stereo decoder.
bool allowsPs(int type)
{
    return type == 2 || type == 5 || type == 20 || type == 29 || type == 143 || type == 146;
}

/// Object types whose mono element may carry parametric-stereo data.
bool carriesPs(int type)
{
    return type == 2 || type == 5 || type == 29 || type == 143;
}

bool errorResilient(int type)
{
    return type == 143 || type == 146;
}

void freeElement(SbrDecoder* d)
{
    if (d->element == nullptr)
        return;
    for (SbrChannel*& channel : d->element->channel) {
        if (channel != nullptr)
            SbrChannel_Free(channel);
        delete channel;
        channel = nullptr;
    }
    delete d->element;
    d->element = nullptr;
}

/// The default header in force, waiting for one from the stream: no SBR output until it comes. Result
/// that of the default tables.
int useDefaults(SbrDecoder* d, SbrElement* e)
{
    SbrHeaderData& h = e->header;
    const int oldKx = h.lowSubband;
    SbrHeader_SetDefaults(&h, kSbrRateFactor, static_cast<int>(d->coreSampleRate), d->coreFrameLength,
                          d->audioObjectType);
    const int result = SbrFreq_Reset(&h);
    h.lowSubband = 32;
    h.highSubband = 32;
    e->lppSettings.numPatches = 0;
    for (SbrChannel* channel : e->channel) {
        if (channel != nullptr)
            SbrChannel_ResetForHeader(channel, oldKx, h.lowSubband, h.highSubband);
    }
    h.status = kHeaderWaiting;
    return result;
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

/// Reads the payload (when usable) and moves the header status on: a new header changes the tables; the
/// defaults come in at the first frame and after a refused header; the frame's envelopes and noise floors
/// are decoded, or concealed, once a header is running. Result that of the default tables when they came
/// in, 15 for frame data that cannot be parsed in the frame that brought a new header, else 0.
int decodeFrameData(SbrDecoder* d, SbrElement* e, const SbrPayloadSlot& slot, bool usable, SbrFrameData* frames,
                    PsDecoder* ps)
{
    SbrHeaderData& h = e->header;
    KsvBitReader* reader = slot.reader;
    int result = kSbrOk;
    KsvCrcState crc8{};
    int crc8Slot = -1;
    std::uint32_t crc8Value = 0;
    if (usable && slot.crcPresent != 0 && errorResilient(d->audioObjectType)) {
        // An 8-bit CRC over the frame data that follow it, checked once they are parsed.
        crc8Value = KsvTools_BitReaderReadBits(reader, 8);
        KsvTools_CrcInit(&crc8, kCrc8Polynomial, kCrc8Start, 8);
        crc8Slot = KsvTools_CrcStartRegion(&crc8, reader, 0);
    } else if (usable && slot.crcPresent != 0) {
        usable = slot.payloadBits >= 10 && SbrCrc_Check(reader, slot.payloadBits) != 0;
    }
    bool toDefaults = false;
    if (usable && KsvTools_BitReaderReadBits(reader, 1) != 0 &&
        SbrHeader_Parse(&h, reader, static_cast<int>(slot.elementId)) != 0) {
        if (applyHeader(e))
            h.status = kHeaderChanged;
        else
            toDefaults = true;
    } else {
        // No header in the frame, an unchanged one, or an unusable frame.
        toDefaults = h.status == kHeaderDefaultsSet;
    }
    if (toDefaults) {
        // The default tables hold until a header comes; a rate without them gives no SBR and says so.
        result = useDefaults(d, e);
    } else if (usable && (h.status == kHeaderChanged || h.status == kHeaderRunning)) {
        const int ok = e->elementType == kCpe ? SbrFrame_ParsePair(&h, &frames[0], &frames[1], reader)
                                              : SbrFrame_ParseSingle(&h, &frames[0], reader, ps);
        const int left = KsvTools_BitReaderGetValidBits(reader);
        if (ok == 0) {
            result = kSbrPayloadError;
            usable = false;
        } else if (left < 0) {
            usable = false;
        } else {
            if (crc8Slot >= 0) {
                KsvTools_CrcEndRegion(&crc8, reader, crc8Slot);
                usable = crc8Value == (KsvTools_CrcGetValue(&crc8) ^ 0xFFu);
            }
            // 8 or more bits left over show a payload that was not read as it was written.
            const int type = d->audioObjectType;
            if ((type == 2 || type == 5 || type == 29) && left >= 8)
                usable = false;
        }
    }
    // A usable frame while the defaults wait for a header leaves the error state as it was.
    if (!usable)
        h.frameError = true;
    if (e->elementType != kCpe)
        frames[0].coupling = 0;
    if (h.status == kHeaderRunning || (h.status == kHeaderChanged && usable)) {
        // Envelopes and noise floors decoded, or concealed for an unusable frame.
        result = kSbrOk;
        SbrEnv_DecodeElement(&h, &frames[0], &e->channel[0]->prev, e->elementType == kCpe ? &frames[1] : nullptr,
                             e->elementType == kCpe ? &e->channel[1]->prev : nullptr);
        h.status = kHeaderRunning;
    }
    return result;
}

/// Copies the mono output into the second output channel (and the surround rows' second channel).
void duplicateMono(SbrDecoder* d, SbrElement* e, std::int16_t* pcm, int interleaved, int offset0, int offset1,
                   PsDecoder* ps)
{
    const SbrHeaderData& h = e->header;
    SbrChannel* left = e->channel[0];
    if (left->mpsOutput) {
        // A mono element feeds both channels of the surround rows, as it does both channels of the PCM.
        const int rows = h.timeStep * h.numberTimeSlots + h.overlapSlots;
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < kQmfBands; ++k) {
                left->mpsRe[r][2 * k + 1] = left->mpsRe[r][2 * k];
                left->mpsIm[r][2 * k + 1] = left->mpsIm[r][2 * k];
            }
        }
        return;
    }
    const int samples = (d->rateMode == 2 ? 1 : 2) * d->coreFrameLength;
    if (interleaved != 0) {
        for (int i = 0; i < samples; ++i)
            pcm[2 * i + offset1] = pcm[2 * i + offset0];
    } else {
        std::memmove(pcm + offset1, pcm + offset0, sizeof(std::int16_t) * samples);
    }
    if (e->channel[1] != nullptr && ps != nullptr) {
        // The right channel's synthesis follows the mono one, ready for parametric stereo.
        SbrChannel_CopySynthesis(left, e->channel[1]);
    }
}

} // namespace

bool codec::sbr::SbrDecoder_IsSupportedAot(int type)
{
    return type == 2 || type == 5 || type == 20 || type == 29 || type == kLowDelayObjectType || type == 143 ||
           type == 146;
}

int codec::sbr::SbrDecoder_InitRates(std::uint32_t outputRate, std::uint32_t coreRate, int lowPower, SbrDecoder* d,
                                     int frameLength, int type)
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
    SbrElement* e = d->element;
    if (e != nullptr)
        SbrHeader_SetDefaults(&e->header, kSbrRateFactor, static_cast<int>(coreRate), frameLength, type);
    d->audioObjectType = type;
    if (e == nullptr)
        return kSbrOk;
    for (int c = 0; c < e->channelCount; ++c) {
        SbrChannel_Init(e->channel[c], d->rateMode);
        SbrChannel_ResetPrevFrame(&e->channel[c]->prev, e->header.numberTimeSlots);
    }
    if ((allowsPs(type) || d->psDecoder != nullptr) && PsDecoder_Init(&d->psDecoder, frameLength) != 0)
        return kSbrPsCreateFailed;
    return kSbrOk;
}

void codec::sbr::SbrDecoder_SetRowPointers(std::int32_t** rows, std::int32_t* base, int count, int stride)
{
    for (int i = 0; i < count; ++i)
        rows[i] = base + static_cast<std::ptrdiff_t>(i) * stride;
}

void codec::sbr::SbrDecoder_SwapDelayedPayload(SbrElement* e, SbrPayloadSlot* slot, int* usable)
{
    SbrDelayedPayload& stored = e->delayed;
    KsvBitReader* frameReader = slot->reader;
    const int frameBits = slot->payloadBits;
    const std::uint32_t frameElementId = slot->elementId;
    const int frameCrc = slot->crcPresent;
    const bool frameUsable = *usable != 0;

    KsvTools_BitReaderInit(stored.reader, stored.payload, kKsvLinearBufferSize, stored.storedBits, kKsvBitRead);
    slot->reader = stored.reader;
    slot->payloadBits = stored.storedBits;
    slot->payloadBitsCopy = stored.storedBits;
    slot->elementId = stored.elementId;
    slot->crcPresent = stored.crcPresent;
    slot->payload = stored.payload;
    *usable = stored.valid ? 1 : 0;

    stored.currentReader = frameReader;
    stored.currentBits = frameBits;
    stored.storedBits = frameBits;
    stored.elementId = frameElementId;
    stored.crcPresent = frameCrc;
    stored.valid = frameUsable;
}

int codec::sbr::SbrDecoder_DecodeElement(SbrDecoder* d, SbrPayloadSlot slot, std::int16_t* pcm, int interleaved,
                                         const std::uint8_t* mapping, int* channels, int payloadValid, PsDecoder* ps,
                                         int* psActive)
{
    SbrElement* e = d->element;
    SbrHeaderData& h = e->header;
    *psActive = 0;
    int usable =
        payloadValid != 0 && (slot.elementId == static_cast<std::uint32_t>(e->elementType) || e->elementType == kLfe)
            ? 1
            : 0;
    const std::uint8_t* framePayload = slot.payload;
    const bool frameHasReader = slot.reader != nullptr;
    if (d->delayPayload)
        SbrDecoder_SwapDelayedPayload(e, &slot, &usable);
    if (slot.elementId > 1 || slot.reader == nullptr)
        usable = 0;
    KsvBitReader saved{};
    const bool readerUsed = usable != 0;
    if (readerUsed) {
        saved = *slot.reader;
        const int valid = KsvTools_BitReaderGetValidBits(slot.reader);
        KsvTools_BitReaderSeek(slot.reader, valid - slot.payloadBits);
        if (valid <= 0 || slot.payloadBits <= 0)
            usable = 0;
    }

    h.prevFrameError = h.frameError;
    auto* frames = static_cast<SbrFrameData*>(KsvTools_ScratchAlloc(2 * sizeof(SbrFrameData)));
    new (&frames[0]) SbrFrameData;
    new (&frames[1]) SbrFrameData;
    const int result = decodeFrameData(d, e, slot, usable != 0, frames, ps);
    const bool applySbr = h.status == kHeaderRunning;

    bool psRuns = false;
    if (ps != nullptr && (PsDecoder_HasNewData(ps) || (PsDecoder_WasActive(ps) && h.frameError))) {
        if (h.frameError)
            PsDecoder_ClearAfterError(ps);
        Ps_DecodeParameters(ps, 2 * h.numberTimeSlots);
        psRuns = true;
        *psActive = 1;
    }

    const int inChannels = e->elementType == kCpe ? 2 : 1;
    const int outChannels = inChannels == 1 && !h.lowDelay ? 2 : inChannels;
    const int frameLength = d->coreFrameLength;
    const int inStride = interleaved != 0 ? inChannels : 1;
    const int outStride = interleaved != 0 ? outChannels : 1;
    const int m0 = mapping != nullptr ? mapping[0] : 0;
    const int m1 = mapping != nullptr && mapping[1] < 2 ? mapping[1] : 1;
    const int offset0 = interleaved != 0 ? m0 : m0 * 2 * frameLength;
    const int offset1 = interleaved != 0 ? m1 : m1 * 2 * frameLength;
    // Real-valued processing on request, never with parametric stereo.
    const bool lowPower = d->lowPower != 0 && ps == nullptr;
    for (int c = 0; c < inChannels; ++c) {
        std::int16_t* base = pcm + (c == 0 ? offset0 : offset1);
        const bool withPs = c == 0 && psRuns;
        e->channel[c]->envCalc.coreLevel = d->coreLevel;
        SbrChannel_ProcessFrame(e->channel[c], base, base, withPs ? e->channel[1] : nullptr, pcm + offset1, inStride,
                                outStride, &h, &frames[c], &e->lppSettings, applySbr, c == 0 ? ps : nullptr, withPs,
                                lowPower);
    }
    if (inChannels == 1 && !h.lowDelay && !psRuns)
        duplicateMono(d, e, pcm, interleaved, offset0, offset1, ps);
    *channels = outChannels;
    if (d->delayPayload) {
        // The frame's payload waits in the element for the next frame.
        if (frameHasReader && framePayload != nullptr)
            std::memcpy(e->delayed.payload, framePayload, sizeof(e->delayed.payload));
        else
            e->delayed.valid = false;
    }
    if (readerUsed)
        *slot.reader = saved;
    frames[1].~SbrFrameData();
    frames[0].~SbrFrameData();
    KsvTools_ScratchFree(2 * sizeof(SbrFrameData));
    return result;
}

int SbrDecoder_Open(SbrDecoder** handle)
{
    if (handle == nullptr)
        return kSbrOutOfMemory;
    auto* d = new (std::nothrow) SbrDecoder;
    *handle = d;
    if (d == nullptr)
        return kSbrOutOfMemory;
    d->section0Buffer = KsvTools_GetSectionBuffer(kSbrSectionBytes, 0, kSbrSection0Tag);
    d->section1Buffer = KsvTools_GetSectionBuffer(kSbrSectionBytes, 1, kSbrSection1Tag);
    if (d->section0Buffer == nullptr || d->section1Buffer == nullptr) {
        SbrDecoder_Close(handle);
        return kSbrOutOfMemory;
    }
    return kSbrOk;
}

int SbrDecoder_Close(SbrDecoder** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return kSbrOk;
    SbrDecoder* d = *handle;
    PsDecoder_Free(&d->psDecoder);
    KsvTools_ReleaseSectionBuffer(d->section0Buffer);
    KsvTools_ReleaseSectionBuffer(d->section1Buffer);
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
    // Low delay needs window and filter bank sets that this decoder does not have.
    if (!SbrDecoder_IsSupportedAot(audioObjectType) || audioObjectType == kLowDelayObjectType)
        return kSbrUnsupported;
    const int first = elementIds != nullptr ? elementIds[0] : 255;
    const bool hasElement = first == kSce || first == kCpe || first == kLfe;
    const int channels = first == kCpe ? 2 : hasElement ? 1 : 0;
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
        e->delayed.reader = &d->delayedPayloadReader;
        e->delayed.valid = true;
        e->delayed.elementId = static_cast<std::uint32_t>(first);
        e->delayed.crcPresent = 0;
        e->delayed.currentBits = 0;
        e->delayed.storedBits = 0;
        std::memset(e->delayed.payload, 0, sizeof(e->delayed.payload));
        d->delayPayload = true;
        e->channelCount = channels == 2 || allowsPs(audioObjectType) ? 2 : 1;
        for (int c = 0; c < 2; ++c) {
            if (c < e->channelCount && e->channel[c] == nullptr) {
                e->channel[c] = new (std::nothrow) SbrChannel;
                if (e->channel[c] == nullptr)
                    return kSbrOutOfMemory;
                // The channel's new slots live in the decoder's shared sections.
                e->channel[c]->sectionBuffer0 = d->section0Buffer;
                e->channel[c]->sectionBuffer1 = d->section1Buffer;
            } else if (c >= e->channelCount) {
                if (e->channel[c] != nullptr)
                    SbrChannel_Free(e->channel[c]);
                delete e->channel[c];
                e->channel[c] = nullptr;
            }
        }
    } else {
        freeElement(d);
    }
    d->elementCount = hasElement ? 1 : 0;
    const int status =
        SbrDecoder_InitRates(outputSampleRate, coreSampleRate, lowPower, d, coreFrameLength, audioObjectType);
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

void SbrDecoder_SetCoreLevel(SbrDecoder* d, std::int32_t level)
{
    if (d != nullptr)
        d->coreLevel = std::clamp<std::int32_t>(level, 0, kSbrFullCoreLevel);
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
    // The slot matrix runs complex for parametric stereo, so a low-power request does not keep it out.
    if (e->elementType != kCpe && d->psDecoder != nullptr && carriesPs(d->audioObjectType)) {
        if (e->channel[1] == nullptr)
            return kSbrUnsupported;
        ps = d->psDecoder;
    }
    const int inChannels = e->elementType == kCpe ? 2 : 1;
    if (interleaved == 0) {
        for (int c = inChannels - 1; c > 0; --c)
            std::memmove(pcm + c * 2 * d->coreFrameLength, pcm + c * d->coreFrameLength,
                         sizeof(std::int16_t) * d->coreFrameLength);
    }
    SbrPayloadSlot slot;
    slot.reader = &holder->reader;
    slot.payloadBits = holder->payloadCount > 0 ? holder->payloadBits : 0;
    slot.payloadBitsCopy = holder->payloadCount > 0 ? holder->payloadBitsCopy : 0;
    slot.elementId = holder->elementId;
    slot.crcPresent = holder->crcPresent;
    slot.payload = holder->payload;
    const int result =
        SbrDecoder_DecodeElement(d, slot, pcm, interleaved, outputOrder, channels, payloadValid, ps, psActive);
    // The QMF-domain hand-over holds for the frame it was given for only.
    for (SbrChannel* channel : e->channel) {
        if (channel != nullptr)
            channel->mpsOutput = false;
    }
    if (result != kSbrOk)
        return result;
    *outputSampleRate = static_cast<int>(d->outputSampleRate);
    return kSbrOk;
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
    auto* holder = new (std::nothrow) SbrBitstreamHolder;
    if (holder != nullptr)
        KsvTools_BitReaderInit(&holder->reader, holder->payload, kSbrPayloadBytes, 0, kKsvBitRead);
    return holder;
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
    holder->payloadBitsCopy = 0;
}

int SbrDecoder_StorePayload(SbrBitstreamHolder* holder, KsvBitReader* reader, int* bits, int crcPresent,
                            std::uint32_t elementId, int elementIndex, int audioObjectType)
{
    if (!SbrDecoder_IsSupportedAot(audioObjectType)) {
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
    holder->payloadBitsCopy = count;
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
    KsvTools_BitReaderInit(&holder->reader, holder->payload, kSbrPayloadBytes, count, kKsvBitRead);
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
    holder->payloadBitsCopy = holder->payloadBits;
    KsvTools_BitReaderInit(&holder->reader, holder->payload, kSbrPayloadBytes, holder->payloadBits, kKsvBitRead);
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
