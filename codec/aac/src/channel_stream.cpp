#include "channel_stream.h"

#include <algorithm>
#include <cstring>

#include "codec/transport/mpeg_transport.h"
#include "hcr.h"
#include "huffman.h"
#include "inverse_quantiser.h"

// ISO/IEC 14496-3, 4.4.2.7 and 4.6.1 to 4.6.3: individual_channel_stream, section, scale factor,
// pulse, TNS and spectral data, and the inverse quantisation.

namespace codec::aac {
namespace {

/// Band exponent of a band without values: never raises a common exponent.

inline std::uint32_t bits(KsvBitReader* reader, int n)
{
    return KsvTools_BitReaderReadBits(reader, n);
}

inline bool exhausted(KsvBitReader* reader)
{
    return KsvTools_BitReaderGetValidBits(reader) < 0;
}

/// A reader that ran out is moved back into range; the caller reports 0x4002.
int checkReader(KsvBitReader* reader)
{
    const std::int32_t valid = KsvTools_BitReaderGetValidBits(reader);
    if (valid >= 0)
        return 0;
    KsvTools_BitReaderPushBack(reader, static_cast<std::uint32_t>(-static_cast<std::int64_t>(valid)));
    return 0x4002;
}

bool isSpectral(int codebook)
{
    return codebook != kZeroCodebook && codebook < kReservedCodebook;
}

int spectralCodebook(int codebook)
{
    return codebook >= 16 ? kEscapeCodebook : codebook;
}

bool isShort(const ChannelStream* channel)
{
    return channel->ics.windowSequence == kEightShort;
}

int readSectionData(KsvBitReader* reader, ChannelStream* channel, std::uint32_t syntaxFlags)
{
    const bool shortBlocks = isShort(channel);
    const bool resilience = (syntaxFlags & kSectionDataResilience) != 0;
    const int codebookBits = resilience ? 5 : 4;
    const int lengthBits = shortBlocks ? 3 : 5;
    const std::uint32_t escape = (1u << lengthBits) - 1;
    const int limit = shortBlocks ? 16 : 64;
    const int maxSfb = channel->ics.maxSfb;
    channel->numSections = 0;
    for (int g = 0; g < channel->ics.numGroups; ++g) {
        int band = 0;
        while (band < maxSfb) {
            const int codebook = static_cast<int>(bits(reader, codebookBits));
            int length = 0;
            if (resilience && (codebook == kEscapeCodebook || codebook >= 16)) {
                length = 1;
            } else {
                std::uint32_t increment;
                do {
                    increment = bits(reader, lengthBits);
                    length += static_cast<int>(increment);
                    if (exhausted(reader))
                        return checkReader(reader);
                } while (increment == escape);
            }
            if (exhausted(reader))
                return checkReader(reader);
            if (codebook == kReservedCodebook)
                return 0x4006;
            const int end = band + length;
            if ((shortBlocks && g * 16 + end > 128) || (!shortBlocks && end > 64))
                return 0x4004;
            if ((syntaxFlags & kSpectralDataResilience) != 0) {
                if (channel->numSections >= 255)
                    return 0x4002;
                channel->sectionCodebook[channel->numSections] = static_cast<std::uint8_t>(codebook);
                const BandTable& table = shortBlocks ? *channel->bands->shortBands : *channel->bands->longBands;
                const int last = std::min(end, static_cast<int>(table.count));
                const int lines = band < last ? table.offsets[last] - table.offsets[band] : 0;
                channel->sectionLines[channel->numSections] = static_cast<std::uint16_t>(lines);
                ++channel->numSections;
            }
            const int stop = std::min(end, limit);
            for (int b = band; b < stop; ++b)
                channel->codebook[g * 16 + b] = static_cast<std::uint8_t>(codebook);
            band = end;
        }
        for (int b = maxSfb; b < channel->ics.numBands && b < limit; ++b)
            channel->codebook[g * 16 + b] = kZeroCodebook;
    }
    return 0;
}

int readScaleFactors(KsvBitReader* reader, ChannelStream* channel)
{
    const HuffmanTree& tree = AacDecoder_ScalefactorTree();
    int scaleFactor = channel->globalGain;
    int position = 0;
    int noiseEnergy = channel->globalGain - 90;
    bool firstNoise = true;
    for (int g = 0; g < channel->ics.numGroups; ++g) {
        for (int b = 0; b < channel->ics.maxSfb; ++b) {
            const int slot = g * 16 + b;
            const int codebook = channel->codebook[slot];
            switch (codebook) {
            case kZeroCodebook:
                channel->scaleFactor[slot] = 0;
                break;
            case kIntensityOutOfPhase:
            case kIntensityInPhase:
                position += AacDecoder_DecodeHuffman(reader, tree) - 60;
                channel->scaleFactor[slot] = static_cast<std::int16_t>(std::clamp(position - 100, -8000, 8000));
                break;
            case kNoiseCodebook:
                if (firstNoise) {
                    noiseEnergy += static_cast<int>(bits(reader, 9)) - 256;
                    firstNoise = false;
                } else {
                    noiseEnergy += AacDecoder_DecodeHuffman(reader, tree) - 60;
                }
                channel->scaleFactor[slot] = static_cast<std::int16_t>(std::clamp(noiseEnergy, -8000, 8000));
                channel->noiseBand[slot] = 1;
                channel->noisePresent = true;
                break;
            default:
                scaleFactor += AacDecoder_DecodeHuffman(reader, tree) - 60;
                channel->scaleFactor[slot] = static_cast<std::int16_t>(std::clamp(scaleFactor - 100, -8000, 8000));
                break;
            }
        }
    }
    return 0;
}

void readPulseData(KsvBitReader* reader, PulseData* pulse)
{
    pulse->present = bits(reader, 1) != 0;
    if (!pulse->present)
        return;
    pulse->count = static_cast<std::uint8_t>(bits(reader, 2));
    pulse->startBand = static_cast<std::uint8_t>(bits(reader, 6));
    for (int i = 0; i <= pulse->count; ++i) {
        pulse->offset[i] = static_cast<std::uint8_t>(bits(reader, 5));
        pulse->amplitude[i] = static_cast<std::uint8_t>(bits(reader, 4));
    }
}

void readTnsData(KsvBitReader* reader, ChannelStream* channel)
{
    TnsData* tns = &channel->tns;
    const bool shortBlocks = isShort(channel);
    const int windows = shortBlocks ? 8 : 1;
    for (int w = 0; w < windows; ++w) {
        tns->numFilters[w] = static_cast<std::uint8_t>(bits(reader, shortBlocks ? 1 : 2));
        if (tns->numFilters[w] == 0)
            continue;
        const int resolution = static_cast<int>(bits(reader, 1)) + 3;
        int top = channel->ics.numBands;
        for (int f = 0; f < tns->numFilters[w]; ++f) {
            TnsFilter* filter = &tns->filters[w][f];
            const int length = static_cast<int>(bits(reader, shortBlocks ? 4 : 6));
            filter->stopBand = static_cast<std::uint8_t>(top);
            top -= std::min(top, length);
            filter->startBand = static_cast<std::uint8_t>(top);
            filter->resolution = static_cast<std::uint8_t>(resolution);
            const int order = std::min(static_cast<int>(bits(reader, shortBlocks ? 3 : 5)), kMaxTnsOrder);
            filter->order = static_cast<std::uint8_t>(order);
            if (order == 0)
                continue;
            filter->direction = bits(reader, 1) != 0 ? -1 : 1;
            const int compress = static_cast<int>(bits(reader, 1));
            const int coefficientBits = resolution - compress;
            for (int i = 0; i < order; ++i) {
                const int raw = static_cast<int>(bits(reader, coefficientBits));
                const int value = raw >= (1 << (coefficientBits - 1)) ? raw - (1 << coefficientBits) : raw;
                filter->coefficients[i] = static_cast<std::int8_t>(value);
            }
        }
    }
    tns->present = true;
}

/// Reads the tail of the side information common to long and short blocks.
int readToolData(KsvBitReader* reader, ChannelStream* channel, std::uint32_t syntaxFlags, int epConfig)
{
    if ((syntaxFlags & kErrorResilient) == 0) {
        readPulseData(reader, &channel->pulse);
        if (bits(reader, 1) != 0 && epConfig == -1)
            readTnsData(reader, channel);
        if (bits(reader, 1) != 0)
            return 0x400A;
    }
    const int status = checkReader(reader);
    if (status != 0)
        return status;
    if (epConfig >= 0) {
        if ((syntaxFlags & kSpectralDataResilience) != 0) {
            AacDecoder_HcrReadLengths(reader, channel);
        }
        if (channel->tns.present)
            readTnsData(reader, channel);
    }
    return 0;
}

/// The escape of codebook 11: 2^(N + 4) + an (N + 4)-bit word; beyond 8191 gives 8192.
int readEscape(KsvBitReader* reader)
{
    int prefix = 0;
    while (prefix < 45 && bits(reader, 1) != 0)
        ++prefix;
    const int length = prefix + 4;
    if (length > 13) {
        for (int left = length; left > 0; left -= 16)
            bits(reader, std::min(left, 16));
        return kMaxQuantisedValue + 1;
    }
    return (1 << length) + static_cast<int>(bits(reader, length));
}

template <int Values, int Bits, int Offset, bool Unsigned, bool Escape>
void readLines(KsvBitReader* reader, const HuffmanTree& tree, std::int32_t* values, int count)
{
    constexpr int kMask = (1 << Bits) - 1;
    for (int line = 0; line + Values <= count; line += Values) {
        int packed = AacDecoder_DecodeHuffman(reader, tree);
        std::int32_t* v = values + line;
        for (int i = 0; i < Values; ++i) {
            v[i] = (packed & kMask) - Offset;
            packed >>= Bits;
        }
        if constexpr (Unsigned) {
            // One sign bit per non-zero value, first line first (1 = negative), read together.
            int nonZero = 0;
            for (int i = 0; i < Values; ++i)
                nonZero += v[i] != 0 ? 1 : 0;
            if (nonZero > 0) {
                std::uint32_t signs = bits(reader, nonZero) << (32 - nonZero);
                for (int i = 0; i < Values; ++i) {
                    if (v[i] != 0) {
                        if ((signs & 0x80000000u) != 0)
                            v[i] = -v[i];
                        signs <<= 1;
                    }
                }
            }
        }
        if constexpr (Escape) {
            for (int i = 0; i < 2; ++i) {
                if (v[i] == 16 || v[i] == -16) {
                    const int escaped = readEscape(reader);
                    v[i] = v[i] < 0 ? -escaped : escaped;
                }
            }
        }
    }
}

/// Decodes the codewords over count lines into values.
void readSpectralLines(KsvBitReader* reader, int codebook, std::int32_t* values, int count)
{
    const HuffmanTree& tree = AacDecoder_SpectralTree(codebook);
    switch (codebook) {
    case 1:
    case 2:
        readLines<4, 2, 1, false, false>(reader, tree, values, count);
        break;
    case 3:
    case 4:
        readLines<4, 2, 0, true, false>(reader, tree, values, count);
        break;
    case 5:
    case 6:
        readLines<2, 4, 4, false, false>(reader, tree, values, count);
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        readLines<2, 4, 0, true, false>(reader, tree, values, count);
        break;
    default:
        readLines<2, 5, 0, true, true>(reader, tree, values, count);
        break;
    }
}

/// Inverse quantisation of one band in place; the band exponent such that a line m stands for
/// m x 2^(exponent - 30).
int dequantiseBand(std::int32_t* lines, int count, int scaleFactor, std::int16_t* exponent)
{
    int largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, lines[i] < 0 ? -lines[i] : lines[i]);
    if (largest > kMaxQuantisedValue)
        return 0x4004;
    if (largest == 0) {
        *exponent = kSilentBand;
        return 0;
    }
    const Pow43* pow43 = AacDecoder_Pow43Table();
    const int top = pow43[largest].exponent;
    const std::int32_t factor = kPow2QuarterQ30[scaleFactor & 3];
    for (int i = 0; i < count; ++i) {
        const int x = lines[i];
        if (x == 0)
            continue;
        const Pow43& p = pow43[x < 0 ? -x : x];
        const std::int32_t value =
            static_cast<std::int32_t>((static_cast<std::int64_t>(p.mantissa) * factor) >> 32) >> (top - p.exponent);
        lines[i] = x < 0 ? -value : value;
    }
    *exponent = static_cast<std::int16_t>(top + 2 + (scaleFactor >> 2));
    return 0;
}

int applyPulses(ChannelStream* channel)
{
    const PulseData& pulse = channel->pulse;
    const BandTable& table = AacDecoder_BandTable(channel);
    if (pulse.startBand >= table.count)
        return 0x4004;
    // Every pulse must fall into the bands that carry spectral data, below max_sfb.
    const int end = table.offsets[std::min<int>(channel->ics.maxSfb, table.count)];
    int line = table.offsets[pulse.startBand];
    for (int i = 0; i <= pulse.count; ++i) {
        line += pulse.offset[i];
        if (line >= end)
            return 0x4004;
        int band = 0;
        while (band + 1 < table.count && table.offsets[band + 1] <= line)
            ++band;
        if (!isSpectral(channel->codebook[band]))
            continue;
        std::int32_t& value = channel->spectrum[line];
        value = value > 0 ? value + pulse.amplitude[i] : value - pulse.amplitude[i];
    }
    return 0;
}

int dequantiseLong(ChannelStream* channel);
int dequantiseShort(ChannelStream* channel);

int readSpectralLong(KsvBitReader* reader, ChannelStream* channel, std::uint32_t syntaxFlags)
{
    const BandTable& table = AacDecoder_BandTable(channel);
    std::int32_t* spectrum = channel->spectrum;
    std::memset(spectrum, 0, sizeof(std::int32_t) * 1024);
    for (int b = 0; b < channel->ics.maxSfb; ++b) {
        const int codebook = channel->codebook[b];
        if (!isSpectral(codebook))
            continue;
        const int start = table.offsets[b];
        readSpectralLines(reader, spectralCodebook(codebook), spectrum + start, table.offsets[b + 1] - start);
    }
    if ((syntaxFlags & kErrorResilient) == 0 && channel->pulse.present) {
        const int status = applyPulses(channel);
        if (status != 0)
            return status;
    }
    return dequantiseLong(channel);
}

int dequantiseLong(ChannelStream* channel)
{
    const BandTable& table = AacDecoder_BandTable(channel);
    std::int32_t* spectrum = channel->spectrum;
    for (int b = 0; b < channel->ics.numBands; ++b) {
        channel->bandExponent[b] = kSilentBand;
        if (b >= channel->ics.maxSfb || !isSpectral(channel->codebook[b]))
            continue;
        const int start = table.offsets[b];
        const int status = dequantiseBand(spectrum + start, table.offsets[b + 1] - start, channel->scaleFactor[b],
                                          &channel->bandExponent[b]);
        if (status != 0)
            return status;
    }
    return 0;
}

int readSpectralShort(KsvBitReader* reader, ChannelStream* channel)
{
    const BandTable& table = AacDecoder_BandTable(channel);
    std::int32_t* spectrum = channel->spectrum;
    std::memset(spectrum, 0, sizeof(std::int32_t) * 1024);
    int window = 0;
    for (int g = 0; g < channel->ics.numGroups; ++g) {
        const int length = channel->ics.groupLength[g];
        for (int b = 0; b < channel->ics.maxSfb; ++b) {
            const int codebook = channel->codebook[g * 16 + b];
            if (!isSpectral(codebook))
                continue;
            const int start = table.offsets[b];
            for (int w = window; w < window + length; ++w)
                readSpectralLines(reader, spectralCodebook(codebook),
                                  spectrum + AacDecoder_ShortStride(channel) * w + start, table.offsets[b + 1] - start);
        }
        window += length;
    }
    return dequantiseShort(channel);
}

int dequantiseShort(ChannelStream* channel)
{
    const BandTable& table = AacDecoder_BandTable(channel);
    std::int32_t* spectrum = channel->spectrum;
    int window = 0;
    for (int g = 0; g < channel->ics.numGroups; ++g) {
        const int length = channel->ics.groupLength[g];
        for (int w = window; w < window + length; ++w) {
            for (int b = 0; b < 16; ++b) {
                std::int16_t* exponent = &channel->bandExponent[w * 16 + b];
                *exponent = kSilentBand;
                if (b >= channel->ics.maxSfb || !isSpectral(channel->codebook[g * 16 + b]))
                    continue;
                const int start = table.offsets[b];
                const int status =
                    dequantiseBand(spectrum + AacDecoder_ShortStride(channel) * w + start, table.offsets[b + 1] - start,
                                   channel->scaleFactor[g * 16 + b], exponent);
                if (status != 0)
                    return status;
            }
        }
        window += length;
    }
    return 0;
}

} // namespace

void AacDecoder_ScaleValues(std::int32_t* values, int count, int shift)
{
    if (shift == 0)
        return;
    for (int i = 0; i < count; ++i)
        values[i] = AacDecoder_ShiftSat(values[i], shift);
}

const BandTable& AacDecoder_BandTable(const ChannelStream* channel)
{
    return isShort(channel) ? *channel->bands->shortBands : *channel->bands->longBands;
}

void AacDecoder_ResetIcsInfo(IcsInfo* ics, int samplingFrequencyIndex)
{
    ics->valid = 0;
    ics->maxSfb = 0;
    ics->samplingFrequencyIndex = static_cast<std::uint8_t>(samplingFrequencyIndex);
}

int AacDecoder_ReadIcsInfo(KsvBitReader* reader, IcsInfo* ics, const BandTables* bands, std::uint32_t syntaxFlags)
{
    bits(reader, 1);
    ics->windowSequence = static_cast<std::uint8_t>(bits(reader, 2));
    ics->windowShape = static_cast<std::uint8_t>(bits(reader, 1));
    if (ics->windowSequence == kEightShort) {
        ics->numBands = static_cast<std::uint8_t>(bands->shortBands->count);
        ics->maxSfb = static_cast<std::uint8_t>(bits(reader, 4));
        ics->scaleFactorGrouping = static_cast<std::uint8_t>(bits(reader, 7));
        ics->numGroups = 1;
        ics->groupLength[0] = 1;
        for (int bit = 6; bit >= 0; --bit) {
            if (((ics->scaleFactorGrouping >> bit) & 1) != 0) {
                ++ics->groupLength[ics->numGroups - 1];
            } else {
                ics->groupLength[ics->numGroups] = 1;
                ++ics->numGroups;
            }
        }
    } else {
        ics->numBands = static_cast<std::uint8_t>(bands->longBands->count);
        ics->maxSfb = static_cast<std::uint8_t>(bits(reader, 6));
        if ((syntaxFlags & kErrorResilient) == 0 && bits(reader, 1) != 0) {
            ics->valid = 0;
            return 0x4007;
        }
        ics->numGroups = 1;
        ics->groupLength[0] = 1;
    }
    if (ics->maxSfb > ics->numBands) {
        ics->valid = 0;
        return 0x4002;
    }
    ics->valid = 1;
    return 0;
}

int AacDecoder_ReadMsMask(KsvBitReader* reader, ChannelStream* channel)
{
    channel->msMaskPresent = static_cast<std::uint8_t>(bits(reader, 2));
    std::memset(channel->msMask, 0, sizeof(channel->msMask));
    if (channel->msMaskPresent == 1) {
        for (int g = 0; g < channel->ics.numGroups; ++g) {
            for (int b = 0; b < channel->ics.maxSfb; ++b)
                channel->msMask[b] |= static_cast<std::uint8_t>(bits(reader, 1) << g);
        }
    } else if (channel->msMaskPresent == 2) {
        std::memset(channel->msMask, 0xFF, sizeof(channel->msMask));
    }
    return 0;
}

namespace {

void clearFrameState(ChannelStream* channel)
{
    channel->tns.present = false;
    channel->pulse.present = false;
    channel->noisePresent = false;
    std::memset(channel->noiseBand, 0, sizeof(channel->noiseBand));
    std::memset(channel->noiseCorrelated, 0, sizeof(channel->noiseCorrelated));
    std::memset(channel->codebook, 0, sizeof(channel->codebook));
    std::memset(channel->scaleFactor, 0, sizeof(channel->scaleFactor));
}

/// Section data and scale factors, with the reader checks around them.
int readBandData(KsvBitReader* reader, ChannelStream* channel, std::uint32_t syntaxFlags)
{
    int status = readSectionData(reader, channel, syntaxFlags);
    if (status != 0)
        return status;
    status = checkReader(reader);
    if (status != 0)
        return status;
    return readScaleFactors(reader, channel);
}

int readSpectralData(KsvBitReader* reader, ChannelStream* channel, std::uint32_t syntaxFlags)
{
    if ((syntaxFlags & kSpectralDataResilience) != 0) {
        if (channel->hcr == nullptr || AacDecoder_HcrInit(channel->hcr, channel) != 0)
            return 0x4004;
        AacDecoder_HcrDecode(channel->hcr, channel, reader);
        AacDecoder_HcrClean(channel);
        KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(channel->reorderedLength));
        return isShort(channel) ? dequantiseShort(channel) : dequantiseLong(channel);
    }
    return isShort(channel) ? readSpectralShort(reader, channel) : readSpectralLong(reader, channel, syntaxFlags);
}

} // namespace

int AacDecoder_ReadChannelStream(KsvBitReader* reader, ChannelStream* channel, std::uint32_t syntaxFlags, int epConfig)
{
    channel->globalGain = static_cast<std::uint8_t>(bits(reader, 8));
    if (channel->ics.valid == 0) {
        if ((syntaxFlags & kErrorResilient) != 0)
            return 0x4002;
        const int status = AacDecoder_ReadIcsInfo(reader, &channel->ics, channel->bands, syntaxFlags);
        if (status != 0)
            return status;
    }
    clearFrameState(channel);
    int status = readBandData(reader, channel, syntaxFlags);
    if (status != 0)
        return status;
    status = readToolData(reader, channel, syntaxFlags, epConfig);
    if (status != 0)
        return status;
    status = checkReader(reader);
    if (status != 0)
        return status;
    return readSpectralData(reader, channel, syntaxFlags);
}

int AacDecoder_ReadErElement(KsvBitReader* reader, ChannelStream* channels, std::uint32_t syntaxFlags, int epConfig,
                             MpegTransport* transport, int count)
{
    if ((syntaxFlags & kErrorResilient) == 0 || count < 1 || count > 2)
        return 0x4002;
    for (int c = 0; c < count; ++c) {
        channels[c].commonWindow = 1;
        channels[c].elementTag = 1;
        AacDecoder_ResetIcsInfo(&channels[c].ics, channels[c].ics.samplingFrequencyIndex);
    }
    const int slot = MpegTransport_CrcStartRegion(transport, 0);
    int status = AacDecoder_ReadIcsInfo(reader, &channels[0].ics, channels[0].bands, syntaxFlags);
    if (status == 0 && count == 2) {
        channels[1].ics = channels[0].ics;
        AacDecoder_ReadMsMask(reader, &channels[0]);
    } else {
        channels[0].msMaskPresent = 0;
    }
    for (int c = 0; c < count && status == 0; ++c) {
        ChannelStream* channel = &channels[c];
        clearFrameState(channel);
        channel->tns.present = bits(reader, 1) != 0;
        if (bits(reader, 1) != 0) {
            status = 0x4007;
            break;
        }
        channel->globalGain = static_cast<std::uint8_t>(bits(reader, 8));
        status = readBandData(reader, channel, syntaxFlags);
        if (status == 0 && epConfig >= 0 && (syntaxFlags & kSpectralDataResilience) != 0) {
            AacDecoder_HcrReadLengths(reader, channel);
        }
    }
    for (int c = 0; c < count && status == 0; ++c) {
        if (channels[c].tns.present)
            readTnsData(reader, &channels[c]);
    }
    MpegTransport_CrcEndRegion(transport, slot);
    if (status == 0)
        status = checkReader(reader);
    for (int c = 0; c < count && status == 0; ++c)
        status = readSpectralData(reader, &channels[c], syntaxFlags);
    return status;
}

int AacDecoder_ReadSingleElement(KsvBitReader* reader, ChannelStream* channel, std::uint32_t syntaxFlags, int epConfig,
                                 MpegTransport* transport)
{
    const int slot = MpegTransport_CrcStartRegion(transport, 192);
    AacDecoder_ResetIcsInfo(&channel->ics, channel->ics.samplingFrequencyIndex);
    channel->elementTag = static_cast<std::uint8_t>(bits(reader, 4));
    channel->commonWindow = 0;
    const int status = AacDecoder_ReadChannelStream(reader, channel, syntaxFlags, epConfig);
    MpegTransport_CrcEndRegion(transport, slot);
    return status;
}

int AacDecoder_ReadPairElement(KsvBitReader* reader, ChannelStream* first, ChannelStream* second,
                               std::uint32_t syntaxFlags, int epConfig, MpegTransport* transport)
{
    const int slot = MpegTransport_CrcStartRegion(transport, 192);
    AacDecoder_ResetIcsInfo(&first->ics, first->ics.samplingFrequencyIndex);
    AacDecoder_ResetIcsInfo(&second->ics, second->ics.samplingFrequencyIndex);
    first->elementTag = static_cast<std::uint8_t>(bits(reader, 4));
    second->elementTag = first->elementTag;
    first->commonWindow = static_cast<std::uint8_t>(bits(reader, 1));
    second->commonWindow = first->commonWindow;
    first->msMaskPresent = 0;
    std::memset(first->msMask, 0, sizeof(first->msMask));
    if (first->commonWindow != 0) {
        int status = AacDecoder_ReadIcsInfo(reader, &first->ics, first->bands, syntaxFlags);
        if (status != 0) {
            MpegTransport_CrcEndRegion(transport, slot);
            return status;
        }
        second->ics = first->ics;
        AacDecoder_ReadMsMask(reader, first);
    }
    int status = AacDecoder_ReadChannelStream(reader, first, syntaxFlags, epConfig);
    if (status == 0) {
        const int secondSlot = MpegTransport_CrcStartRegion(transport, 128);
        status = AacDecoder_ReadChannelStream(reader, second, syntaxFlags, epConfig);
        MpegTransport_CrcEndRegion(transport, secondSlot);
    }
    MpegTransport_CrcEndRegion(transport, slot);
    return status;
}

void AacDecoder_SetTables960(BandTables* bands, int samplingFrequencyIndex, int frameLength)
{
    if (frameLength != 960 || samplingFrequencyIndex < 0 || samplingFrequencyIndex >= 13)
        return;
    bands->longBands = &kBandOffsets960[samplingFrequencyIndex];
    bands->shortBands = &kBandOffsets120[samplingFrequencyIndex];
}

void AacDecoder_RescaleSpectrum(ChannelStream* channel)
{
    if (isShort(channel))
        AacDecoder_RescaleSpectrumShort(channel);
    else
        AacDecoder_RescaleSpectrumLong(channel);
}

void AacDecoder_RescaleSpectrumLong(ChannelStream* channel)
{
    const BandTable& table = AacDecoder_BandTable(channel);
    const int headroom = channel->tns.present ? 3 : 0;
    {
        int common = kSilentBand;
        for (int b = 0; b < channel->ics.maxSfb; ++b)
            common = std::max<int>(common, channel->bandExponent[b]);
        if (common == kSilentBand) {
            std::memset(channel->spectrum, 0, sizeof(std::int32_t) * table.offsets[table.count]);
            channel->windowExponent[0] = 0;
            return;
        }
        common += headroom;
        for (int b = 0; b < channel->ics.maxSfb; ++b) {
            const int shift = channel->bandExponent[b] - common;
            const int start = table.offsets[b], stop = table.offsets[b + 1];
            if (channel->bandExponent[b] == kSilentBand) {
                std::memset(channel->spectrum + start, 0, sizeof(std::int32_t) * (stop - start));
                continue;
            }
            AacDecoder_ScaleValues(channel->spectrum + start, stop - start, shift);
        }
        channel->windowExponent[0] = static_cast<std::int16_t>(common);
    }
}

void AacDecoder_RescaleSpectrumShort(ChannelStream* channel)
{
    const BandTable& table = AacDecoder_BandTable(channel);
    const int headroom = channel->tns.present ? 3 : 0;
    int window = 0;
    for (int g = 0; g < channel->ics.numGroups; ++g) {
        const int length = channel->ics.groupLength[g];
        int common = kSilentBand;
        for (int w = window; w < window + length; ++w) {
            for (int b = 0; b < channel->ics.maxSfb; ++b)
                common = std::max<int>(common, channel->bandExponent[w * 16 + b]);
        }
        const bool silent = common == kSilentBand;
        common = silent ? 0 : common + headroom;
        for (int w = window; w < window + length; ++w) {
            std::int32_t* lines = channel->spectrum + AacDecoder_ShortStride(channel) * w;
            for (int b = 0; b < channel->ics.maxSfb; ++b) {
                const int start = table.offsets[b], stop = table.offsets[b + 1];
                if (channel->bandExponent[w * 16 + b] == kSilentBand) {
                    std::memset(lines + start, 0, sizeof(std::int32_t) * (stop - start));
                    continue;
                }
                AacDecoder_ScaleValues(lines + start, stop - start, channel->bandExponent[w * 16 + b] - common);
            }
            channel->windowExponent[w] = static_cast<std::int16_t>(common);
        }
        window += length;
    }
}

} // namespace codec::aac
