#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "spectral_tools.h"

// ISO/IEC 14496-3, 4.6.9: temporal noise shaping, run as an all-pole lattice filter on the
// reflection coefficients.

namespace codec::aac {
namespace {

/// TNS maximum bands per sampling-frequency index, long and short windows.
constexpr std::uint8_t kTnsMaxBandsLong[13] = {31, 31, 34, 40, 42, 51, 46, 46, 42, 42, 42, 39, 39};
constexpr std::uint8_t kTnsMaxBandsShort[13] = {9, 9, 10, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14};

/// Reflection coefficients in Q31 by resolution (3, 4) and index + 8 (index -8..7), computed once from
/// the standard's inverse quantisation.
struct TnsCoefficients {
    std::array<std::array<std::int32_t, 16>, 2> values{};

    TnsCoefficients()
    {
        for (int r = 0; r < 2; ++r) {
            const int resolution = r + 3;
            const double positive = ((1 << (resolution - 1)) - 0.5) / (std::numbers::pi / 2);
            const double negative = ((1 << (resolution - 1)) + 0.5) / (std::numbers::pi / 2);
            for (int i = -8; i < 8; ++i) {
                const double v = std::sin(i / (i >= 0 ? positive : negative));
                values[r][i + 8] =
                    static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0, 0.9999999995) * 2147483648.0));
            }
        }
    }
};

const TnsCoefficients& coefficients()
{
    static const TnsCoefficients table;
    return table;
}

inline std::int32_t saturate(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

void AacDecoder_TnsLatticeFilter(std::int32_t* lines, int count, int step, const std::int32_t* k, int order)
{
    std::int32_t state[kMaxTnsOrder]{};
    for (int n = 0; n < count; ++n) {
        std::int64_t f = lines[n * step];
        for (int m = order; m >= 1; --m) {
            f -= (static_cast<std::int64_t>(k[m - 1]) * state[m - 1]) >> 31;
            f = std::clamp<std::int64_t>(f, INT32_MIN, INT32_MAX);
            if (m < order)
                state[m] = saturate(state[m - 1] + ((static_cast<std::int64_t>(k[m - 1]) * f) >> 31));
        }
        state[0] = static_cast<std::int32_t>(f);
        lines[n * step] = static_cast<std::int32_t>(f);
    }
}

} // namespace

void AacDecoder_ApplyTns(ChannelStream* channel)
{
    if (!channel->tns.present)
        return;
    const bool shortBlocks = channel->ics.windowSequence == kEightShort;
    const BandTable& table = AacDecoder_BandTable(channel);
    const int index = std::min<int>(channel->ics.samplingFrequencyIndex, 12);
    const int maxBands = std::min<int>(shortBlocks ? kTnsMaxBandsShort[index] : kTnsMaxBandsLong[index], table.count);
    const int limit = std::min<int>(maxBands, channel->ics.maxSfb);
    const auto& table4 = coefficients();
    for (int w = 0; w < (shortBlocks ? 8 : 1); ++w) {
        std::int32_t* spectrum = channel->spectrum + (shortBlocks ? AacDecoder_ShortStride(channel) * w : 0);
        for (int f = 0; f < channel->tns.numFilters[w]; ++f) {
            const TnsFilter& filter = channel->tns.filters[w][f];
            if (filter.order == 0)
                continue;
            std::int32_t k[kMaxTnsOrder];
            for (int i = 0; i < filter.order; ++i)
                k[i] = table4.values[filter.resolution - 3][filter.coefficients[i] + 8];
            const int start = table.offsets[std::min<int>(filter.startBand, limit)];
            const int stop = table.offsets[std::min<int>(filter.stopBand, limit)];
            if (start >= stop)
                continue;
            if (filter.direction > 0)
                AacDecoder_TnsLatticeFilter(spectrum + start, stop - start, 1, k, filter.order);
            else
                AacDecoder_TnsLatticeFilter(spectrum + stop - 1, stop - start, -1, k, filter.order);
        }
    }
}

} // namespace codec::aac
