#pragma once

// Subband temporal processing of ISO/IEC 23003-1 (temporal shape configuration 1): the diffuse part of each output
// channel is scaled per slot by the short-term envelope of the downmix relative to that of the diffuse signal.

#include <cstdint>

#include "upmix.h"

struct MpsSetup;

inline constexpr int kMpsStpStartBand = 12;

/// Carried for the life of the decoder (a new set-up does not reset it).
struct MpsStpState {
    std::int32_t dmxEnergy[2];
    std::int32_t diffEnergy[kMpsOutputVectors];
    std::int32_t dmxLogLongTerm[2]; ///< Q25 log2
    std::int32_t diffLogLongTerm[kMpsOutputVectors];
    std::int32_t scale[kMpsOutputVectors]; ///< Q29
    std::int32_t slotCounter;
};

void MpsStp_Create(MpsStpState* state);
/// One slot: adds the diffuse rows to the direct rows, below the start band as they are and from it on shaped for
/// the channels whose enable flag (by shaped-channel index) is set.
void MpsSpatialDecoder_ApplyStp(MpsStpState* state, const MpsSetup& setup, const std::int8_t* enable,
                                MpsUpmixRows* rows);
/// The shaped-channel index of an output vector, -1 when it is not shaped.
int MpsSpatialDecoder_ShapedChannel(int treeConfig, int vector);
