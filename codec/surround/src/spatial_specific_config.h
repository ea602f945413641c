#pragma once

// SpatialSpecificConfig of ISO/IEC 23003-1 with its SpatialExtensionConfig, read from a bounded payload.

#include <cstdint>

#include "mps_bit_reader.h"

inline constexpr int kMpsMaxOttBoxes = 5;
inline constexpr int kMpsMaxBoxes = 6; ///< OTT boxes, then the TTT box
inline constexpr int kMpsMaxExtensions = 8;
inline constexpr int kMpsMaxHrtfChannels = 8;
inline constexpr int kMpsMaxParamBands = 28;
inline constexpr int kMpsOutputVectors = 6;

enum MpsExtensionType : std::int32_t {
    kMpsExtResidual = 0,
    kMpsExtArbitraryDownmixResidual = 1,
    kMpsExtArbitraryTree = 2,
};

/// Compared field by field; a difference means a new set-up.
struct SpatialSpecificConfig {
    std::int32_t samplingFrequency;
    std::int32_t numSlots;      ///< bsFrameLength + 1
    std::int32_t numParamBands; ///< 0, 28, 20, 14, 10, 7, 5, 4 for bsFreqRes 0..7
    std::int32_t treeConfig;
    std::int32_t quantMode;
    std::int32_t oneIcc;
    std::int32_t arbitraryDownmix; ///< 2 when the arbitrary-downmix residual extension is present
    std::int32_t arbDmxResidualSamplingFrequency;
    std::int32_t arbDmxResidualFrames; ///< frames per spatial frame, as read
    std::int32_t arbDmxResidualBands;
    std::int32_t residualCoding;
    std::int32_t fixedGainSur;
    std::int32_t fixedGainLfe;
    std::int32_t fixedGainDmx;
    std::int32_t matrixMode;
    std::int32_t tempShapeConfig; ///< 0 none, 1 subband temporal processing, 2 guided envelope shaping
    std::int32_t decorrConfig;
    std::int32_t numInChan;
    std::int32_t numOutChan;
    std::int32_t numOttBoxes;
    std::int32_t ottBands[kMpsMaxOttBoxes]; ///< read for LFE boxes, else 0
    std::int32_t numTttBoxes;
    std::int32_t tttDualMode;
    std::int32_t tttModeLow;
    std::int32_t tttModeHigh;
    std::int32_t tttBandsLow;
    std::int32_t residualSamplingFrequency;
    std::int32_t residualFrames; ///< frames per spatial frame, as read
    std::int32_t residualPresent[kMpsMaxBoxes];
    std::int32_t residualBands[kMpsMaxBoxes];
    std::int32_t numExtensions;
    std::int32_t extensionTypes[kMpsMaxExtensions];
    std::int32_t envQuantMode;
    std::int32_t arbitraryTree;
    std::int32_t audio3dMode;
    std::int32_t hrtfSet;
    std::int32_t hrtfFreqRes;
    std::int32_t hrtfBands;
    std::int32_t hrtfChannels;
    std::int32_t hrtfAsymmetric;

    bool operator==(const SpatialSpecificConfig&) const = default;
};

/// One row of the tree table (ISO/IEC 23003-1 bsTreeConfig).
struct MpsTree {
    std::int8_t inputs;
    std::int8_t outputs;
    std::int8_t ottBoxes;
    std::int8_t tttBoxes;
    std::int8_t lfe[kMpsMaxOttBoxes];
};

inline constexpr int kMpsTreeCount = 7;
extern const MpsTree kMpsTrees[kMpsTreeCount];
/// Parameter bands for bsFreqRes 0..7.
extern const std::int32_t kMpsParamBandsOfFreqRes[8];
/// Sampling frequency of an index, 0 for the reserved ones.
std::int32_t MpsConfig_SamplingFrequency(int index);

/// The SpatialSpecificConfig over lengthBytes bytes from the reader's byte-aligned position. The record is
/// cleared first; every value that would index past the decoder's tables is refused. 0 or a negative MpsStatus.
std::int32_t MpsConfig_ParseSpatialSpecificConfig(MpsBitReader* reader, SpatialSpecificConfig* config,
                                                  std::int32_t lengthBytes);
/// The configuration a decoder starts with: 5-2-5, 28 bands.
void MpsConfig_SetDefault(SpatialSpecificConfig* config, std::int32_t samplingFrequency, std::int32_t numSlots);
/// The configuration block of a payload: flag, length, SpatialSpecificConfig, optional 16-bit word.
/// Bits read, or a negative MpsStatus.
std::int32_t MpsDecoder_ParseConfig(const std::uint8_t* data, std::int32_t bytes, SpatialSpecificConfig* config);
