#include "concealment.h"

#include "ksv/fixed_point.h"
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "concealment_tables.h"
#include "inverse_quantiser.h"

namespace codec::aac {
namespace {

constexpr int kComfortNoiseOff = 61;
constexpr std::int32_t kTenthOfAQuarterDecibel = 0x7C5E4E02; ///< 10^(-1/80) in Q31

inline std::int32_t scaleQ15(std::int32_t value, std::int16_t factor)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(value) * factor) >> 15);
}

/// log2 of a band's energy in half-exponent units: 2 x exponent + log2(sum of squares), coarse.
int bandLogEnergy(const std::int32_t* lines, int count, int exponent)
{
    std::uint64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t v = lines[i] >> 8;
        sum += static_cast<std::uint64_t>(v * v);
    }
    if (sum == 0)
        return INT32_MIN / 4;
    return 2 * exponent + 63 - std::countl_zero(sum);
}

/// Multiplies a band by 2^(r/4) with r the base-2 logarithm of the energy ratio in quarter steps.
void scaleBand(std::int32_t* lines, int count, int r)
{
    const int whole = r >> 2;
    const std::int32_t factor = kPow2QuarterQ30[r & 3];
    for (int i = 0; i < count; ++i) {
        const std::int64_t v = (static_cast<std::int64_t>(lines[i]) * factor) >> 30;
        const std::int32_t limited = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -INT32_MAX, INT32_MAX));
        lines[i] = AacDecoder_ShiftSat(limited, whole);
    }
}

/// Rebuilds the lost frame from P (the channel, repeated) and N (in store): each band gets the
/// geometric mean of the two frames' energies.
void AacDecoder_InterpolateBands(ConcealState* state, ChannelStream* channel)
{
    const bool pShort = channel->ics.windowSequence == kEightShort;
    const bool nShort = state->ics.windowSequence == kEightShort;
    if (pShort != nShort) {
        // One frame long, the other short: the long spectrum is output, its bands scaled against a
        // long-band estimate of the nearer short window (long line i reads the window's line i / 8).
        std::int32_t estimate[kFrameLength];
        const std::int32_t* shortWindow = pShort ? channel->spectrum + 7 * kShortLength : state->spectrum;
        const int shortExponent = pShort ? channel->windowExponent[7] : state->exponents[0];
        for (int i = 0; i < kFrameLength; ++i)
            estimate[i] = shortWindow[i / 8];
        if (pShort) {
            // N's long spectrum as a stop window; the store keeps N itself.
            std::memcpy(channel->spectrum, state->spectrum, sizeof(state->spectrum));
            std::memcpy(channel->windowExponent, state->exponents, sizeof(state->exponents));
            channel->ics.windowShape = 0;
            channel->ics.windowSequence = kLongStop;
        } else {
            channel->ics.windowShape = 1;
            channel->ics.windowSequence = kLongStart;
        }
        const BandTable& table = *channel->bands->longBands;
        for (int b = 0; b < table.count; ++b) {
            const int start = table.offsets[b], count = table.offsets[b + 1] - start;
            const int e = bandLogEnergy(channel->spectrum + start, count, channel->windowExponent[0]);
            const int other = bandLogEnergy(estimate + start, count, shortExponent);
            if (e == INT32_MIN / 4)
                continue;
            if (other == INT32_MIN / 4) {
                std::memset(channel->spectrum + start, 0, sizeof(std::int32_t) * count);
                continue;
            }
            scaleBand(channel->spectrum + start, count, std::clamp(other - e, -120, 120));
        }
        return;
    }
    const BandTable& table = AacDecoder_BandTable(channel);
    const int windows = pShort ? 8 : 1;
    const int length = pShort ? kShortLength : kFrameLength;
    for (int w = 0; w < windows; ++w) {
        std::int32_t* p = channel->spectrum + length * w;
        const std::int32_t* n = state->spectrum + length * w;
        for (int b = 0; b < table.count; ++b) {
            const int start = table.offsets[b], count = table.offsets[b + 1] - start;
            const int ep = bandLogEnergy(p + start, count, channel->windowExponent[w]);
            const int en = bandLogEnergy(n + start, count, state->exponents[w]);
            if (ep == INT32_MIN / 4)
                continue;
            if (en == INT32_MIN / 4) {
                std::memset(p + start, 0, sizeof(std::int32_t) * count);
                continue;
            }
            scaleBand(p + start, count, std::clamp(en - ep, -120, 120));
        }
    }
    // Both short: Kaiser-Bessel-derived eight-short; both long: a sine only-long frame, which fits after any
    // long predecessor (a repeated stop frame would open with a short slope on a long one).
    if (pShort) {
        channel->ics.windowShape = 1;
    } else {
        channel->ics.windowShape = 0;
        channel->ics.windowSequence = kOnlyLong;
    }
}

void randomiseSigns(ConcealState* state, ChannelStream* channel)
{
    for (int i = 0; i < kFrameLength; ++i) {
        const int index = state->randomIndex;
        if (((kRandomSignBits[index >> 5] >> (index & 31)) & 1) != 0)
            channel->spectrum[i] = -std::max(channel->spectrum[i], -INT32_MAX);
        state->randomIndex = (index + 1) & 511;
    }
}

int matchFadeOut(const ConcealParams* p, int fadeInIndex)
{
    if (p->fadeOutFrames <= 0)
        return 0;
    const int level = p->fadeIn[std::clamp(fadeInIndex, 0, 15)] / 2;
    int best = 0;
    for (int j = 1; j < p->fadeOutFrames; ++j) {
        if (std::abs(p->fadeOut[j] / 2 - level) < std::abs(p->fadeOut[best] / 2 - level))
            best = j;
    }
    if (p->fadeOut[best] / 2 >= level && best < p->fadeOutFrames - 1)
        ++best;
    return best;
}

int matchFadeIn(const ConcealParams* p, int fadeOutIndex)
{
    if (p->fadeInFrames <= 0)
        return -1;
    const int level = p->fadeOut[std::clamp(fadeOutIndex, 0, 15)] / 2;
    int best = 0;
    for (int j = 1; j < p->fadeInFrames; ++j) {
        if (std::abs(p->fadeIn[j] / 2 - level) < std::abs(p->fadeIn[best] / 2 - level))
            best = j;
    }
    if (p->fadeIn[best] / 2 <= level && best > 0)
        --best;
    return best;
}

void updateState(ConcealState* s, bool outputGood, bool frameGood, bool neighboursGood)
{
    const ConcealParams* p = s->params;
    const bool g = outputGood || neighboursGood;
    if (s->state != kConcealNormal)
        s->count = g ? s->count + 1 : 0;
    switch (s->state) {
    case kConcealNormal:
        if (!g) {
            s->state = kConcealFadingOut;
            s->fadeIndex = 0;
            s->count = 0;
            if (s->fadeIndex >= p->fadeOutFrames)
                s->state = kConcealMuted;
        }
        break;
    case kConcealFadingOut: {
        const int before = s->fadeIndex++;
        if (s->count > p->releaseFrames) {
            s->state = kConcealFadingIn;
            s->fadeIndex = matchFadeIn(p, before);
            if (s->fadeIndex < 0)
                s->state = kConcealNormal;
        } else if (s->fadeIndex >= p->fadeOutFrames) {
            s->state = kConcealMuted;
        }
        break;
    }
    case kConcealMuted:
        if (s->count > p->releaseFrames) {
            s->state = kConcealFadingIn;
            s->fadeIndex = p->fadeInFrames - 1;
            if (s->fadeIndex < 0)
                s->state = kConcealNormal;
        }
        break;
    case kConcealFadingIn: {
        const int before = s->fadeIndex--;
        if (!frameGood && !outputGood) {
            s->state = kConcealFadingOut;
            s->fadeIndex = matchFadeOut(p, before);
            if (s->fadeIndex >= p->fadeOutFrames)
                s->state = kConcealMuted;
        } else if (s->fadeIndex < 0) {
            s->state = kConcealNormal;
        }
        break;
    }
    default:
        s->state = kConcealNormal;
        break;
    }
}

void AacDecoder_SetupComfortNoise(ConcealState* state, ChannelStream* channel, NoiseState* noise)
{
    const int level = state->params->comfortLevel;
    if (level > kComfortNoiseOff)
        return;
    IcsInfo& ics = channel->ics;
    const bool shortBlocks = ics.windowSequence == kEightShort;
    const BandTable& table = AacDecoder_BandTable(channel);
    ics.numGroups = 1;
    ics.groupLength[0] = shortBlocks ? 8 : 1;
    ics.maxSfb = static_cast<std::uint8_t>(table.count);
    ics.numBands = static_cast<std::uint8_t>(table.count);
    const int energy = std::max(0, (shortBlocks ? 82 : 91) - level);
    std::memset(channel->noiseBand, 0, sizeof(channel->noiseBand));
    for (int b = 0; b < table.count; ++b) {
        channel->codebook[b] = kNoiseCodebook;
        channel->noiseBand[b] = 1;
        channel->scaleFactor[b] = static_cast<std::int16_t>(energy);
    }
    channel->noisePresent = true;
    channel->tns.present = false;
    AacDecoder_ApplyPns(channel, 0, nullptr, noise);
    AacDecoder_RescaleSpectrum(channel);
}

void AacDecoder_ConcealInterpolating(ConcealState* s, ChannelStream* channel, NoiseState* noise, bool frameGood)
{
    if (frameGood) {
        std::swap_ranges(channel->spectrum, channel->spectrum + 1024, s->spectrum);
        std::swap_ranges(channel->windowExponent, channel->windowExponent + 8, s->exponents);
        std::swap(channel->ics, s->ics);
    } else {
        std::memcpy(channel->spectrum, s->spectrum, sizeof(s->spectrum));
        std::memcpy(channel->windowExponent, s->exponents, sizeof(s->exponents));
        const std::uint8_t index = channel->ics.samplingFrequencyIndex;
        channel->ics = s->ics;
        channel->ics.samplingFrequencyIndex = index;
    }
    const bool outputGood = s->goodLast != 0;
    const bool neighboursGood = s->goodBeforeLast != 0 && frameGood;
    updateState(s, outputGood, frameGood, neighboursGood);
    if (!outputGood) {
        if (neighboursGood)
            AacDecoder_InterpolateBands(s, channel);
        randomiseSigns(s, channel);
    }
    switch (s->state) {
    case kConcealFadingOut:
    case kConcealFadingIn: {
        const std::int16_t factor = AacDecoder_ConcealOutputLevel(s);
        for (int i = 0; i < kFrameLength; ++i)
            channel->spectrum[i] = scaleQ15(channel->spectrum[i], factor);
        break;
    }
    case kConcealMuted: {
        channel->ics.valid = 0;
        channel->ics.windowShape = s->windowShape;
        const bool afterShort = s->windowSequence == kLongStart || s->windowSequence == kEightShort;
        channel->ics.windowSequence = afterShort ? kLongStop : kOnlyLong;
        s->windowSequence = channel->ics.windowSequence;
        std::memset(channel->spectrum, 0, sizeof(std::int32_t) * 1024);
        std::memset(channel->windowExponent, 0, sizeof(channel->windowExponent));
        AacDecoder_SetupComfortNoise(s, channel, noise);
        break;
    }
    default:
        break;
    }
    if (s->state != kConcealMuted) {
        s->windowShape = channel->ics.windowShape;
        s->windowSequence = channel->ics.windowSequence;
    }
    s->goodBeforeLast = s->goodLast;
    s->goodLast = frameGood ? 1 : 0;
}

} // namespace

std::int16_t AacDecoder_ConcealOutputLevel(const ConcealState* s)
{
    const ConcealParams* p = s->params;
    switch (s->state) {
    case kConcealFadingOut:
        return p->fadeOut[std::clamp(s->fadeIndex, 0, 15)];
    case kConcealFadingIn:
        return p->fadeIn[std::clamp(s->fadeIndex, 0, 15)];
    case kConcealMuted:
        return 0;
    default:
        return kConcealFullLevel;
    }
}

void AacDecoder_ConcealDefaults(ConcealParams* params)
{
    *params = ConcealParams{};
    std::int32_t factor = 23170;
    for (int i = 0; i < 16; ++i) {
        params->fadeOut[i] = static_cast<std::int16_t>(factor);
        params->fadeIn[i] = static_cast<std::int16_t>(factor);
        factor = (factor * 46340) >> 16;
    }
}

void AacDecoder_ConcealReset(ConcealState* state, const ConcealParams* params)
{
    state->params = params;
    std::memset(state->spectrum, 0, sizeof(state->spectrum));
    std::memset(state->exponents, 0, sizeof(state->exponents));
    const std::uint8_t index = state->ics.samplingFrequencyIndex;
    state->ics = IcsInfo{};
    state->ics.samplingFrequencyIndex = index;
    state->randomIndex = 0;
    state->fadeIndex = 0;
    state->count = 0;
    state->windowShape = 0;
    state->windowSequence = kOnlyLong;
    state->state = kConcealNormal;
    state->goodBeforeLast = 1;
    state->goodLast = 1;
}

int AacDecoder_SetConcealParams(ConcealParams* params, int method, int fadeOut, int fadeIn, int release,
                                int comfortLevel)
{
    if (params == nullptr)
        return 0x2001;
    const auto ok = [](int value, int low, int high) {
        return value == kConcealUnchanged || (value >= low && value <= high);
    };
    if (!(method == kConcealUnchanged || method == kConcealMute || method == kConcealInterpolate) ||
        !ok(fadeOut, 0, 15) || !ok(fadeIn, 0, 15) || !ok(release, 0, 31) || !ok(comfortLevel, 0, 127))
        return 0x200A;
    if (method != kConcealUnchanged)
        params->method = method;
    if (fadeOut != kConcealUnchanged)
        params->fadeOutFrames = fadeOut;
    if (fadeIn != kConcealUnchanged)
        params->fadeInFrames = fadeIn;
    if (release != kConcealUnchanged)
        params->releaseFrames = release;
    if (comfortLevel != kConcealUnchanged)
        params->comfortLevel = comfortLevel;
    return 0;
}

int AacDecoder_SetFadeTables(ConcealParams* params, const std::int16_t* fadeOut, const std::int16_t* fadeIn)
{
    if (params == nullptr)
        return 0x2001;
    if (fadeOut == nullptr && fadeIn == nullptr)
        return 0x200A;
    for (const std::int16_t* table : {fadeOut, fadeIn}) {
        if (table == nullptr)
            continue;
        for (int i = 0; i < 16; ++i) {
            if (table[i] < 0 || table[i] > 255)
                return 0x200A;
        }
    }
    // v quarter decibels of attenuation: the Q15 factor 10^(-v/80), from 10^(-1/80) in Q31.
    const auto convert = [](const std::int16_t* from, std::int16_t* to) {
        for (int i = 0; i < 16; ++i) {
            int shift = 0;
            const std::int32_t m = KsvTools_FixPowNorm(kTenthOfAQuarterDecibel, 31, from[i] * 0x7FFFFF, 23, &shift);
            const int down = shift - 15;
            to[i] = static_cast<std::int16_t>(down > 31 ? 0 : std::min(32767, m >> std::max(down, 0)));
        }
    };
    if (fadeOut != nullptr)
        convert(fadeOut, params->fadeOut);
    if (fadeIn != nullptr)
        convert(fadeIn, params->fadeIn);
    return 0;
}

int AacDecoder_GetConcealMethod(const ConcealParams* params)
{
    return params != nullptr ? params->method : -1;
}

int AacDecoder_Conceal(ConcealState* state, ChannelStream* channel, NoiseState* noise, bool frameGood)
{
    if (state->params->method == kConcealInterpolate) {
        const bool outputGood = state->goodLast != 0;
        AacDecoder_ConcealInterpolating(state, channel, noise, frameGood);
        return outputGood && state->state == kConcealNormal ? 0 : 1;
    }
    if (frameGood) {
        state->windowShape = channel->ics.windowShape;
        state->windowSequence = channel->ics.windowSequence;
        return 0;
    }
    std::memset(channel->spectrum, 0, sizeof(std::int32_t) * 1024);
    channel->ics.windowShape = state->windowShape;
    // A frame that brought no channel information of its own keeps the window of the last good one.
    if (channel->ics.valid == 0)
        channel->ics.windowSequence = state->windowSequence;
    return 1;
}

} // namespace codec::aac
