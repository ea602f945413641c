#include "receiver/dab_model.h"

#include <QIODevice>

#include "receiver/channel_grid.h"

namespace ZTV {
namespace {

// Smallest stream forms, to bound the counts read from a file.
constexpr int kUserApplicationMinBytes = 1 + 1 + 4 + 2 + 2;
constexpr int kComponentMinBytes = 1 + 1 + 4 + 1 + 2 + 4 * 4 + 4 + 4 + 4 + 4 + 1 + 2 + 2 + 1 + 3;
constexpr int kServiceMinBytes = 1 + 1 + 4 + 4 + 4 + 4 + 4 + kComponentMinBytes + 4;
/// 0xE0D0, the German country id that legacy services take.
constexpr quint16 kLegacyCountryId = 0xE0D0;

} // namespace

bool plausibleCount(QDataStream& stream, quint32 count, int minimumSize)
{
    const QIODevice* device = stream.device();
    const qint64 left = device != nullptr ? device->bytesAvailable() : 0;
    if (static_cast<qint64>(count) * minimumSize <= left)
        return true;
    stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

void UserApplication::reset()
{
    valid = false;
    changed = false;
    timer.reset();
    type = 0xFFFF;
    packetAddress = 0xFFFF;
    data.clear();
}

void UserApplication::write(QDataStream& stream) const
{
    stream << valid << changed << data << type << packetAddress;
}

void UserApplication::read(QDataStream& stream)
{
    stream >> valid >> changed >> data >> type >> packetAddress;
    timer.restart();
}

void AudioComponentInfo::reset()
{
    present = false;
    changed = false;
    timer.reset();
    surround = false;
    dabPlus = false;
}

void AudioComponentInfo::write(QDataStream& stream) const
{
    stream << present << changed << surround << dabPlus;
}

void AudioComponentInfo::read(QDataStream& stream)
{
    stream >> present >> changed >> surround >> dabPlus;
    timer.restart();
}

void ServiceComponent::reset()
{
    valid = false;
    changed = false;
    timer.reset();
    serviceId = -1;
    packetMode = false;
    packetAddress = 0xFFFF;
    subChId = -1;
    bitrate = -1;
    componentId = -1;
    scIdS = -1;
    label.clear();
    shortLabel.clear();
    languageName.clear();
    audio.reset();
    userApplications.clear();
    subchannelChanged = true;
    subchannelKnown = false;
    startAddress = 0;
    subchannelSize = 0;
    longForm = false;
    tableIndex = 0;
    protection = 0;
    fecScheme = 0;
}

void ServiceComponent::clearChanged()
{
    changed = false;
    audio.clearChanged();
    subchannelChanged = false;
    for (UserApplication& application : userApplications)
        application.clearChanged();
}

void ServiceComponent::touch()
{
    timer.restart();
    audio.touch();
    for (UserApplication& application : userApplications)
        application.touch();
}

void ServiceComponent::write(QDataStream& stream) const
{
    stream << valid << changed << qint32(serviceId) << packetMode << packetAddress << qint32(subChId) << qint32(bitrate)
           << qint32(componentId) << qint32(scIdS) << label << languageName << audio;
    writeRecords(stream, userApplications);
    stream << subchannelKnown << startAddress << subchannelSize << longForm << tableIndex << protection << fecScheme;
}

void ServiceComponent::read(QDataStream& stream)
{
    qint32 service = 0, subchannel = 0, rate = 0, component = 0, scids = 0;
    stream >> valid >> changed >> service >> packetMode >> packetAddress >> subchannel >> rate >> component >> scids >>
        label >> languageName >> audio;
    serviceId = service;
    subChId = subchannel;
    bitrate = rate;
    componentId = component;
    scIdS = scids;
    readRecords(stream, userApplications, kUserApplicationMinBytes,
                [](QDataStream& in, UserApplication& application) { application.read(in); });
    stream >> subchannelKnown >> startAddress >> subchannelSize >> longForm >> tableIndex >> protection >> fecScheme;
    shortLabel.clear();
    subchannelChanged = true;
    timer.restart();
}

void EnsembleService::reset()
{
    available = false;
    changed = false;
    timer.reset();
    serviceId = -1;
    countryId = 0xFFFF;
    label.clear();
    shortLabel.clear();
    countryName.clear();
    languageName.clear();
    programmeTypeName.clear();
    primary.reset();
    components.clear();
}

void EnsembleService::clearChanged()
{
    changed = false;
    primary.clearChanged();
    for (ServiceComponent& component : components)
        component.clearChanged();
}

void EnsembleService::touch()
{
    timer.restart();
    primary.touch();
    for (ServiceComponent& component : components)
        component.touch();
}

void EnsembleService::write(QDataStream& stream) const
{
    stream << available << changed << qint32(serviceId) << countryId << label << shortLabel << countryName
           << languageName << programmeTypeName << primary;
    writeRecords(stream, components);
}

void EnsembleService::read(QDataStream& stream, quint32 formatVersion)
{
    const bool legacy = formatVersion == kLegacyDatabaseFormat;
    qint32 service = 0;
    stream >> available >> changed >> service;
    serviceId = service;
    if (legacy)
        countryId = kLegacyCountryId;
    else
        stream >> countryId;
    stream >> label;
    shortLabel.clear();
    if (!legacy)
        stream >> shortLabel;
    stream >> countryName >> languageName >> programmeTypeName >> primary;
    readRecords(stream, components, kComponentMinBytes,
                [](QDataStream& in, ServiceComponent& component) { component.read(in); });
    timer.restart();
}

Ensemble::Ensemble(int grid) : channelIndex(-1), gridIndex(grid), channelAssigned(false), fibErrorCount(0)
{
    reset();
}

void Ensemble::reset()
{
    hasServices = false;
    changed = false;
    timer.reset();
    ensembleId = -1;
    label.clear();
    shortLabel.clear();
    frequency = 0;
    services.clear();
    freeFicDecoder();
    incomplete = false;
    serviceListVersion = -1;
    labelVersion = -1;
}

void Ensemble::clearChanged()
{
    changed = false;
    for (EnsembleService& service : services)
        service.clearChanged();
}

void Ensemble::touch()
{
    timer.restart();
    for (EnsembleService& service : services)
        service.touch();
}

void Ensemble::assignChannel()
{
    if (gridIndex < 0 || gridIndex >= kChannelGridCount || frequency <= 0)
        return;
    const ChannelGrid& grid = channelGrids()[gridIndex];
    for (int position = 0; position < grid.channels.size(); ++position) {
        const Channel& channel = grid.channels[position];
        if (channel.frequency != frequency)
            continue;
        channelIndex = position + channelGridOffset(gridIndex);
        channelAssigned = true;
        if (label.isEmpty())
            label = channel.label;
        if (shortLabel.isEmpty())
            shortLabel = channel.label;
        return;
    }
}

void Ensemble::write(QDataStream& stream) const
{
    stream << hasServices << changed << qint32(gridIndex) << qint32(ensembleId) << label << shortLabel
           << qint32(frequency);
    writeRecords(stream, services);
}

void Ensemble::read(QDataStream& stream, quint32 formatVersion)
{
    const bool legacy = formatVersion == kLegacyDatabaseFormat;
    freeFicDecoder();
    qint32 grid = 0, ensemble = 0, centre = 0;
    stream >> hasServices >> changed;
    if (!legacy)
        stream >> grid;
    gridIndex = grid;
    stream >> ensemble >> label >> shortLabel >> centre;
    ensembleId = ensemble;
    frequency = centre;
    readRecords(stream, services, kServiceMinBytes,
                [formatVersion](QDataStream& in, EnsembleService& service) { service.read(in, formatVersion); });
    assignChannel();
}

QDataStream& operator<<(QDataStream& stream, const UserApplication& application)
{
    application.write(stream);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, UserApplication& application)
{
    application.read(stream);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const AudioComponentInfo& audio)
{
    audio.write(stream);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, AudioComponentInfo& audio)
{
    audio.read(stream);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const ServiceComponent& component)
{
    component.write(stream);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, ServiceComponent& component)
{
    component.read(stream);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const EnsembleService& service)
{
    service.write(stream);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, EnsembleService& service)
{
    service.read(stream, 1);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const Ensemble& ensemble)
{
    ensemble.write(stream);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, Ensemble& ensemble)
{
    ensemble.read(stream, 1);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const ServiceKey& key)
{
    return stream << qint32(key.ensembleId) << qint32(key.serviceId);
}

QDataStream& operator>>(QDataStream& stream, ServiceKey& key)
{
    qint32 ensemble = 0, service = 0;
    stream >> ensemble >> service;
    key.ensembleId = ensemble;
    key.serviceId = service;
    return stream;
}

} // namespace ZTV
