#pragma once

#include <cstdint>

#include "channel_stream.h"
struct SbrDecoder;

namespace codec::aac {

/// Dynamic range control state of one channel (ISO/IEC 14496-3, 4.5.2.7, dynamic_range_info).
struct DrcChannel {
    int framesSinceUpdate = 0;
    int numBands = 1;
    std::uint16_t bandTop[16]{255};
    std::uint16_t interpolationScheme = 0;
    std::uint8_t gainCode[18]{}; ///< bit 7 sign (1 = cut), bits 6..0 control value
};

struct DrcState {
    std::int32_t cut = 0;           ///< Q31
    std::int32_t boost = 0;         ///< Q31
    int expiry = 40;                ///< frames
    std::uint8_t targetLevel = 108; ///< quarter decibels below full scale
    std::uint8_t deferred = 1;
    std::uint8_t active = 0;
    std::uint8_t normalisation = 0;
    std::uint8_t programReferenceLevel = 108;
    int located = 0;
    std::int32_t positions[2]{}; ///< valid bits of the reader at each payload start
};

enum DrcParam : int {
    kDrcCut = 0,
    kDrcBoost = 1,
    kDrcTargetLevel = 2,
    kDrcDeferral = 3,
    kDrcExpiry = 4,
};

int AacDecoder_DrcSetParam(DrcState* state, int type, int value);
void AacDecoder_DrcResetChannel(DrcChannel* channel);
/// Reads a payload's length in bits and records its start (at most 2 per frame).
int AacDecoder_DrcLocate(DrcState* state, KsvBitReader* reader);
/// Parses the located payloads into the channel states; -1 on a conflict.
int AacDecoder_DrcParseFrame(DrcState* state, KsvBitReader* reader, DrcChannel* const* channels, int pceTag,
                             const std::uint8_t* channelMap, int channelCount);
/// Applies the gains of one channel to its spectrum or, when the frame keeps an SBR payload and an SBR
/// decoder runs, hands them to the SBR decoder, which applies them in the QMF domain. channelIndex is
/// the channel within the element (the SBR decoder's channel).
void AacDecoder_DrcApply(DrcState* state, SbrDecoder* sbr, ChannelStream* channel, DrcChannel* drc, int channelIndex,
                         int frameLength, bool sbrPayloadKept);

} // namespace codec::aac
