// Mixing of parametric stereo (ISO/IEC 14496-3, 8.6.4.6.2, rotation mixing for every ICC mode): the mono
// signal s and its decorrelated copy d become left = h11 s + h21 d and right = h12 s + h22 d, with the
// coefficients interpolated linearly over each envelope.

#include <algorithm>
#include <iterator>

#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include "ps_decoder.h"
#include "ps_tables.h"

namespace codec::sbr {
namespace {

constexpr std::int32_t kInvSqrt2Q31 = 1518500249;

/// 2^31 / L for envelope lengths L = 1..32 (index L), rounded.
constexpr auto kReciprocal = [] {
    struct Table {
        std::int64_t value[33]{};
    } t;
    for (int l = 1; l <= 32; ++l)
        t.value[l] = ((std::int64_t{1} << 32) / l + 1) / 2;
    return t;
}();

std::int32_t mixedPair(std::int32_t h1, std::int32_t s, std::int32_t h2, std::int32_t d)
{
    return KsvFix_Shl(KsvFix_MulHigh(h1, s) + KsvFix_MulHigh(h2, d), 1);
}

/// Clears the decorrelator state of QMF bands first..last-1.
void clearBands(PsDecoder* ps, int first, int last)
{
    for (int k = std::max(first, 3); k < std::min(last, kAllpassBands); ++k) {
        const int unit = kHybridGroups + k - 3;
        std::fill(std::begin(ps->linkRe[unit]), std::end(ps->linkRe[unit]), 0);
        std::fill(std::begin(ps->linkIm[unit]), std::end(ps->linkIm[unit]), 0);
        for (int t = 0; t < 2; ++t)
            ps->fractRe[t][unit] = ps->fractIm[t][unit] = 0;
    }
    for (int k = std::max(first, kDelay14Start); k < std::min(last, kDelay1Start); ++k) {
        for (int slot = 0; slot < kLongDelay; ++slot)
            ps->delay14Re[slot][k - kDelay14Start] = ps->delay14Im[slot][k - kDelay14Start] = 0;
    }
    for (int k = std::max(first, kDelay1Start); k < std::min(last, 64); ++k)
        ps->delay1Re[k - kDelay1Start] = ps->delay1Im[k - kDelay1Start] = 0;
}

} // namespace

void PsDecoder_UpdateMixing(PsDecoder* ps, int envelope, int usb)
{
    if (ps->params == nullptr)
        ps->params = &ps->paramStorage;
    PsParams* p = ps->params;
    if (envelope == 0) {
        // Bands that come into use start from silence; the others keep their state.
        if (usb > ps->prevUsb && ps->prevUsb != 0)
            clearBands(ps, ps->prevUsb, usb);
        ps->prevUsb = static_cast<std::uint8_t>(std::clamp(usb, 0, 64));
    }
    const bool fine = ps->iidFine != 0;
    const std::int32_t* scale = fine ? kPsIidScaleFine : kPsIidScaleCoarse;
    const int limit = fine ? 15 : 7;
    const int e = std::clamp(envelope, 0, kMaxPsEnvelopes - 1);
    const int length = std::clamp(ps->borders[e + 1] - ps->borders[e], 1, 32);
    for (int g = 0; g < kGroups; ++g) {
        const int b = kGroupParBand[g];
        const int iid = std::clamp<int>(p->iid[e][b], -limit, limit);
        const std::int32_t c1 = scale[limit + iid];
        const std::int32_t c2 = scale[limit - iid];
        const std::int32_t alpha = kPsIccAngle[std::clamp<int>(p->icc[e][b], 0, 7)] >> 1;
        const std::int32_t ratio = KsvFix_MulQ31(c1 - c2, kInvSqrt2Q31); // Q30
        const auto beta = static_cast<std::int32_t>((static_cast<std::int64_t>(alpha) * ratio) >> 30);
        std::int32_t target[4];
        target[0] = KsvFix_MulQ31(c2, SbrDecoder_FixCos(beta + alpha));
        target[1] = KsvFix_MulQ31(c1, SbrDecoder_FixCos(beta - alpha));
        target[2] = KsvFix_MulQ31(c2, SbrDecoder_FixSin(beta + alpha));
        target[3] = KsvFix_MulQ31(c1, SbrDecoder_FixSin(beta - alpha));
        for (int i = 0; i < 4; ++i) {
            const std::int32_t start = ps->h[i][g];
            p->h[i][g] = start;
            const std::int64_t difference = static_cast<std::int64_t>(target[i]) - start;
            p->step[i][g] = static_cast<std::int32_t>((difference * kReciprocal.value[length]) >> 31);
            ps->h[i][g] = target[i];
        }
    }
}

void PsDecoder_Mix(PsDecoder* ps, std::int32_t* subRe, std::int32_t* subIm, const std::int32_t* dSubRe,
                   const std::int32_t* dSubIm, std::int32_t* qmfRe, std::int32_t* qmfIm, const std::int32_t* dRe,
                   const std::int32_t* dIm, std::int32_t* rightSubRe, std::int32_t* rightSubIm, std::int32_t* rightRe,
                   std::int32_t* rightIm)
{
    PsParams* p = ps->params != nullptr ? ps->params : &ps->paramStorage;
    for (int i = 0; i < 4; ++i) {
        for (int g = 0; g < kGroups; ++g)
            p->h[i][g] = KsvFix_AddWrap(p->h[i][g], p->step[i][g]);
    }
    for (int s = 0; s < kHybridSubbands; ++s)
        rightSubRe[s] = rightSubIm[s] = 0;
    for (int g = 0; g < kHybridGroups; ++g) {
        const int s = kGroupSubband[g];
        const std::int32_t h11 = p->h[0][g], h12 = p->h[1][g], h21 = p->h[2][g], h22 = p->h[3][g];
        rightSubRe[s] = mixedPair(h12, subRe[s], h22, dSubRe[s]);
        rightSubIm[s] = mixedPair(h12, subIm[s], h22, dSubIm[s]);
        subRe[s] = mixedPair(h11, subRe[s], h21, dSubRe[s]);
        subIm[s] = mixedPair(h11, subIm[s], h21, dSubIm[s]);
    }
    const int top = PsDecoder_ActiveBands(ps);
    for (int g = kHybridGroups; g < kGroups; ++g) {
        const std::int32_t h11 = p->h[0][g], h12 = p->h[1][g], h21 = p->h[2][g], h22 = p->h[3][g];
        const int end = std::min(kGroupStart[g - kHybridGroups + 1], top);
        for (int k = kGroupStart[g - kHybridGroups]; k < end; ++k) {
            rightRe[k] = mixedPair(h12, qmfRe[k], h22, dRe[k]);
            rightIm[k] = mixedPair(h12, qmfIm[k], h22, dIm[k]);
            qmfRe[k] = mixedPair(h11, qmfRe[k], h21, dRe[k]);
            qmfIm[k] = mixedPair(h11, qmfIm[k], h21, dIm[k]);
        }
    }
    for (int k = std::max(top, 3); k < 64; ++k)
        rightRe[k] = rightIm[k] = 0;
}

} // namespace codec::sbr
