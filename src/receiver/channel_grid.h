#pragma once

#include <QString>
#include <QVector>

namespace ZTV {

/// One channel the receiver can tune.
struct Channel {
    QString label;
    /// Centre frequency in kHz.
    int frequency = -1;
    /// The stick library's bandwidth code.
    int bandwidth = -1;
};

struct ChannelGrid {
    QString name;
    QVector<Channel> channels;
};

constexpr int kChannelGridCount = 5;
/// Channels of all grids together.
constexpr int kChannelCount = 136;
/// Ensemble keys below this are DAB ensembles whose data is saved and dispatched.
constexpr int kDabEnsembleKeyLimit = 64;

/// The five grids in scan order; empty until `initChannelGrids`, read-only afterwards.
const ChannelGrid* channelGrids();
/// Fills the grids once; later calls return at once. Call before the stick threads start.
void initChannelGrids();

int channelGridOffset(int grid);
int channelGridEnd(int grid);
int channelGridIndex(int channel);
int channelGridPosition(int channel);
/// The channel of a global channel number; a default channel when it is out of range.
Channel channelAt(int channel);

} // namespace ZTV
