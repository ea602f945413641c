#pragma once

#include <QString>

namespace ZTV {

/// Ids of the configuration options, the program's feature switches.
enum ConfigOptionId : int {
    OptionAudioDlLinks = 0,
    OptionHomecall = 1,
    OptionSettings = 2,
    OptionScheduler = 3,
    OptionThemesRuntime = 4,
    OptionUsbReception = 5,
    OptionShowHttpConfig = 6,
    OptionServiceLogos = 7,
    OptionShowQuit = 8,
};

/// One feature switch: value 0 is off; offered to the templates as ENABLE_ + name.
struct ConfigOption {
    int value = 0;
    QString name;
    QString description;
};

} // namespace ZTV
