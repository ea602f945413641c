#pragma once

// SpatialFrame of ISO/IEC 23003-1: framing, independency, OTT and TTT parameters, smoothing, temporal shaping,
// arbitrary-downmix gains and extension frames.

#include <cstdint>

#include "spatial_specific_config.h"

struct MpsSpatialDecoder;

/// Marks the decoder's frame as not current: without a newly parsed frame the block is a downmix copy.
void MpsSpatialFrame_Invalidate(MpsSpatialDecoder* decoder);
/// Reads one spatial frame from bytes of payload; *bitsRead receives the bits consumed in every case.
/// 0 or a negative MpsStatus.
std::int32_t MpsDecoder_ParseFrame(MpsSpatialDecoder* decoder, const SpatialSpecificConfig& config,
                                   const std::uint8_t* data, std::int32_t bytes, std::int32_t* bitsRead);
