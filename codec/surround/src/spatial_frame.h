#pragma once

// SpatialFrame of ISO/IEC 23003-1: framing, independency, OTT and TTT parameters, smoothing, temporal shaping,
// arbitrary-downmix gains and extension frames.

#include <cstdint>

#include "spatial_specific_config.h"

struct MpsSpatialDecoder;

inline constexpr int kMpsParamSetsMax = 8;
/// Data-mode rows of one parameter kind: OTT boxes, four per TTT box, then one per downmix channel.
inline constexpr int kMpsModeRows = 11;
inline constexpr int kMpsMaxSlots = 36;
inline constexpr int kMpsMaxResidualBytes = 1024;
inline constexpr int kMpsTempShapeChannels = 8;

enum MpsDataMode : std::int8_t { kMpsDefault = 0, kMpsKeep = 1, kMpsInterpolate = 2, kMpsRead = 3 };

/// The coding of one parameter kind (CLD, ICC or CPC) per row.
struct MpsDataModes {
    std::int8_t mode[kMpsModeRows][kMpsParamSetsMax];   ///< per parameter set: MpsDataMode
    std::int8_t coarse[kMpsModeRows][kMpsParamSetsMax]; ///< per read set
    std::int8_t stride[kMpsModeRows][kMpsParamSetsMax]; ///< per read set: bsFreqResStride
    std::int8_t readSets[kMpsModeRows];
    std::int8_t coarseState[kMpsModeRows]; ///< resolution of the previous row; kept across frames
};

struct MpsSpatialFrame {
    std::int32_t numParamSets;
    std::int32_t prevNumParamSets;
    std::int32_t paramSlot[kMpsParamSetsMax];
    std::int32_t independent;
    MpsDataModes modes[3]; ///< by MpsParamType
    /// Coded values per kind, row and read set; data band g of a set starting at band s is stored at s + g.
    std::int8_t coded[3][kMpsModeRows][kMpsParamSetsMax][kMpsMaxParamBands];
    /// The values of the last set, per kind and row, at the row's coarse state; kept across frames.
    std::int8_t previous[3][kMpsModeRows][kMpsMaxParamBands];
    std::int8_t smoothMode[kMpsParamSetsMax];
    std::int8_t smoothTime[kMpsParamSetsMax];
    std::int8_t smoothStride[kMpsParamSetsMax];
    std::int8_t smoothFlags[kMpsParamSetsMax][kMpsMaxParamBands]; ///< per data band
    std::int8_t stpEnable[kMpsTempShapeChannels];
    std::int8_t gesEnable[kMpsTempShapeChannels];
    std::int32_t envelope[kMpsTempShapeChannels][kMpsMaxSlots]; ///< reshaping value per slot, Q31, half the ratio
    std::uint8_t residual[kMpsMaxResidualBytes];                ///< the residual extension's bytes
    std::int32_t residualBytes;
    /// ICC differences of the OTT boxes with residual, per set and band: offsets to the mapped ICC values.
    std::int8_t iccDifference[kMpsMaxOttBoxes][kMpsParamSetsMax][kMpsMaxParamBands];
};

/// Clears what a new configuration must not inherit: previous rows and coarse states.
void MpsSpatialFrame_Reset(MpsSpatialFrame* frame);
/// Marks the decoder's frame as not current: without a newly parsed frame the block is a downmix copy.
void MpsSpatialFrame_Invalidate(MpsSpatialDecoder* decoder);
/// Reads one spatial frame from bytes of payload; *bitsRead receives the bits consumed in every case.
/// 0 or a negative MpsStatus; on success the decoder's newFrame is set.
std::int32_t MpsDecoder_ParseFrame(MpsSpatialDecoder* decoder, const SpatialSpecificConfig& config,
                                   const std::uint8_t* data, std::int32_t bytes, std::int32_t* bitsRead);
