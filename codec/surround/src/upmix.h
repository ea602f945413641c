#pragma once

// Upmix matrix application of ISO/IEC 23003-1 in the hybrid domain, one slot at a time: the pre-matrix M1 from the
// matrix inputs to the vectors, the decorrelators, and the post-matrix M2 from the vectors to the output channels'
// direct and diffuse parts, each interpolated between the previous and the current parameter set; with the time
// smoothing of the matrices and their keeping from set to set.

#include <cstdint>

#include "hybrid_filterbank.h"
#include "upmix_matrix.h"

struct MpsSpatialDecoder;

/// The matrices of the previous parameter set, and the smoothing reference slot; carried across frames.
struct MpsUpmixHistory {
    std::int32_t m1Real[kMpsMatrixVectors][kMpsMatrixInputs][kMpsMaxParamBands];
    std::int32_t m1Imag[kMpsMatrixVectors][kMpsMatrixInputs][kMpsMaxParamBands];
    std::int16_t m2Real[kMpsOutputVectors][kMpsMatrixVectors][kMpsMaxParamBands];
    std::int32_t smoothReferenceSlot;
};

/// One slot's hybrid-domain rows.
struct MpsUpmixRows {
    std::int32_t inRe[kMpsMatrixInputs][kMpsMaxHybridBands]; ///< downmix channels, then residual inputs (zero)
    std::int32_t inIm[kMpsMatrixInputs][kMpsMaxHybridBands];
    std::int32_t vRe[kMpsMatrixVectors][kMpsMaxHybridBands];
    std::int32_t vIm[kMpsMatrixVectors][kMpsMaxHybridBands];
    std::int32_t directRe[kMpsOutputVectors][kMpsMaxHybridBands];
    std::int32_t directIm[kMpsOutputVectors][kMpsMaxHybridBands];
    std::int32_t diffuseRe[kMpsOutputVectors][kMpsMaxHybridBands];
    std::int32_t diffuseIm[kMpsOutputVectors][kMpsMaxHybridBands];
};

/// w = a / b in Q31 for the slot weights, 1.0 (0x7FFFFFFF) when a >= b.
std::int32_t MpsUpmix_Weight(std::int32_t a, std::int32_t b);
void MpsUpmix_Reset(MpsUpmixHistory* history);
void MpsUpmix_ApplyPreMatrix(const MpsSpatialDecoder* d, std::int32_t w, MpsUpmixRows* rows);
/// 0 or the decorrelators' error.
std::int32_t MpsUpmix_Decorrelate(MpsSpatialDecoder* d, MpsUpmixRows* rows);
void MpsUpmix_ApplyPostMatrix(const MpsSpatialDecoder* d, std::int32_t w, MpsUpmixRows* rows);
void MpsUpmix_SaveMatrices(MpsSpatialDecoder* d);
/// At the first slot after parameter set `set`: blends the new matrices with the previous ones where asked.
void MpsUpmix_SmoothMatrices(MpsSpatialDecoder* d, int set);
