#pragma once

#include <string>

namespace rtkdab {

/// The label of the DAB channel with this centre frequency in kHz ("5C", "LA", "L1"); empty when no
/// channel of the Band III and L-Band plans has it.
std::string channelLabel(int frequencyKHz);

/// The lowest and highest centre frequency in kHz that the tuner takes.
int lowestChannelKHz();
int highestChannelKHz();

} // namespace rtkdab
