#pragma once

#include "common/log/logger.h"
#include "common/storage/storage.h"
#include "common/storage/stream_vector.h"

#include <QMap>
#include <QVector>

namespace ZTV {

/// The DAB ensemble database: name, ensemble count, the list of duplicate services, then one record per
/// ensemble in ascending order of its channel index. Imports a legacy "DAB.dat" once.
///
/// The records are the receiver's: EnsembleT is built from a grid index, has a public int channelIndex,
/// read(QDataStream&, quint32 formatVersion) and write(QDataStream&) const; ServiceKeyT has stream operators.
template <typename EnsembleT, typename ServiceKeyT>
class DABEnsembleCacheT : public Storage {
public:
    using EnsembleMap = QMap<int, EnsembleT*>; // channel index -> owned record

    DABEnsembleCacheT(const QString& folder, const QString& fileName) : Storage(folder, fileName, StorageDabEnsembles)
    {
        if (!valid_ && stream_.device() == nullptr)
            importLegacy(folder);
    }

    bool isValid() const override { return valid_; }

    /// True when the whole payload was read; the records read before a damaged or missing part are kept
    /// either way.
    bool read(QString& name, QVector<ServiceKeyT>& keys, EnsembleMap& ensembles)
    {
        if (!isReading())
            return false;
        clear(keys, ensembles);
        quint32 count = 0;
        stream_ >> name >> count;
        readVector(stream_, keys);
        readEnsembles(count, formatVersion_, ensembles);
        if (stream_.status() != QDataStream::Ok)
            return false;
        ZTV_LOG(LogNone, LogStorage,
                QStringLiteral("DABEnsembleCache::read() -> successfully read DAB ensemble database"));
        return true;
    }

    bool write(const QString& name, const QVector<ServiceKeyT>& keys, const EnsembleMap& ensembles)
    {
        if (!setWriteMode(kFormatVersion))
            return false;
        stream_ << name << static_cast<quint32>(ensembles.size());
        writeVector(stream_, keys);
        for (const EnsembleT* ensemble : ensembles)
            ensemble->write(stream_);
        if (!commitWrite())
            return false;
        ZTV_LOG(LogNone, LogStorage,
                QStringLiteral("DABEnsembleCache::write() -> successfully wrote DAB ensemble database"));
        return true;
    }

    static void clear(QVector<ServiceKeyT>& keys, EnsembleMap& ensembles)
    {
        qDeleteAll(ensembles);
        ensembles.clear();
        keys.clear();
    }

private:
    /// Whole records only: reading stops at the first stream error, whatever the stored count says.
    void readEnsembles(quint32 count, quint32 version, EnsembleMap& ensembles)
    {
        for (quint32 i = 0; i < count && stream_.status() == QDataStream::Ok; ++i) {
            auto* ensemble = new EnsembleT(-1);
            ensemble->read(stream_, version);
            if (stream_.status() != QDataStream::Ok || ensemble->channelIndex < 0 ||
                ensembles.contains(ensemble->channelIndex)) {
                delete ensemble;
                continue;
            }
            ensembles.insert(ensemble->channelIndex, ensemble);
        }
    }

    void importLegacy(const QString& folder)
    {
        closeStream();
        QFile legacy(folder + QStringLiteral("DAB.dat"));
        if (!legacy.open(QIODevice::ReadOnly))
            return;
        stream_.resetStatus();
        stream_.setDevice(&legacy);
        QString magic;
        quint32 ignoredNumber = 0;
        QString ignoredText;
        quint32 count = 0;
        QString marker;
        stream_ >> magic >> ignoredNumber >> ignoredText >> count >> marker;
        bool converted = true;
        if (magic == QLatin1String("ZTV-DAB-DB.v4.r") && marker == QLatin1String("DATABEGIN")) {
            QVector<ServiceKeyT> keys;
            EnsembleMap ensembles;
            readVector(stream_, keys);
            readEnsembles(count, 0, ensembles);
            stream_.setDevice(nullptr);
            converted = write(QString(), keys, ensembles);
            clear(keys, ensembles);
            setReadMode();
        }
        stream_.setDevice(stream_.device() == &legacy ? nullptr : stream_.device());
        legacy.close();
        // A database is removed once it is safe in the new file; a foreign file at once.
        if (converted)
            legacy.remove();
    }
};

} // namespace ZTV
