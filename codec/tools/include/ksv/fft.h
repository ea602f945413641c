#pragma once

#include <cstdint>

// Complex fast Fourier transforms on interleaved 32-bit (real, imaginary) pairs, in place, forward
// direction (exp(-j 2 pi n k / N)). Every transform scales its data down as it goes; the scale counter
// receives the base-2 logarithm of the factor by which the output is smaller than the exact DFT.

/// Forward FFT for N in {3, 4, 5, 8, 15, 16, 32, 60, 64, 128, 240, 256, 480, 512, 1024}; any other
/// length leaves data and counter untouched.
void KsvTools_Fft(int length, std::int32_t* data, int* scale);

/// Radix-2 FFT of 2^log2Length points (log2Length >= 2) with a quarter-wave sine table of size + 1
/// entries (sin(pi j / (2 size)), Q15); divides by 2^(log2Length - 1) and reports nothing.
void KsvTools_FftRadix2(std::int32_t* data, int log2Length, const std::int16_t* quarterSine, int size);

/// Bit-reversal permutation of the length complex pairs (length a power of two).
void KsvTools_BitReverse(std::int32_t* data, int length);

/// 3-, 5- and 15-point DFTs in place; gains 1, 1 and 1/4.
void KsvTools_Fft3(std::int32_t* data);
void KsvTools_Fft5(std::int32_t* data);
void KsvTools_Fft15(std::int32_t* data);

/// Mixed-radix FFTs of R x 15 points (R = 4, 16, 32); gains 2^-5, 2^-7, 2^-8, added to the counter.
void KsvTools_Fft60(std::int32_t* data, int* scale);
void KsvTools_Fft240(std::int32_t* data, int* scale);
void KsvTools_Fft480(std::int32_t* data, int* scale);

/// Twiddle step between the two stages of an R x 15 transform: data is an R-column, 15-row matrix of
/// complex values; row 0 is divided by 4, every other value multiplied by exp(-j 2 pi r k / N) / 4.
void KsvTools_FftTwiddle(std::int32_t* data, int columns, int length, const std::int16_t* cosine,
                         const std::int16_t* sine);

/// Quarter-wave sine table of size + 1 entries (size 8, 16, 32, 64, 128, 240, 256, 480 or 512), Q15;
/// null for any other size.
const std::int16_t* KsvTools_QuarterSineTable(int size);
