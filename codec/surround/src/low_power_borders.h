#pragma once

// Real-valued (low-power) processing of ISO/IEC 23003-1: at a border between two parameter bands above the
// complex-valued hybrid bands, a real-valued bank aliases between the QMF bands on either side. Where the downmix
// shows the aliasing's lag-one correlation in both bands, the matrix coefficients of the two bands are equalised
// (their mean), so that the alias terms cancel in the synthesis.

#include <cstdint>

#include "block_float.h"
#include "hybrid_filterbank.h"
#include "spatial_specific_config.h"

struct MpsSetup;

inline constexpr int kMpsMaxBorders = kMpsMaxParamBands;
/// Per border: the decisions of the last two parameter sets of the previous frame, then one per set.
inline constexpr int kMpsBorderFlags = 10;

struct MpsBorderState {
    std::int32_t count;
    std::int32_t band[kMpsMaxBorders]; ///< the QMF band just below the border: hybrid bands band + 7 and band + 8
    std::int8_t flags[kMpsMaxBorders][kMpsBorderFlags];
    MpsFloat correlation[kMpsMaxBorders][2];  ///< lag-one products of the two bands, smoothed
    std::int32_t previous[kMpsMaxBorders][2]; ///< the downmix values of the previous slot
    std::int32_t decidedSets;                 ///< parameter sets decided in the current frame
};

/// Builds the border list of a set-up (hybrid bands 14 upwards) and clears the detection.
void MpsLowPower_FindBorders(const MpsSetup& setup, MpsBorderState* state);
/// One slot of the downmix's real hybrid rows (inputs channels): updates the correlations; at the slot of
/// parameter set `set` (setSlot) decides that set; at a frame's first slot carries the last two decisions over.
void MpsLowPower_DetectAliasing(MpsBorderState* state, const std::int32_t (*inRe)[kMpsMaxHybridBands], int inputs,
                                bool frameStart, bool setSlot, int set);
/// Corrects the border bands of one interpolated coefficient row (per hybrid band) towards parameter set `set`:
/// previous and current per parameter band, the Q31 weight w and 1 - w. 32-bit coefficients.
void MpsLowPower_BorderCoeffs(const MpsBorderState& state, const std::int8_t* paramBandOf, int set,
                              const std::int32_t* previous, const std::int32_t* current, std::int32_t w,
                              std::int32_t w1, std::int32_t* coefficients);
/// The same for Q15 coefficients (the post-matrix); coefficients receive the Q15 value << 16.
void MpsLowPower_BorderCoeffs16(const MpsBorderState& state, const std::int8_t* paramBandOf, int set,
                                const std::int16_t* previous, const std::int16_t* current, std::int32_t w,
                                std::int32_t w1, std::int32_t* coefficients);
