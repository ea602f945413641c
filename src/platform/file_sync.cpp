#include "platform/file_sync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

bool syncFileData(int descriptor)
{
    return descriptor >= 0 && ::fdatasync(descriptor) == 0;
}

bool syncFolder(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

QByteArray bootId()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

} // namespace Platform
