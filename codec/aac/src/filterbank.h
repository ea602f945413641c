#pragma once

#include <cstdint>

#include "channel_stream.h"

namespace codec::aac {

/// What a channel keeps between frames for the filter bank.
struct FilterBankState {
    std::int32_t overlap[kFrameLength]{}; ///< windowed second half of the last frame, 10 fractional bits
    std::uint8_t windowShape = 0;
    std::uint8_t windowSequence = kOnlyLong;
};

void AacDecoder_ResetFilterBank(FilterBankState* state);

/// Inverse MDCT, windowing and overlap-add of one channel (ISO/IEC 14496-3, 4.6.11, frame length 960);
/// writes 960 saturated samples at pcm, pcm + stride, ... The spectrum is overwritten.
void AacDecoder_SynthesizeLong(FilterBankState* state, ChannelStream* channel, std::int16_t* pcm, int stride);
void AacDecoder_SynthesizeShort(FilterBankState* state, ChannelStream* channel, std::int16_t* pcm, int stride);

} // namespace codec::aac
