#include "decorrelator.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "decorrelator_tables.h"
#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include "surround/mps_decoder.h"

namespace {

// Upper hybrid-band border of each band of the 28-band parameter grid (71 hybrid bands).
constexpr std::int8_t kParamBandEnd[kMpsDucktorBands] = {2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                                         17, 18, 19, 21, 23, 25, 27, 30, 33, 37, 42, 48, 55, 71};
// QMF-band borders of the four frequency regions: complex processing by decorrelator configuration 0..3, then the
// real-valued ordinary and sparse-filter decorrelators (ISO/IEC 23003-1).
constexpr std::int8_t kRegionBorders[6][3] = {{3, 15, 24}, {3, 50, 65}, {0, 15, 65},
                                              {0, 5, 65},  {0, 8, 24},  {8, 36, 65}};
constexpr int kDelays[4] = {8, 7, 2, 1};
constexpr int kSparseDelays[4] = {8, 14, 1, 0};
constexpr int kLengths[4] = {21, 16, 7, 4};
constexpr int kSparseLength = 13;

/// (c x sample) >> 16 with c in Q14: a quarter of the product.
std::int32_t quarter(std::int16_t c, std::int32_t x)
{
    return KsvFix_MulHigh(x, static_cast<std::int32_t>(c) * 65536);
}

/// Real-coefficient all-pass of length n on one part: states s[0..n-2] at quarter scale.
std::int32_t allPass(const std::int16_t* c, int n, std::int32_t* s, int stride, std::int32_t x)
{
    const std::int32_t y = KsvFix_Saturate32(4 * static_cast<std::int64_t>(KsvFix_AddWrap(quarter(c[0], x), s[0])));
    for (int i = 1; i <= n - 2; ++i)
        s[(i - 1) * stride] = KsvFix_SubWrap(KsvFix_AddWrap(s[i * stride], quarter(c[i], x)), quarter(c[n - 1 - i], y));
    s[(n - 2) * stride] = KsvFix_SubWrap(quarter(c[n - 1], x), quarter(c[0], y));
    return y;
}

struct Cplx {
    std::int32_t re, im;
};

Cplx cmulQuarter(const std::int16_t* c, Cplx x)
{
    return {KsvFix_SubWrap(quarter(c[0], x.re), quarter(c[1], x.im)),
            KsvFix_AddWrap(quarter(c[0], x.im), quarter(c[1], x.re))};
}

Cplx add(Cplx a, Cplx b)
{
    return {KsvFix_AddWrap(a.re, b.re), KsvFix_AddWrap(a.im, b.im)};
}

Cplx sub(Cplx a, Cplx b)
{
    return {KsvFix_SubWrap(a.re, b.re), KsvFix_SubWrap(a.im, b.im)};
}

/// The complex sparse all-pass: numerator A0..A7, denominator B1..B7 at delays 0, 3, 4, 5, 7, 8, 9, 12 slots.
Cplx sparseAllPass(int band, std::int32_t* state, Cplx x)
{
    const auto& a = kMpsDecorrelatorSparseNum[band];
    const auto& b = kMpsDecorrelatorSparseDen[band];
    Cplx s[12];
    for (int i = 0; i < 12; ++i)
        s[i] = {state[2 * i], state[2 * i + 1]};
    const Cplx q = add(cmulQuarter(a[0], x), s[0]);
    const Cplx y = {KsvFix_Saturate32(4 * static_cast<std::int64_t>(q.re)),
                    KsvFix_Saturate32(4 * static_cast<std::int64_t>(q.im))};
    auto tap = [&](int k) { return sub(cmulQuarter(a[k], x), cmulQuarter(b[k], y)); };
    Cplx n[12];
    n[0] = s[1];
    n[1] = s[2];
    n[2] = add(s[3], tap(1));
    n[3] = add(s[4], tap(2));
    n[4] = add(s[5], tap(3));
    n[5] = s[6];
    n[6] = add(s[7], tap(4));
    n[7] = add(s[8], tap(5));
    n[8] = add(s[9], tap(6));
    n[9] = s[10];
    n[10] = s[11];
    n[11] = tap(7);
    for (int i = 0; i < 12; ++i) {
        state[2 * i] = n[i].re;
        state[2 * i + 1] = n[i].im;
    }
    return y;
}

constexpr std::array<std::int8_t, kMpsMaxHybridBands> makeParamBandOf()
{
    std::array<std::int8_t, kMpsMaxHybridBands> table{};
    int p = 0;
    for (int k = 0; k < kMpsMaxHybridBands; ++k) {
        while (p < kMpsDucktorBands - 1 && k >= kParamBandEnd[p])
            ++p;
        table[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(p);
    }
    return table;
}
constexpr std::array<std::int8_t, kMpsMaxHybridBands> kParamBandOf = makeParamBandOf();

int paramBandOf(int hybridBand)
{
    return kParamBandOf[static_cast<std::size_t>(std::clamp(hybridBand, 0, kMpsMaxHybridBands - 1))];
}

/// Energies per parameter band, in units of 2^-28 of the squared sample.
void energies(const MpsDecorrelator* d, const std::int32_t* re, const std::int32_t* im, std::int64_t* e)
{
    std::fill(e, e + kMpsDucktorBands, 0);
    for (int k = 0; k < d->hybridBands; ++k) {
        const bool complex = !d->realMode || k < kMpsRealComplexBands;
        std::int64_t v = (static_cast<std::int64_t>(re[k]) * re[k]) >> 28;
        if (complex)
            v += (static_cast<std::int64_t>(im[k]) * im[k]) >> 28;
        e[paramBandOf(k)] += v;
    }
}

/// gain Q30.
void scaleBands(const MpsDecorrelator* d, std::int32_t* re, std::int32_t* im, int from, int to, std::int32_t gain)
{
    for (int k = from; k < to; ++k) {
        re[k] = KsvFix_Saturate32((static_cast<std::int64_t>(re[k]) * gain) >> 30);
        if (!d->realMode || k < kMpsRealComplexBands)
            im[k] = KsvFix_Saturate32((static_cast<std::int64_t>(im[k]) * gain) >> 30);
    }
}

/// num / den in Q30 for non-negative energies with a quotient below 2 (den > 0).
std::int32_t ratioQ30(std::int64_t num, std::int64_t den)
{
    while (num >= (std::int64_t{1} << 32) || den >= (std::int64_t{1} << 32)) {
        num >>= 1;
        den >>= 1;
    }
    if (den <= 0)
        return 0;
    return KsvFix_Saturate32((std::max<std::int64_t>(num, 0) << 30) / den);
}

/// sqrt(num / den) in Q30 for a quotient up to 4 (den > 0): sqrt(x / 4) in Q31 is sqrt(x) in Q30.
std::int32_t rootRatioQ30(std::int64_t num, std::int64_t den)
{
    // The quotient / 4 in Q31 is the quotient in Q29.
    while (num >= (std::int64_t{1} << 33) || den >= (std::int64_t{1} << 33)) {
        num >>= 1;
        den >>= 1;
    }
    if (den <= 0)
        return 0;
    const std::int64_t quarter = (std::max<std::int64_t>(num, 0) << 29) / den;
    return KsvTools_FixSqrt(KsvFix_Saturate32(quarter));
}

constexpr std::int32_t kTwoQ30 = INT32_MAX; // 2.0 less one step

/// Complex processing: smoothed energies in and out; the output is kept within 1.5 times the input energy and
/// raised (at most twice in amplitude) where it falls below it.
void adjustEnergy(MpsDecorrelator* d, const std::int64_t* in, std::int32_t* re, std::int32_t* im, int firstBand)
{
    std::int64_t out[kMpsDucktorBands];
    energies(d, re, im, out);
    for (int p = paramBandOf(firstBand); p < kMpsDucktorBands; ++p) {
        d->smoothIn[p] = d->smoothIn[p] * 4 / 5 + in[p] * 2 / 5;
        d->smoothOut[p] = d->smoothOut[p] * 4 / 5 + out[p] * 2 / 5;
        const std::int64_t sIn = d->smoothIn[p];
        const std::int64_t sOut = d->smoothOut[p];
        std::int32_t gain = 1 << 30;
        if (2 * sOut > 3 * sIn)
            gain = rootRatioQ30(3 * sIn, 2 * sOut);
        else if (2 * sIn > 3 * sOut)
            gain = sIn >= 6 * sOut ? kTwoQ30 : rootRatioQ30(2 * sIn, 3 * sOut);
        if (gain != 1 << 30) {
            const int lower = p == 0 ? 0 : kParamBandEnd[p - 1];
            scaleBands(d, re, im, std::max(firstBand, lower), std::min<int>(kParamBandEnd[p], d->hybridBands), gain);
        }
    }
}

/// Real-valued processing: the decorrelated signal is attenuated after a drop of the input energy from a peak.
void duckTransients(MpsDecorrelator* d, const std::int64_t* in, std::int32_t* re, std::int32_t* im, int firstBand)
{
    for (int p = paramBandOf(firstBand); p < kMpsDucktorBands; ++p) {
        const std::int64_t e = in[p];
        d->peak[p] = std::max(e, d->peak[p] * 76593 / 100000);
        d->excess[p] += (d->peak[p] - e - d->excess[p]) / 4;
        d->smoothIn[p] += (e - d->smoothIn[p]) / 4;
        if (d->excess[p] != 0 && 2 * d->smoothIn[p] < 3 * d->excess[p]) {
            const int lower = p == 0 ? 0 : kParamBandEnd[p - 1];
            scaleBands(d, re, im, std::max(firstBand, lower), std::min<int>(kParamBandEnd[p], d->hybridBands),
                       ratioQ30(2 * d->smoothIn[p], 3 * d->excess[p]));
        }
    }
}

} // namespace

std::int32_t MpsDecorrelator_Init(MpsDecorrelator* d, int hybridBands, int filterSet, bool sparse, int decorrConfig,
                                  bool realMode)
{
    if (decorrConfig < 0 || decorrConfig > 3 || filterSet < 0 || filterSet >= kMpsDecorrelatorSets)
        return kMpsRefused;
    d->hybridBands = std::clamp(hybridBands, 10, kMpsMaxHybridBands);
    d->filterSet = filterSet;
    d->realMode = realMode ? 1 : 0;
    d->sparse = sparse;
    const int row = sparse ? 5 : (realMode ? 4 : decorrConfig);
    std::memset(d->state, 0, sizeof(d->state));
    std::memset(d->delayLine, 0, sizeof(d->delayLine));
    for (int r = 0; r < 4; ++r) {
        MpsDecorrelatorRegion& region = d->regions[r];
        region.filterKind = sparse && r == 0 ? 1 : 0;
        region.filterLength = sparse ? (r == 0 ? kSparseLength : 0) : kLengths[r];
        region.delay = sparse ? kSparseDelays[r] : kDelays[r];
        region.position = 0;
        region.endBand = 0;
    }
    for (int k = 0; k < d->hybridBands; ++k) {
        const int qmf = MpsHybrid_QmfBandOf(k);
        int region = 0;
        while (region < 3 && qmf >= kRegionBorders[row][region] - 1)
            ++region;
        d->regionOf[k] = static_cast<std::int8_t>(region);
        d->regions[region].endBand = k + 1;
    }
    for (int r = 1; r < 4; ++r)
        d->regions[r].endBand = std::max(d->regions[r].endBand, d->regions[r - 1].endBand);
    return kMpsOk;
}

void MpsDecorrelator_Filter(MpsDecorrelator* d, std::int32_t* re, std::int32_t* im, int firstBand)
{
    const int limit = d->realMode ? kMpsRealComplexBands : d->hybridBands;
    for (int k = std::max(firstBand, 0); k < d->hybridBands; ++k) {
        const MpsDecorrelatorRegion& region = d->regions[d->regionOf[k]];
        const bool complex = k < limit;
        Cplx x{re[k], complex ? im[k] : 0};
        if (region.delay > 0) {
            std::int32_t* slot = &d->delayLine[k][2 * region.position];
            std::swap(x.re, slot[0]);
            if (complex)
                std::swap(x.im, slot[1]);
        }
        if (region.filterLength > 0) {
            if (region.filterKind == 1 && complex && k < kMpsSparseBands) {
                x = sparseAllPass(k, d->state[k], x);
            } else if (region.filterKind == 0) {
                const std::int16_t* c = kMpsDecorrelatorCoeffs[d->filterSet][d->regionOf[k]];
                x.re = allPass(c, region.filterLength, d->state[k], 2, x.re);
                if (complex)
                    x.im = allPass(c, region.filterLength, d->state[k] + 1, 2, x.im);
            }
        }
        re[k] = x.re;
        if (complex)
            im[k] = x.im;
    }
    for (MpsDecorrelatorRegion& region : d->regions)
        if (region.delay > 0)
            region.position = (region.position + 1) % region.delay;
}

std::int32_t MpsDecorrelator_Apply(MpsDecorrelator* d, std::int32_t* re, std::int32_t* im, int firstBand)
{
    if (d == nullptr)
        return kMpsOk;
    firstBand = std::max(firstBand, 0);
    std::int64_t in[kMpsDucktorBands];
    energies(d, re, im, in);
    MpsDecorrelator_Filter(d, re, im, firstBand);
    // A residual over every parameter band leaves no band to decorrelate, but the delay lines run on.
    if (firstBand > kMpsMaxDecorrelatorBand || d->hybridBands > kMpsMaxDecorrelatorBand)
        return kMpsDecorrelatorBand;
    if (firstBand >= d->hybridBands)
        return kMpsOk;
    if (d->realMode)
        duckTransients(d, in, re, im, firstBand);
    else
        adjustEnergy(d, in, re, im, firstBand);
    return kMpsOk;
}
