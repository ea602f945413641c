#include "channels.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace rtkdab {
namespace {

struct ChannelEntry {
    std::string label;
    int frequencyKHz;
};

// The European Band III plan (EN 50248), without the N channels.
constexpr struct {
    std::string_view label;
    int frequencyKHz;
} kBandIII[] = {
    {"5A", 174928},  {"5B", 176640},  {"5C", 178352},  {"5D", 180064},  {"6A", 181936},  {"6B", 183648},
    {"6C", 185360},  {"6D", 187072},  {"7A", 188928},  {"7B", 190640},  {"7C", 192352},  {"7D", 194064},
    {"8A", 195936},  {"8B", 197648},  {"8C", 199360},  {"8D", 201072},  {"9A", 202928},  {"9B", 204640},
    {"9C", 206352},  {"9D", 208064},  {"10A", 209936}, {"10B", 211648}, {"10C", 213360}, {"10D", 215072},
    {"11A", 216928}, {"11B", 218640}, {"11C", 220352}, {"11D", 222064}, {"12A", 223936}, {"12B", 225648},
    {"12C", 227360}, {"12D", 229072}, {"13A", 230784}, {"13B", 232496}, {"13C", 234208}, {"13D", 235776},
    {"13E", 237488}, {"13F", 239200},
};

// The Chinese Band III plan.
constexpr struct {
    std::string_view label;
    int frequencyKHz;
} kChineseBandIII[] = {
    {"6A", 168160},  {"6B", 169872},  {"6C", 171584},  {"6D", 173296},  {"6N", 175008},  {"7A", 176720},
    {"7B", 178432},  {"7C", 180144},  {"7D", 181856},  {"8A", 184160},  {"8B", 185872},  {"8C", 187584},
    {"8D", 189296},  {"8N", 191008},  {"9A", 192720},  {"9B", 194432},  {"9C", 196144},  {"9D", 197856},
    {"10A", 200160}, {"10B", 201872}, {"10C", 203584}, {"10D", 205296}, {"10N", 207008}, {"11A", 208720},
    {"11B", 210432}, {"11C", 212144}, {"11D", 213856}, {"12A", 216432}, {"12B", 218144}, {"12C", 219856},
    {"12D", 221568},
};

const std::vector<ChannelEntry>& channelPlan()
{
    static const std::vector<ChannelEntry> plan = [] {
        std::vector<ChannelEntry> channels;
        for (const auto& channel : kBandIII)
            channels.push_back({std::string(channel.label), channel.frequencyKHz});
        for (int n = 0; n < 23; ++n)
            channels.push_back({"L" + std::string(1, static_cast<char>('A' + n)), 1452960 + 1712 * n});
        for (int k = 1; k <= 23; ++k)
            channels.push_back({"L" + std::to_string(k), 1452816 + 1744 * (k - 1)});
        for (const auto& channel : kChineseBandIII)
            channels.push_back({std::string(channel.label), channel.frequencyKHz});
        for (int block = 7; block <= 13; ++block) {
            const int base = 175280 + 6000 * (block - 7);
            channels.push_back({std::to_string(block) + "A", base});
            channels.push_back({std::to_string(block) + "B", base + 1728});
            channels.push_back({std::to_string(block) + "C", base + 3456});
        }
        return channels;
    }();
    return plan;
}

} // namespace

std::string channelLabel(int frequencyKHz)
{
    for (const ChannelEntry& channel : channelPlan())
        if (channel.frequencyKHz == frequencyKHz)
            return channel.label;
    return {};
}

int lowestChannelKHz()
{
    const auto& plan = channelPlan();
    return std::min_element(plan.begin(), plan.end(), [](auto& a, auto& b) { return a.frequencyKHz < b.frequencyKHz; })
        ->frequencyKHz;
}

int highestChannelKHz()
{
    const auto& plan = channelPlan();
    return std::max_element(plan.begin(), plan.end(), [](auto& a, auto& b) { return a.frequencyKHz < b.frequencyKHz; })
        ->frequencyKHz;
}

} // namespace rtkdab
