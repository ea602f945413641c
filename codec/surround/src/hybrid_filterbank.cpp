#include "hybrid_filterbank.h"

#include <algorithm>
#include <cstring>

#include "ksv/fft.h"
#include "ksv/fix_ops.h"

namespace {

// ISO/IEC 23003-1 hybrid analysis prototypes, Q15: the 8-band filter (4096 = 0.125) and the 2-band filter.
constexpr std::int16_t kPrototype8[kMpsHybridTaps] = {244,  744,  1490, 2381, 3239, 3865, 4096,
                                                      3865, 3239, 2381, 1490, 744,  244};
constexpr std::int16_t kPrototype2[kMpsHybridTaps] = {0, 622, 0, -2390, 0, 10026, 16384, 10026, 0, -2390, 0, 622, 0};
// cos(pi k / 8), Q31, k = 0..4.
constexpr std::int32_t kCosPi8[5] = {0x7FFFFFFF, 0x7641AF00, 0x5A827980, 0x30FBC540, 0};

/// Halving multiply by a Q15 coefficient.
std::int32_t mulQ15(std::int32_t x, std::int16_t g)
{
    return KsvFix_MulHigh(x, static_cast<std::int32_t>(g) * 65536);
}

std::int32_t cosPi8(int k) // cos(pi k / 8) for any k
{
    k = ((k % 16) + 16) % 16;
    if (k > 8)
        k = 16 - k;
    return k <= 4 ? kCosPi8[k] : -kCosPi8[8 - k];
}

std::int32_t sinPi8(int k)
{
    return cosPi8(k - 4);
}

void MpsHybrid_Filter2(const std::int32_t* h, std::int32_t* low, std::int32_t* high)
{
    const std::int32_t centre = mulQ15(h[6], kPrototype2[6]);
    const std::int32_t side = KsvFix_AddWrap(KsvFix_AddWrap(mulQ15(KsvFix_AddWrap(h[5], h[7]), kPrototype2[5]),
                                                            mulQ15(KsvFix_AddWrap(h[3], h[9]), kPrototype2[3])),
                                             mulQ15(KsvFix_AddWrap(h[1], h[11]), kPrototype2[1]));
    *low = KsvFix_Shl(KsvFix_AddWrap(centre, side), 1);
    *high = KsvFix_Shl(KsvFix_SubWrap(centre, side), 1);
}

void MpsHybrid_Filter8(const std::int32_t* hr, const std::int32_t* hi, std::int32_t outRe[6], std::int32_t outIm[6])
{
    std::int32_t y[16] = {}; // 8 interleaved complex points
    for (int i = 0; i < kMpsHybridTaps; ++i) {
        // Rotate by e^(-j pi (i - 6) / 8), then weight by the prototype.
        const int k = i - 6;
        const std::int32_t c = cosPi8(k);
        const std::int32_t s = -sinPi8(k);
        const std::int32_t re = KsvFix_Shl(KsvFix_SubWrap(KsvFix_MulHigh(hr[i], c), KsvFix_MulHigh(hi[i], s)), 1);
        const std::int32_t im = KsvFix_Shl(KsvFix_AddWrap(KsvFix_MulHigh(hr[i], s), KsvFix_MulHigh(hi[i], c)), 1);
        const int m = ((k % 8) + 8) % 8;
        y[2 * m] = KsvFix_AddWrap(y[2 * m], KsvFix_Shl(mulQ15(re, kPrototype8[i]), 1));
        y[2 * m + 1] = KsvFix_AddWrap(y[2 * m + 1], KsvFix_Shl(mulQ15(im, kPrototype8[i]), 1));
    }
    int scale = 0;
    KsvTools_Fft(8, y, &scale);
    auto x = [&](int q, int part) { return KsvFix_Shl(y[2 * q + part], scale); };
    for (int part = 0; part < 2; ++part) {
        std::int32_t* out = part == 0 ? outRe : outIm;
        out[0] = x(7, part);
        out[1] = x(0, part);
        out[2] = x(6, part);
        out[3] = x(1, part);
        out[4] = KsvFix_AddWrap(x(2, part), x(5, part));
        out[5] = KsvFix_AddWrap(x(3, part), x(4, part));
    }
}

void push(std::int32_t* history, std::int32_t value)
{
    std::memmove(history, history + 1, sizeof(std::int32_t) * (kMpsHybridTaps - 1));
    history[kMpsHybridTaps - 1] = value;
}

} // namespace

int MpsHybrid_QmfBandOf(int hybridBand)
{
    if (hybridBand < 6)
        return 0;
    if (hybridBand < 8)
        return 1;
    if (hybridBand < 10)
        return 2;
    return hybridBand - 7;
}

void MpsHybrid_Reset(MpsHybridAnalysis* state, int qmfBands, bool realValued)
{
    std::memset(state, 0, sizeof(*state));
    state->qmfBands = std::clamp(qmfBands, 3, kMpsMaxQmfBands);
    state->complexQmfBands = realValued ? std::min(8, state->qmfBands) : state->qmfBands;
}

void MpsHybrid_AnalyseSlot(MpsHybridAnalysis* st, const std::int32_t* qmfRe, const std::int32_t* qmfIm, bool noDelay,
                           std::int32_t* hybRe, std::int32_t* hybIm)
{
    for (int b = 0; b < 3; ++b) {
        push(st->historyRe[b], qmfRe[b]);
        push(st->historyIm[b], qmfIm[b]);
    }
    const int high = st->qmfBands - 3;
    const int highIm = st->complexQmfBands - 3;
    if (noDelay) {
        std::memcpy(hybRe + 10, qmfRe + 3, sizeof(std::int32_t) * static_cast<std::size_t>(high));
        std::memcpy(hybIm + 10, qmfIm + 3, sizeof(std::int32_t) * static_cast<std::size_t>(highIm));
    } else {
        std::int32_t* rowRe = st->delayRe[st->delayIndex];
        std::int32_t* rowIm = st->delayIm[st->delayIndex];
        for (int b = 0; b < high; ++b) {
            hybRe[10 + b] = rowRe[b];
            rowRe[b] = qmfRe[3 + b];
        }
        for (int b = 0; b < highIm; ++b) {
            hybIm[10 + b] = rowIm[b];
            rowIm[b] = qmfIm[3 + b];
        }
        st->delayIndex = (st->delayIndex + 1) % kMpsHybridDelay;
    }
    // QMF band 1: high half first; QMF band 2: low half first.
    MpsHybrid_Filter2(st->historyRe[1], &hybRe[7], &hybRe[6]);
    MpsHybrid_Filter2(st->historyIm[1], &hybIm[7], &hybIm[6]);
    MpsHybrid_Filter2(st->historyRe[2], &hybRe[8], &hybRe[9]);
    MpsHybrid_Filter2(st->historyIm[2], &hybIm[8], &hybIm[9]);
    MpsHybrid_Filter8(st->historyRe[0], st->historyIm[0], hybRe, hybIm);
}

void MpsHybrid_SynthesiseSlot(std::int32_t* hybRe, std::int32_t* hybIm)
{
    for (std::int32_t* h : {hybRe, hybIm}) {
        h[9] = KsvFix_AddWrap(h[8], h[9]);
        h[8] = KsvFix_AddWrap(h[6], h[7]);
        std::int32_t sum = 0;
        for (int i = 0; i < 6; ++i)
            sum = KsvFix_AddWrap(sum, h[i]);
        h[7] = sum;
    }
}
