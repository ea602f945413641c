#include "platform/disk_space.h"

#include <QStorageInfo>

namespace Platform {

qint64 freeDiskBytes(const QString& path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

} // namespace Platform
