#include "codec/transport/mpeg_transport.h"

#include <cstring>
#include <memory>
#include <new>

#include "ksv/crc.h"

namespace {

// ISO/IEC 14496-3, 1.6.3.4: samplingFrequencyIndex.
constexpr std::int32_t kSamplingFrequencies[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                   22050, 16000, 12000, 11025, 8000,  7350};

constexpr std::uint32_t kSyncExtensionSbr = 0x2B7;
constexpr std::uint32_t kSyncExtensionPs = 0x548;
constexpr int kObjectSbr = 5;
constexpr int kObjectPs = 29;

/// CRC-8 of the DRM-style format: polynomial 0x1D, start value all ones (ETSI ES 201 980).
constexpr std::uint16_t kCrc8Polynomial = 0x1D;
constexpr std::uint16_t kCrc8Start = 0xFF;

} // namespace

struct MpegTransport {
    std::uint32_t format = 0;
    MpegTransportConfigCallback configCallback = nullptr;
    void* configUser = nullptr;
    MpegTransportExtensionCallback extensionCallback = nullptr;
    void* extensionUser = nullptr;
    KsvBitReader reader{};
    KsvCrcState crc{};
    std::uint8_t receivedCrc = 0;
    int openRegions = 0; ///< regions of the current element still open
    MpegTransportConfig config;
    std::uint8_t status = 0;
};

namespace {

std::uint32_t bits(KsvBitReader* reader, int n)
{
    return KsvTools_BitReaderReadBits(reader, n);
}

/// Sampling frequency index and value; a frequency of -1 when an explicit one is cut short.
void readSamplingFrequency(KsvBitReader* reader, std::uint8_t* index, std::int32_t* frequency)
{
    *index = static_cast<std::uint8_t>(bits(reader, 4));
    if (*index == 15) {
        *frequency = KsvTools_BitReaderGetValidBits(reader) < 24 ? -1 : static_cast<std::int32_t>(bits(reader, 24));
        for (int i = 0; i < 13; ++i) {
            if (kSamplingFrequencies[i] == *frequency)
                *index = static_cast<std::uint8_t>(i);
        }
    } else {
        *frequency = MpegTransport_SamplingFrequency(*index);
    }
}

int readObjectType(KsvBitReader* reader)
{
    int type = static_cast<int>(bits(reader, 5));
    if (type == 31)
        type = 32 + static_cast<int>(bits(reader, 6));
    return type;
}

int readGaSpecificConfig(KsvBitReader* reader, MpegTransportConfig* c, std::int32_t start)
{
    c->frameLengthFlag = bits(reader, 1);
    c->dependsOnCoreCoder = bits(reader, 1);
    if (c->dependsOnCoreCoder != 0)
        c->coreCoderDelay = bits(reader, 14);
    c->extensionFlag = bits(reader, 1);
    if (c->channelConfiguration == 0) {
        const int result = MpegTransport_PceRead(&c->pce, reader, start);
        if (result != 0)
            return result;
    }
    const int type = c->audioObjectType;
    if (type == 6 || type == 20)
        c->layerNr = bits(reader, 3);
    if (c->extensionFlag != 0) {
        if (type == 22) {
            c->numOfSubFrame = bits(reader, 5);
            c->layerLength = bits(reader, 11);
        }
        if (type == 17 || type == 19 || type == 20 || type == 23) {
            c->sectionDataResilience = static_cast<std::uint8_t>(bits(reader, 1));
            c->scalefactorDataResilience = static_cast<std::uint8_t>(bits(reader, 1));
            c->spectralDataResilience = static_cast<std::uint8_t>(bits(reader, 1));
        }
        c->extensionFlag3 = bits(reader, 1);
    }
    return 0;
}

void readLdSbrHeaders(KsvBitReader* reader, MpegTransportConfig* c)
{
    const int configuration = c->channelConfiguration;
    const int count = (configuration == 1 || configuration == 2)   ? 1
                      : configuration == 3                         ? 2
                      : (configuration >= 4 && configuration <= 6) ? 3
                      : configuration == 7                         ? 4
                                                                   : 0;
    for (int h = 0; h < count; ++h) {
        // sbr_header: 16 fixed bits, bs_header_extra_1 adds 5, bs_header_extra_2 adds 6.
        std::uint32_t header = bits(reader, 16);
        int length = 16;
        const bool extra1 = ((header >> 1) & 1) != 0;
        const bool extra2 = (header & 1) != 0;
        if (extra1) {
            header = (header << 5) | bits(reader, 5);
            length += 5;
        }
        if (extra2) {
            header = (header << 6) | bits(reader, 6);
            length += 6;
        }
        c->ldSbrHeaders[h] = header << (32 - length);
        c->ldSbrHeaderBits[h] = static_cast<std::uint8_t>(length);
    }
    c->ldSbrHeaderCount = static_cast<std::uint8_t>(count);
}

int readEldSpecificConfig(KsvBitReader* reader, MpegTransportConfig* c)
{
    c->frameLengthFlag = bits(reader, 1);
    c->sectionDataResilience = static_cast<std::uint8_t>(bits(reader, 1));
    c->scalefactorDataResilience = static_cast<std::uint8_t>(bits(reader, 1));
    c->spectralDataResilience = static_cast<std::uint8_t>(bits(reader, 1));
    c->ldSbrPresentFlag = static_cast<std::uint8_t>(bits(reader, 1));
    if (c->ldSbrPresentFlag != 0) {
        c->ldSbrSamplingRate = static_cast<std::uint8_t>(bits(reader, 1));
        c->ldSbrCrcFlag = static_cast<std::uint8_t>(bits(reader, 1));
        readLdSbrHeaders(reader, c);
    }
    for (;;) {
        const std::uint32_t type = bits(reader, 4);
        if (type == 0 || KsvTools_BitReaderGetValidBits(reader) < 0)
            break;
        std::uint32_t length = bits(reader, 4);
        if (length == 15) {
            length += bits(reader, 8);
            if (length == 15 + 255)
                length += bits(reader, 16);
        }
        KsvTools_BitReaderSkipBits(reader, 8 * length);
    }
    return 0;
}

int parseAudioSpecificConfig(KsvBitReader* reader, MpegTransportConfig* c, MpegTransport* transport)
{
    const std::int32_t start = KsvTools_BitReaderGetValidBits(reader);
    c->audioObjectType = readObjectType(reader);
    readSamplingFrequency(reader, &c->samplingFrequencyIndex, &c->samplingFrequency);
    c->channelConfiguration = static_cast<std::uint8_t>(bits(reader, 4));
    if (c->audioObjectType == kObjectSbr || c->audioObjectType == kObjectPs) {
        c->extensionObjectType = kObjectSbr;
        c->sbrPresent = 1;
        c->psPresent = c->audioObjectType == kObjectPs ? 1 : 0;
        readSamplingFrequency(reader, &c->extensionSamplingFrequencyIndex, &c->extensionSamplingFrequency);
        c->audioObjectType = readObjectType(reader);
    }
    const int type = c->audioObjectType;
    int result = 0;
    switch (type) {
    case 2:
    case 17:
    case 20:
    case 22:
    case 23:
        result = readGaSpecificConfig(reader, c, start);
        break;
    case 30:
        // The extension's own configuration follows at once; the callback reads it from here.
        result = transport->extensionCallback != nullptr
                     ? transport->extensionCallback(transport->extensionUser, reader)
                     : kMpegTransportUnsupportedObject;
        break;
    case 37:
    case 38:
    case 39:
        break;
    default:
        return kMpegTransportUnsupportedObject;
    }
    if (result != 0)
        return result;
    if (type == 37 || type == 38) {
        c->pcmWordLength = bits(reader, 3);
        c->aacCorePresent = bits(reader, 1);
        c->lleMainStream = bits(reader, 1);
        bits(reader, 1);
        c->slsFrameLength = bits(reader, 3);
        if (c->channelConfiguration == 0) {
            result = MpegTransport_PceRead(&c->pce, reader, start);
            if (result != 0)
                return result;
        }
    } else if (type == 39) {
        readEldSpecificConfig(reader, c);
        c->sbrPresent = c->ldSbrPresentFlag;
        c->extensionSamplingFrequency = (c->ldSbrSamplingRate + 1) * c->samplingFrequency;
    }
    switch (type) {
    case 2:
    case 17:
    case 20:
    case 22:
        c->frameLength = c->frameLengthFlag != 0 ? 960 : 1024;
        break;
    case 23:
    case 39:
        c->frameLength = c->frameLengthFlag != 0 ? 480 : 512;
        break;
    case 37:
    case 38:
        c->frameLength = c->slsFrameLength <= 2 ? 1024u << c->slsFrameLength : 0;
        break;
    default:
        break;
    }
    if (type == 17 || type == 20 || type == 22 || type == 23 || type == 39) {
        c->epConfig = static_cast<std::uint8_t>(bits(reader, 2));
        if (c->epConfig > 1)
            return kMpegTransportUnsupportedObject;
    }
    if (c->extensionObjectType != kObjectSbr && KsvTools_BitReaderGetValidBits(reader) > 15) {
        if (bits(reader, 11) == kSyncExtensionSbr) {
            c->extensionObjectType = static_cast<std::uint32_t>(readObjectType(reader));
            if (c->extensionObjectType == kObjectSbr) {
                c->sbrPresent = static_cast<std::uint8_t>(bits(reader, 1));
                if (c->sbrPresent != 0) {
                    readSamplingFrequency(reader, &c->extensionSamplingFrequencyIndex, &c->extensionSamplingFrequency);
                    if (c->extensionSamplingFrequency <= 0)
                        return kMpegTransportConfigError;
                    if (KsvTools_BitReaderGetValidBits(reader) > 11 && bits(reader, 11) == kSyncExtensionPs)
                        c->psPresent = static_cast<std::uint8_t>(bits(reader, 1));
                }
            }
        }
    }
    return 0;
}

int parseDrmAudioInformation(KsvBitReader* reader, MpegTransportConfig* c)
{
    if (KsvTools_BitReaderGetValidBits(reader) < 20)
        return kMpegTransportConfigError;
    bits(reader, 4);
    const std::uint32_t coding = bits(reader, 2);
    const std::uint32_t sbr = bits(reader, 1);
    const std::uint32_t mode = bits(reader, 2);
    const std::uint32_t rate = bits(reader, 3);
    bits(reader, 2);
    const std::uint32_t coder = bits(reader, 5);
    bits(reader, 1);
    constexpr int kRateIndex[8] = {11, 9, 8, 6, -1, 3, -1, -1};
    if (kRateIndex[rate] < 0)
        return kMpegTransportConfigError;
    c->samplingFrequencyIndex = static_cast<std::uint8_t>(kRateIndex[rate]);
    c->samplingFrequency = kSamplingFrequencies[kRateIndex[rate]];
    if (sbr != 0) {
        c->sbrPresent = 1;
        c->extensionObjectType = kObjectSbr;
        c->extensionSamplingFrequency = 2 * c->samplingFrequency;
        c->extensionSamplingFrequencyIndex = 255;
        for (int i = 0; i < 13; ++i) {
            if (kSamplingFrequencies[i] == c->extensionSamplingFrequency)
                c->extensionSamplingFrequencyIndex = static_cast<std::uint8_t>(i);
        }
    }
    switch (coding) {
    case 0:
        c->audioObjectType = coder < 4 ? 143 : 146;
        if (mode == 3)
            return kMpegTransportConfigError;
        c->channelConfiguration = mode == 2 ? 2 : 1;
        if (mode == 1)
            c->psPresent = 1;
        c->sectionDataResilience = 1;
        c->spectralDataResilience = 1;
        c->frameLength = 960;
        c->epConfig = 0;
        break;
    case 1:
        c->audioObjectType = 24;
        c->channelConfiguration = 1;
        break;
    case 2:
        c->audioObjectType = 25;
        c->channelConfiguration = 1;
        break;
    default:
        c->audioObjectType = -1;
        return kMpegTransportConfigError;
    }
    if (c->psPresent != 0 && c->sbrPresent == 0)
        return kMpegTransportConfigError;
    return 0;
}

void clearConfig(MpegTransportConfig* c)
{
    *c = MpegTransportConfig{};
    MpegTransport_PceClear(&c->pce);
}

} // namespace

int MpegTransport_GetLibInfo(KsvLibInfo* records)
{
    if (records == nullptr)
        return kMpegTransportUnsupported;
    KsvLibInfo* record = KsvTools_LibInfoFindFree(records);
    if (record == nullptr)
        return kMpegTransportUnsupported;
    KsvTools_LibInfoFill(record, kKsvModuleTransport, "MPEG Transport", "17:12:21", 1, 9, 5, 16);
    return 0;
}

std::int32_t MpegTransport_SamplingFrequency(int index)
{
    return index >= 0 && index < 13 ? kSamplingFrequencies[index] : -1;
}

MpegTransport* MpegTransport_Open(std::uint32_t format)
{
    if (format != kMpegTransportRaw && format != kMpegTransportDrm)
        return nullptr;
    auto* transport = new (std::nothrow) MpegTransport;
    if (transport == nullptr)
        return nullptr;
    transport->format = format;
    clearConfig(&transport->config);
    if (format == kMpegTransportDrm)
        KsvTools_CrcInit(&transport->crc, kCrc8Polynomial, kCrc8Start, 8);
    return transport;
}

void MpegTransport_Close(MpegTransport** transport)
{
    if (transport == nullptr || *transport == nullptr)
        return;
    delete *transport;
    *transport = nullptr;
}

int MpegTransport_RegisterCallback(MpegTransport* transport, MpegTransportConfigCallback callback, void* user)
{
    if (transport == nullptr)
        return -1;
    transport->configCallback = callback;
    transport->configUser = user;
    return 0;
}

int MpegTransport_RegisterExtensionCallback(MpegTransport* transport, MpegTransportExtensionCallback callback,
                                            void* user)
{
    if (transport == nullptr)
        return -1;
    transport->extensionCallback = callback;
    transport->extensionUser = user;
    return 0;
}

int MpegTransport_ParseConfig(MpegTransport* transport, const std::uint8_t* bytes, std::uint32_t length)
{
    if (transport == nullptr)
        return kMpegTransportNullHandle;
    if (transport->format != kMpegTransportRaw && transport->format != kMpegTransportDrm)
        return kMpegTransportUnsupported;
    KsvBitReader reader{};
    // An empty configuration gets no bytes at all: an empty reader over real bytes would cover its whole size.
    KsvTools_BitReaderInit(&reader, length > 0 ? bytes : nullptr, kKsvLinearBufferSize,
                           static_cast<std::int32_t>(8 * length), kKsvBitRead);
    MpegTransportConfig* c = &transport->config;
    clearConfig(c);
    int result = 0;
    if (transport->format == kMpegTransportDrm) {
        result = parseDrmAudioInformation(&reader, c);
    } else {
        result = parseAudioSpecificConfig(&reader, c, transport);
    }
    if (result != 0)
        return result;
    if (transport->configCallback != nullptr)
        return transport->configCallback(transport->configUser, c);
    return 0;
}

KsvBitReader* MpegTransport_GetBitReader(MpegTransport* transport)
{
    return transport != nullptr ? &transport->reader : nullptr;
}

std::uint32_t MpegTransport_GetFormat(const MpegTransport* transport)
{
    return transport != nullptr ? transport->format : 0;
}

int MpegTransport_ReadAccessUnit(MpegTransport* transport, std::int32_t* bits)
{
    if (transport == nullptr)
        return kMpegTransportNullHandle;
    if (transport->format != kMpegTransportRaw && transport->format != kMpegTransportDrm)
        return kMpegTransportUnsupported;
    *bits = KsvTools_BitReaderGetValidBits(&transport->reader);
    transport->status |= 1;
    transport->openRegions = 0;
    return 0;
}

int MpegTransport_EndAccessUnit(MpegTransport* /*transport*/)
{
    return 0;
}

int MpegTransport_SetParam(MpegTransport* transport, int id, int value)
{
    if (transport != nullptr && id == 1) {
        if (value != 0)
            transport->status |= 2;
        else
            transport->status &= static_cast<std::uint8_t>(~2u);
    }
    return 0;
}

int MpegTransport_CrcStartRegion(MpegTransport* transport, int maximumBits)
{
    if (transport == nullptr || transport->format != kMpegTransportDrm)
        return 0;
    // The element's first region starts the CRC afresh after its received value; a region opened inside
    // it (the second channel of a pair) folds into the same CRC.
    if (transport->openRegions == 0) {
        KsvTools_CrcReset(&transport->crc);
        transport->receivedCrc = static_cast<std::uint8_t>(KsvTools_BitReaderReadBits(&transport->reader, 8));
    }
    ++transport->openRegions;
    return KsvTools_CrcStartRegion(&transport->crc, &transport->reader, maximumBits);
}

void MpegTransport_CrcEndRegion(MpegTransport* transport, int slot)
{
    if (transport == nullptr || transport->format != kMpegTransportDrm || transport->openRegions == 0 || slot < 0 ||
        slot > 2)
        return;
    --transport->openRegions;
    KsvTools_CrcEndRegion(&transport->crc, &transport->reader, slot);
}

int MpegTransport_CrcCheck(MpegTransport* transport)
{
    if (transport == nullptr || transport->format != kMpegTransportDrm)
        return 0;
    const auto computed = static_cast<std::uint8_t>(KsvTools_CrcGetValue(&transport->crc) ^ 0xFF);
    return computed == transport->receivedCrc ? 0 : kMpegTransportCrcError;
}
