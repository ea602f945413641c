#include "qmf_fft.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace ksv::qmf {
namespace {

constexpr int kMaxLength = 64;

struct Tables {
    float cosine[kMaxLength / 2];
    float sine[kMaxLength / 2];
    std::uint8_t reverse16[16], reverse32[32], reverse64[64];
    Tables()
    {
        for (int i = 0; i < kMaxLength / 2; ++i) {
            cosine[i] = static_cast<float>(std::cos(2.0 * std::numbers::pi * i / kMaxLength));
            sine[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kMaxLength));
        }
        fill(reverse16, 4);
        fill(reverse32, 5);
        fill(reverse64, 6);
    }
    static void fill(std::uint8_t* table, int bits)
    {
        for (int i = 0; i < (1 << bits); ++i) {
            int r = 0;
            for (int b = 0; b < bits; ++b)
                r |= ((i >> b) & 1) << (bits - 1 - b);
            table[i] = static_cast<std::uint8_t>(r);
        }
    }
};

const Tables kTables;

/// Twiddles of the DCT-IV of N points through an N/2-point FFT.
template <int N>
struct Dct4Twiddles {
    float preRe[N / 2], preIm[N / 2];   ///< exp(-j pi (n + 1/4) / N)
    float postRe[N / 2], postIm[N / 2]; ///< exp(-j pi k / N)
    Dct4Twiddles()
    {
        for (int n = 0; n < N / 2; ++n) {
            preRe[n] = static_cast<float>(std::cos(std::numbers::pi * (n + 0.25) / N));
            preIm[n] = static_cast<float>(-std::sin(std::numbers::pi * (n + 0.25) / N));
            postRe[n] = static_cast<float>(std::cos(std::numbers::pi * n / N));
            postIm[n] = static_cast<float>(-std::sin(std::numbers::pi * n / N));
        }
    }
};

const Dct4Twiddles<32> kDct32;
const Dct4Twiddles<64> kDct64;

template <int N>
void dct4Of(const Dct4Twiddles<N>& t, const float* x, float* out)
{
    float data[N];
    for (int n = 0; n < N / 2; ++n) {
        const float a = x[2 * n];
        const float b = x[N - 1 - 2 * n];
        data[2 * n] = a * t.preRe[n] - b * t.preIm[n];
        data[2 * n + 1] = a * t.preIm[n] + b * t.preRe[n];
    }
    fftFloat(data, N / 2);
    for (int k = 0; k < N / 2; ++k) {
        const float yr = data[2 * k] * t.postRe[k] - data[2 * k + 1] * t.postIm[k];
        const float yi = data[2 * k] * t.postIm[k] + data[2 * k + 1] * t.postRe[k];
        out[2 * k] = yr;
        out[N - 1 - 2 * k] = -yi;
    }
}

/// exp(-j pi k / (2N)) for the DCT-II and DCT-III.
template <int N>
struct HalfTwiddles {
    float re[N], im[N];
    HalfTwiddles()
    {
        for (int k = 0; k < N; ++k) {
            re[k] = static_cast<float>(std::cos(std::numbers::pi * k / (2.0 * N)));
            im[k] = static_cast<float>(-std::sin(std::numbers::pi * k / (2.0 * N)));
        }
    }
};

const HalfTwiddles<32> kHalf32;
const HalfTwiddles<64> kHalf64;

template <int N>
void dct2Of(const HalfTwiddles<N>& t, const float* x, float* out)
{
    // Even samples forwards, odd ones backwards, then X[k] = Re(exp(-j pi k / 2N) FFT(v)[k]).
    float data[2 * N];
    for (int n = 0; n < N / 2; ++n) {
        data[2 * n] = x[2 * n];
        data[2 * n + 1] = 0.0f;
        data[2 * (N - 1 - n)] = x[2 * n + 1];
        data[2 * (N - 1 - n) + 1] = 0.0f;
    }
    fftFloat(data, N);
    for (int k = 0; k < N; ++k)
        out[k] = data[2 * k] * t.re[k] - data[2 * k + 1] * t.im[k];
}

template <int N>
void dct3Of(const HalfTwiddles<N>& t, const float* x, float* out)
{
    // The transpose of the DCT-II above: u = Re(FFT(exp(-j pi k / 2N) x[k])), then the even outputs come
    // from the front of u and the odd ones from its back.
    float data[2 * N];
    for (int k = 0; k < N; ++k) {
        data[2 * k] = x[k] * t.re[k];
        data[2 * k + 1] = x[k] * t.im[k];
    }
    fftFloat(data, N);
    for (int n = 0; n < N / 2; ++n) {
        out[2 * n] = data[2 * n];
        out[2 * n + 1] = data[2 * (N - 1 - n)];
    }
}

} // namespace

void dct2(const float* x, float* out, int length)
{
    if (length == 32)
        dct2Of(kHalf32, x, out);
    else
        dct2Of(kHalf64, x, out);
}

void dct3(const float* x, float* out, int length)
{
    if (length == 32)
        dct3Of(kHalf32, x, out);
    else
        dct3Of(kHalf64, x, out);
}

void dct4(const float* x, float* out, int length)
{
    if (length == 32)
        dct4Of(kDct32, x, out);
    else
        dct4Of(kDct64, x, out);
}

void fftFloat(float* data, int length)
{
    const std::uint8_t* reverse = length == 16   ? kTables.reverse16
                                  : length == 32 ? kTables.reverse32
                                                 : kTables.reverse64;
    for (int i = 0; i < length; ++i) {
        const int j = reverse[i];
        if (i < j) {
            std::swap(data[2 * i], data[2 * j]);
            std::swap(data[2 * i + 1], data[2 * j + 1]);
        }
    }
    // The first two stages together: 4-point transforms without multiplications.
    for (int i = 0; i < length; i += 4) {
        float* x = data + 2 * i;
        const float ar = x[0] + x[2], ai = x[1] + x[3];
        const float br = x[0] - x[2], bi = x[1] - x[3];
        const float cr = x[4] + x[6], ci = x[5] + x[7];
        const float dr = x[4] - x[6], di = x[5] - x[7];
        x[0] = ar + cr;
        x[1] = ai + ci;
        x[4] = ar - cr;
        x[5] = ai - ci;
        // b + (-j) d and b - (-j) d
        x[2] = br + di;
        x[3] = bi - dr;
        x[6] = br - di;
        x[7] = bi + dr;
    }
    // The third stage: twiddles 1, (1 - j) / sqrt 2, -j, (-1 - j) / sqrt 2.
    constexpr float kHalfSqrt2 = 0.70710678118654752f;
    for (int i = 0; i < length; i += 8) {
        float* a = data + 2 * i;
        float* b = a + 8;
        float tr = b[0], ti = b[1];
        b[0] = a[0] - tr;
        b[1] = a[1] - ti;
        a[0] += tr;
        a[1] += ti;
        tr = (b[2] + b[3]) * kHalfSqrt2;
        ti = (b[3] - b[2]) * kHalfSqrt2;
        b[2] = a[2] - tr;
        b[3] = a[3] - ti;
        a[2] += tr;
        a[3] += ti;
        tr = b[5];
        ti = -b[4];
        b[4] = a[4] - tr;
        b[5] = a[5] - ti;
        a[4] += tr;
        a[5] += ti;
        tr = (b[7] - b[6]) * kHalfSqrt2;
        ti = -(b[6] + b[7]) * kHalfSqrt2;
        b[6] = a[6] - tr;
        b[7] = a[7] - ti;
        a[6] += tr;
        a[7] += ti;
    }
    for (int size = 16; size <= length; size <<= 1) {
        const int half = size >> 1;
        const int step = kMaxLength / size;
        for (int start = 0; start < length; start += size) {
            float* a = data + 2 * start;
            float* b = a + 2 * half;
            for (int k = 0; k < half; ++k) {
                const float wr = kTables.cosine[k * step];
                const float wi = -kTables.sine[k * step];
                const float tr = b[2 * k] * wr - b[2 * k + 1] * wi;
                const float ti = b[2 * k] * wi + b[2 * k + 1] * wr;
                b[2 * k] = a[2 * k] - tr;
                b[2 * k + 1] = a[2 * k + 1] - ti;
                a[2 * k] += tr;
                a[2 * k + 1] += ti;
            }
        }
    }
}

} // namespace ksv::qmf
