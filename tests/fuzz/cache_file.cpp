// One stored file's bytes, read back as each file the program keeps: the scheduler cache, a Journaline cache,
// the DAB ensemble database (and its legacy form, which is imported) and a session file. Must never crash, hang
// or allocate by a count the file claims.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "common/session/session_file.h"
#include "common/storage/dab_ensemble_cache.h"
#include "common/storage/journaline_cache.h"
#include "common/storage/scheduler_cache.h"
#include "receiver/channel_grid.h"
#include "receiver/dab_model.h"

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
    ZTV::initChannelGrids();
    using EnsembleCache = ZTV::DABEnsembleCacheT<ZTV::Ensemble, ZTV::ServiceKey>;
    for (const QString& name : {QStringLiteral("DAB.default.ztv"), QStringLiteral("DAB.dat")}) {
        QFile::remove(folder() + QStringLiteral("DAB.default.ztv"));
        writeInput(name, data, size);
        EnsembleCache cache(folder(), QStringLiteral("DAB.default.ztv"));
        QString label;
        QVector<ZTV::ServiceKey> keys;
        EnsembleCache::EnsembleMap ensembles;
        if (cache.isValid())
            cache.read(label, keys, ensembles);
        EnsembleCache::clear(keys, ensembles);
        QFile::remove(folder() + QStringLiteral("DAB.dat"));
    }
    const QString sessions = folder() + QStringLiteral("sessions/");
    QDir().mkpath(sessions);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1767000000, Qt::UTC);
    const QString session = ZTV::SessionFile::fileName(sessions, start);
    writeInput(QStringLiteral("sessions/") + QFileInfo(session).fileName(), data, size);
    ZTV::SessionInfo info;
    ZTV::SessionFile::read(session, info);
    ZTV::SessionFile::closedSessions(sessions, start.addSecs(3600));
    return 0;
}
