#pragma once

// A small single-precision complex FFT for the QMF banks: interleaved (real, imaginary) pairs, in place,
// forward direction exp(-j 2 pi n k / N), N = 16, 32 or 64.

namespace ksv::qmf {

void fftFloat(float* data, int length);

} // namespace ksv::qmf
