#include "mps_qmf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ksv/dct.h"
#include "ksv/fix_ops.h"

namespace {

constexpr int M = kMpsQmfSlotBands;

/// cos and sin(pi (2i + 1) / 128), Q15.
struct Twiddles {
    std::int16_t cos[M];
    std::int16_t sin[M];
    Twiddles()
    {
        for (int i = 0; i < M; ++i) {
            cos[i] = static_cast<std::int16_t>(
                std::min(32767L, std::lround(32768.0 * std::cos(M_PI * (2 * i + 1) / 128.0))));
            sin[i] = static_cast<std::int16_t>(
                std::min(32767L, std::lround(32768.0 * std::sin(M_PI * (2 * i + 1) / 128.0))));
        }
    }
};
const Twiddles& twiddles()
{
    static const Twiddles t;
    return t;
}

/// The synthesis window rows: a[i] = c[i + 128 k] and b[i] = c[64 - i + 128 k] for k = 0..4, widened to Q31.
struct SynthesisRows {
    std::int32_t a[M][5];
    std::int32_t b[M][5];
    SynthesisRows()
    {
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < 5; ++k) {
                a[i][k] = static_cast<std::int32_t>(kMpsQmfWindow[i + 128 * k]) * 65536;
                b[i][k] = static_cast<std::int32_t>(kMpsQmfWindow[64 - i + 128 * k]) * 65536;
            }
    }
};
const SynthesisRows& synthesisRows()
{
    static const SynthesisRows rows;
    return rows;
}

/// (coefficient x value) >> 16 with a Q15 coefficient: half the product.
std::int32_t half(std::int16_t c, std::int32_t x)
{
    return KsvFix_MulHigh(static_cast<std::int32_t>(c) * 65536, x);
}

} // namespace

void MpsQmf_InitAnalysis(MpsQmfAnalysis* bank, bool realValued)
{
    std::memset(bank->states, 0, sizeof(bank->states));
    bank->realValued = realValued;
}

void MpsQmf_InitSynthesis(MpsQmfSynthesis* bank, bool realValued, int scale, std::int32_t gain)
{
    std::memset(bank->states, 0, sizeof(bank->states));
    bank->realValued = realValued;
    bank->outScale = std::clamp(8 + scale, -15, 15);
    bank->outGain = gain;
}

void MpsQmf_AnalyseSlot(MpsQmfAnalysis* bank, const std::int16_t* pcm, int stride, std::int32_t* re, std::int32_t* im)
{
    std::int16_t* s = bank->states;
    for (int j = 0; j < M; ++j)
        s[9 * M + j] = pcm[j * stride];
    // x[m] = s[10M - 1 - m], x[0] the newest sample.
    std::int32_t u[2 * M];
    for (int n = 0; n < 2 * M; ++n) {
        std::int64_t sum = 0; // full-scale input may exceed 32 bits here: saturate, never wrap
        for (int k = 0; k < 5; ++k) {
            const int m = n + 2 * M * k;
            sum += static_cast<std::int32_t>(s[10 * M - 1 - m]) * kMpsQmfWindow[m];
        }
        u[n] = KsvFix_Saturate32(2 * sum);
    }
    if (bank->realValued) {
        std::int32_t y[M];
        std::int32_t work[2 * M];
        y[0] = u[3 * M / 2] >> 1;
        for (int i = 1; i < M / 2; ++i)
            y[i] = KsvFix_AddWrap(u[3 * M / 2 + i] >> 1, u[3 * M / 2 - i] >> 1);
        for (int t = 0; t < M / 2; ++t)
            y[M / 2 + t] = KsvFix_SubWrap(u[M - t] >> 1, u[t] >> 1);
        KsvTools_Dct3(y, work, M);
        std::memcpy(re, y, sizeof(y));
    } else {
        for (int n = 0; n < M; ++n) {
            re[n] = KsvFix_SubWrap(u[n] >> 1, u[2 * M - 1 - n] >> 1);
            im[n] = KsvFix_AddWrap(u[n] >> 1, u[2 * M - 1 - n] >> 1);
        }
        KsvTools_QmfDct4(re, M);
        KsvTools_QmfDst4(im, M);
        const Twiddles& t = twiddles();
        for (int i = 0; i < M; ++i) {
            const std::int32_t r = re[i];
            const std::int32_t q = im[i];
            re[i] = KsvFix_Shl(KsvFix_AddWrap(half(t.cos[i], r), half(t.sin[i], q)), 1);
            im[i] = KsvFix_Shl(KsvFix_SubWrap(half(t.cos[i], q), half(t.sin[i], r)), 1);
        }
    }
    std::memmove(s, s + M, sizeof(std::int16_t) * 9 * M);
}

void MpsQmf_SynthesiseSlot(MpsQmfSynthesis* bank, const std::int32_t* re, const std::int32_t* im, std::int16_t* pcm,
                           int stride)
{
    std::int32_t a[M];
    std::int32_t v[2 * M];
    std::memcpy(a, re, sizeof(a));
    if (bank->realValued) {
        std::int32_t work[2 * M];
        KsvTools_Dct2(a, work, M);
        const int h = M / 2;
        for (int n = 0; n < M; ++n)
            v[n] = a[std::abs(h - n)];
        for (int n = 0; n < h; ++n)
            v[M + n] = a[h + n];
        v[M + h] = 0;
        for (int j = 1; j < h; ++j)
            v[M + h + j] = -a[M - j];
    } else {
        std::int32_t b[M];
        std::memcpy(b, im, sizeof(b));
        KsvTools_QmfDct4(a, M);
        KsvTools_QmfDst4(b, M);
        for (int n = 0; n < M; ++n) {
            v[n] = KsvFix_SubWrap(b[n], a[n]) >> 1;
            v[M + n] = KsvFix_AddWrap(a[M - 1 - n], b[M - 1 - n]) >> 1;
        }
    }
    const int shift = 15 - bank->outScale;
    const SynthesisRows& rows = synthesisRows();
    for (int i = M - 1; i >= 0; --i) {
        const std::int32_t e = v[i];
        const std::int32_t d = v[M + i];
        const std::int32_t* wa = rows.a[i];
        const std::int32_t* wb = rows.b[i];
        std::int32_t* t = bank->states[M - 1 - i];
        std::int32_t g = KsvFix_AddWrap(t[0], KsvFix_MulHigh(wa[0], e));
        if (bank->outGain != kMpsNoGain)
            g = KsvFix_Shl(KsvFix_MulHigh(g, bank->outGain), 1);
        const std::uint32_t magnitude = KsvFix_AbsU(g);
        const std::uint32_t scaled = shift >= 0 ? magnitude >> std::min(shift, 31)
                                                : std::min<std::uint32_t>(magnitude << std::min(-shift, 16), 32767u);
        const auto limited = static_cast<std::int32_t>(std::min<std::uint32_t>(scaled, 32767u));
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
