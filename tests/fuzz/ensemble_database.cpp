// The payload of an ensemble database file as the receiver reads it: the first byte picks the
// layout (0 legacy, else current), the rest is the data stream.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <cstdint>

#include "common/storage/stream_vector.h"
#include "receiver/channel_grid.h"
#include "receiver/dab_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    ZTV::initChannelGrids();
    const quint32 formatVersion = data[0] == 0 ? ZTV::kLegacyDatabaseFormat : 1;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    QString name;
    quint32 count = 0;
    stream >> name >> count;
    QVector<ZTV::ServiceKey> keys;
    ZTV::readVector(stream, keys);
    QMap<int, ZTV::Ensemble*> ensembles;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        auto* ensemble = new ZTV::Ensemble(-1);
        ensemble->read(stream, formatVersion);
        if (stream.status() != QDataStream::Ok || ensemble->channelIndex < 0 ||
            ensembles.contains(ensemble->channelIndex)) {
            delete ensemble;
            continue;
        }
        ensembles.insert(ensemble->channelIndex, ensemble);
    }
    // What was read is written again whole.
    QByteArray written;
    QDataStream out(&written, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_8);
    for (const ZTV::Ensemble* ensemble : std::as_const(ensembles))
        ensemble->write(out);
    qDeleteAll(ensembles);
    return 0;
}
