#pragma once

#include <cstdint>

#include "channel_stream.h"

namespace codec::aac {

/// Noise generator of perceptual noise substitution: one running seed for all channels and frames,
/// and the seed with which the first channel of a pair generated each noise band (window x 16 + band).
struct NoiseState {
    std::uint32_t seed = 0;
    std::uint32_t bandSeed[kMaxBandSlots]{};
};

/// Stereo tools, noise substitution, rescaling and TNS of one single channel element.
void AacDecoder_PostSingle(ChannelStream* channel, NoiseState* noise);
/// The same for a channel pair element: noise, mid/side and intensity, then each channel.
void AacDecoder_PostPair(ChannelStream* first, ChannelStream* second, NoiseState* noise);

void AacDecoder_ResolvePnsStereo(ChannelStream* first, ChannelStream* second);
void AacDecoder_ApplyPns(ChannelStream* channel, int row, const ChannelStream* first, NoiseState* noise);
void AacDecoder_ApplyMidSide(ChannelStream* first, ChannelStream* second);
void AacDecoder_ApplyIntensity(ChannelStream* first, ChannelStream* second);
void AacDecoder_ApplyTns(ChannelStream* channel);

} // namespace codec::aac
