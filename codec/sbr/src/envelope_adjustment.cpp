// SBR envelope adjustment: energy estimation, gains, noise and sinusoid levels, limiter and boost,
// gain smoothing and the assembly of the high band (ISO/IEC 14496-3, 4.6.18.7), and the limiter band
// table (4.6.18.3.2.3). Levels are mantissa and exponent pairs in the energy domain, in the standard's
// units; the square roots are taken after the limiter and boost (the aliasing reduction of real-valued
// mode averages amplitudes), and the high band is written at one block exponent chosen so that the
// loudest band, noise and sinusoid fit.

#include <algorithm>
#include <array>
#include <cstring>

#include "envelope_decoding.h"
#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include "sbr_internal.h"
#include "sbr_tables.h"

namespace codec::sbr {
namespace {

/// A tiny positive level, so that an empty band cannot divide by zero.
constexpr SbrLevel kEpsilon{0x40000000, -46}; // 2^-47: mantissa 1 (Q31) at exponent -16
/// The gain limit 10^10 (2^33) and the boost limit 1.584893192^2, energy domain.
constexpr SbrLevel kMaxGain{0x40000000, 34};
constexpr SbrLevel kMaxBoost{0x50615F80, 2};
/// Limiter gains 0.70795, 1.0, 1.41254 and 10^10, squared (ISO/IEC 14496-3, Table 4.176).
constexpr SbrLevel kLimiterGain[4] = {{1076291389, 0}, {0x40000000, 1}, {2142396458, 1}, {1455191552, 67}};
/// Limiter bands per octave divided by 4 (Q15), and 0.49 / 4 in Q25.
constexpr std::int32_t kLimiterBandsPerOctave[4] = {0, 9830, 16384, 24576};
constexpr std::int32_t kLimiterThreshold = 4110418;
/// Weight of the previous envelope's gains in the first four slots of a smoothed envelope (Q15): the
/// cumulative sums of the standard's five-tap smoothing window.
constexpr std::int32_t kSmoothPrevious[4] = {21845, 11966, 4817, 1043};
/// 0.00815 in Q31: the leakage of a real-valued sinusoid into its neighbours.
constexpr std::int32_t kLeakage = 17501991;

SbrLevel fraction(std::int32_t q31)
{
    return SbrLevel_FromInt64(q31, -31);
}

/// 1/n in Q15 for n = 0..111 (32767 for 0 and 1), as levels: the averages over slots and bands.
constexpr int kMaxReciprocalCount = 111;
constexpr std::array<SbrLevel, kMaxReciprocalCount + 1> kInverseCount = [] {
    std::array<SbrLevel, kMaxReciprocalCount + 1> t{};
    for (int n = 0; n <= kMaxReciprocalCount; ++n) {
        std::int32_t m = (n <= 1 ? 32767 : (32768 + n / 2) / n) * 65536;
        int e = 0;
        while (m < 0x40000000) {
            m *= 2;
            --e;
        }
        t[static_cast<std::size_t>(n)] = SbrLevel{m, e};
    }
    return t;
}();

/// sum / n; counts beyond the table are divided.
SbrLevel mean(SbrLevel sum, int n)
{
    if (n > kMaxReciprocalCount)
        return SbrEnv_DivideLevels(sum, SbrLevel_FromInt64(n, 0));
    return SbrLevel_Multiply(sum, kInverseCount[static_cast<std::size_t>(n)]);
}

SbrLevel maxLevel(SbrLevel a, SbrLevel b)
{
    return SbrLevel_Less(a, b) ? b : a;
}

/// Redundant sign bits of bands [low, high) of rows [first, last).
int headroom(std::int32_t* const* re, std::int32_t* const* im, int low, int high, int first, int last, bool real)
{
    return SbrQmf_Headroom(re + first, real ? nullptr : im + first, low, high, 0, last - first);
}

/// Sum of squares of rows [first, last) of one band, each value shifted left by shift (which the rows'
/// headroom allows, so no value wraps) or right by -shift.
template <bool Real>
std::int64_t sumOfSquares(std::int32_t* const* re, std::int32_t* const* im, int k, int first, int last, int shift)
{
    std::int64_t sum = 0;
    if (shift >= 0) {
        const int up = std::min(shift, 31);
        for (int row = first; row < last; ++row) {
            const std::int64_t r = static_cast<std::int32_t>(static_cast<std::uint32_t>(re[row][k]) << up);
            sum += r * r;
            if (!Real) {
                const std::int64_t i = static_cast<std::int32_t>(static_cast<std::uint32_t>(im[row][k]) << up);
                sum += i * i;
            }
        }
    } else {
        for (int row = first; row < last; ++row) {
            const std::int64_t r = KsvFix_Shr(re[row][k], -shift);
            sum += r * r;
            if (!Real) {
                const std::int64_t i = KsvFix_Shr(im[row][k], -shift);
                sum += i * i;
            }
        }
    }
    return sum;
}

/// Sum over rows [first, last) of |X|^2 of band k, at exponent g of the rows, in the standard's units;
/// shift brings the envelope's loudest value below 2^26 (the rows' headroom allows it).
SbrLevel bandEnergy(std::int32_t* const* re, std::int32_t* const* im, int k, int first, int last, int g, int shift,
                    bool real)
{
    const std::int64_t sum =
        real ? sumOfSquares<true>(re, im, k, first, last, shift) : sumOfSquares<false>(re, im, k, first, last, shift);
    // A real-valued sample counts twice. X = v 2^-(g + 16).
    return SbrLevel_FromInt64(sum, (real ? 1 : 0) - 2 * shift - 2 * (g + 16));
}

/// Real-valued mode: the amplitude gains of neighbouring bands that alias into each other are drawn
/// towards their mean weighted by the measured energies, and the group keeps that weighted sum (low-power
/// SBR, ISO/IEC 14496-3, 4.6.18.7.5). Amplitudes, not energies, because the complex bank renders one
/// component that two bands share at just that mean, w1 g1 + w2 g2 with w the bands' shares of its energy; the mean of
/// the energy gains, or a kept energy, would render it louder by the spread of the gains, and move energy between bands
/// whose contents are unrelated.
void reduceAliasing(const std::int32_t* deg, int kx, int m, const SbrLevel* eCurr, const bool* hasSine, SbrLevel* gain)
{
    const auto degreeAt = [&](int k) { return k < kQmfBands ? deg[k] : 0; };
    const auto closeGroup = [&](int start, int end) {
        if (end - start < 2)
            return;
        SbrLevel sumCurr{}, sumGain{};
        for (int j = start; j < end; ++j) {
            sumCurr = SbrEnv_AddLevels(sumCurr, eCurr[j]);
            sumGain = SbrEnv_AddLevels(sumGain, SbrLevel_Multiply(eCurr[j], gain[j]));
        }
        const SbrLevel average = SbrEnv_DivideLevels(sumGain, SbrEnv_AddLevels(sumCurr, kEpsilon));
        SbrLevel sumNew{};
        for (int j = start; j < end; ++j) {
            const int k = j + kx;
            const std::int32_t a = j == m - 1 ? degreeAt(k) : std::max(degreeAt(k), degreeAt(k + 1));
            gain[j] = SbrEnv_AddLevels(SbrLevel_Multiply(gain[j], fraction(KsvFix_SubSat(0x7FFFFFFF, a))),
                                       SbrLevel_Multiply(average, fraction(a)));
            sumNew = SbrEnv_AddLevels(sumNew, SbrLevel_Multiply(eCurr[j], gain[j]));
        }
        const SbrLevel keep =
            SbrEnv_DivideLevels(SbrEnv_AddLevels(sumGain, kEpsilon), SbrEnv_AddLevels(sumNew, kEpsilon));
        for (int j = start; j < end; ++j)
            gain[j] = SbrLevel_Multiply(gain[j], keep);
    };
    int start = -1;
    for (int j = 0; j < m; ++j) {
        const bool qualifies = degreeAt(j + kx + 1) > 0 && !hasSine[j];
        if (qualifies) {
            if (start < 0) {
                start = j;
            } else if (j - start == 4) {
                closeGroup(start, j);
                start = j;
            }
        } else if (start >= 0) {
            closeGroup(start, hasSine[j] ? j : j + 1);
            start = -1;
        }
    }
    if (start >= 0)
        closeGroup(start, m);
}

/// Gains (amplitudes), noise and sinusoid levels of one envelope.
struct EnvelopeGains {
    SbrLevel gain[kMaxHighBands];
    SbrLevel noise[kMaxHighBands];
    SbrLevel sine[kMaxHighBands];
    int first = 0;
    int last = 0;
    bool noNoise = false;
};

/// y = x g 2^shift; the output exponent keeps it below 2^29.
inline std::int32_t scaleSample(std::int32_t x, std::int32_t mantissa, int shift)
{
    const std::int32_t y = KsvFix_MulHigh(x, mantissa);
    return shift >= -1 ? KsvFix_Shl(y, std::min(shift + 1, 31)) : KsvFix_Shr(y, -shift - 1);
}

/// One row's gains in the output's units (see SbrEnvCalc_Adjust).
struct RowGains {
    const std::int32_t* mantissa;
    const int* shift;
    const std::int32_t* noise;
    const std::int32_t* sine;
    int kx;
    int m;
    int noiseIndex;
    int phase;
    bool noNoise;
};

/// Gains, then a sinusoid or noise, over bands kx..kx+m-1 of one row.
template <bool Real>
void adjustRow(const RowGains& r, std::int32_t* xr, std::int32_t* xi)
{
    const std::int16_t(*noiseTable)[2] = kSbrNoiseTable;
    for (int j = 0; j < r.m; ++j) {
        const int k = j + r.kx;
        const std::int32_t mantissa = r.mantissa[j];
        std::int32_t yr = 0, yi = 0;
        if (mantissa != 0) {
            yr = scaleSample(xr[k], mantissa, r.shift[j]);
            if (!Real)
                yi = scaleSample(xi[k], mantissa, r.shift[j]);
        }
        const std::int32_t sine = r.sine[j];
        if (sine != 0) {
            if (r.phase == 0) {
                yr = KsvFix_AddSat(yr, sine);
            } else if (r.phase == 2) {
                yr = KsvFix_SubSat(yr, sine);
            } else if (!Real) {
                const bool odd = (k & 1) != 0;
                if ((r.phase == 1) != odd)
                    yi = KsvFix_AddSat(yi, sine);
                else
                    yi = KsvFix_SubSat(yi, sine);
            }
        } else if (!r.noNoise) {
            // The table holds 4096 V.
            const std::int16_t* v = noiseTable[(r.noiseIndex + j + 1) & 511];
            const std::int64_t q = r.noise[j];
            yr = KsvFix_AddSat(yr, static_cast<std::int32_t>((q * v[0]) >> 12));
            if (!Real)
                yi = KsvFix_AddSat(yi, static_cast<std::int32_t>((q * v[1]) >> 12));
        }
        xr[k] = yr;
        if (!Real)
            xi[k] = yi;
    }
}

} // namespace

int SbrEnv_Init(SbrEnvCalc* state, SbrHeaderData* header, int channelIndex)
{
    *state = SbrEnvCalc{};
    return channelIndex == 0 ? SbrFreq_Reset(header) : kSbrOk;
}

void SbrEnv_Restart(SbrEnvCalc* state)
{
    state->noiseIndex = 0;
    state->firstFrame = true;
}

void SbrEnv_Close(SbrEnvCalc* /*state*/) {}

int SbrEnv_LimiterBands(std::uint8_t* limiterTable, int* count, const std::uint8_t* loResTable, int numLoRes,
                        const SbrPatch* patches, int numPatches, int limiterBands)
{
    if (numLoRes <= 0 || numLoRes > kMaxHighBands || limiterBands < 0 || limiterBands > 3)
        return kSbrUnsupported;
    const int kx = loResTable[0];
    const int usb = loResTable[numLoRes];
    if (limiterBands == 0 || numPatches == 0) {
        // One band; also when there is no patch (no high band at all).
        *count = 1;
        limiterTable[0] = 0;
        limiterTable[1] = static_cast<std::uint8_t>(usb - kx);
        return kSbrOk;
    }
    // Patch borders relative to kx, with 0 and usb - kx.
    int patchBorders[kMaxPatches + 2];
    int numPatchBorders = 0;
    patchBorders[numPatchBorders++] = 0;
    for (int p = 1; p < numPatches; ++p)
        patchBorders[numPatchBorders++] = patches[p].targetStart - kx;
    patchBorders[numPatchBorders++] = usb - kx;
    const auto isPatchBorder = [&](int border) {
        return std::find(patchBorders, patchBorders + numPatchBorders, border) != patchBorders + numPatchBorders;
    };
    int table[kMaxHighBands + kMaxPatches + 1];
    int last = numLoRes;
    for (int i = 0; i <= numLoRes; ++i)
        table[i] = loResTable[i] - kx;
    for (int p = 1; p < numPatches; ++p)
        table[++last] = patches[p].targetStart - kx;
    std::sort(table, table + last + 1);
    const std::int32_t perOctave = kLimiterBandsPerOctave[limiterBands];
    int k = 1;
    while (k <= last) {
        // (limiterBands / 4) x log2((kx + b[k]) / (kx + b[k - 1])) against 0.49 / 4, in Q25.
        const std::int32_t octaves = KsvTools_FixLog2Int(kx + table[k]) - KsvTools_FixLog2Int(kx + table[k - 1]);
        if (KsvFix_MulHigh(KsvFix_Shl(octaves, 1), perOctave << 16) < kLimiterThreshold) {
            // A repeated border or one that is no patch border goes; of two patch borders, both stay.
            int remove = k;
            if (table[k] != table[k - 1] && isPatchBorder(table[k])) {
                if (isPatchBorder(table[k - 1])) {
                    ++k;
                    continue;
                }
                remove = k - 1;
            }
            for (int i = remove; i < last; ++i)
                table[i] = table[i + 1];
            --last;
        } else {
            ++k;
        }
    }
    if (last < 1 || last > kMaxLimiterBands - 1)
        return kSbrUnsupported;
    *count = last;
    for (int i = 0; i <= last; ++i)
        limiterTable[i] = static_cast<std::uint8_t>(table[i]);
    return kSbrOk;
}

int SbrEnvCalc_ResetLimiterBands(SbrHeaderData* h, const SbrLppSettings* settings)
{
    return SbrEnv_LimiterBands(h->limiterBandTable, &h->numLimiterBands, h->tableLo, h->numSfb[0], settings->patches,
                               settings->numPatches, h->limiterBands);
}

namespace {

/// Each high-band QMF band's high-resolution band, noise band, and whether a sinusoid sits in its middle.
struct BandMaps {
    std::uint8_t sine[kQmfBands]{};
    std::uint8_t highBand[kQmfBands]{};
    std::uint8_t noiseBand[kQmfBands]{};
};

BandMaps mapBands(const SbrHeaderData* h, const SbrFrameData* frame, int kx)
{
    BandMaps maps;
    for (int b = 0; b < h->numSfb[1]; ++b) {
        if (frame->addHarmonic[b] != 0)
            maps.sine[((h->tableHi[b] + h->tableHi[b + 1]) >> 1) - kx] = 1;
        for (int k = h->tableHi[b]; k < h->tableHi[b + 1]; ++k)
            maps.highBand[k - kx] = static_cast<std::uint8_t>(b);
    }
    for (int b = 0; b < h->numNoiseBands; ++b) {
        for (int k = h->noiseBandTable[b]; k < h->noiseBandTable[b + 1]; ++k)
            maps.noiseBand[k - kx] = static_cast<std::uint8_t>(b);
    }
    return maps;
}

/// One envelope's levels per high-band QMF band: transmitted energy, measured energy and noise floor, with
/// the sinusoid flags of the band itself and of its scale-factor band.
struct EnvelopeLevels {
    SbrLevel eOrig[kMaxHighBands];
    SbrLevel eCurr[kMaxHighBands];
    SbrLevel qOrig[kMaxHighBands];
    bool sIndex[kMaxHighBands]{};
    bool sMapped[kMaxHighBands]{};
    int headroom = 0; ///< of the envelope's rows over the high band
};

/// Where the envelope lies, and its levels; envelopeOffset moves past its transmitted values.
void measureEnvelope(const SbrHeaderData* h, const SbrFrameData* frame, const SbrEnvCalc& state, const BandMaps& maps,
                     std::int32_t* const* re, std::int32_t* const* im, int g, bool real, int e, int& envelopeOffset,
                     EnvelopeGains& env, EnvelopeLevels& levels)
{
    const SbrFrameInfo& info = frame->frameInfo;
    const int kx = h->lowSubband;
    const int usb = h->highSubband;
    const int res = info.freqRes[e];
    const std::uint8_t* bandTable = res == 1 ? h->tableHi : h->tableLo;
    const int numBands = h->numSfb[res];
    env.first = kTimeStep * info.borders[e];
    env.last = kTimeStep * info.borders[e + 1];
    const int count = std::max(env.last - env.first, 1);
    const int noiseEnvelope = (info.nNoiseEnvelopes > 1 && info.borders[e] >= info.bordersNoise[1]) ? 1 : 0;
    env.noNoise = e == info.tranEnv || e == state.tranEnvCarry;

    SbrLevel noiseLevels[kMaxNoiseBands];
    for (int q = 0; q < h->numNoiseBands; ++q)
        noiseLevels[q] = SbrEnv_UnpackLevel(frame->noiseLevel[noiseEnvelope * h->numNoiseBands + q], kPackedNoiseBias);
    const int hv = headroom(re, im, kx, usb, env.first, env.last, real);
    levels.headroom = hv;
    const int energyShift = hv - 5;
    for (int b = 0; b < numBands; ++b) {
        const int low = bandTable[b] - kx;
        const int high = bandTable[b + 1] - kx;
        bool anySine = false;
        for (int j = low; j < high; ++j) {
            // A sinusoid starts in the transient envelope or later, or continues from the last frame.
            const bool on =
                maps.sine[j] != 0 && (info.tranEnv < 0 || e >= info.tranEnv || state.sinePrev[maps.highBand[j]] != 0);
            levels.sIndex[j] = on;
            anySine = anySine || on;
        }
        SbrLevel bandSum{};
        for (int j = low; j < high; ++j) {
            const SbrLevel sum =
                hv >= 31 ? SbrLevel{} : bandEnergy(re, im, j + kx, env.first, env.last, g, energyShift, real);
            if (h->interpolFreq != 0)
                levels.eCurr[j] = mean(sum, count);
            bandSum = SbrEnv_AddLevels(bandSum, sum);
        }
        if (h->interpolFreq == 0) {
            const SbrLevel average = mean(bandSum, count * (high - low));
            for (int j = low; j < high; ++j)
                levels.eCurr[j] = average;
        }
        SbrLevel envelopeLevel = SbrEnv_UnpackLevel(frame->iEnvelope[envelopeOffset + b], kPackedEnvelopeBias);
        if (state.coreLevel < kSbrFullCoreLevel) {
            // A core held down by its concealment holds its high band down with it: gains, noise floor and
            // sinusoids all follow the transmitted energy.
            const SbrLevel level = fraction(state.coreLevel << 16); // Q15 to Q31
            envelopeLevel = SbrLevel_Multiply(envelopeLevel, SbrLevel_Multiply(level, level));
        }
        for (int j = low; j < high; ++j) {
            levels.eOrig[j] = envelopeLevel;
            levels.sMapped[j] = anySine;
            levels.qOrig[j] = noiseLevels[maps.noiseBand[j]];
        }
    }
    envelopeOffset += numBands;
}

/// Gain, noise and sinusoid energies of each band before the limiter.
void computeGains(const EnvelopeLevels& lv, int m, EnvelopeGains& env)
{
    for (int j = 0; j < m; ++j) {
        const SbrLevel onePlusQ = SbrEnv_AddLevels(kSbrLevelOne, lv.qOrig[j]);
        const SbrLevel onePlusE = SbrEnv_AddLevels(kSbrLevelOne, lv.eCurr[j]);
        env.sine[j] = lv.sIndex[j] ? SbrEnv_DivideLevels(lv.eOrig[j], onePlusQ) : SbrLevel{};
        env.noise[j] =
            env.noNoise ? SbrLevel{} : SbrEnv_DivideLevels(SbrLevel_Multiply(lv.eOrig[j], lv.qOrig[j]), onePlusQ);
        if (!lv.sMapped[j])
            env.gain[j] = env.noNoise ? SbrEnv_DivideLevels(lv.eOrig[j], onePlusE)
                                      : SbrEnv_DivideLevels(lv.eOrig[j], SbrLevel_Multiply(onePlusE, onePlusQ));
        else
            env.gain[j] =
                SbrEnv_DivideLevels(SbrLevel_Multiply(lv.eOrig[j], lv.qOrig[j]), SbrLevel_Multiply(onePlusE, onePlusQ));
    }
}

/// The limiter and the boost, per limiter band.
void limitGains(const SbrHeaderData* h, const EnvelopeLevels& lv, int m, EnvelopeGains& env)
{
    for (int l = 0; l < h->numLimiterBands; ++l) {
        const int low = h->limiterBandTable[l];
        const int high = std::min<int>(h->limiterBandTable[l + 1], m);
        SbrLevel sumOrig = kEpsilon, sumCurr = kEpsilon;
        for (int j = low; j < high; ++j) {
            sumOrig = SbrEnv_AddLevels(sumOrig, lv.eOrig[j]);
            sumCurr = SbrEnv_AddLevels(sumCurr, lv.eCurr[j]);
        }
        SbrLevel maxGain = SbrLevel_Multiply(SbrEnv_DivideLevels(sumOrig, sumCurr), kLimiterGain[h->limiterGains & 3]);
        if (SbrLevel_Less(kMaxGain, maxGain))
            maxGain = kMaxGain;
        SbrLevel sumAdjusted = kEpsilon;
        for (int j = low; j < high; ++j) {
            if (SbrLevel_Less(maxGain, env.gain[j])) {
                env.noise[j] = SbrLevel_Multiply(env.noise[j], SbrEnv_DivideLevels(maxGain, env.gain[j]));
                env.gain[j] = maxGain;
            }
            sumAdjusted = SbrEnv_AddLevels(sumAdjusted, SbrLevel_Multiply(lv.eCurr[j], env.gain[j]));
            sumAdjusted = SbrEnv_AddLevels(sumAdjusted, env.sine[j]);
            if (env.sine[j].mantissa == 0 && !env.noNoise)
                sumAdjusted = SbrEnv_AddLevels(sumAdjusted, env.noise[j]);
        }
        SbrLevel boost = SbrEnv_DivideLevels(sumOrig, sumAdjusted);
        if (SbrLevel_Less(kMaxBoost, boost))
            boost = kMaxBoost;
        for (int j = low; j < high; ++j) {
            env.gain[j] = SbrLevel_Multiply(env.gain[j], boost);
            env.noise[j] = SbrLevel_Multiply(env.noise[j], boost);
            env.sine[j] = SbrLevel_Multiply(env.sine[j], boost);
        }
    }
}

/// Energies become amplitudes.
void takeAmplitudes(int m, EnvelopeGains& env)
{
    for (int j = 0; j < m; ++j) {
        env.gain[j] = SbrEnv_SqrtLevel(env.gain[j]);
        env.noise[j] = SbrEnv_SqrtLevel(env.noise[j]);
        env.sine[j] = SbrEnv_SqrtLevel(env.sine[j]);
    }
}

/// The lowest output exponent that keeps this envelope's loudest product, noise and sinusoid below 2^29
/// (out unchanged when it needs none).
int outputExponent(const SbrEnvCalc& state, bool smoothed, int m, int g, int hv, int out, const EnvelopeGains& env)
{
    SbrLevel loudestGain{}, loudestAdded{};
    for (int j = 0; j < m; ++j) {
        loudestGain = maxLevel(loudestGain, env.gain[j]);
        loudestAdded = maxLevel(loudestAdded, maxLevel(env.noise[j], env.sine[j]));
        if (smoothed) {
            loudestGain = maxLevel(loudestGain, state.filtGain[j]);
            loudestAdded = maxLevel(loudestAdded, state.filtNoise[j]);
        }
    }
    // |x| < 2^(31 - hv), |x G| < 2^(31 - hv + eG) 2^(out - g); noise and sinusoid 2^(eQ + out + 16).
    if (loudestGain.mantissa != 0 && hv < 31)
        out = std::min(out, g - 2 + hv - loudestGain.exponent);
    if (loudestAdded.mantissa != 0)
        out = std::min(out, 13 - loudestAdded.exponent);
    return out;
}

/// Real-valued processing: a sinusoid in phase 1 or 3 leaks into the neighbouring bands instead; band
/// kx - 1 lies in the low band, at its exponent.
void leakSinusoids(std::int32_t* xr, const EnvelopeGains& env, const std::int32_t* sine, int kx, int usb,
                   int lowExponent, int phase)
{
    const int top = std::min(usb < 63 ? usb : usb - 1, kQmfBands - 1);
    const auto sineAt = [&](int k) { return k >= kx && k < usb ? sine[k - kx] : 0; };
    int sines = 0;
    for (int k = kx - 1; k <= top; ++k) {
        if (k >= kx && k < usb && env.sine[k - kx].mantissa != 0 && ++sines > 16)
            break;
        const std::int32_t difference =
            k < kx ? SbrLevel_ToFixed(env.sine[0], lowExponent + 16) : KsvFix_SubSat(sineAt(k - 1), sineAt(k + 1));
        const std::int32_t leak = KsvFix_MulQ31(k < kx ? KsvFix_SubSat(0, difference) : difference, kLeakage);
        const bool negative = ((k + (phase == 1 ? 1 : 0)) & 1) != 0;
        xr[k] = negative ? KsvFix_SubSat(xr[k], leak) : KsvFix_AddSat(xr[k], leak);
    }
}

/// Applies one envelope's gains, noise and sinusoids to its rows at output exponent out.
void applyEnvelope(SbrEnvCalc& state, const EnvelopeGains& env, const SbrHeaderData* h, const ::SbrQmfScale* scale,
                   std::int32_t* const* re, std::int32_t* const* im, int g, int out, bool real)
{
    const int kx = h->lowSubband;
    const int usb = h->highSubband;
    const int m = usb - kx;
    const bool smooth = !real && h->smoothingMode == 0 && !env.noNoise;
    if (!real && state.firstFrame) {
        std::memcpy(state.filtGain, env.gain, sizeof(SbrLevel) * static_cast<unsigned>(m));
        std::memcpy(state.filtNoise, env.noise, sizeof(SbrLevel) * static_cast<unsigned>(m));
        state.firstFrame = false;
    }
    // Per band: the gain as a Q31 mantissa with its shift, the sinusoid and noise amplitudes in the
    // output's units; blended slots form their own.
    std::int32_t sine[kMaxHighBands], gainMantissa[kMaxHighBands], noise[kMaxHighBands];
    int gainShift[kMaxHighBands];
    bool anySine = false;
    for (int j = 0; j < m; ++j) {
        sine[j] = SbrLevel_ToFixed(env.sine[j], out + 16);
        anySine = anySine || env.sine[j].mantissa != 0;
        gainMantissa[j] = env.gain[j].mantissa;
        gainShift[j] = env.gain[j].exponent + out - g;
        noise[j] = SbrLevel_ToFixed(env.noise[j], out + 16);
    }
    // Smoothing: the stored and the new gains of each band at one exponent, the stored noise
    // amplitudes at the output's.
    std::int32_t storedGain[kMaxHighBands], currentGain[kMaxHighBands], storedNoise[kMaxHighBands];
    int gainExponent[kMaxHighBands];
    if (smooth) {
        SbrEnv_AlignFilterGains(state.filtGain, env.gain, m, storedGain, currentGain, gainExponent);
        for (int j = 0; j < m; ++j)
            storedNoise[j] = SbrLevel_ToFixed(state.filtNoise[j], out + 16);
    }
    for (int row = env.first; row < env.last; ++row) {
        std::int32_t* xr = re[row];
        std::int32_t* xi = im[row];
        const int phase = state.phaseIndex;
        const int position = row - env.first;
        const bool blend = smooth && position < 4;
        const RowGains row_{gainMantissa, gainShift, noise, sine, kx, m, state.noiseIndex, phase, env.noNoise};
        if (blend) {
            // The first slots of an envelope blend the previous gains into the current ones (Q15 weights).
            const std::int64_t c = kSmoothPrevious[position];
            std::int32_t blendMantissa[kMaxHighBands], blendNoise[kMaxHighBands];
            int blendShift[kMaxHighBands];
            for (int j = 0; j < m; ++j) {
                blendMantissa[j] = static_cast<std::int32_t>((c * storedGain[j] + (32767 - c) * currentGain[j]) >> 15);
                blendShift[j] = gainExponent[j] + out - g;
                blendNoise[j] = static_cast<std::int32_t>((c * storedNoise[j] + (32767 - c) * noise[j]) >> 15);
            }
            RowGains blended = row_;
            blended.mantissa = blendMantissa;
            blended.shift = blendShift;
            blended.noise = blendNoise;
            adjustRow<false>(blended, xr, xi);
        } else if (real) {
            adjustRow<true>(row_, xr, xi);
        } else {
            adjustRow<false>(row_, xr, xi);
        }
        if (real && (phase & 1) != 0 && anySine)
            leakSinusoids(xr, env, sine, kx, usb, row < kOverlapSlots ? scale->ovLbScale : scale->lbScale, phase);
        state.noiseIndex = (state.noiseIndex + m) & 511;
        state.phaseIndex = (state.phaseIndex + 1) & 3;
    }
    if (!real) {
        std::memcpy(state.filtGain, env.gain, sizeof(SbrLevel) * static_cast<unsigned>(m));
        std::memcpy(state.filtNoise, env.noise, sizeof(SbrLevel) * static_cast<unsigned>(m));
    }
}

/// The rows before the first envelope (from a) hold the previous frame's high band at its exponent: both
/// parts are brought to one exponent, as high as both tolerate, which becomes the high band's.
void alignHighBand(::SbrQmfScale* scale, const SbrHeaderData* h, std::int32_t* const* re, std::int32_t* const* im,
                   int a, int out, bool real)
{
    const int kx = h->lowSubband;
    const int usb = h->highSubband;
    const int rows = kTimeStep * h->numberTimeSlots + kOverlapSlots;
    const int hNew = headroom(re, im, kx, usb, a, rows, real);
    int common = out + (hNew >= 31 ? 0 : hNew - 1);
    if (a > 0) {
        const int hOld = headroom(re, im, kx, usb, 0, a, real);
        if (hOld < 31)
            common = std::min(common, scale->ovHbScale + hOld - 1);
        SbrQmf_ShiftRegion(re, real ? nullptr : im, kx, usb, 0, a, common - scale->ovHbScale);
    }
    SbrQmf_ShiftRegion(re, real ? nullptr : im, kx, usb, a, rows, common - out);
    scale->hbScale = common;
    scale->ovHbScale = common;
}

} // namespace

void SbrEnv_Adjust(::SbrQmfScale* scale, SbrEnvCalc* envCalc, const SbrHeaderData* h, const SbrFrameData* frame,
                   std::int32_t* const* re, std::int32_t* const* im, bool lowPower,
                   const std::int32_t* degreeOfAliasing)
{
    SbrEnvCalc& state = *envCalc;
    const SbrFrameInfo& info = frame->frameInfo;
    const bool real = lowPower;
    const int kx = h->lowSubband;
    const int m = h->highSubband - kx;
    if (m <= 0 || m > kMaxHighBands)
        return;
    const int g = scale->hbScale;
    const BandMaps maps = mapBands(h, frame, kx);
    EnvelopeGains envelopes[kMaxEnvelopes];
    // The output exponent: the loudest product, noise and sinusoid of any envelope stay below 2^29.
    constexpr int kNoBound = 200;
    int out = kNoBound;
    int envelopeOffset = 0;
    for (int e = 0; e < info.nEnvelopes; ++e) {
        EnvelopeGains& env = envelopes[e];
        EnvelopeLevels levels;
        measureEnvelope(h, frame, state, maps, re, im, g, real, e, envelopeOffset, env, levels);
        computeGains(levels, m, env);
        limitGains(h, levels, m, env);
        takeAmplitudes(m, env);
        if (real)
            reduceAliasing(degreeOfAliasing, kx, m, levels.eCurr, levels.sMapped, env.gain);
        const bool smoothed = !real && h->smoothingMode == 0 && !state.firstFrame;
        out = outputExponent(state, smoothed, m, g, levels.headroom, out, env);
    }
    if (out == kNoBound)
        out = g;
    out = std::clamp(out, -100, 100);
    for (int e = 0; e < info.nEnvelopes; ++e)
        applyEnvelope(state, envelopes[e], h, scale, re, im, g, out, real);
    alignHighBand(scale, h, re, im, kTimeStep * info.borders[0], out, real);
    state.tranEnvCarry = info.tranEnv == info.nEnvelopes ? 0 : -1;
    for (int b = 0; b < h->numSfb[1]; ++b)
        state.sinePrev[b] = frame->addHarmonic[b];
}

} // namespace codec::sbr
