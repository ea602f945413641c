#pragma once

// Guided envelope shaping of ISO/IEC 23003-1 (temporal shape configuration 2): the direct part of each enabled output
// channel is scaled per slot so that its temporal envelope follows the transmitted reshaping value relative to the
// downmix envelope.

#include <cstdint>

#include "block_float.h"
#include "upmix.h"

struct MpsSetup;

inline constexpr int kMpsGesGroups = 9;
inline constexpr int kMpsGesEnvelopes = kMpsOutputVectors + 2; ///< output channels, then downmix channels

/// Smoothed energies of one envelope channel (energies in squared sample units).
struct MpsGesChannel {
    MpsFloat group[kMpsGesGroups];
    MpsFloat mean;
    MpsFloat weighted;
};

struct MpsGesState {
    MpsGesChannel channels[kMpsGesEnvelopes];
};

/// Group and mean energies cleared, the weighted energies at their preset level (for the configuration's downmix
/// gain shift).
void MpsGes_Init(MpsGesState* state, int downmixGainShift);
/// The normalised envelope sqrt(K / L) of one signal for this slot, advancing its channel's smoothing.
MpsFloat MpsGes_Envelope(MpsGesChannel* channel, const std::int32_t* re, const std::int32_t* im, int complexBands);
/// One slot: envelope values (Q31, half the reshaping ratio) per GES channel, enable flags per GES channel.
void MpsGes_ApplySlot(MpsGesState* state, const MpsSetup& setup, const std::int8_t* enable, const std::int32_t* values,
                      MpsUpmixRows* rows);
