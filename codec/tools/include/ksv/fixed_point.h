#pragma once

// Scalar fixed-point mathematics of the codec tool library. Formats: Qn is a signed 32-bit x standing for
// x / 2^n; logarithms are base 2 in Q25; a (mantissa, shift) pair (m, s) stands for m x 2^-s.
// No routine allocates, keeps state or fails; callers keep operands inside the stated domains.

#include <cstdint>

/// log2(x) in Q25 for a Q31 x; 0x80000001 for 0, 0 for negative x.
std::int32_t KsvTools_FixLog2(std::int32_t x);
void KsvTools_FixLog2Vector(const std::int32_t* source, std::int32_t* destination, int count);
/// log2(i) in Q25 for 1 <= i <= 192, else 0.
std::int32_t KsvTools_FixLog2Int(int i);
/// log2(a x 2^-b) with *n fractional bits.
std::int32_t KsvTools_FixLog2Norm(std::int32_t a, int b, int* n);
/// 2^x for a Q25 x: Q31 for x < 0, the rounded integer for x > 0; 0x7FFFFFFF for 0 and x >= 31.0, 0 for x <= -31.0.
std::int32_t KsvTools_FixPow2(std::int32_t x);
void KsvTools_FixPow2Vector(const std::int32_t* source, std::int32_t* destination, int count);
/// Q31 mantissa m in (0.5, 1] with 2^(x x 2^-b) = m x 2^-*s.
std::int32_t KsvTools_FixPow2Norm(std::int32_t x, int b, int* s);
/// (a x 2^-b)^(y x 2^-d) as Q31 mantissa and shift.
std::int32_t KsvTools_FixPowNorm(std::int32_t a, int b, std::int32_t y, int d, int* s);
/// (a x 2^-b)^n as mantissa m and shift s, value m x 2^-s.
std::int32_t KsvTools_FixPowInt(std::int32_t a, int b, int n, int* s);
/// Q31 mantissa m with 1/sqrt(x) = m x 2^*e, for a Q31 x > 0 (0 gives 1 with e = 1).
std::int32_t KsvTools_FixInvSqrtNorm(std::int32_t x, int* e);
/// sqrt(x) in Q31 for a Q31 x >= 0.
std::int32_t KsvTools_FixSqrt(std::int32_t x);
/// a / b as a Q31 fraction with n - 1 significant bits (0 <= a < b).
std::int32_t KsvTools_FixDivideBits(std::int32_t a, std::int32_t b, int n);
/// Quotient mantissa q with a / b = q x 2^-*e, 15 significant bits.
std::int32_t KsvTools_FixDivideNorm16(std::int32_t a, std::int32_t b, int* e);
/// The same with 30 significant bits.
std::int32_t KsvTools_FixDivideNorm31(std::int32_t a, std::int32_t b, int* e);
/// a / b in Q31 for 0 <= a <= b; 0x7FFFFFFF when a = b.
std::int32_t KsvTools_FixDivideQ31(std::int32_t a, std::int32_t b);
/// Normalised product mantissa with *e = norm(a) + norm(b).
std::int32_t KsvTools_FixMulNorm(std::int32_t a, std::int32_t b, int* e);
/// a x b / 2^15 with the low half rounded, b a Q15 value.
std::int32_t KsvTools_FixMulQ15(std::int32_t a, std::int32_t b);
/// acc + (b x y) / 2^16, b's low 16 bits as a signed value.
std::int32_t KsvTools_FixMac16(std::int32_t acc, std::int32_t b, std::int32_t y);
/// Leading zero bits of a non-negative value (32 for 0, 0 for negative values).
int KsvTools_FixClz(std::int32_t x);

// Rounding family: a has b integer bits and 31 - b fractional bits.
std::int32_t KsvTools_FixFloorToInt(std::int32_t a, int b);
std::int32_t KsvTools_FixFloor(std::int32_t a, int b);
std::int32_t KsvTools_FixCeilToInt(std::int32_t a, int b);
std::int32_t KsvTools_FixCeil(std::int32_t a, int b);
std::int32_t KsvTools_FixTruncToInt(std::int32_t a, int b);
std::int32_t KsvTools_FixTrunc(std::int32_t a, int b);
std::int32_t KsvTools_FixRoundToInt(std::int32_t a, int b);
std::int32_t KsvTools_FixRound(std::int32_t a, int b);
std::int32_t KsvTools_FloatRoundToInt(float x);
/// a moved from b to y fractional bits (shift count limited to 31).
std::int32_t KsvTools_FixRescale(std::int32_t a, int b, int y);

/// Sine and cosine of a Q29 angle in [-pi, pi], Q31 (from the Q15 quarter-wave table of 481 entries).
std::int32_t SbrDecoder_FixSin(std::int32_t angle);
std::int32_t SbrDecoder_FixCos(std::int32_t angle);
/// Common headroom (redundant sign bits) of a vector; 31 for all zeros.
int SbrDecoder_FixHeadroom(const std::int32_t* v, int n);
