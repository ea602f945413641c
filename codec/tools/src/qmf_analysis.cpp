// QMF analysis (ISO/IEC 14496-3, 4.6.18.4.1) in fixed point: Q15 window, 16-bit delay line, modulation
// through the 1/N DCT-IV and DST-IV kernels and a Q15 rotation (complex), or a DCT-III (real-valued).

#include <cstring>

#include "ksv/dct.h"
#include "ksv/fix_ops.h"
#include "ksv/qmf.h"
#include "qmf_tables.h"

namespace {

/// The analysis window by tap block, for the reversed output r[n] = u[2M - 1 - n]:
/// taps[k][n] = c[p (2M - 1 - n) + 128 k], so that r[n] = sum_k s[(8 - 2k) M + n] taps[k][n].
struct AnalysisTaps {
    std::int16_t taps[2][5][2 * kKsvQmfMaxBands]; ///< row step 1 (64 bands) and row step 2 (32 bands)
    AnalysisTaps()
    {
        for (int step = 1; step <= 2; ++step) {
            const int m = kKsvQmfMaxBands / step;
            for (int k = 0; k < 5; ++k) {
                for (int n = 0; n < 2 * m; ++n) {
                    const int i = step * (2 * m - 1 - n) + 128 * k;
                    const int r = i & 127;
                    const int block = i >> 7;
                    taps[step - 1][k][n] =
                        r <= 64 ? kKsvQmfWindowRows[r][block] : kKsvQmfWindowRows[128 - r][4 - block];
                }
            }
        }
    }
};

const AnalysisTaps& analysisTaps()
{
    static const AnalysisTaps taps;
    return taps;
}

/// (coefficient x value) >> 16 with a Q15 coefficient: half the product, rounded down.
inline std::int32_t half(std::int16_t c, std::int32_t x)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(c) * x) >> 16);
}

} // namespace

namespace {

/// Appends one slot to the delay line and windows it: u[n] = 2 sum_k x[n + 2Mk] c[p (n + 2Mk)], x[0]
/// the newest sample, in 32 bits (the window's taps sum to less than one in magnitude, so full-scale
/// input stays in range).
void window(KsvQmfBank* bank, const std::int16_t* pcm, int stride, std::int32_t* u)
{
    const int m = bank->bands;
    auto* s = static_cast<std::int16_t*>(bank->states);
    for (int j = 0; j < m; ++j)
        s[9 * m + j] = pcm[j * stride];
    const std::int16_t(*taps)[2 * kKsvQmfMaxBands] = analysisTaps().taps[bank->protoStep == 2 ? 1 : 0];
    std::int32_t r[2 * kKsvQmfMaxBands];
    for (int n = 0; n < 2 * m; ++n)
        r[n] = 0;
    for (int k = 0; k < 5; ++k) {
        const std::int16_t* __restrict x = s + (8 - 2 * k) * m;
        const std::int16_t* __restrict c = taps[k];
        for (int n = 0; n < 2 * m; ++n)
            r[n] = static_cast<std::int32_t>(static_cast<std::uint32_t>(r[n]) +
                                             static_cast<std::uint32_t>(std::int32_t{x[n]} * c[n]));
    }
    for (int n = 0; n < 2 * m; ++n)
        u[n] = static_cast<std::int32_t>(static_cast<std::uint32_t>(r[2 * m - 1 - n]) << 1);
    std::memmove(s, s + m, sizeof(std::int16_t) * 9 * static_cast<unsigned>(m));
}

/// Real-valued mode: u folded around 3M/2 and M/2 into the M inputs of the DCT-III.
void foldReal(const std::int32_t* u, int m, std::int32_t* y)
{
    const int h = m / 2;
    y[0] = u[3 * h] >> 1;
    for (int i = 1; i < h; ++i)
        y[i] = KsvFix_AddWrap(u[3 * h + i] >> 1, u[3 * h - i] >> 1);
    for (int t = 0; t < h; ++t)
        y[h + t] = KsvFix_SubWrap(u[m - t] >> 1, u[t] >> 1);
}

} // namespace

void KsvTools_QmfAnalysisSlot(KsvQmfBank* bank, std::int32_t* re, std::int32_t* im, const std::int16_t* pcm, int stride,
                              std::int32_t* work)
{
    const int m = bank->bands;
    std::int32_t* u = work;
    window(bank, pcm, stride, u);
    if ((bank->flags & kKsvQmfRealValued) != 0) {
        foldReal(u, m, re);
        KsvTools_Dct3(re, work, m);
        return;
    }
    for (int n = 0; n < m; ++n) {
        const std::int32_t a = u[n] >> 1;
        const std::int32_t b = u[2 * m - 1 - n] >> 1;
        re[n] = KsvFix_SubWrap(a, b);
        im[n] = KsvFix_AddWrap(a, b);
    }
    KsvTools_QmfDct4(re, m);
    KsvTools_QmfDst4(im, m);
    // Rotation by -theta(i) for the bands that the caller uses as they are.
    const std::int16_t* cs = bank->cosTwiddle;
    const std::int16_t* sn = bank->sinTwiddle;
    for (int i = 0; i < bank->lsb && i < m; ++i) {
        const std::int32_t r = re[i];
        const std::int32_t q = im[i];
        re[i] = KsvFix_Shl(KsvFix_AddWrap(half(cs[i], r), half(sn[i], q)), 1);
        im[i] = KsvFix_Shl(KsvFix_SubWrap(half(cs[i], q), half(sn[i], r)), 1);
    }
}

void KsvTools_QmfAnalysis(KsvQmfBank* bank, std::int32_t* const* re, std::int32_t* const* im, SbrQmfScale* scale,
                          const std::int16_t* pcm, int stride, std::int32_t* work)
{
    scale->lbScale = -7;
    const int m = bank->bands;
    const int slots = bank->timeSlots;
    if ((bank->flags & kKsvQmfRealValued) == 0) {
        for (int i = 0; i < slots; ++i)
            KsvTools_QmfAnalysisSlot(bank, re[i], im[i], pcm + i * stride * m, stride, work);
        return;
    }
    // Real-valued: the DCT-III of two slots at a time through one complex FFT.
    int i = 0;
    for (; i + 1 < slots; i += 2) {
        window(bank, pcm + i * stride * m, stride, work);
        foldReal(work, m, re[i]);
        window(bank, pcm + (i + 1) * stride * m, stride, work);
        foldReal(work, m, re[i + 1]);
        KsvTools_Dct3Pair(re[i], re[i + 1], work, m);
    }
    if (i < slots)
        KsvTools_QmfAnalysisSlot(bank, re[i], nullptr, pcm + i * stride * m, stride, work);
}
