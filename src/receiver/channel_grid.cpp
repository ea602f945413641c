#include "receiver/channel_grid.h"

#include <array>
#include <atomic>
#include <mutex>

namespace ZTV {
namespace {

constexpr int kBandwidthCode = 2;

struct ChannelRow {
    const char* label;
    int frequency;
};

// European Band III (EN 50248) without the N channels, eleven channels first in the order the scan
// tries them; the stored ensemble keys depend on this order.
constexpr ChannelRow kEuropeanBandIII[] = {
    {"5C", 178352},  {"11C", 220352}, {"5A", 174928},  {"12D", 229072}, {"11D", 222064}, {"10C", 213360},
    {"6D", 187072},  {"10B", 211648}, {"12A", 223936}, {"9C", 206352},  {"11A", 216928}, {"5B", 176640},
    {"5D", 180064},  {"6A", 181936},  {"6B", 183648},  {"6C", 185360},  {"7A", 188928},  {"7B", 190640},
    {"7C", 192352},  {"7D", 194064},  {"8A", 195936},  {"8B", 197648},  {"8C", 199360},  {"8D", 201072},
    {"9A", 202928},  {"9B", 204640},  {"9D", 208064},  {"10A", 209936}, {"10D", 215072}, {"11B", 218640},
    {"12B", 225648}, {"12C", 227360}, {"13A", 230784}, {"13B", 232496}, {"13C", 234208}, {"13D", 235776},
    {"13E", 237488}, {"13F", 239200},
};

// Chinese Band III.
constexpr ChannelRow kChineseBandIII[] = {
    {"6A", 168160},  {"6B", 169872},  {"6C", 171584},  {"6D", 173296},  {"6N", 175008},  {"7A", 176720},
    {"7B", 178432},  {"7C", 180144},  {"7D", 181856},  {"8A", 184160},  {"8B", 185872},  {"8C", 187584},
    {"8D", 189296},  {"8N", 191008},  {"9A", 192720},  {"9B", 194432},  {"9C", 196144},  {"9D", 197856},
    {"10A", 200160}, {"10B", 201872}, {"10C", 203584}, {"10D", 205296}, {"10N", 207008}, {"11A", 208720},
    {"11B", 210432}, {"11C", 212144}, {"11D", 213856}, {"12A", 216432}, {"12B", 218144}, {"12C", 219856},
    {"12D", 221568},
};

std::array<ChannelGrid, kChannelGridCount> grids;
std::once_flag gridsFilled;

void add(ChannelGrid& grid, const QString& label, int frequency)
{
    grid.channels.append({label, frequency, kBandwidthCode});
}

void fillGrids()
{
    grids[0].name = QStringLiteral("European Grid (Band III)");
    for (const ChannelRow& row : kEuropeanBandIII)
        add(grids[0], QString::fromLatin1(row.label), row.frequency);
    grids[1].name = QStringLiteral("European Grid (L-Band)");
    for (int n = 0; n < 23; ++n)
        add(grids[1], QStringLiteral("L") + QChar('A' + n), 1452960 + 1712 * n);
    grids[2].name = QStringLiteral("Canadian Grid (L-Band)");
    for (int k = 1; k <= 23; ++k)
        add(grids[2], QStringLiteral("L%1").arg(k), 1452816 + 1744 * (k - 1));
    grids[3].name = QStringLiteral("Chinese Grid (Band III)");
    for (const ChannelRow& row : kChineseBandIII)
        add(grids[3], QString::fromLatin1(row.label), row.frequency);
    grids[4].name = QStringLiteral("Korean Grid (Band III)");
    for (int block = 7; block <= 13; ++block) {
        const int base = 175280 + 6000 * (block - 7);
        add(grids[4], QStringLiteral("%1A").arg(block), base);
        add(grids[4], QStringLiteral("%1B").arg(block), base + 1728);
        add(grids[4], QStringLiteral("%1C").arg(block), base + 3456);
    }
}

} // namespace

const ChannelGrid* channelGrids()
{
    return grids.data();
}

void initChannelGrids()
{
    std::call_once(gridsFilled, fillGrids);
}

int channelGridOffset(int grid)
{
    int offset = 0;
    for (int i = 0; i < grid && i < kChannelGridCount; ++i)
        offset += static_cast<int>(grids[static_cast<std::size_t>(i)].channels.size());
    return offset;
}

int channelGridEnd(int grid)
{
    return grid < 0 ? 0 : channelGridOffset(grid + 1);
}

int channelGridIndex(int channel)
{
    if (channel < 0)
        return 0;
    for (int grid = 0; grid < kChannelGridCount; ++grid)
        if (channel < channelGridEnd(grid))
            return grid;
    return 0;
}

int channelGridPosition(int channel)
{
    return channel - channelGridOffset(channelGridIndex(channel));
}

Channel channelAt(int channel)
{
    if (channel < 0 || channel >= channelGridEnd(kChannelGridCount - 1))
        return {};
    const ChannelGrid& grid = grids[static_cast<std::size_t>(channelGridIndex(channel))];
    return grid.channels.value(channelGridPosition(channel));
}

} // namespace ZTV
