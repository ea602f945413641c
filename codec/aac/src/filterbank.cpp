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
    if (shift <= 0) {
        const int right = std::min(-shift, 31);
        for (int i = 0; i < length; ++i)
            lines[i] = std::clamp(hi(lines[i], kEightFifteenths) >> right, -kTimeLimit, kTimeLimit);
    } else {
        const int left = std::min(shift, 31);
        for (int i = 0; i < length; ++i) {
            const std::int64_t v = static_cast<std::int64_t>(hi(lines[i], kEightFifteenths)) << left;
            lines[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kTimeLimit, kTimeLimit));
        }
    }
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
    constexpr int kHalf = kFrameLength / 2;
    std::int32_t* u = channel->spectrum;
    inverseTransform(u, kFrameLength, channel->windowExponent[0], 9);
    const int sequence = channel->ics.windowSequence;
    std::int32_t* ov = state->overlap;
    // First half of the frame, added to the overlap: sample n is u[480 + n] for n < 480 and -u[1439 - n]
    // above. Time samples are limited to 2^29, so the sums stay within 32 bits.
    if (sequence == kLongStop) {
        const std::int16_t* rising = shortWindow(state->windowShape);
        for (int k = 0; k < kShortLength; ++k) {
            const int n = kFlat + k;
            const std::int32_t v = n < kHalf ? u[kHalf + n] : -u[kFrameLength + kHalf - 1 - n];
            ov[n] += window(v, rising[k]);
        }
        for (int n = kFlat + kShortLength; n < kFrameLength; ++n)
            ov[n] -= u[kFrameLength + kHalf - 1 - n];
    } else {
        const std::int16_t* rising = longWindow(state->windowShape);
        for (int n = 0; n < kHalf; ++n)
            ov[n] += window(u[kHalf + n], rising[n]);
        for (int n = kHalf; n < kFrameLength; ++n)
            ov[n] -= window(u[kFrameLength + kHalf - 1 - n], rising[n]);
    }
    if (stride == 1) {
        for (int n = 0; n < kFrameLength; ++n)
            pcm[n] = static_cast<std::int16_t>(std::clamp(ov[n] >> kTimeFraction, -32768, 32767));
    } else if (stride == 2) {
        for (int n = 0; n < kFrameLength; ++n)
            pcm[2 * n] = static_cast<std::int16_t>(std::clamp(ov[n] >> kTimeFraction, -32768, 32767));
    } else {
        for (int n = 0; n < kFrameLength; ++n)
            pcm[n * stride] = static_cast<std::int16_t>(std::clamp(ov[n] >> kTimeFraction, -32768, 32767));
    }
    // Second half, kept for the next frame: sample j is -u[479 - j] for j < 480 and -u[j - 480] above.
    if (sequence == kLongStart) {
        const std::int16_t* falling = shortWindow(channel->ics.windowShape);
        for (int j = 0; j < kFlat; ++j)
            ov[j] = -u[kHalf - 1 - j];
        for (int k = 0; k < kShortLength; ++k) {
            const int j = kFlat + k;
            const std::int32_t v = j < kHalf ? -u[kHalf - 1 - j] : -u[j - kHalf];
            ov[j] = window(v, falling[kShortLength - 1 - k]);
        }
        for (int j = kFlat + kShortLength; j < kFrameLength; ++j)
            ov[j] = 0;
    } else {
        const std::int16_t* falling = longWindow(channel->ics.windowShape);
        for (int j = 0; j < kHalf; ++j)
            ov[j] = -window(u[kHalf - 1 - j], falling[kFrameLength - 1 - j]);
        for (int j = kHalf; j < kFrameLength; ++j)
            ov[j] = -window(u[j - kHalf], falling[kFrameLength - 1 - j]);
    }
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
