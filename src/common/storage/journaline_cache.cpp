#include "common/storage/journaline_cache.h"

#include "common/log/logger.h"

namespace ZTV {

JournalineCache::JournalineCache(const QString& folder, const QString& fileName)
    : Storage(folder, fileName, StorageJournaline)
{
}

void JournalineCache::read(QByteArray& cache)
{
    if (!isReading())
        return;
    QByteArray content;
    stream_ >> content;
    if (stream_.status() != QDataStream::Ok)
        return;
    cache = content;
    ZTV_LOG(LogNone, LogStorage, QStringLiteral("JournalineCache::read() -> successfully read Journaline cache"));
}

bool JournalineCache::write(const QByteArray& cache)
{
    if (!setWriteMode(kFormatVersion))
        return false;
    stream_ << cache;
    if (!commitWrite())
        return false;
    ZTV_LOG(LogNone, LogStorage, QStringLiteral("JournalineCache::write() -> successfully wrote Journaline cache"));
    return true;
}

} // namespace ZTV
