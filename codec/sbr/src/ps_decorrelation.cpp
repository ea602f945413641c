// Decorrelation of parametric stereo (ISO/IEC 14496-3, 8.6.4.5): a transient detector per parameter band,
// a fractional delay and three all-pass links for the hybrid subbands and QMF bands 3..22, and plain
// delays of 14 slots (bands 23..34) and one slot (bands 35..63).

#include <algorithm>

#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include "ps_decoder.h"
#include "ps_tables.h"

namespace codec::sbr {
namespace {

constexpr std::int32_t kTwoThirdsQ31 = 0x55555555; ///< 1 / transient impact 1.5
constexpr std::int32_t kUnityQ31 = 0x7FFFFFFF;

/// |x|^2 / 8 from the high words.
std::int32_t power(std::int32_t re, std::int32_t im)
{
    return (KsvFix_MulHigh(re, re) >> 3) + (KsvFix_MulHigh(im, im) >> 3);
}

/// Complex product with a Q31 (cosine, sine) pair; the operands stay below 2^30, so the narrowing of the
/// 64-bit sums never wraps in practice (and is defined if it did).
inline void multiply(std::int32_t& re, std::int32_t& im, const std::int32_t* phase)
{
    const std::int64_t r = static_cast<std::int64_t>(re) * phase[0] - static_cast<std::int64_t>(im) * phase[1];
    const std::int64_t i = static_cast<std::int64_t>(re) * phase[1] + static_cast<std::int64_t>(im) * phase[0];
    re = static_cast<std::int32_t>(r >> 31);
    im = static_cast<std::int32_t>(i >> 31);
}

inline std::int64_t mulQ15(std::int32_t x, std::int16_t a)
{
    return (static_cast<std::int64_t>(x) * a) >> 15;
}

/// a / b as a Q31 fraction with 15 significant bits for 0 <= a < b: the quotient of the restoring
/// division of KsvTools_FixDivideBits (a >> 1 by b >> 1, 15 steps), taken in one integer division.
inline std::int32_t divide15(std::int32_t a, std::int32_t b)
{
    const std::int64_t rest = a >> 1;
    const std::int64_t divisor = b >> 1;
    if (rest == 0 || divisor == 0)
        return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>((rest << 15) / divisor, 0x7FFF) << 16);
}

/// Transient attenuation per parameter band (ISO/IEC 14496-3, 8.6.4.5.2), Q31.
void transientGains(PsDecoder* ps, const std::int32_t* energy, std::int32_t* gain)
{
    for (int b = 0; b < kParBands; ++b) {
        const std::int32_t p = energy[b];
        ps->peakDecay[b] = std::max(KsvFix_MulQ31(ps->peakDecay[b], kPsPeakDecayQ31), p);
        const std::int32_t diff = KsvFix_SubSat(KsvFix_SubSat(ps->peakDecay[b], p), ps->smoothPeakDiff[b]);
        ps->smoothPeakDiff[b] = KsvFix_AddSat(ps->smoothPeakDiff[b], diff >> 2);
        const std::int32_t smoothed = KsvFix_AddSat(ps->smoothPower[b], KsvFix_SubSat(p, ps->smoothPower[b]) >> 2);
        ps->smoothPower[b] = std::max(smoothed, 0);
        const std::int32_t u = KsvFix_MulQ31(ps->smoothPower[b], kTwoThirdsQ31);
        const std::int32_t peak = ps->smoothPeakDiff[b];
        if (u < peak && peak != 0)
            gain[b] = ps->smoothPower[b] > 3 ? divide15(u, peak) : 0;
        else
            gain[b] = kUnityQ31;
    }
}

/// Where this slot reads and writes: the fractional delay's half and each link's ring position (kept
/// apart from the state, which the compiler could not otherwise keep in registers).
struct AllpassSlot {
    int toggle;
    int ring[3];
};

/// The fractional delay and the three all-pass links of one unit.
inline void allpass(PsDecoder* ps, const AllpassSlot& at, int unit, std::int32_t inRe, std::int32_t inIm,
                    std::int32_t* outRe, std::int32_t* outIm)
{
    std::int32_t xRe = ps->fractRe[at.toggle][unit];
    std::int32_t xIm = ps->fractIm[at.toggle][unit];
    ps->fractRe[at.toggle][unit] = inRe;
    ps->fractIm[at.toggle][unit] = inIm;
    multiply(xRe, xIm, ps->fractPhase[unit]);
    std::int32_t* linkRe = ps->linkRe[unit];
    std::int32_t* linkIm = ps->linkIm[unit];
    const std::int16_t* coeff = ps->linkCoeff[unit];
    for (int m = 0; m < 3; ++m) {
        std::int32_t* ringRe = linkRe + at.ring[m];
        std::int32_t* ringIm = linkIm + at.ring[m];
        std::int32_t wRe = *ringRe, wIm = *ringIm;
        multiply(wRe, wIm, ps->linkPhase[unit][m]);
        const std::int16_t a = coeff[m];
        const std::int32_t oRe = KsvFix_Saturate32(wRe - mulQ15(xRe, a));
        const std::int32_t oIm = KsvFix_Saturate32(wIm - mulQ15(xIm, a));
        *ringRe = KsvFix_Saturate32(xRe + mulQ15(oRe, a));
        *ringIm = KsvFix_Saturate32(xIm + mulQ15(oIm, a));
        xRe = oRe;
        xIm = oIm;
    }
    *outRe = xRe;
    *outIm = xIm;
}

} // namespace

void PsDecoder_Decorrelate(PsDecoder* ps, std::int32_t* subRe, std::int32_t* subIm, std::int32_t* qmfRe,
                           std::int32_t* qmfIm, std::int32_t* dSubRe, std::int32_t* dSubIm, std::int32_t* dRe,
                           std::int32_t* dIm)
{
    // Bands from the SBR range's top up are silent and never synthesised: their state waits, and is cleared
    // when they come into use again (PsDecoder_UpdateMixing).
    const int top = PsDecoder_ActiveBands(ps);
    std::int32_t energy[kParBands]{};
    for (int g = 0; g < kHybridGroups; ++g) {
        const int s = kGroupSubband[g];
        energy[kGroupParBand[g]] = KsvFix_AddSat(energy[kGroupParBand[g]], power(subRe[s], subIm[s]));
    }
    for (int g = kHybridGroups; g < kGroups; ++g) {
        std::int32_t sum = 0;
        const int end = std::min(kGroupStart[g - kHybridGroups + 1], top);
        for (int k = kGroupStart[g - kHybridGroups]; k < end; ++k)
            sum = KsvFix_AddSat(sum, power(qmfRe[k], qmfIm[k]));
        energy[kGroupParBand[g]] = sum;
    }
    std::int32_t gain[kParBands];
    transientGains(ps, energy, gain);
    const AllpassSlot at{
        ps->fractToggle,
        {kLinkOffsets[0] + ps->linkIndex[0], kLinkOffsets[1] + ps->linkIndex[1], kLinkOffsets[2] + ps->linkIndex[2]}};

    for (int s = 0; s < kHybridSubbands; ++s)
        dSubRe[s] = dSubIm[s] = 0;
    for (int g = 0; g < kHybridGroups; ++g) {
        const int s = kGroupSubband[g];
        allpass(ps, at, g, subRe[s], subIm[s], &dSubRe[s], &dSubIm[s]);
        dSubRe[s] = KsvFix_MulQ31(dSubRe[s], gain[kGroupParBand[g]]);
        dSubIm[s] = KsvFix_MulQ31(dSubIm[s], gain[kGroupParBand[g]]);
    }
    std::uint8_t delayIndex[kDelay14Bands];
    std::copy(ps->delayIndex, ps->delayIndex + kDelay14Bands, delayIndex);
    for (int g = kHybridGroups; g < kGroups; ++g) {
        const std::int32_t transient = gain[kGroupParBand[g]];
        const int end = std::min(kGroupStart[g - kHybridGroups + 1], top);
        for (int k = kGroupStart[g - kHybridGroups]; k < end; ++k) {
            std::int32_t re, im;
            if (k < kAllpassBands) {
                allpass(ps, at, kHybridGroups + k - 3, qmfRe[k], qmfIm[k], &re, &im);
            } else if (k < kDelay1Start) {
                const int band = k - kDelay14Start;
                const int position = delayIndex[band];
                re = ps->delay14Re[position][band];
                im = ps->delay14Im[position][band];
                ps->delay14Re[position][band] = qmfRe[k];
                ps->delay14Im[position][band] = qmfIm[k];
            } else {
                const int band = k - kDelay1Start;
                re = ps->delay1Re[band];
                im = ps->delay1Im[band];
                ps->delay1Re[band] = qmfRe[k];
                ps->delay1Im[band] = qmfIm[k];
            }
            dRe[k] = KsvFix_MulQ31(re, transient);
            dIm[k] = KsvFix_MulQ31(im, transient);
        }
    }

    for (int m = 0; m < 3; ++m)
        ps->linkIndex[m] = static_cast<std::uint8_t>(ps->linkIndex[m] + 1 == kLinkDelays[m] ? 0 : ps->linkIndex[m] + 1);
    for (int band = 0; band < kDelay14Bands; ++band) {
        const int next = ps->delayIndex[band] + 1;
        ps->delayIndex[band] = static_cast<std::uint8_t>(next == ps->longDelayLength ? 0 : next);
    }
    ps->fractToggle ^= 1;

    // Headroom for the mixing.
    for (int s = 0; s < kHybridSubbands; ++s) {
        subRe[s] >>= 2;
        subIm[s] >>= 2;
        dSubRe[s] >>= 2;
        dSubIm[s] >>= 2;
    }
    for (int k = 3; k < top; ++k) {
        qmfRe[k] >>= 2;
        qmfIm[k] >>= 2;
        dRe[k] >>= 2;
        dIm[k] >>= 2;
    }
    for (int k = std::max(top, 3); k < 64; ++k)
        qmfRe[k] = qmfIm[k] = dRe[k] = dIm[k] = 0;
}

} // namespace codec::sbr
