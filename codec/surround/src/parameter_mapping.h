#pragma once

// Spatial parameter mapping of ISO/IEC 23003-1: data modes (default, keep, interpolate, read), frequency strides,
// coarse quantisation, energy-dependent CLD quantisation and smoothing, from a parsed frame to one dequantisation
// table index per box, parameter set and parameter band.

#include <cstdint>

#include "spatial_frame.h"

struct MpsSetup;

/// The values carried from one frame to the next for one row: the last set's values and their resolution.
struct MpsMappedRow {
    std::int8_t values[kMpsMaxParamBands];
    std::int8_t coarse;
};

struct MpsMappedParams {
    std::int32_t numParamSets; ///< with the set added when the frame ends before its last slot
    std::int32_t paramSlot[kMpsParamSetsMax];
    std::int32_t extendFrame;
    std::int8_t cldIndex[kMpsMaxOttBoxes][kMpsParamSetsMax][kMpsMaxParamBands]; ///< 0..30
    std::int8_t iccIndex[kMpsMaxOttBoxes][kMpsParamSetsMax][kMpsMaxParamBands]; ///< 0..7
    std::int8_t tttCpc1Index[kMpsParamSetsMax][kMpsMaxParamBands];              ///< 0..50
    std::int8_t tttCpc2Index[kMpsParamSetsMax][kMpsMaxParamBands];
    std::int8_t tttCld1Index[kMpsParamSetsMax][kMpsMaxParamBands];
    std::int8_t tttCld2Index[kMpsParamSetsMax][kMpsMaxParamBands];
    std::int8_t tttIccIndex[kMpsParamSetsMax][kMpsMaxParamBands];
    std::int8_t adgIndex[2][kMpsParamSetsMax][kMpsMaxParamBands];
    std::int32_t smoothTime[kMpsParamSetsMax]; ///< slots
    std::int8_t smoothFlag[kMpsParamSetsMax][kMpsMaxParamBands];
    /// Carried across frames, cleared by a new set-up: per kind and row (OTT ICC rows by box), and smoothing.
    MpsMappedRow carried[3][kMpsModeRows];
    std::int32_t lastSmoothTime;
    std::int8_t lastSmoothFlag[kMpsMaxParamBands];
};

void MpsParams_Reset(MpsMappedParams* params);
/// Maps a parsed frame. 0, kMpsMapError or kMpsMapTooManyBands.
std::int32_t MpsSpatialDecoder_MapFrameParameters(const MpsSetup& setup, const MpsSpatialFrame& frame,
                                                  MpsMappedParams* params);
/// Stride groups over start..stop-1: the group count; borders[0..count].
int MpsParams_StrideGroups(int stride, int start, int stop, int* borders);
/// Energy-dependent quantisation of one fine CLD value under a parent level (Q23 dB, at most 0): the new value.
int MpsParams_RequantCld(int quantMode, int value, std::int32_t level);
