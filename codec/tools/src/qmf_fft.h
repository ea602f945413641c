#pragma once

// A small single-precision complex FFT for the QMF banks: interleaved (real, imaginary) pairs, in place,
// forward direction exp(-j 2 pi n k / N), N = 16, 32 or 64.

namespace ksv::qmf {

void fftFloat(float* data, int length);

/// DCT-IV through an FFT of half the length: out[k] = sum over n of x[n] cos(pi (n + 0.5)(k + 0.5) / N),
/// N = 32 or 64.
void dct4(const float* x, float* out, int length);

/// DCT-II through an FFT of the same length: out[k] = sum over n of x[n] cos(pi (2n + 1) k / (2N)),
/// N = 32 or 64.
void dct2(const float* x, float* out, int length);

/// DCT-III: out[n] = sum over k of x[k] cos(pi (2n + 1) k / (2N)), x[0] with full weight, N = 32 or 64.
void dct3(const float* x, float* out, int length);

} // namespace ksv::qmf
