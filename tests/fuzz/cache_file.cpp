// One cache file's bytes, read as a scheduler cache and as a Journaline cache. Must never crash, hang or
// allocate by a count the file claims.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "common/storage/journaline_cache.h"
#include "common/storage/scheduler_cache.h"

namespace {

QString folder()
{
    static const QString path = [] {
        const QString made = QDir::tempPath() + QStringLiteral("/ztv-fuzz-cache-%1/").arg(::getpid());
        QDir().mkpath(made);
        std::atexit(
            [] { QDir(QDir::tempPath() + QStringLiteral("/ztv-fuzz-cache-%1/").arg(::getpid())).removeRecursively(); });
        return made;
    }();
    return path;
}

void writeInput(const QString& name, const std::uint8_t* data, std::size_t size)
{
    QFile file(folder() + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeInput(QStringLiteral("Scheduler.ztv"), data, size);
    {
        ZTV::SchedulerCache cache(folder(), QStringLiteral("Scheduler.ztv"));
        QVector<ZTV::ScheduleItem> items;
        if (cache.isValid())
            cache.read(items);
    }
    writeInput(QStringLiteral("last.ztv"), data, size);
    {
        ZTV::JournalineCache cache(folder(), QStringLiteral("last.ztv"));
        QByteArray objects;
        if (cache.isValid())
            cache.read(objects);
    }
    return 0;
}
