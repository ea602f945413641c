#pragma once

// Dequantisation of the spatial parameters of ISO/IEC 23003-1: CLD, ICC and CPC values, the OTT box coefficient
// tables, the TTT energy-mode coefficients and the arbitrary-downmix gains.

#include <cstdint>

inline constexpr int kMpsCldIndices = 31;
inline constexpr int kMpsIccIndices = 8;
inline constexpr int kMpsCpcIndices = 51;

/// OTT gains c1 and c2 of a CLD index, Q31.
void MpsDequant_CldGains(int cldIndex, std::int32_t* c1, std::int32_t* c2);
/// CPC of an index, Q28 (-2.0 .. 3.0).
std::int32_t MpsDequant_Cpc(int cpcIndex);
/// ICC of an index and its companion sqrt(1 - ICC^2) / (4 sqrt 3), Q31.
void MpsDequant_IccPair(int iccIndex, std::int32_t* icc, std::int32_t* companion);
/// OTT coefficients H11 (table P) and H12 (table Q), and H11 for residual bands (table R), Q15.
std::int16_t MpsDequant_TableP(int cldIndex, int iccIndex);
std::int16_t MpsDequant_TableQ(int cldIndex, int iccIndex);
std::int16_t MpsDequant_TableR(int cldIndex, int iccIndex);
/// TTT prediction-mode ICC compensation, Q13.
std::int16_t MpsDequant_IccCompensation(int iccIndex);
/// TTT energy-mode entries [0][0], [1][1], [2][0], [2][1] for two CLD indices, Q28.
void MpsDequant_TttEnergy(int cld1Index, int cld2Index, std::int32_t out[4]);
/// Gain 10^(CLD/20) of a CLD index: Q31 mantissa (0.5 .. 1.0) and the returned exponent.
int MpsDequant_AdgGain(int cldIndex, std::int32_t* mantissa);
