// Parametric-stereo frame processing (ISO/IEC 14496-3, 8.6.4): the record's life cycle, the block exponent
// shared by the slot matrix and the decorrelator and hybrid state, and the per-slot order of hybrid
// analysis, decorrelation, mixing and hybrid synthesis.

#include "ps_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include "ps_tables.h"

namespace codec::sbr {
namespace {

constexpr int kLookaheadRows = 6;

template <std::size_t N>
int headroomOf(const std::int32_t (&v)[N])
{
    return SbrDecoder_FixHeadroom(v, static_cast<int>(N));
}

template <std::size_t R, std::size_t N>
int headroomOf(const std::int32_t (&v)[R][N])
{
    return SbrDecoder_FixHeadroom(&v[0][0], static_cast<int>(R * N));
}

void shiftAll(std::int32_t* v, int count, int n)
{
    if (n == 0)
        return;
    for (int i = 0; i < count; ++i)
        v[i] = KsvFix_ShlSat(v[i], n);
}

template <typename Array>
void shiftArray(Array& a, int n)
{
    shiftAll(reinterpret_cast<std::int32_t*>(&a), static_cast<int>(sizeof(a) / sizeof(std::int32_t)), n);
}

/// Shifts bands first..last-1 of rows begin..end-1 by n (left for positive).
void shiftRows(std::int32_t* const* re, std::int32_t* const* im, int begin, int end, int first, int last, int n)
{
    if (n == 0)
        return;
    for (int row = begin; row < end; ++row) {
        for (int k = first; k < last; ++k) {
            re[row][k] = KsvFix_ShlSat(re[row][k], n);
            im[row][k] = KsvFix_ShlSat(im[row][k], n);
        }
    }
}

} // namespace

int PsDecoder_Init(PsDecoder** slot, int coreFrameLength)
{
    if (slot == nullptr)
        return -1;
    if (coreFrameLength != 960 && coreFrameLength != 1024) {
        PsDecoder_Free(slot);
        return -1;
    }
    if (*slot == nullptr) {
        *slot = new (std::nothrow) PsDecoder;
        if (*slot == nullptr)
            return -1;
    }
    PsDecoder* ps = *slot;
    *ps = PsDecoder{};
    ps->numSlots = static_cast<std::uint8_t>(coreFrameLength == 960 ? 30 : 32);
    ps->params = &ps->paramStorage;
    PsHybrid_Init(ps);
    PsDecoder_ResetMixing(ps);
    PsDecoder_ResetDecorrelator(ps);
    for (int unit = 0; unit < kAllpassUnits; ++unit) {
        ps->fractPhase[unit][0] = SbrDecoder_FixCos(kPsFractAngle[unit]);
        ps->fractPhase[unit][1] = SbrDecoder_FixSin(kPsFractAngle[unit]);
        for (int m = 0; m < 3; ++m) {
            ps->linkPhase[unit][m][0] = SbrDecoder_FixCos(kPsLinkAngle[unit][m]);
            ps->linkPhase[unit][m][1] = SbrDecoder_FixSin(kPsLinkAngle[unit][m]);
            const int slope = unit < kHybridGroups ? 32768 : kPsDecaySlope[unit - kHybridGroups];
            ps->linkCoeff[unit][m] = static_cast<std::int16_t>((kPsAllpassAQ15[m] * slope) >> 15);
        }
    }
    return 0;
}

void PsDecoder_Free(PsDecoder** slot)
{
    if (slot == nullptr)
        return;
    delete *slot;
    *slot = nullptr;
}

void PsDecoder_ResetMixing(PsDecoder* ps)
{
    for (int g = 0; g < kGroups; ++g) {
        ps->h[0][g] = kPsOne;
        ps->h[1][g] = kPsOne;
        ps->h[2][g] = 0;
        ps->h[3][g] = 0;
    }
}

void PsDecoder_ResetDecorrelator(PsDecoder* ps)
{
    std::memset(ps->smoothPower, 0, sizeof(ps->smoothPower));
    std::memset(ps->smoothPeakDiff, 0, sizeof(ps->smoothPeakDiff));
    std::memset(ps->peakDecay, 0, sizeof(ps->peakDecay));
    std::memset(ps->linkRe, 0, sizeof(ps->linkRe));
    std::memset(ps->linkIm, 0, sizeof(ps->linkIm));
    std::memset(ps->fractRe, 0, sizeof(ps->fractRe));
    std::memset(ps->fractIm, 0, sizeof(ps->fractIm));
    std::memset(ps->delay14Re, 0, sizeof(ps->delay14Re));
    std::memset(ps->delay14Im, 0, sizeof(ps->delay14Im));
    std::memset(ps->delay1Re, 0, sizeof(ps->delay1Re));
    std::memset(ps->delay1Im, 0, sizeof(ps->delay1Im));
}

int PsDecoder_Headroom(const PsDecoder* ps)
{
    int norm = 31;
    for (const int h :
         {headroomOf(ps->hybridRe), headroomOf(ps->hybridIm), headroomOf(ps->fractRe), headroomOf(ps->fractIm),
          headroomOf(ps->linkRe), headroomOf(ps->linkIm), headroomOf(ps->delay14Re), headroomOf(ps->delay14Im),
          headroomOf(ps->delay1Re), headroomOf(ps->delay1Im)})
        norm = std::min(norm, h);
    return std::clamp(norm - 1, 0, 31);
}

void PsDecoder_Rescale(PsDecoder* ps, int n)
{
    n = std::clamp(n, -31, 31);
    shiftArray(ps->hybridRe, n);
    shiftArray(ps->hybridIm, n);
    shiftArray(ps->fractRe, n);
    shiftArray(ps->fractIm, n);
    shiftArray(ps->linkRe, n);
    shiftArray(ps->linkIm, n);
    shiftArray(ps->delay14Re, n);
    shiftArray(ps->delay14Im, n);
    shiftArray(ps->delay1Re, n);
    shiftArray(ps->delay1Im, n);
    const int energy = std::clamp(2 * n, -31, 31);
    shiftArray(ps->smoothPower, energy);
    shiftArray(ps->smoothPeakDiff, energy);
    shiftArray(ps->peakDecay, energy);
}

int PsDecoder_PrepareFrame(PsDecoder* ps, std::int32_t* const* qmfRe, std::int32_t* const* qmfIm,
                           const SbrQmfScale* scale, int kx)
{
    const int n = ps->numSlots;
    kx = std::clamp(kx, 0, 64);
    const int f = -std::min({scale->lbScale, scale->ovLbScale, scale->hbScale});
    const int l = std::clamp(std::max(ps->stateExp - PsDecoder_Headroom(ps), f) + 1, -120, 120);
    shiftRows(qmfRe, qmfIm, 0, kLookaheadRows, 0, kx, std::clamp(-scale->ovLbScale - l, -31, 31));
    shiftRows(qmfRe, qmfIm, kLookaheadRows, n + kLookaheadRows, 0, kx, std::clamp(-scale->lbScale - l, -31, 31));
    shiftRows(qmfRe, qmfIm, 0, n, kx, 64, std::clamp(-scale->hbScale - l, -31, 31));
    if (l != ps->stateExp)
        PsDecoder_Rescale(ps, ps->stateExp - l);
    ps->stateExp = static_cast<std::int8_t>(l);
    ps->commonExp = l;
    ps->lookaheadShift = l + scale->lbScale;
    return l;
}

void PsDecoder_RestoreLookahead(PsDecoder* ps, std::int32_t* const* qmfRe, std::int32_t* const* qmfIm, int kx)
{
    const int n = ps->numSlots;
    shiftRows(qmfRe, qmfIm, n, n + kLookaheadRows, 0, std::clamp(kx, 0, 64), std::clamp(ps->lookaheadShift, -31, 31));
}

void PsDecoder_ProcessSlot(PsDecoder* ps, std::int32_t* const* rowsRe, std::int32_t* const* rowsIm, std::int32_t* right)
{
    if (ps->restartState == 1) {
        ps->restartState = 0;
        PsHybrid_Prime(ps, rowsRe, rowsIm);
    }
    std::int32_t subRe[kHybridSubbands], subIm[kHybridSubbands];
    PsHybrid_Analysis(ps, rowsRe[kLookaheadRows], rowsIm[kLookaheadRows], subRe, subIm);
    std::int32_t* re = rowsRe[0];
    std::int32_t* im = rowsIm[0];
    std::int32_t dSubRe[kHybridSubbands], dSubIm[kHybridSubbands];
    std::int32_t dRe[64], dIm[64];
    PsDecoder_Decorrelate(ps, subRe, subIm, re, im, dSubRe, dSubIm, dRe, dIm);
    std::int32_t rightSubRe[kHybridSubbands], rightSubIm[kHybridSubbands];
    PsDecoder_Mix(ps, subRe, subIm, dSubRe, dSubIm, re, im, dRe, dIm, rightSubRe, rightSubIm, right, right + 64);
    PsHybrid_Synthesis(subRe, subIm, re, im);
    PsHybrid_Synthesis(rightSubRe, rightSubIm, right, right + 64);
}

} // namespace codec::sbr
