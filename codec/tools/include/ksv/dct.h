#pragma once

#include <cstdint>

/// DCT-IV in place for N in {120, 128, 480, 512, 960, 1024}:
/// X[k] = 2^-s sum x[n] cos(pi (2n + 1)(2k + 1) / (4N)), s being the value added to the scale counter.
/// Any other length transforms nothing and still adds 2.
void KsvTools_Dct4(int length, std::int32_t* data, int* scale);

/// The rotations around the half-length FFT of the DCT-IV. The pre-rotation table holds
/// sin(pi (2j + 1) / (4N)) for j = 0..N-1; the post-rotation uses a quarter-wave sine table read with
/// the given step.
void KsvTools_Dct4PreRotate(int length, const std::int16_t* table, std::int32_t* data);
void KsvTools_Dct4PostRotate(int length, const std::int16_t* quarterSine, int step, std::int32_t* data);

/// QMF modulation kernels for N = 32 or 64, in place with the fixed gain 1/N:
/// X[k] = (1/N) sum x[n] cos (or sin) (pi (2n + 1)(2k + 1) / (4N)).
void KsvTools_QmfDct4(std::int32_t* data, int length);
void KsvTools_QmfDst4(std::int32_t* data, int length);

/// y[n] = (1/N) sum_k x[k] cos(pi (2n + 1) k / (2N)) (x[0] with full weight), written back into data;
/// work holds 2N values.
void KsvTools_Dct3(std::int32_t* data, std::int32_t* work, int length);

/// X[k] = (1/N) sum_n x[n] cos(pi (2n + 1) k / (2N)), written back into data; work holds 2N values.
void KsvTools_Dct2(std::int32_t* data, std::int32_t* work, int length);

/// Two KsvTools_Dct2 transforms (of a and of b) through one complex FFT; work holds 2N values.
void KsvTools_Dct2Pair(std::int32_t* a, std::int32_t* b, std::int32_t* work, int length);

/// Two KsvTools_Dct3 transforms (of a and of b) through one complex FFT; work holds 2N values.
void KsvTools_Dct3Pair(std::int32_t* a, std::int32_t* b, std::int32_t* work, int length);
