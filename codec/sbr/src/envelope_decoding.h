#pragma once

// Envelope and noise-floor decoding of one SBR element: delta decoding against the previous frame,
// range checks, concealment, and the packed levels that the envelope adjuster reads.
//
// Packed level: a 16-bit word whose upper 10 bits are a mantissa (the word with its low 6 bits cleared,
// read as Q15: 0x4000 = 0.5) and whose low 6 bits are an exponent field. An envelope energy is
// mantissa x 2^(field - 16), a noise-floor ratio mantissa x 2^(field - 38), both in the units of
// ISO/IEC 14496-3, 4.6.18.3.5.

#include <cstdint>

#include "sbr_internal.h"

namespace codec::sbr {

inline constexpr int kPackedEnvelopeBias = 16;
inline constexpr int kPackedNoiseBias = 38;
inline constexpr int kPackedExponentMask = 0x3F;
inline constexpr std::uint16_t kPackedMantissaMask = 0xFFC0;

/// A 16-bit Q15 mantissa and an exponent: mantissa / 2^15 x 2^exponent.
struct SbrMantExp {
    std::int32_t mantissa = 0;
    int exponent = 0;
};

/// A packed level as a normalised level pair; bias is kPackedEnvelopeBias or kPackedNoiseBias.
inline SbrLevel SbrEnv_UnpackLevel(std::int16_t packed, int bias)
{
    const auto word = static_cast<std::uint16_t>(packed);
    return level::normalise(static_cast<std::int32_t>(word & kPackedMantissaMask) << 16,
                            (word & kPackedExponentMask) - bias);
}

/// The envelope of one channel, concealed when the header's frameError is or becomes set.
void SbrEnv_DecodeChannel(SbrHeaderData* header, SbrFrameData* frameData, SbrPrevFrameData* prev,
                          const SbrPrevFrameData* otherPrev);
/// The noise floor of one channel; packed at once unless the channel is coupled.
void SbrEnv_DecodeNoise(SbrFrameData* frameData, const SbrHeaderData* header, SbrPrevFrameData* prev);
/// Level (channel 0) and balance (channel 1) into left and right, as packed levels.
void SbrEnv_Uncouple(const SbrHeaderData* header, SbrFrameData* frameData0, SbrFrameData* frameData1);

/// A synthetic one-envelope frame that moves the envelope a step towards silence (towards the centre for
/// a balance channel) and holds the noise floor.
void SbrEnv_ConcealFrame(const SbrHeaderData* header, SbrFrameData* frameData, const SbrPrevFrameData* prev);
/// After bad frames: the first envelope starts where the previous frame ended, its values lowered by the
/// logarithm of the stretch.
void SbrEnv_AdjustFirstEnvelope(const SbrHeaderData* header, SbrFrameData* frameData, const SbrPrevFrameData* prev);
void SbrEnv_DeltaDecode(SbrPrevFrameData* prev, const SbrHeaderData* header, SbrFrameData* frameData);
/// false when a value lies outside 0..35 (3 dB) or 0..70 (1.5 dB); the history is clamped in any case.
bool SbrEnv_CheckRange(const SbrHeaderData* header, const SbrFrameData* frameData, SbrPrevFrameData* prev);
/// The envelope values as packed levels.
void SbrEnv_Dequantise(SbrFrameData* frameData, int ampResolutionFrame);
/// Noise values into 0..35.
void SbrEnv_ClampNoise(std::int16_t* values, int count);
/// The sum of two mantissa/exponent pairs.
SbrMantExp SbrEnv_AddMantExp(std::int32_t m1, int e1, std::int32_t m2, int e2);
/// numerator / denominator by the reciprocal table; both mantissas positive Q15.
SbrMantExp SbrEnv_DivideMantExp(std::int32_t denominatorMantissa, std::int32_t numeratorMantissa, int numeratorExponent,
                                int denominatorExponent);

} // namespace codec::sbr
