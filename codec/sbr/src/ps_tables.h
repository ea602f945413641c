#pragma once

#include <cstdint>

namespace codec::sbr {

// ISO/IEC 14496-3, Annex 8.B: the parametric-stereo Huffman tables as decoding trees (format of
// sbr_huffman_tables.h).
extern const std::int8_t kPsIidDfCoarse[28][2];
extern const std::int8_t kPsIidDtCoarse[28][2];
extern const std::int8_t kPsIidDfFine[60][2];
extern const std::int8_t kPsIidDtFine[60][2];
extern const std::int8_t kPsIccDf[14][2];
extern const std::int8_t kPsIccDt[14][2];

extern const float kPsIidCoarseDb[15];
extern const float kPsIidFineDb[31];
extern const float kPsIccRho[8];
extern const float kPsHybridG8[13];
extern const float kPsHybridG2[13];
extern const float kPsAllpassA[3];
extern const float kPsAllpassQ[3];
extern const float kPsQPhi;
extern const float kPsPeakDecay;
extern const float kPsSmoothing;
extern const float kPsTransientImpact;
extern const float kPsHybridCentre[10];

} // namespace codec::sbr

namespace codec::sbr {

// Fixed-point tables of the processing (ps_fixed_tables.cpp).
extern const std::int32_t kPsIidScaleCoarse[15]; ///< Q30, index -7..7
extern const std::int32_t kPsIidScaleFine[31];   ///< Q30, index -15..15
extern const std::int32_t kPsIccAngle[8];        ///< Q29
extern const std::int32_t kPsHybrid8Q31[13];
extern const std::int32_t kPsHybrid2Q31[13];
extern const std::int16_t kPsAllpassAQ15[3];
extern const std::int32_t kPsPeakDecayQ31;
extern const std::int32_t kPsFractAngle[30];   ///< Q29
extern const std::int32_t kPsLinkAngle[30][3]; ///< Q29
extern const std::int16_t kPsDecaySlope[20];   ///< Q15, QMF bands 3..22

} // namespace codec::sbr
