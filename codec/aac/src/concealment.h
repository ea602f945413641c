#pragma once

#include <cstdint>

#include "channel_stream.h"
#include "spectral_tools.h"

namespace codec::aac {

enum ConcealMethod : int {
    kConcealMute = 0,
    kConcealInterpolate = 2,
};

enum ConcealStateId : int {
    kConcealNormal = 0,
    kConcealFadingIn = 2,
    kConcealMuted = 3,
    kConcealFadingOut = 4,
};

/// 0xFFFE leaves a concealment parameter unchanged.
constexpr int kConcealUnchanged = 0xFFFE;

struct ConcealParams {
    /// Q15 factors; by default each 3 dB below the one before, from 23170 (-3 dB).
    std::int16_t fadeOut[16]{};
    std::int16_t fadeIn[16]{};
    int method = kConcealInterpolate;
    int fadeOutFrames = 5;
    int fadeInFrames = 5;
    int releaseFrames = 3;
    int comfortLevel = 46; ///< above 61 no comfort noise
};

/// One channel's concealment: with the interpolating method the spectrum of one frame is held back.
struct ConcealState {
    const ConcealParams* params = nullptr;
    std::int32_t spectrum[1024]{};
    std::int16_t exponents[8]{};
    IcsInfo ics;
    int randomIndex = 0;
    int goodBeforeLast = 1;
    int goodLast = 1;
    int fadeIndex = 0;
    int count = 0;
    std::uint8_t windowShape = 0;
    std::uint8_t windowSequence = kOnlyLong;
    int state = kConcealNormal;
};

void AacDecoder_ConcealDefaults(ConcealParams* params);
void AacDecoder_ConcealReset(ConcealState* state, const ConcealParams* params);
int AacDecoder_SetConcealParams(ConcealParams* params, int method, int fadeOut, int fadeIn, int release,
                                int comfortLevel);
/// Sets the fade tables from attenuations in quarter decibels (0..255); either may be null.
int AacDecoder_SetFadeTables(ConcealParams* params, const std::int16_t* fadeOut, const std::int16_t* fadeIn);
int AacDecoder_GetConcealMethod(const ConcealParams* params);
/// The concealment's factor for a frame it does not attenuate (Q15 one).
constexpr std::int16_t kConcealFullLevel = 32767;

/// The factor (Q15) the concealment gives the frame it outputs now: kConcealFullLevel in the normal state,
/// the fade factor while fading out or in, 0 while muted.
std::int16_t AacDecoder_ConcealOutputLevel(const ConcealState* state);
/// Runs every output channel of every frame; returns 1 when the output was concealed.
int AacDecoder_Conceal(ConcealState* state, ChannelStream* channel, NoiseState* noise, bool frameGood);

} // namespace codec::aac
