// Layer II frame decoding (ISO/IEC 11172-3, 2.4.1.5 to 2.4.3; ISO/IEC 13818-3 for the lower sampling
// frequencies) with the DAB scale-factor CRC and F-PAD of ETSI EN 300 401.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ksv/crc.h"
#include "ksv/fix_ops.h"
#include "ksv/system.h"
#include "layer2_core.h"
#include "layer2_tables.h"

namespace {

constexpr int kHeaderBits = 32;
constexpr int kCrcBits = 16;
constexpr std::int32_t kBadScaleFactorDecay = 0x59999980; // 0.7 in Q31
constexpr int kScfCrcGroups = 4;
constexpr int kScfCrcGroupStart[kScfCrcGroups + 1] = {0, 4, 8, 16, 32};
constexpr int kShortScfCrcFrameBits = 1344;         // per channel: below it only groups 0 and 1 are checked
constexpr std::int32_t kShortScfCrcBitRate = 56000; // per channel at 48 kHz: below it 2 ScF-CRC bytes
constexpr int kScfBitsBySelection[4] = {18, 12, 6, 12};

// 2^(-i/3) in Q31 (the standard's 2 x 2^(-i/3) halved); index 0 is 0x7FFFFFFF.
const std::int32_t* scaleFactorTable()
{
    static const auto table = [] {
        struct Table {
            std::int32_t v[64];
        } t{};
        t.v[0] = 0x7FFFFFFF;
        for (int i = 1; i < 64; ++i)
            t.v[i] = static_cast<std::int32_t>(std::lround(std::exp2(-i / 3.0) * 2147483648.0));
        return t;
    }();
    return table.v;
}

struct AllocTable {
    const Layer2AllocRow* rows;
    int sblimit;
};

AllocTable chooseTable(const Layer2FrameInfo& info)
{
    if (!info.mpeg1)
        return {kLayer2AllocLSF, 30};
    const int rateColumn = info.frequencyIndex; // 44100, 48000, 32000
    const int twoChannels = info.channels == 2 ? 1 : 0;
    switch (kLayer2TableChoice[twoChannels][rateColumn][info.bitRateIndex]) {
    case 1:
        return {kLayer2AllocA, 27};
    case 2:
        return {kLayer2AllocB, 30};
    case 3:
        return {kLayer2AllocC, 8};
    case 4:
        return {kLayer2AllocD, 12};
    default:
        return {nullptr, 0};
    }
}

// Ungrouped n-bit code to the Q31 fraction: top bit inverted, read as n-bit two's complement, halved.
std::int32_t fraction(std::uint32_t code, int bits)
{
    const std::uint32_t inverted = code ^ (1u << (bits - 1));
    const auto left16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(inverted << (16 - bits)));
    return KsvFix_Shl(left16, 15);
}

int scfCrcBytes(const Layer2FrameInfo& info)
{
    const std::int32_t perChannel = info.channels == 2 ? info.bitRate / 2 : info.bitRate;
    return perChannel < kShortScfCrcBitRate && info.sampleRate == 48000 ? 2 : 4;
}

void copyFrameInfo(Layer2Core* core, const Layer2Header& h)
{
    Layer2FrameInfo& info = core->info;
    info.channels = h.channels;
    info.bitRateIndex = h.bitRateIndex;
    info.frequencyIndex = h.frequencyIndex;
    info.frameLengthBits = h.frameLengthBits;
    info.mode = h.mode;
    info.modeExtension = h.modeExtension;
    info.headerBits = h.protection ? kHeaderBits + kCrcBits : kHeaderBits;
    info.protection = h.protection;
    info.mpeg1 = h.versionIndex == 0 ? 1 : 0;
    info.layer = h.layer;
    info.sampleRate = h.sampleRate;
    info.bitRate = h.bitRate;
}

std::int32_t bitsSinceHeader(Layer2Core* core)
{
    return core->input->headerValidBits - KsvTools_BitReaderGetValidBits(&core->input->reader);
}

// The CRC-8 of the scale-factor CRC over the three most significant bits of each scale factor in a group.
std::uint8_t scfCrcFold(std::uint8_t crc, std::uint32_t bits3)
{
    for (int b = 2; b >= 0; --b) {
        const unsigned in = (bits3 >> b) & 1u;
        const unsigned top = (crc >> 7) & 1u;
        crc = static_cast<std::uint8_t>((crc << 1) ^ ((in ^ top) ? 0x1D : 0));
    }
    return crc;
}

// Reads allocation, SCFSI, scale factors and samples; 0 when decoded, 0x41010001 when the frame's protection
// failed or its data overrun the frame, 0xC1010005 without an allocation table.
std::uint32_t decodeFrameData(Layer2Core* core)
{
    Layer2FrameData& f = core->frame;
    const Layer2FrameInfo& info = core->info;
    KsvBitReader* reader = &core->input->reader;
    const AllocTable table = chooseTable(info);
    if (table.rows == nullptr)
        return kLayer2NoAllocationTable;
    std::memset(f.allocation, 0, sizeof f.allocation);
    std::memset(f.scfsi, 0, sizeof f.scfsi);
    std::memset(f.grouping, 0, sizeof f.grouping);
    std::memset(f.c, 0, sizeof f.c);
    std::memset(f.d, 0, sizeof f.d);
    f.sblimit = table.sblimit;
    const int channels = info.channels;
    const int sblimit = table.sblimit;
    const int bound = std::min(info.mode == 1 ? 4 * (info.modeExtension + 1) : sblimit, sblimit);

    // Header bits 16..31 and the allocation and SCFSI bits are protected by the CRC-16 (2.4.3.1).
    KsvCrcState crc;
    KsvTools_CrcInit(&crc, 0x8005, 0xFFFF, 16);
    KsvTools_BitReaderPushBack(reader, static_cast<std::uint32_t>(info.headerBits - 16));
    int region = KsvTools_CrcStartRegion(&crc, reader, 0);
    KsvTools_BitReaderSkipBits(reader, 16);
    KsvTools_CrcEndRegion(&crc, reader, region);
    const std::uint32_t checkWord = info.protection ? KsvTools_BitReaderReadBits(reader, 16) : 0;
    region = KsvTools_CrcStartRegion(&crc, reader, 0);

    for (int sb = 0; sb < sblimit; ++sb) {
        const Layer2AllocRow& row = table.rows[sb];
        for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
            const auto value = KsvTools_BitReaderReadBits(reader, static_cast<std::uint32_t>(row.nbal));
            const int cls = row.classes[value];
            const int allocation = cls < 0 ? 0 : cls + 1;
            f.allocation[ch][sb] = allocation;
            if (sb >= bound && channels == 2)
                f.allocation[1][sb] = allocation;
        }
        // A value that does not fit the table (a "-") carries no samples; the CRC rejects such frames.
    }
    for (int sb = 0; sb < sblimit; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (f.allocation[ch][sb] != 0)
                f.scfsi[ch][sb] = static_cast<std::int32_t>(KsvTools_BitReaderReadBits(reader, 2));
        }
    }
    KsvTools_CrcEndRegion(&crc, reader, region);
    const bool crcChecked = info.protection || core->dabMode;
    if (crcChecked && (!info.protection || KsvTools_CrcGetValue(&crc) != checkWord)) {
        std::memset(f.allocation, 0, sizeof f.allocation);
        return kLayer2Concealed;
    }

    // Scale-factor indices, read once; the DAB scale-factor CRC decides which groups are kept (EN 300 401, 7.3.2).
    std::uint8_t indices[kLayer2MaxChannels][kLayer2Subbands][3] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (f.allocation[ch][sb] == 0)
                continue;
            const int count = kScfBitsBySelection[f.scfsi[ch][sb]] / 6;
            std::uint8_t read[3];
            for (int i = 0; i < count; ++i)
                read[i] = static_cast<std::uint8_t>(KsvTools_BitReaderReadBits(reader, 6));
            std::uint8_t* out = indices[ch][sb];
            switch (f.scfsi[ch][sb]) {
            case 0:
                out[0] = read[0], out[1] = read[1], out[2] = read[2];
                break;
            case 1:
                out[0] = out[1] = read[0], out[2] = read[1];
                break;
            case 2:
                out[0] = out[1] = out[2] = read[0];
                break;
            default:
                out[0] = read[0], out[1] = out[2] = read[1];
                break;
            }
        }
    }
    bool groupBad[kScfCrcGroups] = {};
    if (core->dabMode) {
        const int perChannelBits = info.channels == 2 ? info.frameLengthBits / 2 : info.frameLengthBits;
        const int groups = info.mpeg1 && perChannelBits < kShortScfCrcFrameBits ? 2 : kScfCrcGroups;
        for (int g = 0; g < groups; ++g) {
            const int first = kScfCrcGroupStart[g];
            const int last = std::min(kScfCrcGroupStart[g + 1], sblimit) - 1;
            if (first > last)
                continue;
            std::uint8_t value = 0;
            for (int sb = first; sb <= last; ++sb) {
                for (int ch = 0; ch < channels; ++ch) {
                    if (f.allocation[ch][sb] == 0)
                        continue;
                    const int count = kScfBitsBySelection[f.scfsi[ch][sb]] / 6;
                    const std::uint8_t* in = indices[ch][sb];
                    const int order[4][3] = {{0, 1, 2}, {0, 2, 2}, {0, 0, 0}, {0, 1, 1}};
                    for (int i = 0; i < count; ++i)
                        value = scfCrcFold(value, in[order[f.scfsi[ch][sb]][i]] >> 3);
                }
            }
            if (value != core->scfCrc[g]) {
                groupBad[g] = true;
                core->scfCheckPassed = 0;
            }
        }
    }

    const std::int32_t* scale = scaleFactorTable();
    for (int sb = 0; sb < sblimit; ++sb) {
        int group = 0;
        while (sb >= kScfCrcGroupStart[group + 1])
            ++group;
        for (int ch = 0; ch < channels; ++ch) {
            if (f.allocation[ch][sb] == 0)
                continue;
            const Layer2QuantClass& q = kLayer2QuantClasses[f.allocation[ch][sb] - 1];
            f.c[ch][sb] = q.c;
            f.d[ch][sb] = q.d;
            f.grouping[ch][sb] = q.grouped;
            for (int part = 0; part < 3; ++part) {
                std::int32_t& value = f.scaleFactor[ch][sb][part];
                value = groupBad[group] ? KsvFix_MulQ31(value, kBadScaleFactorDecay) : scale[indices[ch][sb][part]];
            }
        }
    }

    for (int granule = 0; granule < kLayer2Granules; ++granule) {
        for (int sb = 0; sb < sblimit; ++sb) {
            for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
                const int allocation = f.allocation[ch][sb];
                std::int32_t* out = &f.samples[ch][sb][3 * granule];
                if (allocation == 0) {
                    out[0] = out[1] = out[2] = 0;
                } else {
                    const Layer2QuantClass& q = kLayer2QuantClasses[allocation - 1];
                    if (q.grouped) {
                        std::uint32_t code =
                            KsvTools_BitReaderReadBits(reader, static_cast<std::uint32_t>(q.codewordBits));
                        const auto steps = static_cast<std::uint32_t>(q.steps);
                        for (int i = 0; i < 3; ++i) {
                            out[i] = fraction(code % steps, q.sampleBits);
                            code /= steps;
                        }
                    } else if (q.sampleBits <= 10) {
                        // Three codes in one read.
                        const auto bits = static_cast<std::uint32_t>(q.sampleBits);
                        const std::uint32_t codes = KsvTools_BitReaderReadBits(reader, 3 * bits);
                        const std::uint32_t mask = (1u << bits) - 1;
                        out[0] = fraction((codes >> (2 * bits)) & mask, q.sampleBits);
                        out[1] = fraction((codes >> bits) & mask, q.sampleBits);
                        out[2] = fraction(codes & mask, q.sampleBits);
                    } else {
                        for (int i = 0; i < 3; ++i)
                            out[i] =
                                fraction(KsvTools_BitReaderReadBits(reader, static_cast<std::uint32_t>(q.sampleBits)),
                                         q.sampleBits);
                    }
                }
                if (sb >= bound && channels == 2)
                    std::copy(out, out + 3, &f.samples[1][sb][3 * granule]);
            }
        }
    }
    if (bitsSinceHeader(core) > info.frameLengthBits) {
        std::memset(f.allocation, 0, sizeof f.allocation);
        return kLayer2Concealed; // the frame's data overrun its length
    }
    return kLayer2Ok;
}

// Cuts out the ancillary field: the DAB ScF-CRC and F-PAD bytes at its end and the PAD for the caller.
void readAncillary(Layer2Core* core, std::uint8_t* padBuffer, int padCapacity, int* padBits)
{
    KsvBitReader* reader = &core->input->reader;
    const std::int32_t remaining = core->info.frameLengthBits - bitsSinceHeader(core);
    if (remaining < 0) {
        core->ancillaryBytes = 0;
        return;
    }
    KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(remaining % 8));
    const int bytes = remaining / 8;
    core->ancillaryStartValidBits = KsvTools_BitReaderGetValidBits(reader);
    core->ancillaryBytes = bytes;
    // Byte k of the field, k possibly negative (then inside the audio data of the frame).
    auto byteAt = [&](int k) {
        KsvTools_BitReaderSeek(reader, 8 * k);
        const auto value = static_cast<std::uint8_t>(KsvTools_BitReaderReadBits(reader, 8));
        KsvTools_BitReaderSeek(reader, -8 * (k + 1));
        return value;
    };
    int tail = 0;
    if (core->dabMode) {
        tail = scfCrcBytes(core->info) + 2;
        int k = bytes - tail;
        if (tail == 6) {
            core->scfCrc[3] = byteAt(k++);
            core->scfCrc[2] = byteAt(k++);
        }
        core->scfCrc[1] = byteAt(k++);
        core->scfCrc[0] = byteAt(k++);
        core->fpad[1] = byteAt(k++);
        core->fpad[0] = byteAt(k);
    }
    if (core->padExtraction && padBuffer != nullptr && padCapacity > 0) {
        const int count = std::min(std::max(bytes, tail), padCapacity);
        for (int i = 0; i < count; ++i)
            padBuffer[i] = byteAt(bytes - count + i);
        if (padBits != nullptr)
            *padBits = 8 * count;
    }
}

} // namespace

Layer2Core* Layer2Core_Create(Layer2Input* input, int dabMode, int padExtraction)
{
    auto* core = static_cast<Layer2Core*>(KsvTools_HeapCalloc(1, sizeof(Layer2Core)));
    if (core == nullptr)
        return nullptr;
    core->input = input;
    core->dabMode = dabMode > 0 ? 1 : 0;
    core->padExtraction = padExtraction > 0 ? 1 : 0;
    core->interleaved = 1;
    Layer2Conceal_Init(&core->concealment);
    Layer2Drc_Init(&core->drc);
    Layer2Core_Reset(core, 1);
    return core;
}

void Layer2Core_Free(Layer2Core* core)
{
    KsvTools_HeapFree(core);
}

void Layer2Core_Reset(Layer2Core* core, int full)
{
    core->ancillaryResult = 0;
    if (!full)
        return;
    std::memset(core->subbandBuffers, 0, sizeof core->subbandBuffers);
    core->subband = core->subbandBuffers[0];
    Layer2Synthesis_Reset(&core->synthesis);
    std::memset(core->frame.scaleFactor, 0, sizeof core->frame.scaleFactor);
    std::memset(core->scfCrc, 0, sizeof core->scfCrc);
    core->scfCheckPassed = 0;
    std::memset(core->fpad, 0, sizeof core->fpad);
    Layer2Conceal_Reset(&core->concealment);
    core->drc.delayedValue = 0;
    core->drc.currentValue = 0;
}

std::uint32_t Layer2Core_SetParam(Layer2Core* core, std::uint32_t id, std::uint32_t value)
{
    const auto v = static_cast<std::int32_t>(value);
    Layer2Concealment& c = core->concealment;
    switch (id) {
    case kLayer2ParamInterleaved:
        if (value > 1)
            return kLayer2InvalidParameter;
        core->interleaved = v;
        return kLayer2Ok;
    case kLayer2ParamConcealMethod:
        return value > 1 ? kLayer2InvalidParameter
                         : Layer2Conceal_SetParams(&c, v, kLayer2KeepValue, kLayer2KeepValue, kLayer2KeepValue,
                                                   kLayer2KeepValue);
    case kLayer2ParamFadeOutLength:
        return value > 15 ? kLayer2InvalidParameter
                          : Layer2Conceal_SetParams(&c, kLayer2KeepValue, v, kLayer2KeepValue, kLayer2KeepValue,
                                                    kLayer2KeepValue);
    case kLayer2ParamFadeInLength:
        return value > 15 ? kLayer2InvalidParameter
                          : Layer2Conceal_SetParams(&c, kLayer2KeepValue, kLayer2KeepValue, v, kLayer2KeepValue,
                                                    kLayer2KeepValue);
    case kLayer2ParamRecoveryFrames:
        return value > 31 ? kLayer2InvalidParameter
                          : Layer2Conceal_SetParams(&c, kLayer2KeepValue, kLayer2KeepValue, kLayer2KeepValue, v,
                                                    kLayer2KeepValue);
    case kLayer2ParamNoiseLevel:
        return value > 127 ? kLayer2InvalidParameter
                           : Layer2Conceal_SetParams(&c, kLayer2KeepValue, kLayer2KeepValue, kLayer2KeepValue,
                                                     kLayer2KeepValue, v);
    case kLayer2ParamDrc:
        return Layer2Drc_SetScale(&core->drc, value);
    default:
        return kLayer2InvalidParameter;
    }
}

std::uint32_t Layer2Core_DecodeFrame(Layer2Core* core, std::int16_t* pcm, int pcmCapacity, int* samples,
                                     std::uint8_t* padBuffer, int padCapacity, int* padBits, int conceal)
{
    const Layer2Header& header = core->input->header;
    if (core->dabMode) {
        if (header.sampleRate != 24000 && header.sampleRate != 48000)
            return kLayer2UnsupportedRate;
        core->scfCheckPassed = 1;
    }
    if (header.layer != 2)
        return kLayer2NotLayer2;
    if (pcm == nullptr || pcmCapacity < header.channels * kLayer2FrameSamples)
        return kLayer2BufferTooSmall;
    if (core->padExtraction) {
        if (padBuffer == nullptr)
            return kLayer2InvalidParameter;
        if (padCapacity < kLayer2MinPadCapacity)
            return kLayer2BufferTooSmall;
    }

    std::uint32_t result = kLayer2Ok;
    bool decoded = false;
    if (!conceal) {
        KsvTools_BitReaderSkipBits(&core->input->reader, kHeaderBits);
        if (header.protection)
            KsvTools_BitReaderSkipBits(&core->input->reader, kCrcBits);
        copyFrameInfo(core, header);
        result = decodeFrameData(core);
        if (result == kLayer2NoAllocationTable) {
            KsvTools_BitReaderSeek(&core->input->reader, -bitsSinceHeader(core) + header.frameLengthBits);
            return result;
        }
        decoded = result == kLayer2Ok;
    }

    const std::uint32_t synthesis = Layer2Core_Synthesis(core, pcm, decoded && !conceal, conceal);
    if (synthesis != kLayer2Ok)
        return synthesis;

    if (!conceal) {
        readAncillary(core, padBuffer, padCapacity, padBits);
        KsvBitReader* reader = &core->input->reader;
        KsvTools_BitReaderSeek(reader, header.frameLengthBits - bitsSinceHeader(core));
    }
    if (samples != nullptr)
        *samples = core->info.channels * kLayer2FrameSamples;
    if (!conceal && (!decoded || (core->dabMode && !core->scfCheckPassed)))
        result = kLayer2Concealed;
    if (core->dabMode)
        Layer2Drc_Apply(&core->drc, pcm, core->info.channels * kLayer2FrameSamples, core->fpad);
    return result;
}
