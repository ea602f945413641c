#pragma once

// Upmix matrix calculation of ISO/IEC 23003-1 for the trees 5-1-5 (both variants) and 5-2-5: the pre-matrix M1
// (matrix inputs to matrix vectors) and the post-matrix M2 (matrix vectors to output vectors) of one parameter set,
// per parameter band.

#include <cstdint>

#include "spatial_specific_config.h"

struct MpsSetup;
struct MpsMappedParams;

inline constexpr int kMpsMatrixVectors = 6;
inline constexpr int kMpsMatrixInputs = 5;

/// M1 row modes: a row that copies another vector instead of being computed.
enum MpsRowMode : std::int32_t {
    kMpsRowComputed = 0,
    kMpsRowCopy0 = 0x1000,
    kMpsRowCopy1 = 0x1001,
    kMpsRowCopy2OverTtt = 0x2002,
};

struct MpsMatrices {
    std::int32_t m1Real[kMpsMatrixVectors][kMpsMatrixInputs][kMpsMaxParamBands]; ///< Q28
    std::int32_t m1Imag[kMpsMatrixVectors][kMpsMatrixInputs][kMpsMaxParamBands];
    std::int32_t m1RowMode[kMpsMatrixVectors];
    std::int16_t m2Real[kMpsOutputVectors][kMpsMatrixVectors][kMpsMaxParamBands]; ///< Q15, rows in the tree's order
    const std::int8_t (*m2Layout)[8]; ///< per output vector, the matrix vectors that contribute; null when none
    std::int32_t adgWeight[2];        ///< Q31, per downmix channel
    std::int32_t adgPrevWeight[2];
    std::int32_t adgResidualFlag[2];
    std::int32_t adgResidualMode[2];
};

/// Clears the matrices and the arbitrary-downmix weights (at every set-up).
void MpsMatrix_Reset(MpsMatrices* m);
/// The matrices of one parameter set. 0, kMpsBadTree (a mode or tree this decoder refuses) or kMpsMatrixTree.
std::int32_t MpsSpatialDecoder_CalcMatrices(const MpsSetup& setup, const MpsMappedParams& params, int set,
                                            MpsMatrices* m);
