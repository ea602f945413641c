// QMF synthesis (ISO/IEC 14496-3, 4.6.18.4.2) in fixed point: the modulation through the 1/N DCT-IV and
// DST-IV kernels (complex) or a DCT-II (real-valued), then the ten-tap polyphase window in transposed
// form with nine partial sums per band as state and a symmetric 16-bit output stage.

#include <algorithm>
#include <cstdlib>

#include "ksv/dct.h"
#include "ksv/fix_ops.h"
#include "ksv/qmf.h"
#include "qmf_tables.h"

namespace {

/// (coefficient x value) >> 16 with a Q15 coefficient: half the product, rounded down.
inline std::int32_t half(std::int16_t c, std::int32_t x)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(c) * x) >> 16);
}

void scaleInput(const KsvQmfBank* bank, const std::int32_t* in, int lowShift, int highShift, std::int32_t* out)
{
    const int lsb = std::clamp(bank->lsb, 0, bank->usb);
    for (int i = 0; i < lsb; ++i)
        out[i] = KsvFix_ShiftWrap(in[i], lowShift);
    for (int i = lsb; i < bank->usb; ++i)
        out[i] = KsvFix_ShiftWrap(in[i], highShift);
    for (int i = bank->usb; i < bank->bands; ++i)
        out[i] = 0;
}

} // namespace

namespace {

/// Real-valued mode: the DCT-II output Y laid out around its middle into the 2M values v.
void layOutReal(const std::int32_t* y, int m, std::int32_t* v)
{
    const int h = m / 2;
    for (int n = 0; n < h; ++n)
        v[n] = y[h - n];
    for (int n = h; n < m; ++n)
        v[n] = y[n - h];
    for (int n = 0; n < h; ++n)
        v[m + n] = y[h + n];
    v[m + h] = 0;
    for (int j = 1; j < h; ++j)
        v[m + h + j] = KsvFix_SubWrap(0, y[m - j]);
}

/// The synthesis window rows by output sample, widened to Q31 (c x 65536): a[i] = row p i and b[i] =
/// row 64 - p i, five taps each, for step 1 (64 bands) and step 2 (32 bands).
struct SynthesisRows {
    std::int32_t a[2][kKsvQmfMaxBands][5];
    std::int32_t b[2][kKsvQmfMaxBands][5];
    SynthesisRows()
    {
        for (int step = 1; step <= 2; ++step) {
            for (int i = 0; i < kKsvQmfMaxBands / step; ++i) {
                for (int k = 0; k < 5; ++k) {
                    a[step - 1][i][k] = kKsvQmfWindowRows[step * i][k] * 65536;
                    b[step - 1][i][k] = kKsvQmfWindowRows[64 - step * i][k] * 65536;
                }
            }
        }
    }
};

const SynthesisRows& synthesisRows()
{
    static const SynthesisRows rows;
    return rows;
}

/// The ten-tap window and the output stage of one slot, from the 2M modulated values v.
void windowOut(KsvQmfBank* bank, const std::int32_t* v, std::int16_t* pcm, int stride)
{
    const int m = bank->bands;
    const int shift = 15 - bank->outScale;
    const int step = bank->protoStep == 2 ? 1 : 0;
    const SynthesisRows& rows = synthesisRows();
    auto* states = static_cast<std::int32_t*>(bank->states);
    const bool gain = bank->outGain != kKsvQmfNoGain;
    for (int i = m - 1; i >= 0; --i) {
        // (c x value) >> 16 as the high word of (c x 65536) x value.
        const std::int32_t e = v[i];
        const std::int32_t d = v[m + i];
        const std::int32_t* wa = rows.a[step][i];
        const std::int32_t* wb = rows.b[step][i];
        std::int32_t* t = states + 9 * (m - 1 - i);
        std::int32_t g = KsvFix_AddWrap(t[0], KsvFix_MulHigh(wa[0], e));
        if (gain)
            g = KsvFix_MulQ31(g, bank->outGain);
        const std::uint32_t magnitude = std::min<std::uint32_t>(KsvFix_AbsU(g) >> shift, 32767u);
        const auto limited = static_cast<std::int32_t>(magnitude);
        pcm[i * stride] = static_cast<std::int16_t>(g < 0 ? -limited : limited);
        t[0] = KsvFix_AddWrap(KsvFix_MulHigh(wb[4], d), t[1]);
        t[1] = KsvFix_AddWrap(KsvFix_MulHigh(wa[1], e), t[2]);
        t[2] = KsvFix_AddWrap(KsvFix_MulHigh(wb[3], d), t[3]);
        t[3] = KsvFix_AddWrap(KsvFix_MulHigh(wa[2], e), t[4]);
        t[4] = KsvFix_AddWrap(KsvFix_MulHigh(wb[2], d), t[5]);
        t[5] = KsvFix_AddWrap(KsvFix_MulHigh(wa[3], e), t[6]);
        t[6] = KsvFix_AddWrap(KsvFix_MulHigh(wb[1], d), t[7]);
        t[7] = KsvFix_AddWrap(KsvFix_MulHigh(wa[4], e), t[8]);
        t[8] = KsvFix_MulHigh(wb[0], d);
    }
}

} // namespace

void KsvTools_QmfSynthesisSlot(KsvQmfBank* bank, const std::int32_t* re, const std::int32_t* im, int lowShift,
                               int highShift, std::int16_t* pcm, int stride, std::int32_t* work)
{
    const int m = bank->bands;
    std::int32_t* a = work;
    std::int32_t v[2 * kKsvQmfMaxBands];
    scaleInput(bank, re, lowShift, highShift, a);
    if ((bank->flags & kKsvQmfRealValued) != 0) {
        std::int32_t scratch[2 * kKsvQmfMaxBands];
        KsvTools_Dct2(a, scratch, m);
        layOutReal(a, m, v);
    } else {
        std::int32_t* b = work + m;
        scaleInput(bank, im, lowShift, highShift, b);
        if (m == 32) {
            // The 32-band analysis lies a quarter sample off the 64-band one's grid: rotating by
            // -pi (2i + 1) / 256 makes this synthesis its inverse.
            for (int i = 0; i < bank->usb; ++i) {
                const std::int32_t r = a[i];
                const std::int32_t q = b[i];
                a[i] = KsvFix_Shl(KsvFix_AddWrap(half(kKsvQmfPhaseCos32[i], r), half(kKsvQmfPhaseSin32[i], q)), 1);
                b[i] = KsvFix_Shl(KsvFix_SubWrap(half(kKsvQmfPhaseCos32[i], q), half(kKsvQmfPhaseSin32[i], r)), 1);
            }
        }
        KsvTools_QmfDct4(a, m);
        KsvTools_QmfDst4(b, m);
        for (int n = 0; n < m; ++n) {
            v[n] = KsvFix_SubWrap(b[n], a[n]) >> 1;
            v[m + n] = KsvFix_AddWrap(a[m - 1 - n], b[m - 1 - n]) >> 1;
        }
    }
    windowOut(bank, v, pcm, stride);
}

void KsvTools_QmfSynthesis(KsvQmfBank* bank, const std::int32_t* const* re, const std::int32_t* const* im,
                           const SbrQmfScale* scale, int overlapSlots, std::int16_t* pcm, int stride,
                           std::int32_t* work)
{
    // The exponents are signed 8-bit values; -7 means no shift.
    const int overlapLow = -static_cast<std::int8_t>(scale->ovLbScale) - 7;
    const int newLow = -static_cast<std::int8_t>(scale->lbScale) - 7;
    const int high = -static_cast<std::int8_t>(scale->hbScale) - 7;
    const int m = bank->bands;
    const int slots = bank->timeSlots;
    if ((bank->flags & kKsvQmfRealValued) == 0) {
        for (int i = 0; i < slots; ++i)
            KsvTools_QmfSynthesisSlot(bank, re[i], im[i], i < overlapSlots ? overlapLow : newLow, high,
                                      pcm + i * stride * m, stride, work);
        return;
    }
    // Real-valued: the DCT-II of two slots at a time through one complex FFT.
    int i = 0;
    for (; i + 1 < slots; i += 2) {
        std::int32_t a[kKsvQmfMaxBands], b[kKsvQmfMaxBands], v[2 * kKsvQmfMaxBands];
        scaleInput(bank, re[i], i < overlapSlots ? overlapLow : newLow, high, a);
        scaleInput(bank, re[i + 1], i + 1 < overlapSlots ? overlapLow : newLow, high, b);
        KsvTools_Dct2Pair(a, b, work, m);
        layOutReal(a, m, v);
        windowOut(bank, v, pcm + i * stride * m, stride);
        layOutReal(b, m, v);
        windowOut(bank, v, pcm + (i + 1) * stride * m, stride);
    }
    if (i < slots)
        KsvTools_QmfSynthesisSlot(bank, re[i], nullptr, i < overlapSlots ? overlapLow : newLow, high,
                                  pcm + i * stride * m, stride, work);
}
