#include "common/storage/scheduler_cache.h"

#include "common/log/logger.h"
#include "common/storage/stream_vector.h"

namespace ZTV {

SchedulerCache::SchedulerCache(const QString& folder, const QString& fileName)
    : Storage(folder, fileName, StorageScheduler)
{
    if (valid_ || stream_.device() != nullptr)
        return;
    QFile legacy(folder + QStringLiteral("scheduler.dat"));
    if (!legacy.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&legacy);
    in.setVersion(QDataStream::Qt_4_8);
    QString magic;
    in >> magic;
    bool converted = true;
    if (magic == QLatin1String("ZTV-SCHEDULER-DB.v1#DATABEGIN")) {
        QVector<ScheduleItem> items;
        readVector(in, items);
        converted = write(items);
        setReadMode();
    }
    legacy.close();
    // A legacy file is removed once its items are safe in the new file; a foreign one at once.
    if (converted)
        legacy.remove();
}

void SchedulerCache::read(QVector<ScheduleItem>& items)
{
    if (!isReading())
        return;
    readVector(stream_, items);
    ZTV_LOG(LogNone, LogStorage, QStringLiteral("SchedulerCache::read() -> successfully read Scheduler cache"));
}

bool SchedulerCache::write(const QVector<ScheduleItem>& items)
{
    if (!setWriteMode(kFormatVersion))
        return false;
    writeVector(stream_, items);
    if (!commitWrite())
        return false;
    ZTV_LOG(LogNone, LogStorage, QStringLiteral("SchedulerCache::write() -> successfully wrote Scheduler cache"));
    return true;
}

} // namespace ZTV
