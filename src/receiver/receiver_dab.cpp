// FIC parsing into the ensemble database, and the database itself.

// The decoder's header comes first: Qt defines "slots" as a keyword.
#include "dabdecoder/fic_decoder.h"

#include <QDir>

#include "common/log/logger.h"
#include "common/storage/dab_ensemble_cache.h"
#include "receiver/channel_grid.h"
#include "receiver/dab_labels.h"
#include "receiver/dab_names.h"
#include "receiver/receiver.h"
#include "receiver/uep_table.h"

namespace ZTV {
namespace {

using DABEnsembleCache = DABEnsembleCacheT<Ensemble, ServiceKey>;

constexpr int kFibBytes = 32;
constexpr int kFicPieceBytes = 4 * kFibBytes;
constexpr int kRoutinePassMs = 4000;
constexpr std::uint16_t kNoEnsembleId = 0xFFFF;
constexpr quint16 kNoCountry = 0xFFFF;
constexpr quint16 kGermanyE0_1 = 0xE010;
constexpr quint16 kGermany = 0xE0D0;
constexpr int kAscTyDabPlus = 63;
constexpr int kFicCn = 0;
/// X-PAD user applications have no packet address; 0 keeps them off the packet dispatch.
constexpr quint16 kXpadPacketAddress = 0;

enum TransportMode { kTmIdStreamAudio = 0, kTmIdStreamData = 1, kTmIdFidc = 2, kTmIdPacketData = 3 };

FicDecoder* decoderOf(const Ensemble& ensemble)
{
    return static_cast<FicDecoder*>(ensemble.ficDecoder.get());
}

/// The first stored record of a FIG list that satisfies `match`.
template <typename Match>
bool findFig(FicDecoder* decoder, int type, int extension, FigRecord& record, Match match)
{
    for (const FigNode* node =
             DAB_FicDecoderGetFirstFig(decoder, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(extension));
         node != nullptr; node = DAB_FicDecoderGetNextFig(decoder, node)) {
        if (DAB_FicDecoderGetFigData(decoder, node, &record) == kFicOk && match(record))
            return true;
    }
    return false;
}

/// The FIG 0/17 programme type of a service (EN 300 401) with P/S 0: the record with S/D 0 when the service
/// sends one, else the record with S/D 1, which is all that some multiplexers send.
bool findProgrammeType(FicDecoder* decoder, std::uint16_t serviceId, FigRecord& record)
{
    for (const int sd : {0, 1})
        if (findFig(decoder, 0, 17, record, [&](const FigRecord& r) {
                return r.fig0_17.sid == serviceId && r.fig0_17.sd == sd && r.fig0_17.ps == 0;
            }))
            return true;
    return false;
}

template <typename T>
bool store(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

/// Label and short label of a FIG 1 label; the flags select from the label as received.
void decodeLabel(int charset, const std::uint8_t* bytes, quint16 flags, QString& label, QString& shortLabel)
{
    label = decodeDabLabel(charset, bytes, kFicLabelLength);
    const QString selected = makeShortLabel(decodeDabLabelUntrimmed(charset, bytes, kFicLabelLength), flags);
    shortLabel = (charset & 0xFF) == static_cast<int>(DabCharset::Utf8) ? selected : selected.trimmed();
}

std::int64_t uepSize(int tableIndex)
{
    return tableIndex >= 0 && tableIndex < static_cast<int>(kUepTable.size())
               ? kUepTable[static_cast<std::size_t>(tableIndex)].sizeCu
               : 0;
}

} // namespace

/// Bit rate of a sub-channel in units of 8 kbit/s; 0 when it cannot be worked out.
quint16 subchannelBitrate(FicDecoder* decoder, int subChId)
{
    if (decoder == nullptr)
        return 0;
    FigRecord record{};
    if (!findFig(decoder, 0, 1, record, [&](const FigRecord& r) { return r.fig0_1.subChId == subChId; }))
        return 0;
    const Fig0_1& organisation = record.fig0_1;
    if (organisation.longForm == 0) {
        if (organisation.tableIndex >= kUepTable.size())
            return 0;
        return static_cast<quint16>(kUepTable[organisation.tableIndex].bitrateKbps / 8);
    }
    const int size = organisation.subChannelSize;
    static constexpr int kEepA[4] = {12, 8, 6, 4};
    static constexpr int kEepB[4] = {27, 21, 18, 15};
    const int level = organisation.protectionLevel & 3;
    switch (organisation.option) {
    case 0:
        return static_cast<quint16>(size / kEepA[level]);
    case 1:
        return static_cast<quint16>(size / kEepB[level] * 4);
    default:
        return 0;
    }
}

bool Ensemble::createFicDecoder()
{
    static const std::uint32_t size = [] {
        std::uint32_t bytes = 0;
        void* reserved[3] = {};
        DAB_FicDecoderGetMemorySize(&bytes, &reserved[0], &reserved[1], &reserved[2]);
        return bytes;
    }();
    freeFicDecoder();
    fibErrorCount = 0;
    if (size == 0)
        return false;
    ficDecoder.allocate(size);
    if (DAB_FicDecoderInit(static_cast<FicDecoder*>(ficDecoder.get())) != kFicOk) {
        freeFicDecoder();
        return false;
    }
    return true;
}

void Receiver::onFicData(const unsigned char* data, int length)
{
    if (usb_ == nullptr || data == nullptr || length < 1)
        return;
    UsbStatus& status = usb_->status;
    status.ficTimer.restart();
    if (status.switching.load() || status.currentEnsemble.load() < 0)
        return;
    const std::lock_guard lock(usb_->dataMutex);
    // Tested again under the lock: the FIBs of the channel just left must not reach the next ensemble.
    if (status.switching.load())
        return;
    Ensemble* ensemble = usb_->ensembles.value(status.currentEnsemble.load(), nullptr);
    if (ensemble == nullptr)
        return;
    if (length <= kFicPieceBytes) {
        DAB_parseFIC(*ensemble, data, length);
        return;
    }
    for (int offset = 0; offset < length; offset += kFicPieceBytes)
        DAB_parseFIC(*ensemble, data + offset, std::min(kFicPieceBytes, length - offset));
}

int Receiver::DAB_parseFIC(Ensemble& ensemble, const unsigned char* data, int length)
{
    if (!ensemble.ficDecoder) {
        if (!ensemble.createFicDecoder())
            return -1;
        ensemble.touch();
    }
    FicDecoder* decoder = decoderOf(ensemble);
    const int result = DAB_FicDecoderPushFibs(decoder, data, static_cast<std::uint8_t>(length / kFibBytes));
    if (result != kFicOk) {
        ZTV_LOG(LogError, LogStick,
                QStringLiteral("Receiver::DAB_parseFIC() -> error DAB_FicDecoderPushFibs: '%1'")
                    .arg(QString::fromLatin1(ficDecoderErrorText(result))));
        ++ensemble.fibErrorCount;
        return result;
    }
    std::uint8_t fibs = 0;
    std::uint8_t crcErrors = 0;
    DAB_FicDecoderGetFibStatistics(decoder, &fibs, &crcErrors);
    ensemble.fibErrorCount += crcErrors;

    const int services = DAB_FicDecoderGetNumServices(decoder, kFicCn);
    const int version = static_cast<int>(DAB_FicDecoderGetChangeCounter(decoder));
    const bool versionChanged = version != ensemble.serviceListVersion;
    const bool moreServices = services > ensemble.services.size();
    // The ensemble label moves no change counter of the decoder's views, and a scan stays on a channel for
    // less than a routine period: its list's own counter makes a label that arrives count at once.
    const int labelVersion = static_cast<int>(DAB_FicDecoderGetFigVersion(decoder, 1, 0));
    if (!ensemble.incomplete && !versionChanged && !moreServices && labelVersion == ensemble.labelVersion &&
        ensemble.timer.elapsed() < kRoutinePassMs)
        return 0;
    const QString why = ensemble.incomplete ? QStringLiteral("did not have all info from last time")
                        : versionChanged    ? QStringLiteral("new service list version: %1").arg(version)
                        : moreServices      ? QStringLiteral("did not have all service info")
                                            : QStringLiteral("routine check for changes");
    ZTV_LOG(LogDetail, LogStick, QStringLiteral("Receiver::DAB_parseFIC() -> UPDATING: ") + why);
    ensemble.incomplete = false;
    ensemble.serviceListVersion = version;
    ensemble.labelVersion = labelVersion;

    bool changed = false;
    if (updateEnsemble(ensemble, changed)) {
        for (int index = 0; index < services; ++index)
            updateService(ensemble, decoder, index, changed);
        ensemble.timer.restart();
        ensemble.hasServices = false;
        for (int i = ensemble.services.size() - 1; i >= 0; --i) {
            const EnsembleService& service = ensemble.services[i];
            if (!ensemble.channelAssigned && (service.serviceId == -1 || service.timer.elapsed() > kFicExpiryMs)) {
                ensemble.services.removeAt(i);
                changed = true;
                continue;
            }
            ensemble.hasServices = ensemble.hasServices || service.available;
            ensemble.changed = ensemble.changed || service.changed;
        }
    }
    if (!changed)
        return 0;
    if (ensemble.channelIndex < kDabEnsembleKeyLimit)
        saveEnsembleDatabase();
    if (!usb_->status.scanning.load()) {
        ZTV_LOG(LogDetail, LogStick, QStringLiteral("Receiver::DAB_parseFIC() -> broadcasting changes"));
        emit dataReady();
    }
    return 0;
}

/// The ensemble's own fields; false when the pass ends here.
bool Receiver::updateEnsemble(Ensemble& ensemble, bool& changed)
{
    FicDecoder* decoder = decoderOf(ensemble);
    FigRecord record{};
    if (!findFig(decoder, 0, 0, record, [](const FigRecord&) { return true; }) || record.fig0_0.eid == kNoEnsembleId) {
        ensemble.incomplete = true;
        return false;
    }
    const int ensembleId = record.fig0_0.eid;
    if (ensemble.ensembleId != -1 && ensemble.ensembleId != ensembleId) {
        // Another multiplex on this channel: start afresh, but keep the channel, or the next start
        // would discard the record.
        const int frequency = ensemble.frequency;
        ensemble.reset();
        ensemble.frequency = frequency;
        ensemble.assignChannel();
        changed = true;
        return false;
    }
    if (store(ensemble.ensembleId, ensembleId))
        changed = ensemble.changed = true;
    // A missing label does not make the pass incomplete, or an ensemble that sends none would be parsed in
    // full after every push; the routine pass takes a label that comes later.
    if (findFig(decoder, 1, 0, record, [&](const FigRecord& r) { return r.label.eid == ensembleId; })) {
        const QString label = decodeDabLabel(record.header[0], record.label.label, kFicLabelLength);
        if (store(ensemble.label, label))
            changed = ensemble.changed = true;
    }
    return true;
}

namespace {

/// The component record a FIG 0/2 component fills: the primary, or a secondary matched by its
/// SubChId (stream mode) or its SCId (packet mode), appended when missing.
ServiceComponent& componentFor(EnsembleService& service, const FicComponentInfo& info, bool& changed)
{
    if (info.ps != 0) {
        service.primary.serviceId = static_cast<int>(info.sid);
        service.primary.componentId = info.scId;
        return service.primary;
    }
    const bool packet = info.tmId == kTmIdPacketData;
    for (ServiceComponent& component : service.components) {
        if (packet ? component.componentId == info.scId && (component.packetMode || !component.valid)
                   : component.subChId == info.subChId && !component.packetMode)
            return component;
    }
    // A stream-mode secondary whose sub-channel was not yet known.
    if (!packet)
        for (ServiceComponent& component : service.components)
            if (component.subChId == -1 && !component.packetMode && component.componentId == info.scId)
                return component;
    ServiceComponent added;
    added.serviceId = static_cast<int>(info.sid);
    added.componentId = info.scId;
    service.components.append(added);
    changed = true;
    return service.components.last();
}

struct ComponentPass {
    bool changed = false;
    bool incomplete = false;
    bool unsupported = false;
};

void updateUserApplications(FicDecoder* decoder, const FicComponentInfo& info, ServiceComponent& component,
                            ComponentPass& pass)
{
    FigRecord record{};
    if (findFig(decoder, 0, 13, record,
                [&](const FigRecord& r) { return r.fig0_13.sid == info.sid && r.fig0_13.scIdS == component.scIdS; })) {
        const Fig0_13& applications = record.fig0_13;
        for (int i = 0; i < applications.numApplications && i < 6; ++i) {
            const Fig0_13Application& entry = applications.applications[i];
            const QByteArray bytes(reinterpret_cast<const char*>(entry.data), std::min<int>(entry.dataLength, 23));
            const quint16 address = info.packetValid != 0 ? info.packetAddress : kXpadPacketAddress;
            bool known = false;
            for (UserApplication& application : component.userApplications) {
                const bool same =
                    application.type == entry.type &&
                    (info.packetValid != 0 ? application.packetAddress == address : application.data == bytes);
                if (same) {
                    application.timer.restart();
                    known = true;
                    break;
                }
            }
            if (known)
                continue;
            UserApplication added;
            added.valid = true;
            added.changed = true;
            added.type = entry.type;
            added.packetAddress = address;
            added.data = bytes;
            added.timer.restart();
            component.userApplications.append(added);
            component.changed = pass.changed = true;
            ZTV_LOG(LogDetail, LogStick,
                    QStringLiteral("Receiver::DAB_parseFIC() -> added userApp (type: %1, packAddr: %2)")
                        .arg(entry.type, 0, 16)
                        .arg(address));
        }
    }
    for (int i = component.userApplications.size() - 1; i >= 0; --i)
        if (component.userApplications[i].timer.elapsed() > kFicExpiryMs) {
            component.userApplications.removeAt(i);
            component.changed = pass.changed = true;
        }
}

/// Sub-channel organisation (FIG 0/1), FEC scheme (FIG 0/14) and bit rate of a component; false
/// when the component cannot be completed in this pass.
bool updateSubchannel(FicDecoder* decoder, const FicComponentInfo& info, ServiceComponent& component,
                      ComponentPass& pass)
{
    FigRecord record{};
    if (findFig(decoder, 0, 14, record, [&](const FigRecord& r) { return r.fig0_14.subChId == info.subChId; }))
        component.fecScheme = static_cast<qint8>(record.fig0_14.fecScheme);
    if (findFig(decoder, 0, 1, record, [&](const FigRecord& r) { return r.fig0_1.subChId == info.subChId; })) {
        const Fig0_1& organisation = record.fig0_1;
        const auto start = static_cast<qint16>(organisation.startAddress);
        const bool longForm = organisation.longForm != 0;
        const auto tableIndex = static_cast<qint8>(organisation.tableIndex);
        const auto protection =
            static_cast<qint8>(((organisation.option & 7) << 2 | (organisation.protectionLevel & 3)) & 0x1F);
        const auto size =
            static_cast<qint16>(longForm ? organisation.subChannelSize : uepSize(organisation.tableIndex));
        if (component.startAddress != start || component.longForm != longForm || component.tableIndex != tableIndex ||
            component.protection != protection || component.subchannelSize != size) {
            component.startAddress = start;
            component.longForm = longForm;
            component.tableIndex = tableIndex;
            component.protection = protection;
            component.subchannelSize = size;
            component.subchannelChanged = true;
            component.subchannelKnown = true;
            component.changed = pass.changed = true;
        }
    }
    if (info.subChId != component.subChId) {
        const int bitrate = subchannelBitrate(decoder, info.subChId);
        if (bitrate == 0) {
            pass.incomplete = true;
            return false;
        }
        component.bitrate = bitrate;
        component.subChId = info.subChId;
        component.valid = true;
        component.changed = pass.changed = true;
    }
    if (component.subChId != -1) {
        const int bitrate = subchannelBitrate(decoder, component.subChId);
        if (bitrate == 0) {
            component.subChId = -1;
            component.valid = false;
            component.changed = pass.changed = true;
            pass.incomplete = true;
            return false;
        }
        if (store(component.bitrate, bitrate))
            component.changed = pass.changed = true;
    }
    return true;
}

void updateComponent(const Ensemble& ensemble, FicDecoder* decoder, const FicComponentInfo& info,
                     ServiceComponent& component, ComponentPass& pass)
{
    if (info.globalValid != 0) {
        if (store(component.scIdS, static_cast<int>(info.scIdS)))
            component.changed = pass.changed = true;
    } else {
        pass.incomplete = true;
    }
    const bool packet = info.tmId == kTmIdPacketData;
    // A packet-mode component learns its sub-channel from FIG 0/3 alone: until that arrives, as after every
    // tuning, the decoder reports sub-channel 0, which must not replace the one the component has.
    if (packet && info.packetValid == 0) {
        pass.incomplete = true;
        return;
    }
    if (!updateSubchannel(decoder, info, component, pass))
        return;
    if (packet != component.packetMode) {
        component.packetMode = packet;
        component.packetAddress = packet ? info.packetAddress : 0xFFFF;
        component.changed = pass.changed = true;
    } else if (packet && store(component.packetAddress, info.packetAddress)) {
        component.changed = pass.changed = true;
    }
    if (info.labelValid != 0) {
        QString label, shortLabel;
        decodeLabel(info.charset, info.label, info.charFlags, label, shortLabel);
        const bool labelChanged = store(component.label, label);
        if (store(component.shortLabel, shortLabel) || labelChanged)
            component.changed = pass.changed = true;
    } else if (!ensemble.channelAssigned && (!component.label.isEmpty() || !component.shortLabel.isEmpty())) {
        component.label.clear();
        component.shortLabel.clear();
        component.changed = pass.changed = true;
    }
    if (info.languageValid != 0) {
        if (store(component.languageName, languageName(info.language)))
            component.changed = pass.changed = true;
    } else if (!ensemble.channelAssigned && !component.languageName.isEmpty()) {
        component.languageName.clear();
        component.changed = pass.changed = true;
    }
    const bool scIdSKnown = info.globalValid != 0;
    switch (info.tmId) {
    case kTmIdStreamAudio:
        if (!component.audio.present) {
            component.audio.present = true;
            component.audio.surround = true;
            component.audio.changed = component.changed = pass.changed = true;
        }
        if (store(component.audio.dabPlus, info.ascTy == kAscTyDabPlus))
            component.audio.changed = component.changed = pass.changed = true;
        component.audio.timer.restart();
        if (scIdSKnown)
            updateUserApplications(decoder, info, component, pass);
        break;
    case kTmIdStreamData:
        pass.unsupported = true;
        if (scIdSKnown)
            updateUserApplications(decoder, info, component, pass);
        break;
    case kTmIdPacketData:
        if (scIdSKnown)
            updateUserApplications(decoder, info, component, pass);
        else
            pass.incomplete = true;
        break;
    default:
        ZTV_LOG(LogDetail, LogStick,
                QStringLiteral("Receiver::DAB_parseFIC() -> unknown TMId for a serviceComponent: %1").arg(info.tmId));
        pass.unsupported = true;
        return;
    }
    if (component.audio.present && component.audio.timer.elapsed() > kFicExpiryMs) {
        component.audio.present = false;
        component.audio.changed = component.changed = pass.changed = true;
    }
    component.timer.restart();
    if (component.valid && !ensemble.channelAssigned && !component.audio.present &&
        component.userApplications.isEmpty() && !component.packetMode) {
        component.valid = false;
        component.changed = pass.changed = true;
    }
}

} // namespace

bool Receiver::updateService(Ensemble& ensemble, void* handle, int index, bool& changed)
{
    auto* decoder = static_cast<FicDecoder*>(handle);
    FicServiceInfo info{};
    if (DAB_FicDecoderGetService(decoder, kFicCn, index, &info) != kFicOk || info.valid == 0) {
        ensemble.incomplete = true;
        return false;
    }
    const int serviceId = static_cast<int>(info.sid);
    EnsembleService* service = nullptr;
    for (EnsembleService& candidate : ensemble.services)
        if (candidate.serviceId == serviceId) {
            service = &candidate;
            break;
        }
    if (service == nullptr) {
        if (containsDuplicateService(ensemble.ensembleId, serviceId))
            return false;
        EnsembleService added;
        added.serviceId = serviceId;
        ensemble.services.append(added);
        service = &ensemble.services.last();
        changed = true;
    }

    FigRecord record{};
    if (info.sid <= 0xFFFF && findProgrammeType(decoder, static_cast<std::uint16_t>(info.sid), record)) {
        if (store(service->programmeTypeName, programmeTypeName(record.fig0_17.intCode)))
            service->changed = changed = true;
    }

    bool haveCountry = false;
    quint16 countryId = kNoCountry;
    if (info.pd != 0) {
        countryId = static_cast<quint16>(info.sid >> 16 & 0xFFF0);
        haveCountry = true;
    } else if (findFig(decoder, 0, 9, record, [](const FigRecord&) { return true; })) {
        int ecc = record.fig0_9.ensembleEcc;
        for (int i = 0; i < record.fig0_9.numSubFields && i < 6; ++i) {
            const Fig0_9SubField& subField = record.fig0_9.subFields[i];
            for (int s = 0; s < subField.numServices && s < 3; ++s)
                if (subField.sids[s] == info.sid)
                    ecc = subField.ecc;
        }
        countryId = static_cast<quint16>(ecc << 8 | (info.sid >> 8 & 0xF0));
        haveCountry = true;
    }
    if (countryId == kGermanyE0_1)
        countryId = kGermany;
    if (haveCountry && countryId != kNoCountry && store(service->countryId, countryId))
        changed = true;
    const QString country = haveCountry ? countryName(countryId) : QString();
    if (country != service->countryName && (!country.isEmpty() || !ensemble.channelAssigned)) {
        service->countryName = country;
        service->changed = changed = true;
    }

    if (info.labelValid != 0) {
        QString label, shortLabel;
        decodeLabel(info.charset, info.label, info.charFlags, label, shortLabel);
        const bool labelChanged = store(service->label, label);
        if (store(service->shortLabel, shortLabel) || labelChanged)
            service->changed = changed = true;
    } else if (!ensemble.channelAssigned && !service->label.isEmpty()) {
        service->label.clear();
        service->changed = changed = true;
    }

    bool unsupported = false;
    const int components = DAB_FicDecoderGetNumComponents(decoder, info.sid, kFicCn);
    for (int c = 0; c < components; ++c) {
        FicComponentInfo component{};
        if (DAB_FicDecoderGetComponent(decoder, info.sid, kFicCn, c, &component) != kFicOk || component.valid == 0) {
            ensemble.incomplete = true;
            continue;
        }
        if (component.tmId == kTmIdFidc) {
            unsupported = true;
            continue;
        }
        ComponentPass pass;
        ServiceComponent& target = componentFor(*service, component, pass.changed);
        updateComponent(ensemble, decoder, component, target, pass);
        unsupported = unsupported || pass.unsupported;
        if (pass.incomplete)
            ensemble.incomplete = true;
        if (pass.changed)
            service->changed = changed = true;
    }

    service->timer.restart();
    const ServiceComponent& primary = service->primary;
    if (primary.audio.present || !primary.userApplications.isEmpty()) {
        if (!service->available && primary.valid) {
            service->available = true;
            service->changed = changed = true;
        }
    } else {
        if (!unsupported)
            ensemble.incomplete = true;
        if (store(service->available, primary.valid))
            service->changed = changed = true;
    }
    return true;
}

// ---- Ensemble database ----

bool Receiver::containsDuplicateService(int ensembleId, int serviceId)
{
    const std::lock_guard lock(usb_->dataMutex);
    return usb_->duplicateServices.contains(ServiceKey{ensembleId, serviceId});
}

QVector<Ensemble> Receiver::ensembles()
{
    if (usb_ == nullptr)
        return {};
    return copyEnsembles();
}

QVector<Ensemble> Receiver::copyEnsembles()
{
    QVector<Ensemble> copies;
    const std::lock_guard lock(usb_->dataMutex);
    for (Ensemble* ensemble : std::as_const(usb_->ensembles)) {
        copies.append(*ensemble);
        ensemble->clearChanged();
    }
    return copies;
}

static QString databaseFolder(const Settings* settings)
{
    return (settings != nullptr ? settings->homePath() : QDir::homePath() + QStringLiteral("/.ztv")) +
           QStringLiteral("/");
}

bool Receiver::loadEnsembleDatabase()
{
    DABEnsembleCache cache(databaseFolder(settings_), QStringLiteral("DAB.default.ztv"));
    if (!cache.isValid())
        return false;
    const std::lock_guard lock(usb_->dataMutex);
    QString name;
    if (cache.read(name, usb_->duplicateServices, usb_->ensembles))
        return true;
    // A damaged database would leave the stations after the damage unknown for good: scan instead.
    ZTV_LOG(LogWarning, LogStick,
            QStringLiteral("Receiver::loadEnsembleDatabase() -> warning: the ensemble database is damaged, a scan "
                           "is needed"));
    DABEnsembleCache::clear(usb_->duplicateServices, usb_->ensembles);
    return false;
}

bool Receiver::saveEnsembleDatabase()
{
    // Until a scan ends or is stopped the file keeps the last complete database: a scan cut short by a crash
    // or a kill must not leave the channels it had not reached yet out of the next start.
    if (usb_->status.scanning.load())
        return true;
    const std::lock_guard lock(usb_->dataMutex);
    DABEnsembleCache cache(databaseFolder(settings_), QStringLiteral("DAB.default.ztv"));
    cache.write(QStringLiteral("default"), usb_->duplicateServices, usb_->ensembles);
    saveCount_.fetch_add(1);
    return true;
}

} // namespace ZTV
