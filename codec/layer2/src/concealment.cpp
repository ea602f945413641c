// Concealment of lost or damaged Layer II frames in the subband domain: repetition of the last good frame
// with fade-out, muting with comfort noise, and fade-in.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include "layer2_core.h"

namespace {

using State = Layer2ConcealState;
using Subbands = std::int32_t (*)[kLayer2Slots][kLayer2Subbands];

constexpr std::int16_t kUnity = 0x7FFF;
constexpr int kNoiseSubbands = 30;
constexpr std::int32_t kMaxNoiseLevel = 61; // 62 to 127 mute in silence
constexpr std::int32_t kInvSqrt2 = 0x5A8272FF;
constexpr std::int32_t kNoiseScale = 0x036F9BFA;
constexpr std::uint32_t kLcgMultiplier = 1664525;
constexpr std::uint32_t kLcgIncrement = 1013904223;

void defaultGains(std::int16_t* table)
{
    // 23198 x (46396 / 65536)^i step by step with truncation: -3 dB per entry, starting at -3 dB.
    std::int32_t gain = 23198;
    for (int i = 0; i < kLayer2GainTableSize; ++i) {
        table[i] = static_cast<std::int16_t>(gain);
        gain = (gain * 46396) >> 16;
    }
}

void scaleFrame(const std::int32_t (*from)[kLayer2Slots][kLayer2Subbands], Subbands to, int channels, std::int16_t gain)
{
    if (from == nullptr) { // no good frame since the reset: silence
        std::memset(to, 0, sizeof(std::int32_t) * kLayer2Slots * kLayer2Subbands * static_cast<std::size_t>(channels));
        return;
    }
    if (from == to && gain == kUnity)
        return;
    if (gain == kUnity) {
        std::memcpy(to, from,
                    sizeof(std::int32_t) * kLayer2Slots * kLayer2Subbands * static_cast<std::size_t>(channels));
        return;
    }
    const std::int32_t g = KsvFix_Shl(gain, 16);
    for (int ch = 0; ch < channels; ++ch)
        for (int slot = 0; slot < kLayer2Slots; ++slot)
            for (int sb = 0; sb < kLayer2Subbands; ++sb)
                to[ch][slot][sb] = KsvFix_MulQ31(g, from[ch][slot][sb]);
}

// The entry of `table` (within its first `length`) nearest to `gain`, compared halved; ties keep the first.
int nearest(const std::int16_t* table, int length, std::int32_t gain)
{
    int best = 0;
    std::int32_t bestDistance = INT32_MAX;
    for (int i = 0; i < length; ++i) {
        const std::int32_t distance = std::abs((table[i] >> 1) - (gain >> 1));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

int fadeInToFadeOut(const Layer2Concealment* s, int index)
{
    const std::int32_t gain = s->fadeInGain[std::clamp(index, 0, kLayer2GainTableSize - 1)];
    int i = nearest(s->fadeOutGain, s->fadeOutLength, gain);
    if ((s->fadeOutGain[i] >> 1) >= (gain >> 1) && i < s->fadeOutLength - 1)
        ++i; // one step quieter
    return i;
}

int fadeOutToFadeIn(const Layer2Concealment* s, int index)
{
    const std::int32_t gain = s->fadeOutGain[std::clamp(index, 0, kLayer2GainTableSize - 1)];
    int i = nearest(s->fadeInGain, s->fadeInLength, gain);
    if ((s->fadeInGain[i] >> 1) <= (gain >> 1) && i > 0)
        --i; // one step louder
    return i;
}

std::int32_t invSqrtScaled(std::int32_t x, int shift)
{
    int e = 0;
    const std::int32_t g = KsvTools_FixInvSqrtNorm(x, &e);
    const int right = shift - e;
    return right > 0 ? KsvFix_Shr(g, right) : g;
}

std::int32_t nextNoise(Layer2Concealment* s, std::int32_t q)
{
    s->noiseSeed = s->noiseSeed * kLcgMultiplier + kLcgIncrement;
    return KsvFix_MulQ31(static_cast<std::int32_t>(s->noiseSeed), q);
}

void comfortNoise(Layer2Concealment* s, Subbands out, int channels)
{
    std::memset(out, 0, sizeof(std::int32_t) * kLayer2Slots * kLayer2Subbands * static_cast<std::size_t>(channels));
    if (s->noiseLevel > kMaxNoiseLevel)
        return;
    // 2^(27 + k/4) for the quarter steps of the level.
    static const auto kLevelGain = [] {
        std::array<std::int32_t, 16> t{};
        for (int k = 0; k < 16; ++k)
            t[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::lround(std::exp2(27.0 + k / 4.0)));
        return t;
    }();
    const std::int32_t q = KsvFix_MulQ31(invSqrtScaled(2 << 21, 5), kNoiseScale);
    const int t = 109 - s->noiseLevel;
    const std::int32_t levelGain = kLevelGain[static_cast<std::size_t>(t % 16)];
    const int levelShift = 16 - 4 * (t / 16);
    for (int ch = 0; ch < channels; ++ch) {
        for (int slot = 0; slot < kLayer2Slots; ++slot) {
            for (int sb = 0; sb < kNoiseSubbands; sb += 2) {
                std::int32_t a = nextNoise(s, q);
                std::int32_t b = nextNoise(s, q);
                const std::int32_t energy = KsvFix_AddSat(KsvFix_MulHigh(a, a), KsvFix_MulHigh(b, b));
                const std::int32_t norm = KsvFix_MulQ31(invSqrtScaled(std::max(energy, 1), 11), kInvSqrt2);
                a = KsvFix_MulQ31(a, norm);
                b = KsvFix_MulQ31(b, norm);
                out[ch][slot][sb] = KsvFix_ShlSat(KsvFix_MulHigh(a, levelGain), -levelShift);
                out[ch][slot][sb + 1] = KsvFix_ShlSat(KsvFix_MulHigh(b, levelGain), -levelShift);
            }
        }
    }
}

State nextState(Layer2Concealment* s, bool good)
{
    if (!good)
        s->goodFrames = 0;
    else if (s->state != State::Normal)
        ++s->goodFrames;
    switch (s->state) {
    case State::Normal:
        if (!good) {
            s->gainIndex = 0;
            s->goodFrames = 0;
            return State::FirstLost;
        }
        return State::Normal;
    case State::FirstLost:
        ++s->gainIndex;
        return good ? State::Normal : State::FadeOut;
    case State::FadeOut: {
        const int before = s->gainIndex++;
        if (s->goodFrames > s->recoveryThreshold) {
            if (s->fadeInLength == 0)
                return State::Normal; // no fade-in table to recover through
            s->gainIndex = fadeOutToFadeIn(s, before);
            return State::FadeIn;
        }
        return s->gainIndex >= s->fadeOutLength ? State::Muted : State::FadeOut;
    }
    case State::Muted:
        if (s->goodFrames > s->recoveryThreshold) {
            if (s->fadeInLength == 0)
                return State::Normal;
            s->gainIndex = s->fadeInLength - 1;
            return State::FadeIn;
        }
        return State::Muted;
    case State::FadeIn: {
        const int before = s->gainIndex--;
        if (!good) {
            s->gainIndex = fadeInToFadeOut(s, before);
            return State::FadeOut;
        }
        return s->gainIndex < 0 ? State::Normal : State::FadeIn;
    }
    }
    return State::Normal;
}

} // namespace

void Layer2Conceal_Init(Layer2Concealment* s)
{
    defaultGains(s->fadeOutGain);
    defaultGains(s->fadeInGain);
    s->method = 1;
    s->recoveryThreshold = 3;
    s->fadeOutLength = 5;
    s->fadeInLength = 5;
    s->noiseLevel = 46;
    s->noiseSeed = 0;
    Layer2Conceal_Reset(s);
}

void Layer2Conceal_Reset(Layer2Concealment* s)
{
    s->lastGood = nullptr;
    s->gainIndex = 0;
    s->goodFrames = 0;
    s->state = State::Normal;
}

bool Layer2Conceal_Apply(Layer2Concealment* s, int channels, Subbands subbands, int good)
{
    if (s->method == 0) {
        if (!good)
            std::memset(subbands, 0,
                        sizeof(std::int32_t) * kLayer2Slots * kLayer2Subbands * static_cast<std::size_t>(channels));
        return false;
    }
    if (good)
        s->lastGood = subbands;
    s->state = nextState(s, good != 0);
    const int index = std::clamp(s->gainIndex, 0, kLayer2GainTableSize - 1);
    switch (s->state) {
    case State::FirstLost:
    case State::FadeOut:
        scaleFrame(s->lastGood, subbands, channels, s->fadeOutGain[index]);
        break;
    case State::FadeIn:
        scaleFrame(s->lastGood, subbands, channels, s->fadeInGain[index]);
        break;
    case State::Muted:
        comfortNoise(s, subbands, channels);
        break;
    case State::Normal:
        break;
    }
    return good != 0;
}

std::uint32_t Layer2Conceal_SetParams(Layer2Concealment* s, std::int32_t method, std::int32_t fadeOutLength,
                                      std::int32_t fadeInLength, std::int32_t recoveryThreshold,
                                      std::int32_t noiseLevel)
{
    bool changed = false;
    if (method != kLayer2KeepValue)
        s->method = method, changed = true;
    if (fadeOutLength != kLayer2KeepValue)
        s->fadeOutLength = static_cast<std::int16_t>(fadeOutLength), changed = true;
    if (fadeInLength != kLayer2KeepValue)
        s->fadeInLength = static_cast<std::int16_t>(fadeInLength), changed = true;
    if (recoveryThreshold != kLayer2KeepValue)
        s->recoveryThreshold = recoveryThreshold, changed = true;
    if (noiseLevel != kLayer2KeepValue)
        s->noiseLevel = noiseLevel, changed = true;
    return changed ? kLayer2Ok : kLayer2InvalidParameter;
}

std::uint32_t Layer2Conceal_SetGainTables(Layer2Concealment* s, const std::int16_t* fadeOut, const std::int16_t* fadeIn)
{
    for (const std::int16_t* table : {fadeOut, fadeIn}) {
        if (table == nullptr)
            continue;
        for (int i = 0; i < kLayer2GainTableSize; ++i) {
            if (table[i] < 0 || table[i] > 255)
                return kLayer2InvalidParameter;
        }
    }
    auto convert = [](const std::int16_t* values, std::int16_t* gains) {
        // 10^(-v / 80): the base 10^(-0.25/20) in Q31 raised to v, in Q15.
        for (int i = 0; i < kLayer2GainTableSize; ++i) {
            if (values[i] == 0) {
                gains[i] = kUnity;
                continue;
            }
            int shift = 0;
            const std::int32_t m = KsvTools_FixPowNorm(0x7C5E4E02, 31, values[i], 0, &shift);
            const int right = shift - 15;
            const std::int32_t q15 = right >= 0 ? KsvFix_Shr(m, right) : KsvFix_ShlSat(m, -right);
            gains[i] = static_cast<std::int16_t>(std::clamp(q15, 0, 32767));
        }
    };
    if (fadeOut != nullptr)
        convert(fadeOut, s->fadeOutGain);
    if (fadeIn != nullptr)
        convert(fadeIn, s->fadeInGain);
    return kLayer2Ok;
}
