#include <algorithm>
#include <cstring>
#include <new>

#include "aac_decoder_internal.h"
#include "huffman.h"
#include "ksv/crc.h"

// ISO/IEC 14496-3, 4.4.2.1 (raw_data_block) and the elements in it, for frame length 960.

namespace codec::aac {
namespace {

constexpr int kSupportedFrameLength = 960;

/// The channels' working side information lies in the tool library's shared memory section 0 (tag 0x2000)
/// and their spectra in section 1 (tag 0x2001, one channel every 4096 bytes), 8192 bytes each.
constexpr int kSideInfoSection = 0;
constexpr std::int32_t kSideInfoSectionTag = 0x2000;
constexpr int kSpectrumSection = 1;
constexpr std::int32_t kSpectrumSectionTag = 0x2001;
constexpr std::uint32_t kSectionBytes = 8192;
constexpr int kSpectrumWords = 1024;
static_assert(kMaxChannels * sizeof(ChannelStream) <= kSectionBytes);
static_assert(kMaxChannels * kSpectrumWords * sizeof(std::int32_t) <= kSectionBytes);

inline std::uint32_t bits(KsvBitReader* reader, int n)
{
    return KsvTools_BitReaderReadBits(reader, n);
}

inline std::int32_t validBits(KsvBitReader* reader)
{
    return KsvTools_BitReaderGetValidBits(reader);
}

int samplingIndexOf(int rate)
{
    for (int i = 0; i < 13; ++i) {
        if (MpegTransport_SamplingFrequency(i) == rate)
            return i;
    }
    return -1;
}

/// Moves count bytes to the ancillary collector, or skips them.
int collectAncillary(AacDecoder* d, KsvBitReader* reader, int count)
{
    AncillaryCollector& a = d->ancillary;
    int status = 0;
    const int end = a.offsets[a.count];
    if (a.buffer == nullptr || count == 0) {
        KsvTools_BitReaderSkipBits(reader, 8u * static_cast<std::uint32_t>(count));
        return 0;
    }
    if (a.count >= kMaxAncillaryElements) {
        KsvTools_BitReaderSkipBits(reader, 8u * static_cast<std::uint32_t>(count));
        return 0x8003;
    }
    if (a.size < end + count) {
        KsvTools_BitReaderSkipBits(reader, 8u * static_cast<std::uint32_t>(count));
        return 0x8002;
    }
    for (int i = 0; i < count; ++i)
        a.buffer[end + i] = static_cast<std::uint8_t>(bits(reader, 8));
    ++a.count;
    a.offsets[a.count] = end + count;
    return status;
}

void readDataStreamElement(AacDecoder* d, KsvBitReader* reader, std::int32_t accessUnitStart)
{
    bits(reader, 4);
    const bool align = bits(reader, 1) != 0;
    int count = static_cast<int>(bits(reader, 8));
    if (count == 255)
        count += static_cast<int>(bits(reader, 8));
    if (align) {
        const std::int32_t consumed = accessUnitStart - validBits(reader);
        if (consumed > 0 && consumed % 8 != 0)
            KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(8 - consumed % 8));
    }
    if (validBits(reader) < 8 * count) {
        KsvTools_BitReaderSkipBits(reader, 8u * static_cast<std::uint32_t>(count));
        return;
    }
    collectAncillary(d, reader, count);
}

void appendSurround(AacDecoder* d, KsvBitReader* reader, std::uint32_t first, int count)
{
    SurroundPayload& p = d->surround[d->surroundBufferIndex];
    if (p.fill == 0) {
        p.bytes[0] = static_cast<std::uint8_t>(first);
        p.fill = 1;
    } else {
        p.bytes[0] |= static_cast<std::uint8_t>(first);
    }
    for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = static_cast<std::uint8_t>(bits(reader, 8));
        if (p.fill < kSurroundPayloadBytes)
            p.bytes[p.fill++] = byte;
    }
}

/// The MPEG Surround block at the head of the implicit extension part (object type 146): a CRC-8,
/// a 4-bit value, a length, and that many payload bytes. Returns the bits it took.
int readSurroundBlock(AacDecoder* d, KsvBitReader* reader, int left)
{
    const std::uint32_t received = bits(reader, 8);
    KsvCrcState crc;
    KsvTools_CrcInit(&crc, 0x1D, 0xFFFF, 8);
    const int slot = KsvTools_CrcStartRegion(&crc, reader, 0);
    const std::uint32_t first = bits(reader, 4);
    int length = static_cast<int>(bits(reader, 8));
    int header = 20;
    if (length == 255) {
        length += static_cast<int>(bits(reader, 16));
        header = 36;
    }
    SurroundPayload& p = d->surround[d->surroundBufferIndex];
    int taken = header;
    if (8 * length <= left - header) {
        if (p.fill + length >= kSurroundPayloadBytes) {
            p.fill = 0;
        } else {
            appendSurround(d, reader, first, length);
            taken += 8 * length;
            KsvTools_CrcEndRegion(&crc, reader, slot);
            if ((KsvTools_CrcGetValue(&crc) ^ 0xFF) != received)
                p.fill = 0;
        }
    }
    return taken;
}

/// One extension_payload of at most length bits; returns the status and lowers length by what it used.
int readExtensionPayload(AacDecoder* d, KsvBitReader* reader, int* length, int previousElement)
{
    if (*length < 5)
        return 0x4002;
    if (validBits(reader) < *length)
        return 0x1002;
    const int total = *length;
    const int type = static_cast<int>(bits(reader, 4));
    *length -= 4;
    const int bytes = total / 8;
    switch (type) {
    case kExtFillData: {
        if (bits(reader, 4) != 0) {
            *length -= 4;
            return 0x4002;
        }
        *length -= 4;
        for (int i = 0; i < bytes - 1; ++i) {
            *length -= 8;
            if (bits(reader, 8) != 0xA5)
                return 0x4002;
        }
        *length = 0;
        return 0;
    }
    case kExtDataElement: {
        const int version = static_cast<int>(bits(reader, 4));
        *length -= 4;
        if (version != 0) {
            KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(std::max(*length, 0)));
            *length = 0;
            return 0;
        }
        int count = 0;
        std::uint32_t part;
        do {
            part = bits(reader, 8);
            count += static_cast<int>(part);
            *length -= 8;
        } while (part == 255 && *length >= 8);
        if (8 * count > *length)
            return 0x4002;
        collectAncillary(d, reader, count);
        *length -= 8 * count;
        return 0;
    }
    case kExtDynamicRange: {
        const int drcLength = AacDecoder_DrcLocate(&d->drc, reader);
        if (drcLength > *length)
            return 0x4002;
        KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(drcLength));
        *length -= drcLength;
        return 0;
    }
    case kExtSurround: {
        SurroundPayload& p = d->surround[d->surroundBufferIndex];
        if (p.fill + bytes > kSurroundPayloadBytes)
            return 0x4002;
        const std::uint32_t first = bits(reader, 4);
        appendSurround(d, reader, first, bytes - 1);
        *length = 0;
        return 0;
    }
    case kExtSbr:
    case kExtSbrCrc:
        // The SBR decoder reads the payload later from the access unit's bytes.
        d->sbr.start = validBits(reader);
        d->sbr.bits = *length;
        d->sbr.crc = type == kExtSbrCrc;
        d->sbr.previousElement = previousElement;
        d->sbr.stored = true;
        d->sbrPayloadStored = true;
        if (d->sbrHolder != nullptr && previousElement >= 0 && previousElement <= 1) {
            int payloadBits = std::max(*length, 0);
            SbrDecoder_StorePayload(d->sbrHolder, reader, &payloadBits, type == kExtSbrCrc,
                                    static_cast<std::uint32_t>(previousElement), 0, d->objectType);
        } else {
            KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(std::max(*length, 0)));
        }
        *length = 0;
        return 0;
    default:
        KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(std::max(*length, 0)));
        *length = 0;
        return 0;
    }
}

} // namespace

void AacDecoder_ReadReversedSbr(AacDecoder* d, KsvBitReader* reader, int previousElement, int bits)
{
    if (bits <= 0)
        return;
    const std::int32_t end = validBits(reader) - bits;
    if (d->sbrHolder != nullptr && previousElement >= 0 &&
        SbrDecoder_ParseExtension(d->sbrHolder, reader, static_cast<std::uint32_t>(previousElement), bits) == kSbrOk) {
        d->sbr = SbrPayloadHolder{end + bits, bits, true, previousElement, true};
        d->sbrPayloadStored = true;
    }
    KsvTools_BitReaderSeek(reader, validBits(reader) - end);
}

namespace {

/// A fill element; the reader always ends at the element's end.
int readFillElement(AacDecoder* d, KsvBitReader* reader, int previousElement)
{
    int count = static_cast<int>(bits(reader, 4));
    if (count == 15)
        count += static_cast<int>(bits(reader, 8)) - 1;
    int length = 8 * count;
    const std::int32_t start = validBits(reader);
    int status = 0;
    while (length > 0 && status == 0 && validBits(reader) > 0)
        status = readExtensionPayload(d, reader, &length, previousElement);
    const std::int32_t used = start - validBits(reader);
    if (used < 8 * count)
        KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(8 * count - used));
    else if (used > 8 * count)
        KsvTools_BitReaderPushBack(reader, static_cast<std::uint32_t>(used - 8 * count));
    return status;
}

ChannelStream* streamForOutput(AacDecoder* d, int position, int count)
{
    const int mapped = d->channelMap[position];
    return &d->streams[mapped < count ? mapped : position];
}

/// Sets up the channels' side information in section 0 for a frame: nothing of an earlier frame is kept
/// there (other users of the section overwrite it), only the handle's tables, spectra and sampling rate.
void bindStreams(AacDecoder* d)
{
    for (int c = 0; c < kMaxChannels; ++c) {
        ChannelStream* s = new (&d->streams[c]) ChannelStream;
        s->spectrum = static_cast<std::int32_t*>(d->spectrumSection) + c * kSpectrumWords;
        s->bands = &d->bands;
        s->hcr = d->hcr.get();
        s->ics.samplingFrequencyIndex = d->samplingFrequencyIndex;
    }
}

void resetChannelState(AacDecoder* d, int c)
{
    AacDecoder_ConcealReset(d->persistent[c]->conceal.get(), &d->conceal);
    AacDecoder_ResetFilterBank(&d->persistent[c]->filterBank);
}

} // namespace

::AacDecoder* AacDecoder_CoreOpen(std::uint32_t format)
{
    auto* d = new (std::nothrow)::AacDecoder;
    if (d == nullptr)
        return nullptr;
    // The trees are built here, not while the first frame is decoded.
    AacDecoder_InitCodebooks();
    d->interleave = 1;
    d->transportFormat = format;
    d->accessUnitBits = -1;
    AacDecoder_ConcealDefaults(&d->conceal);
    AacDecoder_DrcSetParam(&d->drc, kDrcDeferral, 1);
    MpegTransport_PceClear(&d->pce);
    d->hcr.reset(new (std::nothrow) HcrState);
    d->sideInfoSection = KsvTools_GetSectionBuffer(kSectionBytes, kSideInfoSection, kSideInfoSectionTag);
    d->spectrumSection = KsvTools_GetSectionBuffer(kSectionBytes, kSpectrumSection, kSpectrumSectionTag);
    if (!d->hcr || d->sideInfoSection == nullptr || d->spectrumSection == nullptr) {
        AacDecoder_CoreClose(d);
        return nullptr;
    }
    d->streams = static_cast<ChannelStream*>(d->sideInfoSection);
    bindStreams(d);
    return d;
}

void AacDecoder_CoreClose(::AacDecoder* decoder)
{
    if (decoder != nullptr) {
        KsvTools_ReleaseSectionBuffer(decoder->sideInfoSection);
        KsvTools_ReleaseSectionBuffer(decoder->spectrumSection);
    }
    delete decoder;
}

int AacDecoder_CoreInit(::AacDecoder* d, const MpegTransportConfig* config)
{
    if (d == nullptr)
        return 0x2001;
    AacStreamInfo& info = d->info;
    if (config->audioObjectType == 2)
        info.profile = 1;
    const int type = config->audioObjectType;
    if (type != 2 && type != 5 && type != 20 && type != 29 && type != 143 && type != 146)
        return 0x2002;
    MpegTransport_PceClear(&d->pce);
    int channels = 0;
    const int configuration = config->channelConfiguration;
    if (configuration == 0) {
        if (!MpegTransport_PceIsValid(&config->pce) || config->pce.channels == 0 || config->pce.channels > 2)
            return 0x2007;
        channels = config->pce.channels;
        d->pce = config->pce;
        std::uint8_t types[64];
        const int count = MpegTransport_PceElementTypes(&d->pce, types);
        for (int i = 0; i < 7; ++i)
            d->elementSequence[i] = i < count ? types[i] : -1;
    } else {
        channels = configuration == 7 ? 8 : configuration;
        if (channels > 2)
            return 0x2007;
        const int sequence[2][3] = {{kElementSce, kElementExtension, kElementEnd},
                                    {kElementCpe, kElementExtension, kElementEnd}};
        for (int i = 0; i < 7; ++i)
            d->elementSequence[i] = i < 3 ? sequence[channels - 1][i] : -1;
        d->channelMap[0] = 0;
        d->channelMap[1] = channels > 1 ? 1 : 255;
    }
    const int index = samplingIndexOf(config->samplingFrequency);
    if (index < 0)
        return 0x2008;
    info.channelConfig = configuration;
    const bool changed = type != d->objectType || static_cast<int>(config->frameLength) != d->frameLength ||
                         config->samplingFrequency != d->coreSampleRate || channels != d->configuredChannels;
    info.extensionObjectType = static_cast<std::int32_t>(config->extensionObjectType);
    info.sbrFlag = config->sbrPresent;
    info.psFlag = config->psPresent;
    info.extensionSampleRate = config->extensionSamplingFrequency;
    d->sbrPayloadStored = false;
    const int ep = config->epConfig == 255 ? -1 : config->epConfig;
    if ((ep >= 0 && (configuration == 0 || ep > 0)) || config->scalefactorDataResilience != 0)
        return 0x2004;
    d->epConfig = ep;
    info.epConfig = static_cast<std::int8_t>(ep);
    info.sectionDataResilience = config->sectionDataResilience;
    info.scalefactorDataResilience = config->scalefactorDataResilience;
    info.spectralDataResilience = config->spectralDataResilience;
    d->syntaxFlags = (config->sectionDataResilience != 0 ? kSectionDataResilience : 0u) |
                     (config->spectralDataResilience != 0 ? kSpectralDataResilience : 0u) |
                     ((type == 20 || type == 143 || type == 146) ? kErrorResilient : 0u);
    if (channels != d->channels) {
        for (int c = 0; c < kMaxChannels; ++c) {
            if (c < channels && !d->persistent[c]) {
                d->persistent[c].reset(new (std::nothrow) PersistentChannel);
                if (!d->persistent[c])
                    return 2;
                d->persistent[c]->conceal.reset(new (std::nothrow) ConcealState);
                if (!d->persistent[c]->conceal)
                    return 2;
            } else if (c >= channels) {
                d->persistent[c].reset();
            }
        }
        d->channels = channels;
        d->configuredChannels = channels;
        d->hcr->elementType = 0;
    }
    // A remembered channel count never exceeds the configuration's.
    if (d->persistent[0])
        d->persistent[0]->channelCount = std::min(d->persistent[0]->channelCount, channels);
    d->objectType = type;
    d->frameLength = static_cast<int>(config->frameLength);
    d->coreSampleRate = config->samplingFrequency;
    d->samplingFrequencyIndex = static_cast<std::uint8_t>(index);
    info.audioObjectType = type;
    info.coreSampleRate = config->samplingFrequency;
    info.coreFrameLength = kSupportedFrameLength;
    if (changed) {
        AacDecoder_SetTables960(&d->bands, index, kSupportedFrameLength);
        for (int c = 0; c < channels; ++c) {
            AacDecoder_ResetFilterBank(&d->persistent[c]->filterBank);
            AacDecoder_DrcResetChannel(&d->persistent[c]->drc);
        }
        // Frames in 2 seconds.
        AacDecoder_DrcSetParam(&d->drc, kDrcExpiry,
                               (2 * config->samplingFrequency + kSupportedFrameLength / 2) / kSupportedFrameLength);
    }
    for (int c = 0; c < channels; ++c)
        AacDecoder_ConcealReset(d->persistent[c]->conceal.get(), &d->conceal);
    if (config->frameLength != kSupportedFrameLength)
        return 0x2003;
    return 0;
}

int AacDecoder_DecodeRawDataBlock(::AacDecoder* d, int flags, std::int16_t* pcm, int interleave)
{
    KsvBitReader* reader = MpegTransport_GetBitReader(d->transport);
    const std::int32_t start = validBits(reader);
    const bool noInput = (flags & (kAacFlagConceal | kAacFlagDiscardInput)) != 0;
    if (start < 7 && !noInput)
        return 0x1002;
    d->sbr = SbrPayloadHolder{};
    d->sbrPayloadStored = false;
    SbrDecoder_ResetBitstreamHolder(d->sbrHolder);
    MpegTransport_PceResetElementCounter(&d->pce);
    d->ancillary.count = 0;
    d->ancillary.offsets[0] = 0;
    if (d->info.channelConfig == 0) {
        d->channelMap[0] = 255;
        d->channelMap[1] = 255;
        if (!MpegTransport_PceIsValid(&d->pce))
            std::fill(std::begin(d->elementSequence), std::end(d->elementSequence), -1);
    }
    bindStreams(d);
    d->frameValid = true;
    if (samplingIndexOf(d->coreSampleRate) < 0 || d->channels == 0 || d->frameLength != kSupportedFrameLength)
        return 0x2008;
    if ((flags & kAacFlagRestart) != 0) {
        for (int c = 0; c < d->channels; ++c)
            resetChannelState(d, c);
    }

    int status = 0;
    int singles = 0, pairs = 0, channel = 0, sequenceIndex = 0;
    int previous = -1, last = -1;
    std::uint8_t elementTypes[64]{};
    for (int i = 0; i < 7; ++i)
        elementTypes[i] = static_cast<std::uint8_t>(d->elementSequence[i] & 0xFF);
    std::uint8_t pceMap[64];
    std::memset(pceMap, 255, sizeof(pceMap));
    if (!noInput) {
        while (d->frameValid) {
            int id;
            if (d->epConfig == -1)
                id = static_cast<int>(bits(reader, 3));
            else
                id = sequenceIndex < 7 ? d->elementSequence[sequenceIndex++] : -1;
            if ((d->syntaxFlags & kErrorResilient) != 0 && (id == kElementSce || id == kElementCpe))
                id = kElementEr;
            if (validBits(reader) < 0) {
                d->frameValid = false;
                status = 0x4002;
                break;
            }
            last = id;
            AacDecoder_HcrSetElementType(d->hcr.get(), id == kElementEr ? (d->channels == 2 ? 1 : 0) : id);
            int elementIndex = 0;
            switch (id) {
            case kElementSce: {
                if (singles >= d->channels || channel > d->channels - 1 || singles + pairs >= 7) {
                    status = 0x4004;
                    d->frameValid = false;
                    break;
                }
                ChannelStream* s = &d->streams[channel];
                s->ics.samplingFrequencyIndex = d->samplingFrequencyIndex;
                const int result = AacDecoder_ReadSingleElement(reader, s, d->syntaxFlags, d->epConfig, d->transport);
                if (result != 0) {
                    status = result;
                    d->frameValid = false;
                    break;
                }
                if (MpegTransport_PceMapElement(&d->pce, d->info.channelConfig > 0, s->elementTag, channel, pceMap,
                                                &elementIndex, elementTypes, kElementSingle) == 0) {
                    d->frameValid = false;
                    break;
                }
                AacDecoder_PostSingle(s, &d->noise);
                ++singles;
                ++channel;
                break;
            }
            case kElementCpe: {
                if (pairs >= d->channels / 2 || channel > d->channels - 2 || singles + pairs >= 7) {
                    status = 0x4004;
                    d->frameValid = false;
                    break;
                }
                ChannelStream* a = &d->streams[channel];
                ChannelStream* b = &d->streams[channel + 1];
                a->ics.samplingFrequencyIndex = d->samplingFrequencyIndex;
                b->ics.samplingFrequencyIndex = d->samplingFrequencyIndex;
                const int result = AacDecoder_ReadPairElement(reader, a, b, d->syntaxFlags, d->epConfig, d->transport);
                if (result != 0) {
                    status = result;
                    d->frameValid = false;
                    break;
                }
                if (MpegTransport_PceMapElement(&d->pce, d->info.channelConfig > 0, a->elementTag, channel, pceMap,
                                                &elementIndex, elementTypes, kElementPair) == 0) {
                    d->frameValid = false;
                    break;
                }
                AacDecoder_PostPair(a, b, &d->noise);
                ++pairs;
                channel += 2;
                break;
            }
            case kElementCce:
                status = 0x4008;
                d->frameValid = false;
                break;
            case kElementLfe:
                status = 0x4009;
                d->frameValid = false;
                break;
            case kElementDse:
                readDataStreamElement(d, reader, start);
                break;
            case kElementPce: {
                MpegTransportPce pce;
                MpegTransport_PceRead(&pce, reader, start);
                if (MpegTransport_PceIsValid(&pce)) {
                    d->pce.matrixMixdownIdxPresent = pce.matrixMixdownIdxPresent;
                    d->pce.matrixMixdownIdx = pce.matrixMixdownIdx;
                    d->pce.pseudoSurroundEnable = pce.pseudoSurroundEnable;
                }
                break;
            }
            case kElementFil: {
                const int result = readFillElement(d, reader, previous);
                if (result != 0)
                    status = result;
                break;
            }
            case kElementEnd:
                break;
            case kElementExtension: {
                const std::int32_t consumed = start - validBits(reader);
                int left = d->accessUnitBits > 0 ? d->accessUnitBits - consumed : 0;
                if (d->objectType == 146 && left > 20)
                    left -= readSurroundBlock(d, reader, left);
                if ((d->objectType == 143 || d->objectType == 146) && d->info.sbrFlag != 0) {
                    AacDecoder_ReadReversedSbr(d, reader, previous, left);
                    break;
                }
                while (left > 7 && status == 0) {
                    const int before = left;
                    status = readExtensionPayload(d, reader, &left, previous);
                    if (left >= before)
                        break;
                }
                if (status != 0) {
                    status = 0x4002;
                    d->frameValid = false;
                }
                break;
            }
            case kElementEr: {
                if (singles >= 2 || pairs > 0 || channel > 2 - d->channels || channel > 0) {
                    status = channel > 0 ? status : 0x4004;
                    d->frameValid = false;
                    break;
                }
                ChannelStream* s = &d->streams[0];
                for (int c = 0; c < d->channels; ++c)
                    d->streams[c].ics.samplingFrequencyIndex = d->samplingFrequencyIndex;
                const int result =
                    AacDecoder_ReadErElement(reader, s, d->syntaxFlags, d->epConfig, d->transport, d->channels);
                if (result != 0) {
                    status = result;
                    d->frameValid = false;
                    break;
                }
                if (d->channels == 1) {
                    AacDecoder_PostSingle(s, &d->noise);
                    ++singles;
                } else {
                    AacDecoder_PostPair(s, s + 1, &d->noise);
                    ++pairs;
                }
                channel += d->channels;
                id = d->channels == 1 ? kElementSce : kElementCpe;
                break;
            }
            default:
                status = 0x4004;
                d->frameValid = false;
                break;
            }
            if (id == kElementEnd || id < 0)
                break;
            if (id != kElementFil)
                previous = id;
        }
        // Byte alignment from the access-unit start, then the length check.
        const std::int32_t consumed = start - validBits(reader);
        if (consumed > 0 && consumed % 8 != 0)
            KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(8 - consumed % 8));
        const std::int32_t total = start - validBits(reader);
        if (d->accessUnitBits >= 0 && total != d->accessUnitBits) {
            if (status == 0 || d->frameValid)
                status = 0x4002;
            d->frameValid = false;
            KsvTools_BitReaderSeek(reader, validBits(reader) - (start - d->accessUnitBits));
        } else if (d->frameValid && last != kElementEnd) {
            status = 0x4002;
            d->frameValid = false;
        }
        if (channel == 0 || channel > d->channels) {
            if (status == 0)
                status = 0x4004;
            channel = 0;
            d->frameValid = false;
        }
    }
    if (MpegTransport_CrcCheck(d->transport) != 0)
        d->frameValid = false;

    PersistentChannel* first = d->persistent[0].get();
    if (d->frameValid && !noInput) {
        first->channelCount = channel;
        first->sbrPayloadKept = d->sbrPayloadStored;
    } else {
        d->frameValid = false;
        channel = first->channelCount;
        d->sbrPayloadStored = first->sbrPayloadKept;
    }
    if (channel == 0)
        channel = d->channels;
    d->info.numChannels = channel;

    if (d->drc.deferred == 0) {
        DrcChannel* states[kMaxChannels] = {&d->persistent[0]->drc, d->channels > 1 ? &d->persistent[1]->drc : nullptr};
        AacDecoder_DrcParseFrame(&d->drc, reader, states, d->pce.elementInstanceTag, d->channelMap, channel);
    }
    for (int i = 0; i < channel; ++i) {
        ChannelStream* s = streamForOutput(d, i, channel);
        const int c = static_cast<int>(s - d->streams);
        PersistentChannel* p = d->persistent[c].get();
        const int offset = interleave != 0 ? i : i * kSupportedFrameLength;
        const int stride = interleave != 0 ? channel : 1;
        AacDecoder_Conceal(p->conceal.get(), s, &d->noise, d->frameValid && (flags & kAacFlagConceal) == 0);
        if ((flags & (kAacFlagSbrReset | kAacFlagRestart)) != 0)
            AacDecoder_DrcResetChannel(&p->drc);
        AacDecoder_DrcApply(&d->drc, d->sbrDecoder, s, &p->drc, c, kSupportedFrameLength, d->sbrPayloadStored);
        if (s->ics.windowSequence == kEightShort)
            AacDecoder_SynthesizeShort(&p->filterBank, s, pcm + offset, stride);
        else
            AacDecoder_SynthesizeLong(&p->filterBank, s, pcm + offset, stride);
    }
    if (d->drc.deferred != 0) {
        DrcChannel* states[kMaxChannels] = {&d->persistent[0]->drc, d->channels > 1 ? &d->persistent[1]->drc : nullptr};
        AacDecoder_DrcParseFrame(&d->drc, reader, states, d->pce.elementInstanceTag, d->channelMap, channel);
    }
    ++d->framesDecoded;
    return status;
}

} // namespace codec::aac
