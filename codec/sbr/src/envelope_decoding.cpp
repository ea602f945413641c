// SBR envelope and noise-floor decoding: delta decoding, dequantisation and the level/balance form of a
// coupled pair (ISO/IEC 14496-3, 4.6.18.3.5), with the concealment of missing or bad frames. The results
// are packed levels (envelope_decoding.h).

#include "envelope_decoding.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"

namespace codec::sbr {
namespace {

constexpr int kNoiseMax = 35;
constexpr int kPanOffset = 12;
constexpr std::int32_t kHalf = 0x4000;      ///< 0.5 in Q15
constexpr std::int32_t kSqrtHalf = 0x5A82;  ///< 0.7071 in Q15
constexpr int kEnvelopeExponentOffset = 23; ///< field of 0.5 x 2^(v + 7) = 64 x 2^v
constexpr int kNoiseExponentOffset = -19;   ///< field of 0.5 x 2^(7 - q) = 2^(6 - q)
constexpr int kBalanceBias = 34;            ///< a balance channel's field - 34: exponent of 2^(v - 12)
constexpr int kLevelBias = 15;              ///< a level channel's field - 15: exponent of 2^(v + 7)
constexpr std::int32_t kRoundTenBits = 32;

/// 2^23 / (257 + k): the reciprocal of a 9-bit denominator 1.k, taken at the top of its step.
constexpr std::array<std::int32_t, 256> kReciprocal = [] {
    std::array<std::int32_t, 256> t{};
    for (int k = 0; k < 256; ++k)
        t[static_cast<std::size_t>(k)] = (1 << 23) / (257 + k);
    return t;
}();

int envelopeLimit(int ampResolution)
{
    return ampResolution == 1 ? 35 : 70;
}

/// Q15 mantissa and exponent as a packed word: the mantissa normalised and rounded to 10 bits, the
/// exponent biased. A level too small for the field packs as zero, one too large as the largest word.
std::int16_t pack(std::int32_t mantissa, int exponent, int bias)
{
    if (mantissa <= 0)
        return 0;
    while (mantissa < kHalf) {
        mantissa <<= 1;
        --exponent;
    }
    while (mantissa > 0x7FFF) {
        mantissa >>= 1;
        ++exponent;
    }
    mantissa = (mantissa + kRoundTenBits) & kPackedMantissaMask;
    if (mantissa > 0x7FFF) {
        mantissa = kHalf;
        ++exponent;
    }
    int field = exponent + bias;
    if (field < 0)
        return 0;
    if (field > kPackedExponentMask) {
        mantissa = 0x7FC0;
        field = kPackedExponentMask;
    }
    return static_cast<std::int16_t>(mantissa | field);
}

/// Uncoupled noise values q as packed ratios 2^(6 - q).
void packNoise(std::int16_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = static_cast<std::int16_t>(kHalf | ((-values[i] + kNoiseExponentOffset) & kPackedExponentMask));
}

std::int32_t mantissaOf(std::int16_t packed)
{
    return static_cast<std::uint16_t>(packed) & kPackedMantissaMask;
}

int fieldOf(std::int16_t packed)
{
    return static_cast<std::uint16_t>(packed) & kPackedExponentMask;
}

} // namespace

SbrMantExp SbrEnv_AddMantExp(std::int32_t m1, int e1, std::int32_t m2, int e2)
{
    if (e1 < e2) {
        std::swap(m1, m2);
        std::swap(e1, e2);
    }
    // Half the sum in Q31; the smaller operand aligned to the larger exponent.
    const std::int32_t small = KsvFix_Shr(m2 * 65536, std::min(e1 - e2, 31));
    const std::int32_t half = (small >> 1) + m1 * 32768;
    if (half > 0x3FFFFFFF || half < -0x3FFFFFFF)
        return SbrMantExp{half >> 16, e1 + 1};
    return SbrMantExp{m1 + (small >> 16), e1};
}

SbrMantExp SbrEnv_DivideMantExp(std::int32_t denominatorMantissa, std::int32_t numeratorMantissa, int numeratorExponent,
                                int denominatorExponent)
{
    if (numeratorMantissa <= 0)
        return SbrMantExp{};
    if (denominatorMantissa <= 0)
        return SbrMantExp{0x7FFF, 63};
    // The denominator to [0.5, 1) in Q15; its 8 bits below the leading one select the reciprocal.
    const int denominatorNorm = KsvFix_Norm(denominatorMantissa) - 16;
    const std::int32_t d = denominatorMantissa << denominatorNorm;
    // numerator / d x 2^29
    const std::int32_t product = (d & 0x3FFF) == 0
                                     ? (numeratorMantissa & ~1) * 32768
                                     : numeratorMantissa * kReciprocal[static_cast<std::size_t>((d >> 6) & 0xFF)];
    const int productNorm = KsvFix_Norm(product);
    return SbrMantExp{(product << productNorm) >> 16,
                      denominatorNorm + numeratorExponent - productNorm - denominatorExponent + 2};
}

void SbrEnv_ConcealFrame(const SbrHeaderData* header, SbrFrameData* frame, const SbrPrevFrameData* prev)
{
    frame->ampResolutionFrame = prev->ampResPrev;
    frame->coupling = prev->couplingPrev;
    std::memcpy(frame->invfMode, prev->invfModePrev, sizeof(frame->invfMode));
    SbrFrameInfo& info = frame->frameInfo;
    info = SbrFrameInfo{};
    info.nEnvelopes = 1;
    info.nNoiseEnvelopes = 1;
    info.borders[0] = std::clamp(prev->stopPos - header->numberTimeSlots, 0, 3);
    info.borders[1] = header->numberTimeSlots;
    info.bordersNoise[0] = info.borders[0];
    info.bordersNoise[1] = info.borders[1];
    info.freqRes[0] = 1;
    info.tranEnv = -1;
    frame->domainVec[0] = 1;
    frame->domainVecNoise[0] = 1;
    frame->nScaleFactors = header->numSfb[1];
    // The history is in the resolution of the previous frame, which the concealed frame takes over (a
    // single-envelope FIXFIX frame is at 1.5 dB whatever the header says): target and step follow it.
    const bool fine = prev->ampResPrev == 0;
    const int target = (prev->couplingPrev == 2 ? kPanOffset : 0) * (fine ? 2 : 1);
    const int step = fine ? 2 : 1;
    for (int b = 0; b < header->numSfb[1]; ++b)
        frame->iEnvelope[b] = static_cast<std::int16_t>(prev->sfbNrgPrev[b] > target ? -step : step);
    for (int b = 0; b < header->numNoiseBands; ++b)
        frame->noiseLevel[b] = 0;
    std::memset(frame->addHarmonic, 0, sizeof(frame->addHarmonic));
}

void SbrEnv_DeltaDecode(SbrPrevFrameData* prev, const SbrHeaderData* header, SbrFrameData* frame)
{
    const int offset = 2 * header->numSfb[0] - header->numSfb[1];
    int index = 0;
    for (int e = 0; e < frame->frameInfo.nEnvelopes; ++e) {
        const int res = frame->frameInfo.freqRes[e];
        const int bands = header->numSfb[res];
        for (int b = 0; b < bands; ++b) {
            const int history = res == 1 ? b : (b < offset ? b : 2 * b - offset);
            int value = frame->iEnvelope[index + b];
            if (frame->domainVec[e] != 0)
                value += prev->sfbNrgPrev[history];
            else if (b > 0)
                value += frame->iEnvelope[index + b - 1];
            value = std::clamp(value, -32768, 32767);
            frame->iEnvelope[index + b] = static_cast<std::int16_t>(value);
            if (res == 1 || b < offset) {
                prev->sfbNrgPrev[b] = static_cast<std::int16_t>(value);
            } else {
                prev->sfbNrgPrev[history] = static_cast<std::int16_t>(value);
                if (history + 1 < kMaxHighBands)
                    prev->sfbNrgPrev[history + 1] = static_cast<std::int16_t>(value);
            }
        }
        index += bands;
    }
}

bool SbrEnv_CheckRange(const SbrHeaderData* header, const SbrFrameData* frame, SbrPrevFrameData* prev)
{
    const int limit = envelopeLimit(frame->ampResolutionFrame);
    bool ok = true;
    for (int i = 0; i < frame->nScaleFactors; ++i)
        ok = ok && frame->iEnvelope[i] >= 0 && frame->iEnvelope[i] <= limit;
    for (int b = 0; b < header->numSfb[1]; ++b)
        prev->sfbNrgPrev[b] = static_cast<std::int16_t>(std::clamp<int>(prev->sfbNrgPrev[b], 0, limit));
    return ok;
}

void SbrEnv_AdjustFirstEnvelope(const SbrHeaderData* header, SbrFrameData* frame, const SbrPrevFrameData* prev)
{
    SbrFrameInfo& info = frame->frameInfo;
    const int a = info.borders[1];
    const int b = info.borders[0];
    const int p = prev->stopPos - header->numberTimeSlots;
    if (a - p <= 0 || p < 0 || p == b)
        return;
    info.borders[0] = p;
    info.bordersNoise[0] = p;
    if (frame->coupling == 2)
        return;
    // log2((a - b) / (a - p)) in Q12 (the table's Q25 difference), down by 13 - ampResolutionFrame bits.
    const std::int32_t octaves = (KsvTools_FixLog2Int(a - b) - KsvTools_FixLog2Int(a - p)) >> 13;
    const int add = octaves >> (13 - frame->ampResolutionFrame);
    // A frequency-coded envelope carries one absolute value and differences: only the absolute value moves,
    // so that every decoded value moves by the same amount.
    const int bands = frame->domainVec[0] != 0 ? header->numSfb[info.freqRes[0]] : 1;
    for (int i = 0; i < bands; ++i)
        frame->iEnvelope[i] = static_cast<std::int16_t>(frame->iEnvelope[i] + add);
}

void SbrEnv_Dequantise(SbrFrameData* frame, int ampResolutionFrame)
{
    const int s = ampResolutionFrame == 1 ? 0 : 1;
    for (int i = 0; i < frame->nScaleFactors; ++i) {
        const int v = frame->iEnvelope[i];
        const std::int32_t mantissa = s == 1 && (v & 1) != 0 ? (kSqrtHalf & kPackedMantissaMask) : kHalf;
        const int field = std::clamp((v >> s) + kEnvelopeExponentOffset, 0, kPackedExponentMask);
        frame->iEnvelope[i] = static_cast<std::int16_t>(mantissa | field);
    }
}

void SbrEnv_ClampNoise(std::int16_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = static_cast<std::int16_t>(std::clamp<int>(values[i], 0, kNoiseMax));
}

void SbrEnv_DecodeChannel(SbrHeaderData* header, SbrFrameData* frame, SbrPrevFrameData* prev,
                          const SbrPrevFrameData* other)
{
    if (!header->prevFrameError && header->frameError) {
        SbrEnv_ConcealFrame(header, frame, prev);
        SbrEnv_DeltaDecode(prev, header, frame);
        SbrEnv_Dequantise(frame, frame->ampResolutionFrame);
        return;
    }
    // A frame that does not continue the previous one in time is concealed.
    if (!header->prevFrameError && !header->frameError &&
        frame->frameInfo.borders[0] != prev->stopPos - header->numberTimeSlots)
        header->frameError = true;
    if (header->frameError) {
        SbrEnv_ConcealFrame(header, frame, prev);
        SbrEnv_DeltaDecode(prev, header, frame);
    } else {
        if (header->prevFrameError)
            SbrEnv_AdjustFirstEnvelope(header, frame, prev);
        if (frame->coupling != prev->couplingPrev) {
            for (int b = 0; b < header->numSfb[1]; ++b) {
                if (prev->couplingPrev == 2 && other != nullptr)
                    prev->sfbNrgPrev[b] = other->sfbNrgPrev[b];
                else if (frame->coupling == 1 && other != nullptr)
                    prev->sfbNrgPrev[b] = static_cast<std::int16_t>((prev->sfbNrgPrev[b] + other->sfbNrgPrev[b]) >> 1);
                else if (frame->coupling == 2)
                    prev->sfbNrgPrev[b] = kPanOffset;
            }
        }
        std::int16_t saved[kMaxHighBands];
        std::memcpy(saved, prev->sfbNrgPrev, sizeof(saved));
        SbrEnv_DeltaDecode(prev, header, frame);
        if (!SbrEnv_CheckRange(header, frame, prev)) {
            header->frameError = true;
            std::memcpy(prev->sfbNrgPrev, saved, sizeof(saved));
            SbrEnv_DecodeChannel(header, frame, prev, other);
            return;
        }
    }
    SbrEnv_Dequantise(frame, frame->ampResolutionFrame);
}

void SbrEnv_DecodeNoise(SbrFrameData* frame, const SbrHeaderData* header, SbrPrevFrameData* prev)
{
    const int q = header->numNoiseBands;
    for (int e = 0; e < frame->frameInfo.nNoiseEnvelopes; ++e) {
        std::int16_t* values = frame->noiseLevel + e * q;
        const std::int16_t* reference = e == 0 ? prev->prevNoiseLevel : frame->noiseLevel;
        for (int b = 0; b < q; ++b) {
            int value = values[b];
            if (frame->domainVecNoise[e] != 0)
                value += reference[b];
            else if (b > 0)
                value += values[b - 1];
            values[b] = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
        }
    }
    const int count = q * frame->frameInfo.nNoiseEnvelopes;
    SbrEnv_ClampNoise(frame->noiseLevel, count);
    std::memcpy(prev->prevNoiseLevel, frame->noiseLevel + (frame->frameInfo.nNoiseEnvelopes - 1) * q,
                sizeof(std::int16_t) * static_cast<unsigned>(q));
    if (frame->coupling == 0)
        packNoise(frame->noiseLevel, count);
}

void SbrEnv_Uncouple(const SbrHeaderData* header, SbrFrameData* level, SbrFrameData* balance)
{
    // Right = level / (1 + balance), left = right x balance (ISO/IEC 14496-3, 4.6.18.3.5).
    for (int i = 0; i < level->nScaleFactors; ++i) {
        const std::int32_t mB = mantissaOf(balance->iEnvelope[i]);
        const int eB = fieldOf(balance->iEnvelope[i]) - kBalanceBias;
        const SbrMantExp denominator = SbrEnv_AddMantExp(mB, eB, kHalf, 1);
        const SbrMantExp q = SbrEnv_DivideMantExp(denominator.mantissa, mantissaOf(level->iEnvelope[i]),
                                                  fieldOf(level->iEnvelope[i]) - kLevelBias, denominator.exponent);
        balance->iEnvelope[i] = pack(q.mantissa, q.exponent, kPackedEnvelopeBias);
        level->iEnvelope[i] = pack((q.mantissa * mB * 2) >> 16, q.exponent + eB, kPackedEnvelopeBias);
    }
    const int count = header->numNoiseBands * level->frameInfo.nNoiseEnvelopes;
    for (int i = 0; i < count; ++i) {
        const int a = level->noiseLevel[i];
        const int b = balance->noiseLevel[i];
        const SbrMantExp denominator = SbrEnv_AddMantExp(kHalf, b - 11, kHalf, 1);
        const SbrMantExp q = SbrEnv_DivideMantExp(denominator.mantissa, kHalf, 8 - a, denominator.exponent);
        balance->noiseLevel[i] = pack(q.mantissa, q.exponent, kPackedNoiseBias);
        level->noiseLevel[i] = pack(q.mantissa, q.exponent + b - kPanOffset, kPackedNoiseBias);
    }
}

void SbrEnv_DecodeElement(SbrHeaderData* header, SbrFrameData* frame0, SbrPrevFrameData* prev0, SbrFrameData* frame1,
                          SbrPrevFrameData* prev1)
{
    const SbrPrevFrameData saved0 = *prev0;
    SbrEnv_DecodeChannel(header, frame0, prev0, prev1);
    SbrEnv_DecodeNoise(frame0, header, prev0);
    if (frame1 != nullptr) {
        const bool errorBefore = header->frameError;
        SbrEnv_DecodeChannel(header, frame1, prev1, &saved0);
        SbrEnv_DecodeNoise(frame1, header, prev1);
        if (header->frameError && !errorBefore) {
            // Both channels conceal together: channel 0 again, envelope and noise.
            *prev0 = saved0;
            SbrEnv_DecodeChannel(header, frame0, prev0, prev1);
            SbrEnv_DecodeNoise(frame0, header, prev0);
        }
    }
    if (frame1 != nullptr && frame0->coupling == 1 && frame1->coupling == 2) {
        SbrEnv_Uncouple(header, frame0, frame1);
        return;
    }
    // A coupling flag without its partner: the noise values stand as they are.
    for (SbrFrameData* frame : {frame0, frame1}) {
        if (frame != nullptr && frame->coupling != 0)
            packNoise(frame->noiseLevel, header->numNoiseBands * frame->frameInfo.nNoiseEnvelopes);
    }
}

} // namespace codec::sbr
