// SBR header, CRC and frame data: ISO/IEC 14496-3, 4.4.2.8 (sbr_header, sbr_single_channel_element,
// sbr_channel_pair_element, sbr_grid, sbr_dtdf, sbr_invf, sbr_envelope, sbr_noise, sbr_extension).

#include <algorithm>
#include <cstring>

#include "ps_decoder.h"
#include "sbr_huffman_tables.h"
#include "sbr_internal.h"

namespace codec::sbr {
namespace {

constexpr int kExtensionIdPs = 2;
constexpr std::uint32_t kCrcPolynomial = 0x233; // x^10 + x^9 + x^5 + x^4 + x + 1
constexpr std::uint32_t kCrcTopBit = 0x200;
constexpr int kCrcBits = 10;

std::uint32_t bits(KsvBitReader* reader, int n)
{
    return KsvTools_BitReaderReadBits(reader, static_cast<std::uint32_t>(n));
}

/// Frame infos of the FIXFIX class for 1, 2 and 4 envelopes.
void fixFixGrid(SbrFrameInfo* info, int envelopes, int slots)
{
    // Interior borders at 16 e / n time slots, for 15-slot frames too.
    info->nEnvelopes = envelopes;
    for (int e = 0; e < envelopes; ++e)
        info->borders[e] = e * 16 / envelopes;
    info->borders[envelopes] = slots;
    for (int e = 0; e < envelopes; ++e)
        info->freqRes[e] = 1;
    info->tranEnv = -1;
    info->nNoiseEnvelopes = envelopes > 1 ? 2 : 1;
    info->bordersNoise[0] = 0;
    info->bordersNoise[1] = envelopes > 1 ? 8 : slots;
    info->bordersNoise[2] = slots;
}

int pointerBits(int envelopes)
{
    int n = 0;
    while ((1 << n) < envelopes + 1)
        ++n;
    return n;
}

} // namespace

int SbrFrame_ParseGrid(SbrFrameInfo* info, KsvBitReader* reader, int slots)
{
    *info = SbrFrameInfo{};
    info->frameClass = static_cast<int>(bits(reader, 2));
    int pointer = 0;
    switch (info->frameClass) {
    case kFixFix: {
        const int envelopes = 1 << bits(reader, 2);
        const int freqRes = static_cast<int>(bits(reader, 1));
        if (envelopes == 8)
            return 0;
        fixFixGrid(info, envelopes, slots);
        for (int e = 0; e < envelopes; ++e)
            info->freqRes[e] = freqRes;
        return 1;
    }
    case kFixVar: {
        const int varBord1 = static_cast<int>(bits(reader, 2));
        const int numRel1 = static_cast<int>(bits(reader, 2));
        const int n = numRel1 + 1;
        info->nEnvelopes = n;
        info->borders[0] = 0;
        info->borders[n] = slots + varBord1;
        for (int i = 0; i < numRel1; ++i)
            info->borders[n - 1 - i] = info->borders[n - i] - (2 * static_cast<int>(bits(reader, 2)) + 2);
        pointer = static_cast<int>(bits(reader, pointerBits(n)));
        if (pointer > n)
            return 0;
        info->tranEnv = pointer == 0 ? -1 : n + 1 - pointer;
        for (int e = n - 1; e >= 0; --e)
            info->freqRes[e] = static_cast<int>(bits(reader, 1));
        info->bordersNoise[1] = pointer <= 1 ? info->borders[n - 1] : info->borders[info->tranEnv];
        break;
    }
    case kVarFix: {
        const int varBord0 = static_cast<int>(bits(reader, 2));
        const int numRel0 = static_cast<int>(bits(reader, 2));
        const int n = numRel0 + 1;
        info->nEnvelopes = n;
        info->borders[0] = varBord0;
        for (int i = 0; i < numRel0; ++i)
            info->borders[i + 1] = info->borders[i] + 2 * static_cast<int>(bits(reader, 2)) + 2;
        info->borders[n] = slots;
        pointer = static_cast<int>(bits(reader, pointerBits(n)));
        if (pointer > n)
            return 0;
        info->tranEnv = pointer > 1 ? pointer - 1 : -1;
        for (int e = 0; e < n; ++e)
            info->freqRes[e] = static_cast<int>(bits(reader, 1));
        info->bordersNoise[1] = pointer == 0   ? info->borders[1]
                                : pointer == 1 ? info->borders[n - 1]
                                               : info->borders[info->tranEnv];
        break;
    }
    default: {
        const int varBord0 = static_cast<int>(bits(reader, 2));
        const int varBord1 = static_cast<int>(bits(reader, 2));
        const int numRel0 = static_cast<int>(bits(reader, 2));
        const int numRel1 = static_cast<int>(bits(reader, 2));
        const int n = numRel0 + numRel1 + 1;
        if (n > kMaxEnvelopes)
            return 0;
        info->nEnvelopes = n;
        info->borders[0] = varBord0;
        for (int i = 0; i < numRel0; ++i)
            info->borders[i + 1] = info->borders[i] + 2 * static_cast<int>(bits(reader, 2)) + 2;
        info->borders[n] = slots + varBord1;
        for (int i = 0; i < numRel1; ++i)
            info->borders[n - 1 - i] = info->borders[n - i] - (2 * static_cast<int>(bits(reader, 2)) + 2);
        pointer = static_cast<int>(bits(reader, pointerBits(n)));
        if (pointer > n)
            return 0;
        info->tranEnv = pointer == 0 ? -1 : n + 1 - pointer;
        for (int e = 0; e < n; ++e)
            info->freqRes[e] = static_cast<int>(bits(reader, 1));
        info->bordersNoise[1] = pointer > 1 ? info->borders[info->tranEnv] : info->borders[n - 1];
        break;
    }
    }
    info->nNoiseEnvelopes = info->nEnvelopes > 1 ? 2 : 1;
    info->bordersNoise[0] = info->borders[0];
    if (info->nEnvelopes == 1)
        info->bordersNoise[1] = info->borders[1];
    info->bordersNoise[info->nNoiseEnvelopes] = info->borders[info->nEnvelopes];
    return 1;
}

void SbrFrame_ParseDtdf(SbrFrameData* frame, KsvBitReader* reader)
{
    for (int e = 0; e < frame->frameInfo.nEnvelopes; ++e)
        frame->domainVec[e] = static_cast<std::uint8_t>(bits(reader, 1));
    for (int e = 0; e < frame->frameInfo.nNoiseEnvelopes; ++e)
        frame->domainVecNoise[e] = static_cast<std::uint8_t>(bits(reader, 1));
}

namespace {

void parseInvf(SbrFrameData* frame, const SbrHeaderData* header, KsvBitReader* reader)
{
    for (int i = 0; i < header->numInvfBands; ++i)
        frame->invfMode[i] = static_cast<int>(bits(reader, 2));
}

} // namespace

int SbrFrame_ParseEnvelope(SbrFrameData* frame, const SbrHeaderData* header, KsvBitReader* reader)
{
    const SbrFrameInfo& info = frame->frameInfo;
    frame->ampResolutionFrame = (info.frameClass == kFixFix && info.nEnvelopes == 1) ? 0 : header->ampResolution;
    const bool balance = frame->coupling == 2;
    const bool coarse = frame->ampResolutionFrame == 1;
    const int startBits = (coarse ? 6 : 7) - (balance ? 1 : 0);
    int total = 0;
    for (int e = 0; e < info.nEnvelopes; ++e)
        total += header->numSfb[info.freqRes[e]];
    if (total > kMaxScaleFactors)
        return 0;
    frame->nScaleFactors = total;
    HuffmanTree timeTree, freqTree;
    if (balance) {
        timeTree = coarse ? kTHuffmanEnvBal30 : kTHuffmanEnvBal15;
        freqTree = coarse ? kFHuffmanEnvBal30 : kFHuffmanEnvBal15;
    } else {
        timeTree = coarse ? kTHuffmanEnv30 : kTHuffmanEnv15;
        freqTree = coarse ? kFHuffmanEnv30 : kFHuffmanEnv15;
    }
    const int shift = balance ? 1 : 0;
    int index = 0;
    for (int e = 0; e < info.nEnvelopes; ++e) {
        const int bands = header->numSfb[info.freqRes[e]];
        for (int b = 0; b < bands; ++b) {
            int value;
            if (frame->domainVec[e] == 0 && b == 0)
                value = static_cast<int>(bits(reader, startBits));
            else
                value = SbrHuffman_Decode(frame->domainVec[e] == 0 ? freqTree : timeTree, reader);
            frame->iEnvelope[index++] = static_cast<std::int16_t>(value * (1 << shift));
        }
    }
    return 1;
}

void SbrFrame_ParseNoise(SbrFrameData* frame, const SbrHeaderData* header, KsvBitReader* reader)
{
    const bool balance = frame->coupling == 2;
    const HuffmanTree timeTree = balance ? kTHuffmanNoiseBal30 : kTHuffmanNoise30;
    const HuffmanTree freqTree = balance ? kFHuffmanEnvBal30 : kFHuffmanEnv30;
    const int shift = balance ? 1 : 0;
    int index = 0;
    for (int e = 0; e < frame->frameInfo.nNoiseEnvelopes; ++e) {
        for (int b = 0; b < header->numNoiseBands; ++b) {
            int value;
            if (frame->domainVecNoise[e] == 0 && b == 0)
                value = static_cast<int>(bits(reader, 5));
            else
                value = SbrHuffman_Decode(frame->domainVecNoise[e] == 0 ? freqTree : timeTree, reader);
            frame->noiseLevel[index++] = static_cast<std::int16_t>(value * (1 << shift));
        }
    }
}

void SbrFrame_ParseAddHarmonic(SbrFrameData* frame, const SbrHeaderData* header, KsvBitReader* reader)
{
    std::memset(frame->addHarmonic, 0, sizeof(frame->addHarmonic));
    if (bits(reader, 1) == 0)
        return;
    for (int b = 0; b < header->numSfb[1]; ++b)
        frame->addHarmonic[b] = static_cast<std::uint8_t>(bits(reader, 1));
}

int SbrFrame_ParseExtendedData(SbrHeaderData* header, KsvBitReader* reader, PsDecoder* ps)
{
    if (bits(reader, 1) == 0)
        return 1;
    int size = static_cast<int>(bits(reader, 4));
    if (size == 15)
        size += static_cast<int>(bits(reader, 8));
    int count = 8 * size;
    const int valid = KsvTools_BitReaderGetValidBits(reader);
    if (valid < count) {
        header->frameError = true;
        count = std::max(valid, 0);
    }
    bool psParsed = false;
    while (count > 7) {
        const int id = static_cast<int>(bits(reader, 2));
        count -= 2;
        // The first parametric-stereo extension of a frame, and later ones once a header has come.
        if (id == kExtensionIdPs && ps != nullptr && (!psParsed || ps->headerSeen != 0)) {
            psParsed = true;
            count -= Ps_Parse(ps, reader, count);
        } else {
            KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(8 * (count / 8)));
            count %= 8;
        }
    }
    if (count < 0) {
        header->frameError = true;
        return 0;
    }
    KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(count));
    return 1;
}

int SbrHuffman_Decode(const std::int8_t (*tree)[2], KsvBitReader* reader)
{
    int index = 0;
    for (;;) {
        index = tree[index][bits(reader, 1)];
        if (index < 0)
            return index + 64;
    }
}

void SbrHeader_SetDefaults(SbrHeaderData* header, int factor, int coreSampleRate, int coreFrameLength,
                           int audioObjectType)
{
    *header = SbrHeaderData{};
    const bool lowDelay = audioObjectType == kLowDelayObjectType;
    header->timeStep = lowDelay ? 1 : kTimeStep;
    header->startFreq = coreSampleRate > 24000 ? 7 : 5;
    header->stopFreq = coreSampleRate > 24000 ? 3 : 0;
    header->sbrSampleRate = factor * coreSampleRate;
    header->overlapSlots = lowDelay ? 0 : kOverlapSlots;
    header->numberTimeSlots = coreFrameLength >> (header->timeStep + 4);
    header->lowDelay = lowDelay;
    header->extraBits = audioObjectType == 20 || audioObjectType == 143 || audioObjectType == 146;
}

int SbrHeader_Parse(SbrHeaderData* header, KsvBitReader* reader, int elementId)
{
    const SbrHeaderData old = *header;
    header->ampResolution = static_cast<int>(bits(reader, 1));
    header->startFreq = static_cast<int>(bits(reader, 4));
    header->stopFreq = static_cast<int>(bits(reader, 4));
    header->xoverBand = static_cast<int>(bits(reader, 3));
    bits(reader, 2);
    const bool extra1 = bits(reader, 1) != 0;
    const bool extra2 = bits(reader, 1) != 0;
    header->headerChannels = elementId == 1 ? 2 : 1;
    if (extra1) {
        header->freqScale = static_cast<int>(bits(reader, 2));
        header->alterScale = static_cast<int>(bits(reader, 1));
        header->noiseBands = static_cast<int>(bits(reader, 2));
    } else {
        header->freqScale = 2;
        header->alterScale = 1;
        header->noiseBands = 2;
    }
    if (extra2) {
        header->limiterBands = static_cast<int>(bits(reader, 2));
        header->limiterGains = static_cast<int>(bits(reader, 2));
        header->interpolFreq = static_cast<int>(bits(reader, 1));
        header->smoothingMode = static_cast<int>(bits(reader, 1));
    } else {
        header->limiterBands = 2;
        header->limiterGains = 2;
        header->interpolFreq = 1;
        header->smoothingMode = 1;
    }
    const bool same = old.status == kHeaderRunning && old.startFreq == header->startFreq &&
                      old.stopFreq == header->stopFreq && old.xoverBand == header->xoverBand &&
                      old.freqScale == header->freqScale && old.alterScale == header->alterScale &&
                      old.noiseBands == header->noiseBands;
    return same ? 0 : 1;
}

std::uint32_t SbrCrc_Update(std::uint32_t crc, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        const std::uint32_t bit = (value >> i) & 1u;
        const std::uint32_t top = (crc & kCrcTopBit) != 0 ? 1u : 0u;
        crc <<= 1;
        if (top != bit)
            crc ^= kCrcPolynomial;
    }
    return crc;
}

int SbrCrc_Divide(int value, int divisor, int* remainder)
{
    int quotient = 0;
    int rest = value;
    if (divisor > 0) {
        for (int shift = 30; shift >= 0; --shift) {
            if ((rest >> shift) >= divisor) {
                rest -= divisor << shift;
                quotient |= 1 << shift;
            }
        }
    }
    *remainder = rest;
    return quotient;
}

std::uint32_t SbrCrc_Compute(KsvBitReader* reader, int count)
{
    int tail = 0;
    const int words = SbrCrc_Divide(count, 16, &tail);
    std::uint32_t crc = 0;
    for (int i = 0; i < words; ++i)
        crc = SbrCrc_Update(crc, bits(reader, 16), 16);
    crc = SbrCrc_Update(crc, bits(reader, tail), tail);
    return crc & kKsvBitMask[kCrcBits];
}

int SbrCrc_Check(KsvBitReader* reader, int payloadBits)
{
    const std::uint32_t expected = bits(reader, kCrcBits);
    const int valid = KsvTools_BitReaderGetValidBits(reader);
    if (valid <= 0)
        return 0;
    const int n = std::max(std::min(payloadBits - kCrcBits, valid), 0);
    const std::uint32_t crc = SbrCrc_Compute(reader, n);
    KsvTools_BitReaderPushBack(reader, static_cast<std::uint32_t>(n));
    return crc == expected ? 1 : 0;
}

int SbrFrame_CheckGrid(const SbrFrameInfo* info, int slots)
{
    const int n = info->nEnvelopes;
    if (n < 1 || n > kMaxEnvelopes || info->nNoiseEnvelopes > kMaxNoiseEnvelopes || info->nNoiseEnvelopes < 1)
        return 0;
    if (slots != 15 && slots != 16)
        return 0;
    if (info->borders[0] >= info->borders[n] || info->borders[0] > 3 || info->borders[n] < slots ||
        info->borders[n] > slots + 3)
        return 0;
    for (int e = 0; e < n; ++e) {
        if (info->borders[e] >= info->borders[e + 1])
            return 0;
    }
    if (info->tranEnv > n || (n == 1 && info->nNoiseEnvelopes > 1))
        return 0;
    const int last = info->nNoiseEnvelopes;
    if (info->bordersNoise[0] != info->borders[0] || info->bordersNoise[last] != info->borders[n])
        return 0;
    for (int e = 0; e < last; ++e) {
        if (info->bordersNoise[e] >= info->bordersNoise[e + 1])
            return 0;
        bool found = false;
        for (int i = 0; i < n; ++i)
            found = found || info->borders[i] == info->bordersNoise[e];
        if (!found)
            return 0;
    }
    return 1;
}

int SbrFrame_ParseSingle(SbrHeaderData* header, SbrFrameData* frame, KsvBitReader* reader, PsDecoder* ps)
{
    frame->coupling = 0;
    // bs_data_extra: reserved bits, four more and then one more with the extra bits of some object types.
    if (bits(reader, 1) != 0) {
        bits(reader, 4);
        if (header->extraBits)
            bits(reader, 4);
    }
    if (header->extraBits)
        bits(reader, 1);
    if (SbrFrame_ParseGrid(&frame->frameInfo, reader, header->numberTimeSlots) == 0 ||
        SbrFrame_CheckGrid(&frame->frameInfo, header->numberTimeSlots) == 0)
        return 0;
    SbrFrame_ParseDtdf(frame, reader);
    if (frame->domainVec[0] == 0)
        header->frameError = false;
    parseInvf(frame, header, reader);
    if (SbrFrame_ParseEnvelope(frame, header, reader) == 0)
        return 0;
    SbrFrame_ParseNoise(frame, header, reader);
    SbrFrame_ParseAddHarmonic(frame, header, reader);
    return SbrFrame_ParseExtendedData(header, reader, ps);
}

int SbrFrame_ParsePair(SbrHeaderData* header, SbrFrameData* frame0, SbrFrameData* frame1, KsvBitReader* reader)
{
    if (bits(reader, 1) != 0) {
        bits(reader, 4);
        bits(reader, 4);
    }
    if (header->headerChannels != 2) {
        header->status = kHeaderWaiting;
        return 0;
    }
    const bool coupled = bits(reader, 1) != 0;
    frame0->coupling = coupled ? 1 : 0;
    frame1->coupling = coupled ? 2 : 0;
    if (SbrFrame_ParseGrid(&frame0->frameInfo, reader, header->numberTimeSlots) == 0 ||
        SbrFrame_CheckGrid(&frame0->frameInfo, header->numberTimeSlots) == 0)
        return 0;
    if (coupled) {
        frame1->frameInfo = frame0->frameInfo;
    } else if (SbrFrame_ParseGrid(&frame1->frameInfo, reader, header->numberTimeSlots) == 0 ||
               SbrFrame_CheckGrid(&frame1->frameInfo, header->numberTimeSlots) == 0) {
        return 0;
    }
    SbrFrame_ParseDtdf(frame0, reader);
    SbrFrame_ParseDtdf(frame1, reader);
    if (frame0->domainVec[0] == 0 && frame1->domainVec[0] == 0)
        header->frameError = false;
    parseInvf(frame0, header, reader);
    if (coupled) {
        std::memcpy(frame1->invfMode, frame0->invfMode, sizeof(frame0->invfMode));
        if (SbrFrame_ParseEnvelope(frame0, header, reader) == 0)
            return 0;
        SbrFrame_ParseNoise(frame0, header, reader);
        if (SbrFrame_ParseEnvelope(frame1, header, reader) == 0)
            return 0;
        SbrFrame_ParseNoise(frame1, header, reader);
    } else {
        parseInvf(frame1, header, reader);
        if (SbrFrame_ParseEnvelope(frame0, header, reader) == 0 || SbrFrame_ParseEnvelope(frame1, header, reader) == 0)
            return 0;
        SbrFrame_ParseNoise(frame0, header, reader);
        SbrFrame_ParseNoise(frame1, header, reader);
    }
    SbrFrame_ParseAddHarmonic(frame0, header, reader);
    SbrFrame_ParseAddHarmonic(frame1, header, reader);
    return SbrFrame_ParseExtendedData(header, reader, nullptr);
}

} // namespace codec::sbr
