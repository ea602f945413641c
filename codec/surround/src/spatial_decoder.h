#pragma once

// The spatial decoder: the set-up taken from a SpatialSpecificConfig and the per-block signal path.

#include <cstdint>

#include "decorrelator.h"
#include "guided_envelope_shaping.h"
#include "low_power_borders.h"
#include "parameter_mapping.h"
#include "qmf_stages.h"
#include "residual_decoding.h"
#include "spatial_frame.h"
#include "spatial_specific_config.h"
#include "subband_temporal_processing.h"
#include "upmix.h"
#include "upmix_matrix.h"

inline constexpr int kMpsQmfBands = 64;
inline constexpr int kMpsHybridBands = kMpsQmfBands + 7;
inline constexpr int kMpsMaxInputChannels = 2;
inline constexpr int kMpsMaxParamSets = 8;

enum MpsCallFlags : int {
    kMpsFlagDownmixCopy = 1,
    kMpsFlagBypass = 2,
};

/// A Q31 mantissa and a left shift.
struct MpsGain {
    std::int32_t mantissa;
    std::int32_t shift;
};

/// The values the set-up derives from a configuration; replaced whole, never in part.
struct MpsSetup {
    SpatialSpecificConfig config;
    std::int32_t realMode;
    std::int32_t numOutputVectors;
    std::int32_t numDirectVectors;
    std::int32_t numDecorrelators;
    std::int32_t numMatrixVectors;
    std::int32_t numMatrixInputs;
    std::int32_t numResidualBoxes;
    std::int32_t residualBands[kMpsMaxBoxes];
    std::int32_t residualFramesPerSpatialFrame;
    std::int32_t slotsPerResidualFrame;
    MpsGain surroundGain;
    MpsGain lfeGain;
    MpsGain downmixGain;
    std::int32_t ottDefaultCld[kMpsMaxOttBoxes];
    std::int32_t ottBands[kMpsMaxOttBoxes];
    std::int32_t ottLfe[kMpsMaxOttBoxes];
    std::int32_t tttDefaultCld1;
    std::int32_t tttDefaultCld2;
    std::int32_t decorrelatedPrediction[2]; ///< per TTT region
    const std::int8_t* paramBandOfHybridBand;
    std::int32_t paramBandBorders[kMpsMaxParamBands + 1];
    std::int32_t hybridGroupStart[kMpsMaxParamBands + 1];
    std::int32_t hybridGroupLength[kMpsMaxParamBands];
};

struct MpsSpatialDecoder {
    MpsSetup setup;
    bool configured;
    std::int32_t nextSlot;
    std::int32_t newFrame; ///< a spatial frame was parsed for the current block
    MpsSpatialFrame frame;
    MpsMappedParams params;
    bool frameMapped; ///< the parameters of a parsed frame are mapped for the upmix
    MpsMatrices matrices;
    MpsDecorrelator decorrelators[4];
    MpsUpmixHistory upmixHistory;
    MpsStpState stp; ///< lives as long as the decoder: a new set-up keeps it
    MpsGesState ges;
    MpsQmfStages stages;
    MpsUpmixRows rows;
    std::int32_t hybInRe[kMpsMaxInputChannels][kMpsMaxHybridBands];
    std::int32_t hybInIm[kMpsMaxInputChannels][kMpsMaxHybridBands];
    std::int32_t prevParamSlot;
    std::int32_t paramSetIndex;
    MpsResidualState residual;
    MpsBorderState borders; ///< real-valued processing
};

/// Sets the decoder up for a configuration. Everything is validated before the decoder changes: on failure the
/// previous set-up stays whole. 0 or a negative MpsStatus.
std::int32_t MpsSpatialDecoder_Init(MpsSpatialDecoder* decoder, const SpatialSpecificConfig& config,
                                    std::int32_t realMode, std::int32_t operatingMode);
/// One block of 16-bit PCM: inputChannels x frameSize samples in, six channels out (the same layout).
std::int32_t MpsSpatialDecoder_ApplyTimeDomain(MpsSpatialDecoder* decoder, const std::int16_t* pcmIn, int inputChannels,
                                               std::int16_t* pcmOut, int frameSize, int flags, int interleaved);
/// One block from QMF-domain rows (kMpsQmfRows row pointers, band b of channel c at element 2 b + c; qmfIm may be
/// null in real-valued processing): frameSize / 64 slots, with qmfFlag the low bands read six rows ahead.
std::int32_t MpsSpatialDecoder_ApplyQmfDomain(MpsSpatialDecoder* decoder, std::int32_t* const* qmfRe,
                                              std::int32_t* const* qmfIm, int inputChannels, std::int16_t* pcmOut,
                                              int frameSize, int flags, int qmfFlag, int interleaved);
