#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "ksv/qmf.h"
#include "ksv/qmf_window.h"
#include "qmf_fft.h"

namespace {

constexpr int kSynthesisBands = 64;
constexpr int kSynthesisTaps = 1280;
/// Gain of the real-valued synthesis.
constexpr float kRealSynthesisGain = 2.0f / 64.0f;

} // namespace

void KsvTools_QmfInitSynthesis(KsvQmfBank* bank)
{
    *bank = KsvQmfBank{};
    bank->bands = kSynthesisBands;
    bank->offset = static_cast<int>(sizeof(bank->states) / sizeof(float)) - kSynthesisTaps;
}

namespace {

/// Moves the delay line on by one slot and returns where the 128 new values go.
float* nextBlock(KsvQmfBank* bank)
{
    constexpr int kCapacity = static_cast<int>(sizeof(bank->states) / sizeof(float));
    if (bank->offset < 128) {
        std::memmove(bank->states + kCapacity - kSynthesisTaps + 128, bank->states + bank->offset,
                     sizeof(float) * (kSynthesisTaps - 128));
        bank->offset = kCapacity - kSynthesisTaps + 128;
    }
    bank->offset -= 128;
    return bank->states + bank->offset;
}

void windowAndOutput(const float* v, std::int16_t* pcm, int stride)
{
    const float* w = kKsvQmfWindow;
    float sum[64];
    for (int n = 0; n < 64; ++n)
        sum[n] = v[n] * w[n] + v[192 + n] * w[64 + n];
    for (int i = 1; i < 5; ++i) {
        const float* va = v + 256 * i;
        const float* wa = w + 128 * i;
        for (int n = 0; n < 64; ++n)
            sum[n] += va[n] * wa[n] + va[192 + n] * wa[64 + n];
    }
    for (int n = 0; n < 64; ++n) {
        // Limited to +-32767; a value that is not a number becomes 0.
        const float x = sum[n];
        const float limited = x > 32767.0f ? 32767.0f : x < -32767.0f ? -32767.0f : x == x ? x : 0.0f;
        pcm[n * stride] = static_cast<std::int16_t>(limited + (limited >= 0.0f ? 0.5f : -0.5f));
    }
}

} // namespace

void KsvTools_QmfSynthesisSlot(KsvQmfBank* bank, const float* re, const float* im, std::int16_t* pcm, int stride)
{
    // v[n] = 1/64 sum Re(X[k] exp(j pi (k + 0.5)(2n - 255) / 128)) (ISO/IEC 14496-3, 4.6.18.4.2), through
    // the DCT-IV of the real parts and the DST-IV of the imaginary parts; DST-IV(x)[p] is
    // (-1)^p DCT-IV(x reversed)[p].
    float* v = nextBlock(bank);
    float reversed[64], c[64], s[64];
    for (int k = 0; k < 64; ++k)
        reversed[k] = im[63 - k];
    ksv::qmf::dct4(re, c, 64);
    ksv::qmf::dct4(reversed, s, 64);
    constexpr float kScale = 1.0f / 64.0f;
    for (int p = 0; p < 64; ++p) {
        const float sp = (p & 1) != 0 ? -s[p] : s[p];
        v[p] = (sp - c[p]) * kScale;
        v[127 - p] = (c[p] + sp) * kScale;
    }
    windowAndOutput(v, pcm, stride);
}

void KsvTools_QmfSynthesisSlotReal(KsvQmfBank* bank, const float* re, std::int16_t* pcm, int stride)
{
    // A DCT-II of 64 points, laid out around its middle into the 128 new values.
    float y[64];
    ksv::qmf::dct2(re, y, 64);
    for (float& value : y)
        value *= kRealSynthesisGain;
    float* v = nextBlock(bank);
    constexpr int h = 32;
    for (int n = 0; n < 64; ++n)
        v[n] = y[n < h ? h - n : n - h];
    for (int n = 0; n < h; ++n)
        v[64 + n] = y[h + n];
    v[64 + h] = 0.0f;
    for (int j = 1; j < h; ++j)
        v[64 + h + j] = -y[64 - j];
    windowAndOutput(v, pcm, stride);
}
