#pragma once

#include <QMetaType>
#include <QVector>

namespace ZTV {

/// One component to receive.
struct USBActivationInfo {
    int ensembleKey = -1;
    int subChId = -1;
    /// -1 for stream mode.
    int packetAddress = -1;
};

} // namespace ZTV

Q_DECLARE_METATYPE(ZTV::USBActivationInfo)
Q_DECLARE_METATYPE(QVector<ZTV::USBActivationInfo>)
