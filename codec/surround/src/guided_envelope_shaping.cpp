#include "guided_envelope_shaping.h"

#include <algorithm>
#include <cmath>

#include "decorrelator.h"
#include "ksv/fix_ops.h"
#include "spatial_decoder.h"

namespace {

// Smoothing factors exp(-64 / (0.4 x 44100)) and exp(-64 / (0.04 x 44100)) (400 ms and 40 ms at 64-sample slots).
constexpr double kAlphaLong = 0x7F895480 / 2147483648.0;
constexpr double kAlphaShort = 0x7B707280 / 2147483648.0;
constexpr int kEndBand = 42;
constexpr int kShapedFromBand = 6;
// Band groups of hybrid bands 12..41 (the 20-band parameter grid's bands 10..18): first band of each, and the end.
constexpr int kGroupStart[kMpsGesGroups + 1] = {12, 13, 14, 15, 16, 18, 21, 25, 30, 42};
// GES channel of each output vector (-1: not shaped), trees 0, 1, 2.
constexpr std::int8_t kGesChannel[3][kMpsOutputVectors] = {
    {0, 1, 2, -1, 3, 4}, {0, 3, 1, 4, 2, -1}, {0, 3, 1, 4, 2, -1}};
constexpr double kMinGain = 0.25;
constexpr double kMaxGain = 4.0;

double smooth(double alpha, double previous, double value)
{
    return alpha * previous + (1.0 - alpha) * value;
}

double power(std::int32_t x)
{
    return static_cast<double>(x) * static_cast<double>(x);
}

} // namespace

void MpsGes_Reset(MpsGesState* state)
{
    *state = MpsGesState{};
}

double MpsGes_Envelope(MpsGesChannel* ch, const std::int32_t* re, const std::int32_t* im, int complexBands)
{
    double energy[kMpsGesGroups] = {};
    for (int g = 0; g < kMpsGesGroups; ++g)
        for (int k = kGroupStart[g]; k < kGroupStart[g + 1] && k < kEndBand; ++k)
            energy[g] += power(re[k]) + (k < complexBands ? power(im[k]) : 0.0);
    double mean = 0;
    for (int g = 0; g < kMpsGesGroups; ++g) {
        ch->group[g] = smooth(kAlphaLong, ch->group[g], energy[g]);
        mean += energy[g] / kMpsGesGroups;
    }
    ch->mean = smooth(kAlphaLong, ch->mean, mean);
    double k = 0;
    for (int g = 0; g < kMpsGesGroups; ++g)
        if (energy[g] > 0 && ch->group[g] > 0)
            k += energy[g] / ch->group[g];
    k *= ch->mean;
    ch->weighted = smooth(kAlphaShort, ch->weighted, k);
    return k > 0 && ch->weighted > 0 ? std::sqrt(k / ch->weighted) : 0.0;
}

void MpsGes_Apply(MpsGesState* state, const MpsSetup& setup, const std::int8_t* enable, const std::int32_t* values,
                  MpsUpmixRows* rows)
{
    const int tree = setup.config.treeConfig;
    const int complexBands = setup.realMode ? kMpsRealComplexBands : kMpsHybridBands;
    const int inputs = std::min(setup.config.numInChan, 2);
    double downmix[2] = {};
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
        const double envelope = MpsGes_Envelope(&state->channels[o], re, im, complexBands);
        if (!enable[c])
            continue;
        double target = downmix[0];
        if (tree == 2)
            target = c == 1 || c == 4 ? downmix[1] : (c == 2 ? (downmix[0] + downmix[1]) / 2 : downmix[0]);
        const double halfRatio = values[c] / 2147483648.0;
        const double r = envelope > 0 ? halfRatio * target / envelope : 0.0;
        double dry = 0, wet = 0;
        for (int k = kShapedFromBand; k < kMpsHybridBands; ++k) {
            dry += power(rows->directRe[o][k]) + (k < complexBands ? power(rows->directIm[o][k]) : 0.0);
            wet += power(rows->diffuseRe[o][k]) + (k < complexBands ? power(rows->diffuseIm[o][k]) : 0.0);
        }
        const double q = dry > 0 ? std::sqrt(wet / dry) : 0.0;
        const double gain = std::clamp(2 * r + (2 * r - 1) * q, kMinGain, kMaxGain);
        for (int k = kShapedFromBand; k < kMpsHybridBands; ++k) {
            rows->directRe[o][k] = KsvFix_Saturate32(std::llround(rows->directRe[o][k] * gain));
            if (k < complexBands)
                rows->directIm[o][k] = KsvFix_Saturate32(std::llround(rows->directIm[o][k] * gain));
        }
    }
}
