#include <algorithm>
#include <cstring>

#include "inverse_quantiser.h"
#include "spectral_tools.h"

// ISO/IEC 14496-3, 4.6.13: perceptual noise substitution. A noise band of energy value E is filled
// with random values whose sum of squares is 2^(E/2).

namespace codec::aac {
namespace {

std::uint64_t squareRoot(std::uint64_t value)
{
    std::uint64_t root = 0;
    for (std::uint64_t bit = std::uint64_t{1} << 62; bit != 0; bit >>= 2) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

/// Fills count lines with noise of the energy value; returns the band exponent.
std::int16_t AacDecoder_GenerateNoise(std::int32_t* lines, int count, int energy, std::uint32_t* seed)
{
    std::uint64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        *seed = *seed * 1664525u + 1013904223u;
        lines[i] = static_cast<std::int32_t>(*seed) >> 16;
        sum += static_cast<std::uint64_t>(static_cast<std::int64_t>(lines[i]) * lines[i]);
    }
    const std::int64_t root = static_cast<std::int64_t>(squareRoot(sum));
    if (root == 0) {
        std::memset(lines, 0, sizeof(std::int32_t) * count);
        return kSilentBand;
    }
    // value = u x 2^(E/4) with sum(u^2) = 1: line = u x 2^((E mod 4)/4) x 2^29 at exponent floor(E/4) + 1.
    const std::int64_t factor = kPow2QuarterQ30[energy & 3] >> 1;
    for (int i = 0; i < count; ++i)
        lines[i] = static_cast<std::int32_t>(lines[i] * factor / root);
    return static_cast<std::int16_t>((energy >> 2) + 1);
}

} // namespace

void AacDecoder_ResolvePnsStereo(ChannelStream* first, ChannelStream* second)
{
    for (int g = 0; g < first->ics.numGroups; ++g) {
        for (int b = 0; b < first->ics.maxSfb; ++b) {
            if (((first->msMask[b] >> g) & 1) == 0)
                continue;
            const int slot = g * 16 + b;
            if (first->noiseBand[slot] != 0 && second->noiseBand[slot] != 0) {
                first->noiseCorrelated[slot] = 1;
                first->msMask[b] &= static_cast<std::uint8_t>(~(1u << g));
            }
        }
    }
}

void AacDecoder_ApplyPns(ChannelStream* channel, int row, const ChannelStream* first, NoiseState* noise)
{
    const BandTable& table = AacDecoder_BandTable(channel);
    const bool shortBlocks = channel->ics.windowSequence == kEightShort;
    int window = 0;
    for (int g = 0; g < channel->ics.numGroups; ++g) {
        for (int w = window; w < window + channel->ics.groupLength[g]; ++w) {
            for (int b = 0; b < channel->ics.maxSfb; ++b) {
                const int slot = g * 16 + b;
                if (channel->noiseBand[slot] == 0)
                    continue;
                const int seedSlot = w * 16 + b;
                const int start = (shortBlocks ? kShortLength * w : 0) + table.offsets[b];
                const int count = table.offsets[b + 1] - table.offsets[b];
                const int energy = channel->scaleFactor[slot];
                const int exponentSlot = shortBlocks ? seedSlot : b;
                if (row > 0 && first != nullptr && first->noiseCorrelated[slot] != 0) {
                    std::uint32_t seed = noise->bandSeed[seedSlot];
                    channel->bandExponent[exponentSlot] =
                        AacDecoder_GenerateNoise(channel->spectrum + start, count, energy, &seed);
                } else {
                    noise->bandSeed[seedSlot] = noise->seed;
                    channel->bandExponent[exponentSlot] =
                        AacDecoder_GenerateNoise(channel->spectrum + start, count, energy, &noise->seed);
                }
            }
        }
        window += channel->ics.groupLength[g];
    }
}

} // namespace codec::aac
