#include <algorithm>
#include <cstring>

#include "spectral_tools.h"

// ISO/IEC 14496-3, 4.6.8.1 (M/S stereo) and 4.6.8.2 (intensity stereo), on band mantissas with one
// exponent per window and band.

namespace codec::aac {
namespace {

/// 2^(k/4) / 2 in Q31, k = 0..3.
constexpr std::int32_t kIntensityFactor[4] = {1073741824, 1276901417, 1518500250, 1805811301};

inline std::int32_t hi(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * b) >> 32);
}

template <typename Function>
void forEachBand(const ChannelStream* channel, Function function)
{
    const BandTable& table = AacDecoder_BandTable(channel);
    const bool shortBlocks = channel->ics.windowSequence == kEightShort;
    int window = 0;
    for (int g = 0; g < channel->ics.numGroups; ++g) {
        for (int w = window; w < window + channel->ics.groupLength[g]; ++w) {
            for (int b = 0; b < channel->ics.maxSfb; ++b) {
                const int start = table.offsets[b];
                function(g, w, b, (shortBlocks ? kShortLength * w : 0) + start, table.offsets[b + 1] - start);
            }
        }
        window += channel->ics.groupLength[g];
    }
}

int exponentSlot(const ChannelStream* channel, int w, int b)
{
    return channel->ics.windowSequence == kEightShort ? w * 16 + b : b;
}

} // namespace

void AacDecoder_ApplyMidSide(ChannelStream* first, ChannelStream* second)
{
    if (first->msMaskPresent == 0 || first->msMaskPresent == 3)
        return;
    forEachBand(first, [&](int g, int w, int b, int start, int count) {
        if (((first->msMask[b] >> g) & 1) == 0)
            return;
        const int slot = g * 16 + b;
        if (second->noiseBand[slot] != 0 || second->codebook[slot] == kIntensityOutOfPhase ||
            second->codebook[slot] == kIntensityInPhase)
            return;
        const int e = exponentSlot(first, w, b);
        const int gl = first->bandExponent[e], gr = second->bandExponent[e];
        if (gl == kSilentBand && gr == kSilentBand)
            return;
        const int m = std::max(gl, gr);
        const int shiftL = std::min(m - gl + 1, 31), shiftR = std::min(m - gr + 1, 31);
        std::int32_t* l = first->spectrum + start;
        std::int32_t* r = second->spectrum + start;
        for (int i = 0; i < count; ++i) {
            const std::int32_t a = l[i] >> shiftL, d = r[i] >> shiftR;
            l[i] = a + d;
            r[i] = a - d;
        }
        first->bandExponent[e] = static_cast<std::int16_t>(m + 1);
        second->bandExponent[e] = static_cast<std::int16_t>(m + 1);
    });
    if (first->msMaskPresent == 2)
        std::memset(first->msMask, 0, sizeof(first->msMask));
}

void AacDecoder_ApplyIntensity(ChannelStream* first, ChannelStream* second)
{
    forEachBand(second, [&](int g, int w, int b, int start, int count) {
        const int slot = g * 16 + b;
        const int codebook = second->codebook[slot];
        if (codebook != kIntensityOutOfPhase && codebook != kIntensityInPhase)
            return;
        const int e = exponentSlot(second, w, b);
        const int gl = first->bandExponent[e];
        if (gl == kSilentBand) {
            std::memset(second->spectrum + start, 0, sizeof(std::int32_t) * count);
            second->bandExponent[e] = kSilentBand;
            return;
        }
        const int p = second->scaleFactor[slot] + 100;
        const int inverted = (second->commonWindow != 0 && ((first->msMask[b] >> g) & 1) != 0) ? kIntensityInPhase
                                                                                               : kIntensityOutOfPhase;
        // R = L x 2^(-p/4): factor 2^(((-p) mod 4)/4) / 2 with exponent floor(-p/4) + 1.
        const int negative = -p;
        const int whole = negative >> 2;
        std::int32_t factor = kIntensityFactor[negative & 3];
        if (codebook == inverted)
            factor = -factor;
        const std::int32_t* l = first->spectrum + start;
        std::int32_t* r = second->spectrum + start;
        for (int i = 0; i < count; ++i)
            r[i] = 2 * hi(l[i], factor);
        second->bandExponent[e] = static_cast<std::int16_t>(std::clamp(whole + gl + 1, -9000, 9000));
    });
}

void AacDecoder_PostSingle(ChannelStream* channel, NoiseState* noise)
{
    if (channel->noisePresent)
        AacDecoder_ApplyPns(channel, 0, nullptr, noise);
    AacDecoder_RescaleSpectrum(channel);
    AacDecoder_ApplyTns(channel);
}

void AacDecoder_PostPair(ChannelStream* first, ChannelStream* second, NoiseState* noise)
{
    if (first->commonWindow != 0 && (first->noisePresent || second->noisePresent))
        AacDecoder_ResolvePnsStereo(first, second);
    if (first->noisePresent)
        AacDecoder_ApplyPns(first, 0, nullptr, noise);
    if (second->noisePresent)
        AacDecoder_ApplyPns(second, 1, first, noise);
    if (first->commonWindow != 0)
        AacDecoder_ApplyMidSide(first, second);
    AacDecoder_ApplyIntensity(first, second);
    for (ChannelStream* channel : {first, second}) {
        AacDecoder_RescaleSpectrum(channel);
        AacDecoder_ApplyTns(channel);
    }
}

} // namespace codec::aac
