#include <cmath>
#include <cstring>
#include <numbers>

#include "ksv/qmf.h"
#include "ksv/qmf_window.h"
#include "qmf_fft.h"

namespace {

constexpr int kAnalysisBands = 32;
constexpr int kAnalysisTaps = 320;
/// Gain of the real-valued analysis (twice its energy is the complex analysis energy).
constexpr float kRealAnalysisGain = 2.0f;

/// Window and the twiddle 2 exp(-j 3 pi (k + 0.5) / 128) of the DCT-IV form of the analysis modulation.
struct AnalysisTwiddles {
    float postRe[32], postIm[32];
    float window[kAnalysisTaps]; ///< c[2n]
    AnalysisTwiddles()
    {
        for (int k = 0; k < 32; ++k) {
            postRe[k] = static_cast<float>(2.0 * std::cos(3.0 * std::numbers::pi * (k + 0.5) / 128.0));
            postIm[k] = static_cast<float>(-2.0 * std::sin(3.0 * std::numbers::pi * (k + 0.5) / 128.0));
        }
        for (int n = 0; n < kAnalysisTaps; ++n)
            window[n] = kKsvQmfWindow[2 * n];
    }
};

const AnalysisTwiddles kAnalysis;

} // namespace

void KsvTools_QmfInitAnalysis(KsvQmfBank* bank)
{
    *bank = KsvQmfBank{};
    bank->bands = kAnalysisBands;
    bank->offset = static_cast<int>(sizeof(bank->states) / sizeof(float)) - kAnalysisTaps;
}

namespace {

/// Moves the delay line on by one slot of new samples and returns the 64 windowed sums u.
void windowSlot(KsvQmfBank* bank, const std::int16_t* pcm, int stride, float* u)
{
    // x[0] is the newest sample (ISO/IEC 14496-3, 4.6.18.4.1).
    constexpr int kCapacity = static_cast<int>(sizeof(bank->states) / sizeof(float));
    if (bank->offset < kAnalysisBands) {
        std::memmove(bank->states + kCapacity - kAnalysisTaps + kAnalysisBands, bank->states + bank->offset,
                     sizeof(float) * (kAnalysisTaps - kAnalysisBands));
        bank->offset = kCapacity - kAnalysisTaps + kAnalysisBands;
    }
    bank->offset -= kAnalysisBands;
    float* x = bank->states + bank->offset;
    for (int n = 0; n < kAnalysisBands; ++n)
        x[kAnalysisBands - 1 - n] = static_cast<float>(pcm[n * stride]);
    for (int n = 0; n < 64; ++n)
        u[n] = x[n] * kAnalysis.window[n];
    for (int j = 1; j < 5; ++j) {
        const float* xa = x + 64 * j;
        const float* wa = kAnalysis.window + 64 * j;
        for (int n = 0; n < 64; ++n)
            u[n] += xa[n] * wa[n];
    }
}

} // namespace

void KsvTools_QmfAnalysisSlot(KsvQmfBank* bank, const std::int16_t* pcm, int stride, float* re, float* im)
{
    float u[64];
    windowSlot(bank, pcm, stride, u);
    // 2 sum u[n] exp(j pi (k + 0.5)(2n - 0.5) / 64) = 2 exp(-j 3 pi (k + 0.5) / 128) (C[k] + j S[k]) with
    // C = DCT-IV(u[m] - u[63 - m]) and S = DST-IV(u[m] + u[63 - m]) of 32 points; DST-IV(b)[k] is
    // (-1)^k DCT-IV(b reversed)[k].
    float a[32], b[32], c[32], s[32];
    for (int m = 0; m < 32; ++m) {
        a[m] = u[m] - u[63 - m];
        b[31 - m] = u[m] + u[63 - m];
    }
    ksv::qmf::dct4(a, c, 32);
    ksv::qmf::dct4(b, s, 32);
    for (int k = 0; k < kAnalysisBands; ++k) {
        const float yr = c[k];
        const float yi = (k & 1) != 0 ? -s[k] : s[k];
        re[k] = yr * kAnalysis.postRe[k] - yi * kAnalysis.postIm[k];
        im[k] = yr * kAnalysis.postIm[k] + yi * kAnalysis.postRe[k];
    }
}

void KsvTools_QmfAnalysisSlotReal(KsvQmfBank* bank, const std::int16_t* pcm, int stride, float* re)
{
    float u[64];
    windowSlot(bank, pcm, stride, u);
    // Fold around 3M/2 and M/2, then a DCT-III of 32 points.
    float y[32];
    y[0] = u[48];
    for (int i = 1; i < 16; ++i)
        y[i] = u[48 + i] + u[48 - i];
    for (int t = 0; t < 16; ++t)
        y[16 + t] = u[32 - t] - u[t];
    float c[32];
    ksv::qmf::dct3(y, c, 32);
    for (int k = 0; k < kAnalysisBands; ++k)
        re[k] = kRealAnalysisGain * c[k];
}
