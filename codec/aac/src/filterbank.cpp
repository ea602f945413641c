#include "filterbank.h"

#include <algorithm>
#include <cstring>

#include "aac_window_tables.h"
#include "ksv/dct.h"

namespace codec::aac {
namespace {

constexpr int kFlat = (kFrameLength - kShortLength) / 2; ///< 420 lines of 1 or 0 around a short slope
/// 8/15 in Q31: 1/960 = (8/15) x 2^-9 and 1/120 = (8/15) x 2^-6.
constexpr std::int32_t kEightFifteenths = 0x44442880;
/// Time samples carry 10 fractional bits below the PCM least significant bit.
constexpr int kTimeFraction = 10;
/// Time samples are limited far above full scale (2^25) so that overlap sums cannot wrap.
constexpr std::int32_t kTimeLimit = 1 << 29;

const std::int16_t* longWindow(int shape)
{
    return shape != 0 ? kKbdWindow960 : kSineWindow960;
}

const std::int16_t* shortWindow(int shape)
{
    return shape != 0 ? kKbdWindow120 : kSineWindow120;
}

inline std::int32_t hi(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * b) >> 32);
}

inline std::int32_t window(std::int32_t value, std::int16_t w)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(value) * w) >> 15);
}

inline std::int16_t toPcm(std::int64_t value)
{
    const std::int64_t v = value >> kTimeFraction;
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

/// DCT-IV of length lines, scaled to time samples: value x (8/15) x 2^(exponent + scale - 20 - reduction).
void inverseTransform(std::int32_t* lines, int length, int exponent, int reduction)
{
    int scale = 0;
    KsvTools_Dct4(length, lines, &scale);
    const int shift = exponent + scale - reduction - 20 + 1;
    for (int i = 0; i < length; ++i)
        lines[i] = std::clamp(AacDecoder_ShiftSat(hi(lines[i], kEightFifteenths), shift), -kTimeLimit, kTimeLimit);
}

/// Unfolds the DCT-IV output u of n lines into the 2n samples of the inverse MDCT.
inline std::int32_t unfold(const std::int32_t* u, int n, int index)
{
    const int half = n / 2;
    if (index < half)
        return u[half + index];
    if (index < 3 * half)
        return -u[3 * half - 1 - index];
    return -u[index - 3 * half];
}

void overlapAdd(FilterBankState* state, const std::int32_t* frame, std::int16_t* pcm, int stride)
{
    for (int i = 0; i < kFrameLength; ++i)
        pcm[i * stride] = toPcm(static_cast<std::int64_t>(state->overlap[i]) + frame[i]);
    std::memcpy(state->overlap, frame + kFrameLength, sizeof(state->overlap));
}

} // namespace

void AacDecoder_ResetFilterBank(FilterBankState* state)
{
    std::memset(state->overlap, 0, sizeof(state->overlap));
    state->windowShape = 0;
    state->windowSequence = kOnlyLong;
}

void AacDecoder_SynthesizeLong(FilterBankState* state, ChannelStream* channel, std::int16_t* pcm, int stride)
{
    std::int32_t* u = channel->spectrum;
    inverseTransform(u, kFrameLength, channel->windowExponent[0], 9);
    const int sequence = channel->ics.windowSequence;
    const std::int16_t* rising = longWindow(state->windowShape);
    const std::int16_t* risingShort = shortWindow(state->windowShape);
    const std::int16_t* falling = longWindow(channel->ics.windowShape);
    const std::int16_t* fallingShort = shortWindow(channel->ics.windowShape);
    std::int32_t frame[2 * kFrameLength];
    for (int n = 0; n < kFrameLength; ++n) {
        const std::int32_t v = unfold(u, kFrameLength, n);
        if (sequence == kLongStop)
            frame[n] = n < kFlat ? 0 : n < kFlat + kShortLength ? window(v, risingShort[n - kFlat]) : v;
        else
            frame[n] = window(v, rising[n]);
    }
    for (int j = 0; j < kFrameLength; ++j) {
        const std::int32_t v = unfold(u, kFrameLength, kFrameLength + j);
        if (sequence == kLongStart)
            frame[kFrameLength + j] = j < kFlat ? v
                                      : j < kFlat + kShortLength
                                          ? window(v, fallingShort[kShortLength - 1 - (j - kFlat)])
                                          : 0;
        else
            frame[kFrameLength + j] = window(v, falling[kFrameLength - 1 - j]);
    }
    overlapAdd(state, frame, pcm, stride);
    state->windowShape = channel->ics.windowShape;
    state->windowSequence = static_cast<std::uint8_t>(sequence);
}

void AacDecoder_SynthesizeShort(FilterBankState* state, ChannelStream* channel, std::int16_t* pcm, int stride)
{
    std::int32_t frame[2 * kFrameLength]{};
    const std::int16_t* current = shortWindow(channel->ics.windowShape);
    for (int w = 0; w < 8; ++w) {
        std::int32_t* u = channel->spectrum + kShortLength * w;
        inverseTransform(u, kShortLength, channel->windowExponent[w], 6);
        const std::int16_t* rising = w == 0 ? shortWindow(state->windowShape) : current;
        std::int32_t* out = frame + kFlat + kShortLength * w;
        for (int n = 0; n < kShortLength; ++n)
            out[n] += window(unfold(u, kShortLength, n), rising[n]);
        for (int j = 0; j < kShortLength; ++j)
            out[kShortLength + j] += window(unfold(u, kShortLength, kShortLength + j), current[kShortLength - 1 - j]);
    }
    overlapAdd(state, frame, pcm, stride);
    state->windowShape = channel->ics.windowShape;
    state->windowSequence = kEightShort;
}

} // namespace codec::aac
