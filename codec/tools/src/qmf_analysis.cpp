#include <cmath>
#include <cstring>
#include <numbers>

#include "ksv/qmf.h"
#include "ksv/qmf_window.h"
#include "qmf_fft.h"

namespace {

constexpr int kAnalysisBands = 32;
constexpr int kAnalysisTaps = 320;

/// Twiddles of the 64-point FFT form of the analysis modulation 2 exp(j pi (k + 0.5)(2n - 0.5) / 64).
struct AnalysisTwiddles {
    float preRe[64], preIm[64];   ///< exp(-j pi n / 64)
    float postRe[32], postIm[32]; ///< 2 exp(-j pi (k + 0.5) / 128)
    float window[kAnalysisTaps];  ///< c[2n]
    AnalysisTwiddles()
    {
        for (int n = 0; n < 64; ++n) {
            preRe[n] = static_cast<float>(std::cos(std::numbers::pi * n / 64.0));
            preIm[n] = static_cast<float>(-std::sin(std::numbers::pi * n / 64.0));
        }
        for (int k = 0; k < 32; ++k) {
            postRe[k] = static_cast<float>(2.0 * std::cos(std::numbers::pi * (k + 0.5) / 128.0));
            postIm[k] = static_cast<float>(-2.0 * std::sin(std::numbers::pi * (k + 0.5) / 128.0));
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

void KsvTools_QmfAnalysisSlot(KsvQmfBank* bank, const std::int16_t* pcm, int stride, float* re, float* im)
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
    float u[64];
    for (int n = 0; n < 64; ++n)
        u[n] = x[n] * kAnalysis.window[n];
    for (int j = 1; j < 5; ++j) {
        const float* xa = x + 64 * j;
        const float* wa = kAnalysis.window + 64 * j;
        for (int n = 0; n < 64; ++n)
            u[n] += xa[n] * wa[n];
    }
    // sum u[n] exp(j 2 pi k n / 64) exp(j pi n / 64) = conj(FFT(u[n] exp(-j pi n / 64)))[k].
    float data[128];
    for (int n = 0; n < 64; ++n) {
        data[2 * n] = u[n] * kAnalysis.preRe[n];
        data[2 * n + 1] = u[n] * kAnalysis.preIm[n];
    }
    ksv::qmf::fftFloat(data, 64);
    for (int k = 0; k < kAnalysisBands; ++k) {
        const float yr = data[2 * k];
        const float yi = -data[2 * k + 1];
        re[k] = yr * kAnalysis.postRe[k] - yi * kAnalysis.postIm[k];
        im[k] = yr * kAnalysis.postIm[k] + yi * kAnalysis.postRe[k];
    }
}
