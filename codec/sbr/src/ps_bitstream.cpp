// Parametric-stereo bit stream (ISO/IEC 14496-3, 8.4.2, ps_data without the IPD/OPD extension) and the
// decoding of the transmitted IID and ICC indices into absolute ones per envelope.

#include <algorithm>
#include <cstring>

#include "ps_decoder.h"
#include "ps_tables.h"
#include "sbr_huffman_tables.h"

namespace codec::sbr {
namespace {

std::uint32_t bits(KsvBitReader* reader, int n)
{
    return KsvTools_BitReaderReadBits(reader, static_cast<std::uint32_t>(n));
}

/// Truncating division by 3 as a multiplication with 0x55555556, keeping the high word.
int divideBy3(int x)
{
    const auto q = static_cast<int>((static_cast<std::int64_t>(x) * 0x55555556) >> 32);
    return q + (x < 0 ? 1 : 0);
}

int iidLimit(const PsDecoder* ps)
{
    return ps->iidFine != 0 ? 15 : 7;
}

/// Envelope borders in QMF slots (borders[0] = 0, borders[numEnv] = the end of the last envelope).
void settleBorders(PsDecoder* ps)
{
    const int slots = ps->numSlots;
    ps->borders[0] = 0;
    if (ps->frameClass == 0) {
        for (int i = 1; i < ps->numEnv; ++i)
            ps->borders[i] = static_cast<std::uint8_t>(i * slots / ps->numEnv);
        ps->borders[ps->numEnv] = static_cast<std::uint8_t>(slots);
        return;
    }
    if (ps->borders[ps->numEnv] < slots && ps->numEnv < kMaxPsEnvelopes) {
        // The last parameters hold to the end of the frame.
        const int last = ps->numEnv - 1;
        std::memcpy(ps->iid[last + 1], ps->iid[last], kMaxParams);
        std::memcpy(ps->icc[last + 1], ps->icc[last], kMaxParams);
        ++ps->numEnv;
        ps->borders[ps->numEnv] = static_cast<std::uint8_t>(slots);
    }
    for (int i = 1; i < ps->numEnv; ++i) {
        const int border = std::max(std::min<int>(ps->borders[i], slots + i - ps->numEnv), ps->borders[i - 1] + 1);
        ps->borders[i] = static_cast<std::uint8_t>(border);
    }
}

/// One envelope's vector in the 20-band layout of the parameter block.
void copyTo20(const std::int8_t* in, int bandMode, std::int8_t* out)
{
    std::memcpy(out, in, kMaxParams);
    if (bandMode == 2)
        Ps_Map34To20(out, kMaxParams);
}

} // namespace

int PsHuffman_Decode(const std::int8_t (*tree)[2], KsvBitReader* reader, int* bitCount)
{
    int index = 0;
    int count = 0;
    do {
        index = tree[index][bits(reader, 1)];
        ++count;
    } while (index >= 0);
    if (bitCount != nullptr)
        *bitCount += count;
    return index + 64;
}

int Ps_Parse(PsDecoder* ps, KsvBitReader* reader, int bitsAvailable)
{
    if (ps == nullptr)
        return 0;
    const std::int32_t start = KsvTools_BitReaderGetValidBits(reader);
    const auto consumed = [&] { return static_cast<int>(start - KsvTools_BitReaderGetValidBits(reader)); };
    if (bits(reader, 1) != 0) {
        ps->headerSeen = 1;
        ps->enableIid = static_cast<std::uint8_t>(bits(reader, 1));
        if (ps->enableIid != 0)
            ps->iidMode = static_cast<std::uint8_t>(bits(reader, 3));
        ps->enableIcc = static_cast<std::uint8_t>(bits(reader, 1));
        if (ps->enableIcc != 0)
            ps->iccMode = static_cast<std::uint8_t>(bits(reader, 3));
        ps->enableExt = static_cast<std::uint8_t>(bits(reader, 1));
    }
    ps->frameClass = static_cast<std::uint8_t>(bits(reader, 1));
    const int index = static_cast<int>(bits(reader, 2));
    ps->numEnv = static_cast<std::uint8_t>(ps->frameClass == 0 ? kFixedEnvelopes[index] : index + 1);
    if (ps->frameClass == 1) {
        for (int e = 1; e <= ps->numEnv; ++e)
            ps->borders[e] = static_cast<std::uint8_t>(bits(reader, 5) + 1);
    }
    if (ps->iidMode > 5 || ps->iccMode > 5) {
        // Reserved modes: the frame's parameters are dropped and the previous ones hold.
        ps->newData = 0;
        while (bitsAvailable - consumed() >= 8)
            bits(reader, 8);
        return consumed();
    }
    ps->iidFine = ps->iidMode >= 3 ? 1 : 0;
    ps->iidBandMode = static_cast<std::uint8_t>(ps->iidMode % 3);
    ps->iccBandMode = static_cast<std::uint8_t>(ps->iccMode % 3);
    if (ps->enableIid != 0) {
        const int count = kNumParams[ps->iidBandMode];
        for (int e = 0; e < ps->numEnv; ++e) {
            ps->iidDt[e] = static_cast<std::uint8_t>(bits(reader, 1));
            const bool fine = ps->iidFine != 0;
            HuffmanTree tree =
                ps->iidDt[e] != 0 ? (fine ? kPsIidDtFine : kPsIidDtCoarse) : (fine ? kPsIidDfFine : kPsIidDfCoarse);
            for (int b = 0; b < count; ++b)
                ps->iid[e][b] = static_cast<std::int8_t>(PsHuffman_Decode(tree, reader, nullptr));
        }
    }
    if (ps->enableIcc != 0) {
        const int count = kNumParams[ps->iccBandMode];
        for (int e = 0; e < ps->numEnv; ++e) {
            ps->iccDt[e] = static_cast<std::uint8_t>(bits(reader, 1));
            HuffmanTree tree = ps->iccDt[e] != 0 ? kPsIccDt : kPsIccDf;
            for (int b = 0; b < count; ++b)
                ps->icc[e][b] = static_cast<std::int8_t>(PsHuffman_Decode(tree, reader, nullptr));
        }
    }
    if (ps->enableExt != 0) {
        int size = static_cast<int>(bits(reader, 4));
        if (size == 15)
            size += static_cast<int>(bits(reader, 8));
        for (int i = 0; i < size; ++i)
            bits(reader, 8);
    }
    ps->newData = 1;
    return consumed();
}

void Ps_DeltaDecode(std::int8_t* indices, int enabled, const std::int8_t* reference, int timeDelta, int count,
                    int stride, int minimum, int maximum)
{
    if (enabled == 0) {
        std::memset(indices, 0, static_cast<std::size_t>(count) * static_cast<std::size_t>(stride));
        return;
    }
    for (int i = 0; i < count; ++i) {
        int v = indices[i];
        if (timeDelta != 0)
            v += reference[i * stride];
        else if (i > 0)
            v += indices[i - 1];
        indices[i] = static_cast<std::int8_t>(std::clamp(v, minimum, maximum));
    }
    if (stride == 2) {
        for (int i = count - 1; i >= 0; --i) {
            indices[2 * i + 1] = indices[i];
            indices[2 * i] = indices[i];
        }
    }
}

void Ps_Map34To20(std::int8_t* v, int count)
{
    if (count < kMaxParams)
        return;
    std::int8_t out[kParBands];
    const auto half = [&](int a, int b) { return static_cast<std::int8_t>((v[a] + v[b]) / 2); };
    out[0] = static_cast<std::int8_t>(divideBy3(2 * v[0] + v[1]));
    out[1] = static_cast<std::int8_t>(divideBy3(v[1] + 2 * v[2]));
    out[2] = static_cast<std::int8_t>(divideBy3(2 * v[3] + v[4]));
    out[3] = static_cast<std::int8_t>(divideBy3(v[4] + 2 * v[5]));
    out[4] = half(6, 7);
    out[5] = half(8, 9);
    out[6] = v[10];
    out[7] = v[11];
    out[8] = half(12, 13);
    out[9] = half(14, 15);
    out[10] = v[16];
    out[11] = v[17];
    out[12] = v[18];
    out[13] = v[19];
    out[14] = half(20, 21);
    out[15] = half(22, 23);
    out[16] = half(24, 25);
    out[17] = half(26, 27);
    out[18] = static_cast<std::int8_t>((v[28] + v[29] + v[30] + v[31]) / 4);
    out[19] = half(32, 33);
    std::memcpy(v, out, sizeof(out));
}

void Ps_DecodeParameters(PsDecoder* ps)
{
    if (ps->params == nullptr)
        ps->params = &ps->paramStorage;
    if (ps->newData == 0 || ps->headerSeen == 0)
        ps->numEnv = 0;
    const int numIid = kNumParams[ps->iidBandMode];
    const int numIcc = kNumParams[ps->iccBandMode];
    const int iidStride = ps->iidBandMode == 0 ? 2 : 1;
    const int iccStride = ps->iccBandMode == 0 ? 2 : 1;
    const int limit = iidLimit(ps);
    for (int e = 0; e < ps->numEnv; ++e) {
        Ps_DeltaDecode(ps->iid[e], ps->enableIid, e > 0 ? ps->iid[e - 1] : ps->prevIid, ps->iidDt[e], numIid, iidStride,
                       -limit, limit);
        Ps_DeltaDecode(ps->icc[e], ps->enableIcc, e > 0 ? ps->icc[e - 1] : ps->prevIcc, ps->iccDt[e], numIcc, iccStride,
                       0, 7);
    }
    if (ps->numEnv == 0) {
        // One envelope over the frame that holds the previous values.
        if (ps->enableIid != 0)
            std::memcpy(ps->iid[0], ps->prevIid, kMaxParams);
        else
            std::memset(ps->iid[0], 0, kMaxParams);
        if (ps->enableIcc != 0)
            std::memcpy(ps->icc[0], ps->prevIcc, kMaxParams);
        else
            std::memset(ps->icc[0], 0, kMaxParams);
        ps->numEnv = 1;
        ps->frameClass = 0;
    }
    std::memcpy(ps->prevIid, ps->iid[ps->numEnv - 1], kMaxParams);
    std::memcpy(ps->prevIcc, ps->icc[ps->numEnv - 1], kMaxParams);
    ps->newData = 0;
    settleBorders(ps);
    for (int e = 0; e < ps->numEnv; ++e) {
        copyTo20(ps->iid[e], ps->iidBandMode, ps->params->iid[e]);
        copyTo20(ps->icc[e], ps->iccBandMode, ps->params->icc[e]);
    }
}

void Ps_DecodeParameters(PsDecoder* ps, int slots)
{
    ps->numSlots = static_cast<std::uint8_t>(std::clamp(slots, 1, 32));
    Ps_DecodeParameters(ps);
}

bool PsDecoder_HasNewData(const PsDecoder* ps)
{
    return ps->newData != 0;
}

bool PsDecoder_WasActive(const PsDecoder* ps)
{
    return ps->active != 0;
}

void PsDecoder_ClearAfterError(PsDecoder* ps)
{
    ps->newData = 0;
    ps->headerSeen = 0;
}

void PsDecoder_MarkRestart(PsDecoder* ps)
{
    ps->restartState = 1;
    ps->active = 0;
}

} // namespace codec::sbr
