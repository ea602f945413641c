// QMF synthesis (ISO/IEC 14496-3, 4.6.18.4.2) in fixed point: the modulation through the 1/N DCT-IV and
// DST-IV kernels (complex) or a DCT-II (real-valued), then the ten-tap polyphase window in transposed
// form with nine partial sums per band as state and a symmetric 16-bit output stage.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ksv/dct.h"
#include "ksv/fix_ops.h"
#include "ksv/qmf.h"
#include "qmf_output.h"
#include "qmf_tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

/// (coefficient x value) >> 16 with a Q15 coefficient: half the product, rounded down.
inline std::int32_t half(std::int16_t c, std::int32_t x)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(c) * x) >> 16);
}

/// out[i] = KsvFix_ShiftWrap(in[i], shift) for i in [first, last), with the direction decided once.
void shiftRange(const std::int32_t* in, int first, int last, int shift, std::int32_t* out)
{
    if (shift >= 0) {
        const int n = std::min(shift, 31);
        for (int i = first; i < last; ++i)
            out[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(in[i]) << n);
    } else {
        const int n = std::min(-shift, 31);
        for (int i = first; i < last; ++i)
            out[i] = in[i] >> n;
    }
}

void scaleInput(const KsvQmfBank* bank, const std::int32_t* in, int lowShift, int highShift, std::int32_t* out)
{
    const int lsb = std::clamp(bank->lsb, 0, bank->usb);
    shiftRange(in, 0, lsb, lowShift, out);
    shiftRange(in, lsb, bank->usb, highShift, out);
    for (int i = bank->usb; i < bank->bands; ++i)
        out[i] = 0;
}

} // namespace

namespace {

/// The synthesis window by tap and output sample: a[k][i] = c of row p i, b[k][i] = c of row 64 - p i,
/// for row step 1 (64 bands) and row step 2 (32 bands).
struct SynthesisRows {
    alignas(16) std::int16_t a[2][5][kKsvQmfMaxBands];
    alignas(16) std::int16_t b[2][5][kKsvQmfMaxBands];
    SynthesisRows()
    {
        for (int step = 1; step <= 2; ++step) {
            for (int i = 0; i < kKsvQmfMaxBands / step; ++i) {
                for (int k = 0; k < 5; ++k) {
                    a[step - 1][k][i] = kKsvQmfWindowRows[step * i][k];
                    b[step - 1][k][i] = kKsvQmfWindowRows[64 - step * i][k];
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

#if defined(__SSE2__)

/// A slot's modulated values split for 16-bit products: x = high x 65536 + (low as unsigned).
struct Split {
    alignas(16) std::int16_t high[kKsvQmfMaxBands];
    alignas(16) std::int16_t low[kKsvQmfMaxBands];
};

void split(const std::int32_t* x, int m, Split* out)
{
    for (int i = 0; i < m; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 4));
        _mm_store_si128(reinterpret_cast<__m128i*>(out->high + i),
                        _mm_packs_epi32(_mm_srai_epi32(p, 16), _mm_srai_epi32(q, 16)));
        _mm_store_si128(
            reinterpret_cast<__m128i*>(out->low + i),
            _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(p, 16), 16), _mm_srai_epi32(_mm_slli_epi32(q, 16), 16)));
    }
}

/// t[i] = half(c[i], x[i]) + next[i] for eight outputs: c x high + ((c x low) >> 16), exactly
/// floor(c x / 65536), with 16-bit products.
inline void tap8(std::int32_t* t, const std::int16_t* c, const Split& x, const std::int32_t* next, int i)
{
    const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(c + i));
    const __m128i h = _mm_load_si128(reinterpret_cast<const __m128i*>(x.high + i));
    const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(x.low + i));
    const __m128i lo = _mm_mullo_epi16(w, h);
    const __m128i hi = _mm_mulhi_epi16(w, h);
    // (c x unsigned low) >> 16: the signed product's high half, plus c where low's top bit is set.
    const __m128i part = _mm_add_epi16(_mm_mulhi_epi16(w, l), _mm_and_si128(w, _mm_srai_epi16(l, 15)));
    __m128i r0 = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_srai_epi32(_mm_unpacklo_epi16(part, part), 16));
    __m128i r1 = _mm_add_epi32(_mm_unpackhi_epi16(lo, hi), _mm_srai_epi32(_mm_unpackhi_epi16(part, part), 16));
    if (next != nullptr) {
        r0 = _mm_add_epi32(r0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + i)));
        r1 = _mm_add_epi32(r1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + i + 4)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), r0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i + 4), r1);
}

#endif

/// The ten-tap window in transposed form over the nine partial sums of every output (states[j M + i],
/// j = 0..8), and the output stage of one slot, from the 2M modulated values v.
void windowOut(KsvQmfBank* bank, const std::int32_t* v, std::int16_t* pcm, int stride)
{
    const int m = bank->bands;
    const int shift = 15 - bank->outScale;
    const int step = bank->protoStep == 2 ? 1 : 0;
    const std::int16_t(*a)[kKsvQmfMaxBands] = synthesisRows().a[step];
    const std::int16_t(*b)[kKsvQmfMaxBands] = synthesisRows().b[step];
    auto* t = static_cast<std::int32_t*>(bank->states);
    std::int32_t g[kKsvQmfMaxBands];
#if defined(__SSE2__)
    Split e, d;
    split(v, m, &e);
    split(v + m, m, &d);
    for (int i = 0; i < m; i += 8) {
        tap8(g, a[0], e, t, i);
        tap8(t, b[4], d, t + m, i);
        tap8(t + m, a[1], e, t + 2 * m, i);
        tap8(t + 2 * m, b[3], d, t + 3 * m, i);
        tap8(t + 3 * m, a[2], e, t + 4 * m, i);
        tap8(t + 4 * m, b[2], d, t + 5 * m, i);
        tap8(t + 5 * m, a[3], e, t + 6 * m, i);
        tap8(t + 6 * m, b[1], d, t + 7 * m, i);
        tap8(t + 7 * m, a[4], e, t + 8 * m, i);
        tap8(t + 8 * m, b[0], d, nullptr, i);
    }
#else
    const std::int32_t* e = v;
    const std::int32_t* d = v + m;
    for (int i = 0; i < m; ++i) {
        std::int32_t* s = t + i;
        g[i] = KsvFix_AddWrap(s[0], half(a[0][i], e[i]));
        s[0] = KsvFix_AddWrap(half(b[4][i], d[i]), s[m]);
        s[m] = KsvFix_AddWrap(half(a[1][i], e[i]), s[2 * m]);
        s[2 * m] = KsvFix_AddWrap(half(b[3][i], d[i]), s[3 * m]);
        s[3 * m] = KsvFix_AddWrap(half(a[2][i], e[i]), s[4 * m]);
        s[4 * m] = KsvFix_AddWrap(half(b[2][i], d[i]), s[5 * m]);
        s[5 * m] = KsvFix_AddWrap(half(a[3][i], e[i]), s[6 * m]);
        s[6 * m] = KsvFix_AddWrap(half(b[1][i], d[i]), s[7 * m]);
        s[7 * m] = KsvFix_AddWrap(half(a[4][i], e[i]), s[8 * m]);
        s[8 * m] = half(b[0][i], d[i]);
    }
#endif
    if (bank->outGain != kKsvQmfNoGain) {
        for (int i = 0; i < m; ++i)
            g[i] = KsvFix_MulQ31(g[i], bank->outGain);
    }
    KsvTools_QmfOutputStage(g, m, shift, pcm, stride);
}

} // namespace

#if defined(__SSE2__)

namespace {

/// Four values in reverse order.
inline __m128i reversed(const std::int32_t* x)
{
    return _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)), _MM_SHUFFLE(0, 1, 2, 3));
}

} // namespace

#endif

void KsvTools_QmfLayOutReal(const std::int32_t* y, int m, std::int32_t* v)
{
#if defined(__SSE2__)
    const int h = m / 2;
    if (h % 4 == 0) {
        // The same layout four values at a time: v[n] = y[h - n], v[h + n] = y[n], v[m + n] = y[h + n],
        // v[m + h] = 0 and v[m + h + j] = -y[m - j].
        const __m128i zero = _mm_setzero_si128();
        for (int n = 0; n < h; n += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(v + n), reversed(y + h - n - 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(v + h + n),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + n)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(v + m + n),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + h + n)));
        }
        v[m + h] = 0;
        for (int j = 1; j < 4; ++j)
            v[m + h + j] = KsvFix_SubWrap(0, y[m - j]);
        for (int j = 4; j < h; j += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(v + m + h + j), _mm_sub_epi32(zero, reversed(y + m - j - 3)));
        return;
    }
#endif
    KsvTools_QmfLayOutRealScalar(y, m, v);
}

void KsvTools_QmfLayOutRealScalar(const std::int32_t* y, int m, std::int32_t* v)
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

void KsvTools_QmfOutputStageScalar(const std::int32_t* g, int m, int shift, std::int16_t* pcm, int stride)
{
    for (int i = 0; i < m; ++i) {
        const std::uint32_t magnitude = std::min<std::uint32_t>(KsvFix_AbsU(g[i]) >> shift, 32767u);
        const auto limited = static_cast<std::int32_t>(magnitude);
        pcm[i * stride] = static_cast<std::int16_t>(g[i] < 0 ? -limited : limited);
    }
}

void KsvTools_QmfOutputStage(const std::int32_t* g, int m, int shift, std::int16_t* pcm, int stride)
{
    int i = 0;
#if defined(__SSE2__)
    if (shift >= 1 && shift <= 31) {
        // The same symmetric rounding and limit eight samples at a time: below 2^31 after the shift, so the
        // saturating pack gives the limit of 32767.
        const __m128i count = _mm_cvtsi32_si128(shift);
        alignas(16) std::int16_t out[8];
        for (; i + 8 <= m; i += 8) {
            const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i));
            const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i + 4));
            const __m128i s0 = _mm_srai_epi32(x0, 31);
            const __m128i s1 = _mm_srai_epi32(x1, 31);
            const __m128i m0 = _mm_srl_epi32(_mm_sub_epi32(_mm_xor_si128(x0, s0), s0), count);
            const __m128i m1 = _mm_srl_epi32(_mm_sub_epi32(_mm_xor_si128(x1, s1), s1), count);
            const __m128i sign = _mm_packs_epi32(s0, s1);
            const __m128i magnitude = _mm_packs_epi32(m0, m1);
            _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_sub_epi16(_mm_xor_si128(magnitude, sign), sign));
            if (stride == 1) {
                std::memcpy(pcm + i, out, sizeof(out));
            } else {
                for (int n = 0; n < 8; ++n)
                    pcm[(i + n) * stride] = out[n];
            }
        }
    }
#endif
    KsvTools_QmfOutputStageScalar(g + i, m - i, shift, pcm + i * stride, stride);
}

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
        KsvTools_QmfLayOutReal(a, m, v);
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
        KsvTools_QmfLayOutReal(a, m, v);
        windowOut(bank, v, pcm + i * stride * m, stride);
        KsvTools_QmfLayOutReal(b, m, v);
        windowOut(bank, v, pcm + (i + 1) * stride * m, stride);
    }
    if (i < slots)
        KsvTools_QmfSynthesisSlot(bank, re[i], nullptr, i < overlapSlots ? overlapLow : newLow, high,
                                  pcm + i * stride * m, stride, work);
}
