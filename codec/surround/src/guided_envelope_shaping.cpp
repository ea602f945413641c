#include "guided_envelope_shaping.h"

#include <algorithm>

#include "decorrelator.h"
#include "ksv/fix_ops.h"
#include "spatial_decoder.h"

namespace {

// Smoothing factors exp(-64 / (0.4 x 44100)) and exp(-64 / (0.04 x 44100)) (400 ms and 40 ms at 64-sample slots), Q31.
constexpr std::int32_t kAlphaLong = 0x7F895480;
constexpr std::int32_t kAlphaShort = 0x7B707280;
constexpr int kEndBand = 42;
constexpr int kShapedFromBand = 6;
// Band groups of hybrid bands 12..41 (the 20-band parameter grid's bands 10..18): first band of each, and the end.
constexpr int kGroupStart[kMpsGesGroups + 1] = {12, 13, 14, 15, 16, 18, 21, 25, 30, 42};
// GES channel of each output vector (-1: not shaped), trees 0, 1, 2.
constexpr std::int8_t kGesChannel[3][kMpsOutputVectors] = {
    {0, 1, 2, -1, 3, 4}, {0, 3, 1, 4, 2, -1}, {0, 3, 1, 4, 2, -1}};
// The shaping gain's range, Q28: 0.25 .. 4.0.
constexpr std::int32_t kMinGain = 1 << 26;
constexpr std::int32_t kMaxGain = 1 << 30;
constexpr int kGainBits = 28;
/// Energies are summed over values reduced by 4 bits, so that a group of full-scale bands stays inside 64 bits.
constexpr int kEnergyShift = 4;
/// The preset smoothed weighted energy without a downmix gain shift: 2^30 x 2^(62 - 2 x 22) squared samples.
constexpr int kPresetWeightedExponent = 30 + 62 - 2 * 22;

/// alpha x previous + (1 - alpha) x value.
MpsFloat smooth(std::int32_t alpha, MpsFloat previous, MpsFloat value)
{
    return MpsFloat_Add(MpsFloat_Mul(MpsFloat_Q31(alpha), previous),
                        MpsFloat_Mul(MpsFloat_Q31(static_cast<std::int32_t>(INT32_MAX - alpha + 1)), value));
}

std::int64_t power(std::int32_t x)
{
    const std::int64_t v = x >> kEnergyShift;
    return v * v;
}

MpsFloat energy(std::int64_t sum)
{
    return MpsFloat_From(sum, 2 * kEnergyShift);
}

} // namespace

void MpsGes_Init(MpsGesState* state, int downmixGainShift)
{
    *state = MpsGesState{};
    // The smoothed weighted energy starts at mantissa 0x20000000 (Q31) with exponent 32, i.e. 2^30 in units of
    // 2^(2 (downmix gain shift + 22) - 62) squared hybrid samples (22 for 64 QMF bands).
    const MpsFloat preset = MpsFloat_From(1, kPresetWeightedExponent - 2 * downmixGainShift);
    for (MpsGesChannel& channel : state->channels)
        channel.weighted = preset;
}

MpsFloat MpsGes_Envelope(MpsGesChannel* ch, const std::int32_t* re, const std::int32_t* im, int complexBands)
{
    MpsFloat e[kMpsGesGroups];
    MpsFloat sum = kMpsFloatZero;
    for (int g = 0; g < kMpsGesGroups; ++g) {
        std::int64_t total = 0;
        for (int k = kGroupStart[g]; k < kGroupStart[g + 1] && k < kEndBand; ++k)
            total += power(re[k]) + (k < complexBands ? power(im[k]) : 0);
        e[g] = energy(total);
        sum = MpsFloat_Add(sum, e[g]);
        ch->group[g] = smooth(kAlphaLong, ch->group[g], e[g]);
    }
    ch->mean = smooth(kAlphaLong, ch->mean, MpsFloat_Div(sum, MpsFloat_From(kMpsGesGroups)));
    MpsFloat k = kMpsFloatZero;
    for (int g = 0; g < kMpsGesGroups; ++g)
        if (e[g].m > 0 && ch->group[g].m > 0)
            k = MpsFloat_Add(k, MpsFloat_Div(e[g], ch->group[g]));
    k = MpsFloat_Mul(k, ch->mean);
    ch->weighted = smooth(kAlphaShort, ch->weighted, k);
    return k.m > 0 && ch->weighted.m > 0 ? MpsFloat_Sqrt(MpsFloat_Div(k, ch->weighted)) : kMpsFloatZero;
}

void MpsGes_ApplySlot(MpsGesState* state, const MpsSetup& setup, const std::int8_t* enable, const std::int32_t* values,
                      MpsUpmixRows* rows)
{
    const int tree = setup.config.treeConfig;
    const int complexBands = setup.realMode ? kMpsRealComplexBands : kMpsHybridBands;
    const int inputs = std::min(setup.config.numInChan, 2);
    MpsFloat downmix[2] = {kMpsFloatZero, kMpsFloatZero};
    for (int i = 0; i < inputs; ++i)
        downmix[i] =
            MpsGes_Envelope(&state->channels[kMpsOutputVectors + i], rows->inRe[i], rows->inIm[i], complexBands);
    for (int o = 0; o < kMpsOutputVectors; ++o) {
        const int c = kGesChannel[tree][o];
        if (c < 0)
            continue;
        std::int32_t re[kMpsMaxHybridBands], im[kMpsMaxHybridBands];
        for (int k = 0; k < kMpsHybridBands; ++k) {
            re[k] = KsvFix_AddSat(rows->directRe[o][k], rows->diffuseRe[o][k]);
            im[k] = KsvFix_AddSat(rows->directIm[o][k], rows->diffuseIm[o][k]);
        }
        const MpsFloat envelope = MpsGes_Envelope(&state->channels[o], re, im, complexBands);
        if (!enable[c])
            continue;
        MpsFloat target = downmix[0];
        if (tree == 2)
            target =
                c == 1 || c == 4
                    ? downmix[1]
                    : (c == 2 ? MpsFloat_Mul(MpsFloat_Add(downmix[0], downmix[1]), MpsFloat_From(1, -1)) : downmix[0]);
        // values: half the reshaping ratio, Q31.
        const MpsFloat r = MpsFloat_Div(MpsFloat_Mul(MpsFloat_Q31(values[c]), target), envelope);
        std::int64_t dry = 0;
        std::int64_t wet = 0;
        for (int k = kShapedFromBand; k < kMpsHybridBands; ++k) {
            dry += power(rows->directRe[o][k]) + (k < complexBands ? power(rows->directIm[o][k]) : 0);
            wet += power(rows->diffuseRe[o][k]) + (k < complexBands ? power(rows->diffuseIm[o][k]) : 0);
        }
        const MpsFloat q = dry > 0 ? MpsFloat_Sqrt(MpsFloat_Div(energy(wet), energy(dry))) : kMpsFloatZero;
        // 2R + (2R - 1) sqrt(W / D), within 0.25 .. 4.
        const MpsFloat twoR = MpsFloat_Mul(r, MpsFloat_From(2));
        const MpsFloat value = MpsFloat_Add(twoR, MpsFloat_Mul(MpsFloat_Sub(twoR, MpsFloat_From(1)), q));
        const std::int32_t gain = std::clamp(MpsFloat_ToFixed(value, kGainBits), kMinGain, kMaxGain);
        for (int k = kShapedFromBand; k < kMpsHybridBands; ++k) {
            rows->directRe[o][k] =
                KsvFix_Saturate32((static_cast<std::int64_t>(rows->directRe[o][k]) * gain) >> kGainBits);
            if (k < complexBands)
                rows->directIm[o][k] =
                    KsvFix_Saturate32((static_cast<std::int64_t>(rows->directIm[o][k]) * gain) >> kGainBits);
        }
    }
}
