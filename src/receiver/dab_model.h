#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

#include "receiver/stop_watch.h"

namespace ZTV {

/// Format version of the ensemble database's legacy layout; every other version is the current one.
constexpr quint32 kLegacyDatabaseFormat = 0;
/// Items that the FIC has not reported for longer than this expire.
constexpr int kFicExpiryMs = 5000;

/// One user application of a component (FIG 0/13).
struct UserApplication {
    UserApplication() { reset(); }
    void reset();
    void clearChanged() { changed = false; }
    void touch() { timer.restart(); }
    void write(QDataStream& stream) const;
    void read(QDataStream& stream);

    bool valid;
    bool changed;
    StopWatch timer;
    quint16 type;
    quint16 packetAddress;
    QByteArray data;
};

/// Audio status of a component.
struct AudioComponentInfo {
    AudioComponentInfo() { reset(); }
    void reset();
    void clearChanged() { changed = false; }
    void touch() { timer.restart(); }
    void write(QDataStream& stream) const;
    void read(QDataStream& stream);

    bool present;
    bool changed;
    StopWatch timer;
    bool surround;
    bool dabPlus;
};

struct ServiceComponent {
    ServiceComponent() { reset(); }
    void reset();
    void clearChanged();
    void touch();
    void write(QDataStream& stream) const;
    void read(QDataStream& stream);

    bool valid;
    bool changed;
    StopWatch timer;
    int serviceId;
    bool packetMode;
    quint16 packetAddress;
    int subChId;
    /// Bit rate of the sub-channel in units of 8 kbit/s.
    int bitrate;
    int componentId;
    int scIdS;
    QString label;
    QString shortLabel;
    QString languageName;
    AudioComponentInfo audio;
    QVector<UserApplication> userApplications;
    bool subchannelChanged;
    bool subchannelKnown;
    /// Start address and size in capacity units.
    qint16 startAddress;
    qint16 subchannelSize;
    bool longForm;
    qint8 tableIndex;
    /// Long form: (option << 2 | level) & 0x1F.
    qint8 protection;
    qint8 fecScheme;
};

struct EnsembleService {
    EnsembleService() { reset(); }
    void reset();
    void clearChanged();
    void touch();
    void write(QDataStream& stream) const;
    void read(QDataStream& stream, quint32 formatVersion);

    bool available;
    bool changed;
    StopWatch timer;
    int serviceId;
    /// ECC in bits 15-8, country code in bits 7-4.
    quint16 countryId;
    QString label;
    QString shortLabel;
    QString countryName;
    QString languageName;
    QString programmeTypeName;
    ServiceComponent primary;
    QVector<ServiceComponent> components;
};

/// The FIC decoder instance of an ensemble: a block of the size the decoder asks for. A copy holds
/// none, so only the ensemble that created it frees it.
class FicDecoderBlock {
public:
    FicDecoderBlock() = default;
    FicDecoderBlock(const FicDecoderBlock&) {}
    FicDecoderBlock& operator=(const FicDecoderBlock&) { return *this; }
    FicDecoderBlock(FicDecoderBlock&&) noexcept = default;
    FicDecoderBlock& operator=(FicDecoderBlock&&) noexcept = default;

    void* get() const { return memory_.get(); }
    explicit operator bool() const { return memory_ != nullptr; }
    void allocate(std::size_t size) { memory_ = std::make_unique<std::uint8_t[]>(size); }
    void free() { memory_.reset(); }

private:
    std::unique_ptr<std::uint8_t[]> memory_;
};

/// One multiplex on one channel.
struct Ensemble {
    explicit Ensemble(int grid = -1);

    void reset();
    void clearChanged();
    void touch();
    /// Sets `channelIndex` from grid and frequency; empty labels take the channel label.
    void assignChannel();
    bool createFicDecoder();
    void freeFicDecoder() { ficDecoder.free(); }
    void write(QDataStream& stream) const;
    void read(QDataStream& stream, quint32 formatVersion);

    int channelIndex;
    int gridIndex;
    bool channelAssigned;
    bool hasServices;
    bool changed;
    StopWatch timer;
    int ensembleId;
    QString label;
    QString shortLabel;
    /// Centre frequency in kHz.
    int frequency;
    QVector<EnsembleService> services;
    int fibErrorCount;
    FicDecoderBlock ficDecoder;
    bool incomplete;
    int serviceListVersion;
    /// The FIC decoder's modification counter of the ensemble labels (FIG 1/0) at the last full pass; not
    /// stored.
    int labelVersion;
};

/// (EId, SId) of a service that the scan dropped because another ensemble carries it.
struct ServiceKey {
    int ensembleId = -1;
    int serviceId = -1;
    bool operator==(const ServiceKey&) const = default;
};

QDataStream& operator<<(QDataStream& stream, const UserApplication& application);
QDataStream& operator>>(QDataStream& stream, UserApplication& application);
QDataStream& operator<<(QDataStream& stream, const AudioComponentInfo& audio);
QDataStream& operator>>(QDataStream& stream, AudioComponentInfo& audio);
QDataStream& operator<<(QDataStream& stream, const ServiceComponent& component);
QDataStream& operator>>(QDataStream& stream, ServiceComponent& component);
/// Current layout.
QDataStream& operator<<(QDataStream& stream, const EnsembleService& service);
QDataStream& operator>>(QDataStream& stream, EnsembleService& service);
QDataStream& operator<<(QDataStream& stream, const Ensemble& ensemble);
QDataStream& operator>>(QDataStream& stream, Ensemble& ensemble);
QDataStream& operator<<(QDataStream& stream, const ServiceKey& key);
QDataStream& operator>>(QDataStream& stream, ServiceKey& key);

/// Writes a vector as an unsigned 32-bit count and the elements.
template <typename Record>
void writeRecords(QDataStream& stream, const QVector<Record>& records)
{
    stream << static_cast<quint32>(records.size());
    for (const Record& record : records)
        stream << record;
}

/// The largest element count a stream can still hold, at `minimumSize` bytes per element; a bigger
/// count marks the stream corrupt.
bool plausibleCount(QDataStream& stream, quint32 count, int minimumSize);

/// Reads a vector written by `writeRecords`; stops at the first stream error and keeps whole
/// records only. `readOne` reads one record.
template <typename Record, typename ReadOne>
void readRecords(QDataStream& stream, QVector<Record>& records, int minimumSize, ReadOne readOne)
{
    records.clear();
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || !plausibleCount(stream, count, minimumSize))
        return;
    for (quint32 i = 0; i < count; ++i) {
        Record record;
        readOne(stream, record);
        if (stream.status() != QDataStream::Ok)
            return;
        records.append(std::move(record));
    }
}

} // namespace ZTV
