// The service tree: creating services from the ensemble database, attaching, renumbering and removing them.
#include <QCoreApplication>
#include <QFile>
#include <QReadLocker>
#include <QWriteLocker>

#include "common/http/http_server.h"
#include "common/log/logger.h"
#include "receiver/receiver.h"
#include "services/audio/service_audio.h"
#include "services/bws/service_bws.h"
#include "services/journaline/service_journaline.h"
#include "services/service_manager.h"
#include "services/service_provider.h"
#include "services/sls/service_sls.h"

namespace ZTV {

namespace {

constexpr int kMinimumPassIntervalMs = 1000;
constexpr int kCheckDelayMs = 250;
constexpr int kXpadTypeSlideshow = 12;
constexpr int kXpadTypeJournaline = 4;

void logManager(LogLevel level, const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    logAt(file, line, level, LogServiceManager, text);
}

/// The composite ids come from the service tree itself (the next free index under an existing parent), so
/// one that does not fit the tree is a fault of the program: it ends, and the service is not attached.
void inconsistentServiceList(const QString& text)
{
    ZTV_LOG(LogFatal, LogServiceManager, text);
    QCoreApplication::exit(-1);
}

QString ensembleShortName(const Ensemble& ensemble)
{
    QString name = ensemble.shortLabel;
    if (ensemble.frequency != 0)
        name += QStringLiteral(" %1 kHz").arg(ensemble.frequency);
    return name;
}

ServiceInfo describe(ServiceId id, const Ensemble& ensemble, const EnsembleService& service,
                     const ServiceComponent& component)
{
    ServiceInfo info;
    info.kind = kKindDab;
    info.serviceId = id;
    info.ensembleId = ensemble.ensembleId;
    info.serviceIdentifier = component.serviceId;
    info.countryId = service.countryId;
    info.streamId = component.subChId;
    info.label = service.label;
    info.ensembleLabel = ensemble.label;
    info.ensembleShortName = ensembleShortName(ensemble);
    info.language = service.languageName;
    info.country = service.countryName;
    info.programmeType = service.programmeTypeName;
    return info;
}

int xpadApplicationType(const UserApplication& application)
{
    if (application.data.size() >= 2 && static_cast<quint8>(application.data[0]) != 0)
        return static_cast<quint8>(application.data[0]);
    if (application.type == kAppSlideshow || application.type == kAppBroadcastWebsite)
        return kXpadTypeSlideshow;
    return application.type == kAppJournaline ? kXpadTypeJournaline : 0;
}

bool isContainer(const ServiceProvider* service)
{
    return service->shortName() == QLatin1String("pmc");
}

/// The audio component decides: stream-mode audio versus data.
bool isAudioComponent(const ServiceComponent& component)
{
    return !component.packetMode && component.audio.present;
}

} // namespace

ServiceProvider* ServiceManager::createAudioServiceDAB(ServiceId id, const Ensemble& ensemble,
                                                       const EnsembleService& service,
                                                       const ServiceComponent& component)
{
    ServiceInfo info = describe(id, ensemble, service, component);
    info.shortId = component.bitrate;
    auto* audio = new ServiceAudioDAB(info, component.bitrate, component.audio.surround, component.audio.dabPlus);
    audio->setAudioClassification(component.audio.dabPlus ? QStringLiteral("DAB+") : QStringLiteral("DAB Classic"));
    audio->setAudioStreamPath(audio->requestPath());
    return addAudioService(audio) ? audio : nullptr;
}

bool ServiceManager::addAudioService(ServiceProvider* service)
{
    service->addRef();
    const int key = splitServiceId(service->serviceId()).ensembleKey;
    if (!serviceMap_.contains(key)) {
        service->stop();
        service->release();
        return false;
    }
    logManager(LogDetail, QStringLiteral("ServiceManager::addAudioService()[%1] (eID: %2, serviceIdentifier: %3, "
                                         "SubChId/StreamId: %4, label: '%5')")
                              .arg(service->shortName())
                              .arg(key)
                              .arg(QString::number(static_cast<uint>(service->serviceIdentifier()), 16))
                              .arg(service->streamId())
                              .arg(service->label()));
    registerService(service);
    auto* audio = qobject_cast<ServiceAudio*>(service);
    for (ServiceProvider* top : std::as_const(serviceMap_[key])) {
        QVector<ServiceProvider*> others{top};
        others += top->secondaries;
        for (ServiceProvider* other : std::as_const(others)) {
            auto* otherAudio = qobject_cast<ServiceAudio*>(other);
            if (!otherAudio || !audio || otherAudio == audio)
                continue;
            connect(otherAudio, &ServiceAudio::playing, audio, &ServiceAudio::stop);
            connect(audio, &ServiceAudio::playing, otherAudio, &ServiceAudio::stop);
        }
    }
    if (!attachService(service, kNoService)) {
        unregisterService(service);
        service->stop();
        service->release();
        return false;
    }
    return true;
}

ServiceProvider* ServiceManager::addServiceDAB(ServiceId id, const Ensemble& ensemble, const EnsembleService& service,
                                               const ServiceComponent& component, const UserApplication& application)
{
    const ServiceIdParts parts = splitServiceId(id);
    const auto found = serviceMap_.constFind(parts.ensembleKey);
    if (found == serviceMap_.constEnd() || parts.index >= found->size() || parts.data > kServiceIdPartMax)
        return nullptr;
    ServiceProvider* parent = (*found)[parts.index];
    if (!component.packetMode && parts.secondary > 0) {
        if (parts.secondary > parent->secondaries.size()) {
            inconsistentServiceList(
                QStringLiteral("ServiceManager::addServiceDAB() -> fatal error: unexpected service list "
                               "configuration"));
            return nullptr;
        }
        parent = parent->secondaries[parts.secondary - 1];
    }

    ServiceInfo info = describe(id, ensemble, service, component);
    info.shortId = component.scIdS;
    info.packetId = component.packetMode ? application.packetAddress : kXpadPacketId;
    info.packetMode = component.packetMode;
    info.packetFec = component.fecScheme == 1;
    info.applicationType = application.type;
    info.xpadApplicationType = xpadApplicationType(application);

    ServiceProvider* created = nullptr;
    switch (application.type) {
    case kAppSlideshow:
        created = new ServiceSLS(info);
        break;
    case kAppBroadcastWebsite:
        created = new ServiceBWS(info);
        break;
    case kAppJournaline:
        created = new ServiceJournaline(info);
        break;
    default:
        return nullptr;
    }
    created->addRef();
    registerService(created);
    if (component.packetMode) {
        attachDataService(parent, created);
    } else {
        if (auto* audio = qobject_cast<ServiceAudio*>(parent))
            audio->registerPadApplication(created, true);
        attachService(created, kNoService);
    }
    bool isAuto = false;
    {
        const QMutexLocker lock(&autoServiceMutex_);
        isAuto = autoService_ == created;
    }
    logManager(LogDetail, QStringLiteral("ServiceManager::addServiceDAB()[%1] (appId: %2, eID: %3, serviceIdentifier: "
                                         "%4, SubChId: %5, label: '%6', autoService: %7)")
                              .arg(created->shortName())
                              .arg(QString::number(application.type, 16))
                              .arg(parts.ensembleKey)
                              .arg(QString::number(static_cast<uint>(created->serviceIdentifier()), 16))
                              .arg(created->streamId())
                              .arg(created->label(), boolText(isAuto)));
    return created;
}

bool ServiceManager::attachService(ServiceProvider* service, ServiceId id)
{
    if (id == kNoService)
        id = service->serviceId();
    const ServiceIdParts p = splitServiceId(id);
    QVector<ServiceProvider*>& top = serviceMap_[p.ensembleKey];
    ServiceProvider* parent = p.index < top.size() ? top[p.index] : nullptr;
    if (p.data == 0 && p.secondary == 0) {
        if (parent) {
            inconsistentServiceList(
                QStringLiteral("ServiceManager::attachService() -> fatal error: unexpected primary service in list!"));
            return false;
        }
        service->setServiceId(makeServiceId(p.ensembleKey, top.size(), 0, 0));
        top.append(service);
        service->addRef();
        return true;
    }
    if (!parent) {
        inconsistentServiceList(
            p.data == 0 ? QStringLiteral("ServiceManager::attachService() -> fatal error: expected primary service "
                                         "before adding secondary!")
                        : QStringLiteral("ServiceManager::attachService() -> fatal error: unexpected service list of "
                                         "children!"));
        return false;
    }
    if (p.data == 0) {
        if (parent->secondaries.size() >= kServiceIdPartMax)
            return false;
        service->setServiceId(makeServiceId(p.ensembleKey, p.index, parent->secondaries.size() + 1, 0));
        parent->secondaries.append(service);
        service->addRef();
        return true;
    }
    if (p.secondary > 0) {
        if (p.secondary > parent->secondaries.size()) {
            inconsistentServiceList(
                QStringLiteral("ServiceManager::attachService() -> fatal error: unexpected service list of "
                               "siblings!"));
            return false;
        }
        parent = parent->secondaries[p.secondary - 1];
    }
    if (parent->children.size() >= kServiceIdPartMax)
        return false;
    service->setServiceId(makeServiceId(p.ensembleKey, p.index, p.secondary, parent->children.size() + 1));
    parent->children.append(service);
    service->addRef();
    if (!parent->isData())
        service->setParentPath(parent->requestPath());
    return true;
}

void ServiceManager::attachDataService(ServiceProvider* parent, ServiceProvider* dataService)
{
    for (ServiceProvider* secondary : std::as_const(parent->secondaries))
        attachDataService(secondary, dataService);
    if (parent->children.contains(dataService))
        return;
    const ServiceIdParts p = splitServiceId(parent->serviceId());
    attachService(dataService, makeServiceId(p.ensembleKey, p.index, p.secondary, parent->children.size() + 1));
}

void ServiceManager::registerService(ServiceProvider* service)
{
    if (!service)
        return;
    service->setServiceLogo(findServiceLogo(service->displayId()));
    checkAutoService(service);
    if (server_)
        server_->registerRequestHandler(service);
    connect(service, qOverload<>(&ServiceProvider::newTextMessage), this, &ServiceManager::onNewTextMessage);
    const QMutexLocker lock(&receiverMutex_);
    if (receiver_)
        receiver_->attachStreamHandler(service);
}

void ServiceManager::unregisterService(ServiceProvider* service)
{
    if (!service)
        return;
    disconnect(service, qOverload<>(&ServiceProvider::newTextMessage), this, &ServiceManager::onNewTextMessage);
    if (server_)
        server_->unregisterRequestHandler(service);
    {
        const QMutexLocker lock(&autoServiceMutex_);
        if (autoService_ == service) {
            autoService_->release();
            autoService_ = nullptr;
        }
    }
    {
        const QMutexLocker lock(&selectionMutex_);
        if (currentService_ == service)
            selectService(nullptr, false);
        if (playingService_ == service)
            stopPlayingService();
    }
    const QMutexLocker lock(&receiverMutex_);
    if (receiver_)
        receiver_->detachStreamHandler(service);
}

void ServiceManager::removeService(ServiceProvider* service)
{
    if (!service || service->isStopped())
        return;
    if (auto* audio = qobject_cast<ServiceAudio*>(service)) {
        // A recording ends with a complete file before its service goes.
        audio->finishRecording();
        const QVector<ServiceProvider*> pads = audio->padApplications();
        for (ServiceProvider* pad : pads)
            audio->unregisterPadApplication(pad);
    }
    service->stop();
    if (!isContainer(service))
        logManager(LogDetail, QStringLiteral("ServiceManager::removeService()[%1] (label: '%2')")
                                  .arg(service->shortName(), service->label()));
    unregisterService(service);
    for (auto i = service->children.size() - 1; i >= 0; --i)
        removeService(service->children[i]);
    for (auto i = service->secondaries.size() - 1; i >= 0; --i)
        removeService(service->secondaries[i]);

    // Out of every place of the tree that holds it, by identity; the siblings behind it move up.
    for (auto entry = serviceMap_.begin(); entry != serviceMap_.end(); ++entry) {
        QVector<ServiceProvider*>& top = entry.value();
        const auto index = top.indexOf(service);
        if (index >= 0) {
            top.remove(index);
            service->release();
            renumberServices(entry.key(), static_cast<int>(index));
        }
        for (ServiceProvider* parent : std::as_const(top)) {
            QVector<ServiceProvider*> holders{parent};
            holders += parent->secondaries;
            for (ServiceProvider* holder : std::as_const(holders)) {
                if (holder->children.removeOne(service)) {
                    service->release();
                    renumberBelow(holder);
                }
            }
            if (parent->secondaries.removeOne(service)) {
                service->release();
                renumberBelow(parent);
            }
        }
    }
    service->setParentPath(QString());
    service->release(); // the creator's
}

void ServiceManager::renumberBelow(ServiceProvider* service)
{
    const ServiceIdParts p = splitServiceId(service->serviceId());
    for (qsizetype j = 0; j < service->secondaries.size(); ++j) {
        ServiceProvider* secondary = service->secondaries[j];
        secondary->setServiceId(makeServiceId(p.ensembleKey, p.index, static_cast<int>(j + 1), 0));
        renumberBelow(secondary);
    }
    for (qsizetype j = 0; j < service->children.size(); ++j) {
        ServiceProvider* child = service->children[j];
        // A packet-mode service hangs below several parents; it keeps the id of the top-level one.
        const ServiceIdParts own = splitServiceId(child->serviceId());
        if (p.secondary == 0 || own.secondary != 0)
            child->setServiceId(makeServiceId(p.ensembleKey, p.index, p.secondary, static_cast<int>(j + 1)));
    }
}

void ServiceManager::renumberServices(int ensembleKey, int first)
{
    QVector<ServiceProvider*>& top = serviceMap_[ensembleKey];
    for (qsizetype i = first; i < top.size(); ++i) {
        top[i]->setServiceId(makeServiceId(ensembleKey, static_cast<int>(i), 0, 0));
        renumberBelow(top[i]);
    }
}

void ServiceManager::cleanUpServiceList()
{
    logManager(LogDetail, QStringLiteral("ServiceManager::cleanUpServiceList() -> cleaning up service list"));
    {
        const QWriteLocker lock(&serviceMapLock_);
        for (auto entry = serviceMap_.begin(); entry != serviceMap_.end(); ++entry) {
            const QVector<ServiceProvider*> top = entry.value();
            for (auto i = top.size() - 1; i >= 0; --i)
                removeService(top[i]);
        }
    }
    const QWriteLocker lock(&sortedListLock_);
    for (ServiceProvider* service : std::as_const(sortedList_))
        service->release();
    sortedList_.clear();
}

void ServiceManager::markServicesUnavailable(int kind)
{
    for (const auto& top : std::as_const(serviceMap_))
        for (ServiceProvider* service : top)
            if (service->kind() == kind)
                service->setAvailable(false);
}

bool ServiceManager::removeUnavailableServices(int kind)
{
    bool removed = false;
    const auto removeIf = [&](ServiceProvider* service, bool condition) {
        if (condition) {
            removeService(service);
            removed = true;
        }
    };
    for (auto entry = serviceMap_.begin(); entry != serviceMap_.end(); ++entry) {
        const QVector<ServiceProvider*> top = entry.value();
        for (auto i = top.size() - 1; i >= 0; --i) {
            ServiceProvider* service = top[i];
            if (service->kind() != kind)
                continue;
            const QVector<ServiceProvider*> secondaries = service->secondaries;
            for (auto s = secondaries.size() - 1; s >= 0; --s) {
                ServiceProvider* secondary = secondaries[s];
                const QVector<ServiceProvider*> children = secondary->children;
                for (auto c = children.size() - 1; c >= 0; --c)
                    removeIf(children[c], !children[c]->isAvailable());
                removeIf(secondary,
                         !secondary->isAvailable() || (secondary->isData() && secondary->children.isEmpty()));
            }
            const QVector<ServiceProvider*> children = service->children;
            for (auto c = children.size() - 1; c >= 0; --c)
                removeIf(children[c], !children[c]->isAvailable());
            removeIf(service, !service->isAvailable() ||
                                  (service->isData() && service->children.isEmpty() && service->secondaries.isEmpty()));
        }
    }
    return removed;
}

bool ServiceManager::reconnectService(ServiceProvider* service, int streamId)
{
    if (!service || service->streamId() == streamId || isContainer(service))
        return false;
    const QMutexLocker lock(&receiverMutex_);
    logManager(LogDetail, QStringLiteral("ServiceManager::reconnectService()[%1] reconnecting service to another "
                                         "stream (label: '%2', oldStreamId: %3, newStreamId: %4)")
                              .arg(service->shortName(), service->label())
                              .arg(service->streamId())
                              .arg(streamId));
    if (receiver_)
        receiver_->detachStreamHandler(service);
    service->setStreamId(streamId);
    if (receiver_)
        receiver_->attachStreamHandler(service);
    // X-PAD children travel with their audio service.
    for (ServiceProvider* child : std::as_const(service->children))
        if (!child->isPacketMode())
            child->setStreamId(streamId);
    return true;
}

bool ServiceManager::updateServiceProperties(ServiceProvider* service, const Ensemble& ensemble,
                                             const EnsembleService& record, const ServiceComponent& component,
                                             bool secondary)
{
    if (!service)
        return false;
    QString label;
    if (secondary)
        label = component.label.isEmpty() ? record.label : record.label + QStringLiteral(" - ") + component.label;
    else if (isContainer(service))
        label = record.label.isEmpty() ? component.label : record.label;
    else
        label = component.label.isEmpty() ? record.label : component.label;
    bool changed = service->setServiceLabel(label);
    changed |= service->setServiceLabelShort(component.shortLabel.isEmpty() ? record.shortLabel : component.shortLabel);
    changed |= service->setServiceEnsembleLabel(ensemble.label);
    changed |= service->setServiceCountry(record.countryName);
    if (service->setServiceECC(record.countryId)) {
        changed = true;
        service->setServiceLogo(findServiceLogo(service->displayId()));
    }
    changed |= service->setServiceLanguage(record.languageName);
    changed |= service->setServiceType(record.programmeTypeName);
    service->setPacketFec(component.fecScheme == 1);
    return changed;
}

QString ServiceManager::findServiceLogo(const QString& displayId) const
{
    if (!settings_ || settings_->isOptionEnabled(OptionServiceLogos) != 1)
        return {};
    for (const char* ending : {".png", ".jpg"}) {
        QString path = QStringLiteral("/img/logos/services/") + displayId + QLatin1String(ending);
        if (QFile::exists(QStringLiteral(":") + path))
            return path;
    }
    return {};
}

void ServiceManager::onSignalScanMode(bool active)
{
    scanActive_.store(active);
    if (!active) {
        checkTimer_.start(kCheckDelayMs);
        return;
    }
    logManager(LogDetail, QStringLiteral("ServiceManager::onSignalScanMode() -> removing ensembles"));
    bool changed = false;
    {
        const QMutexLocker lock(&selectionMutex_);
        if (currentService_) {
            const QMutexLocker autoLock(&autoServiceMutex_);
            if (lastServiceId_ == -1) {
                lastEnsembleId_ = currentService_->ensembleIdentifier();
                lastServiceId_ = currentService_->serviceIdentifier();
                lastComponentId_ = currentService_->componentIdentifier();
            }
            selectService(nullptr, false);
            changed = true;
        }
    }
    {
        const QMutexLocker lock(&autoServiceMutex_);
        if (autoService_) {
            autoService_->release();
            autoService_ = nullptr;
        }
    }
    {
        const QWriteLocker lock(&serviceMapLock_);
        for (auto entry = serviceMap_.begin(); entry != serviceMap_.end();) {
            if (entry.key() >= kDabEnsembleKeys) {
                ++entry;
                continue;
            }
            const QVector<ServiceProvider*> top = entry.value();
            for (auto i = top.size() - 1; i >= 0; --i) {
                removeService(top[i]);
                changed = true;
            }
            entry = serviceMap_.erase(entry);
        }
    }
    if (changed) {
        serviceListDirty_.store(true);
        audioInfoDirty_.store(true);
        increaseRefreshCycle();
        logManager(LogDetail,
                   QStringLiteral("ServiceManager::onSignalScanMode() -> cycle: %1").arg(httpRefreshCycle()));
    }
}

void ServiceManager::onCheckDabData()
{
    checkTimer_.start(kCheckDelayMs);
}

void ServiceManager::doCheckDabData()
{
    checkTimer_.stop();
    if (scanActive_.load())
        return;
    QVector<Ensemble> ensembles;
    {
        const QMutexLocker lock(&receiverMutex_);
        if (!receiver_) {
            ZTV_LOG(LogError, LogServiceManager,
                    QStringLiteral("ServiceManager::onCheckDabData() -> check for dab data requested but no internal "
                                   "receiver set!"));
            return;
        }
        if (lastPass_.isValid() && lastPass_.elapsed() < kMinimumPassIntervalMs) {
            QTimer::singleShot(static_cast<int>(kMinimumPassIntervalMs - lastPass_.elapsed()), this,
                               &ServiceManager::onCheckDabData);
            return;
        }
        lastPass_.restart();
        ensembles = receiver_->ensembles();
    }
    updateFromEnsembles(ensembles);
}

bool ServiceManager::updateFromEnsembles(const QVector<Ensemble>& ensembles)
{
    logManager(LogDetail, QStringLiteral("ServiceManager::onCheckDabData() -> checking for dab data"));
    bool changed = false;
    {
        const QWriteLocker lock(&serviceMapLock_);
        markServicesUnavailable(kKindDab);
        for (const Ensemble& ensemble : ensembles)
            updateEnsembleServices(ensemble, changed);
        changed |= removeUnavailableServices(kKindDab);
    }
    if (changed) {
        serviceListDirty_.store(true);
        audioInfoDirty_.store(true);
        pagesDirty_.store(true);
        increaseRefreshCycle();
        logManager(LogDetail, QStringLiteral("cycle: %1").arg(httpRefreshCycle()));
    }
    return changed;
}

void ServiceManager::updateEnsembleServices(const Ensemble& ensemble, bool& changed)
{
    const int key = ensemble.channelIndex;
    if (key < 0 || key >= kDabEnsembleKeys)
        return;
    bool anyAvailable = false;
    for (const EnsembleService& record : ensemble.services)
        anyAvailable |= record.available;
    if (!anyAvailable)
        return;
    serviceMap_[key];
    for (const EnsembleService& record : ensemble.services)
        if (record.available && record.primary.valid)
            updateRecord(key, ensemble, record, changed);
}

void ServiceManager::updateRecord(int key, const Ensemble& ensemble, const EnsembleService& record, bool& changed)
{
    const ServiceComponent& primary = record.primary;
    const bool hasAudio = !settings_ || settings_->hasAudioService();
    QVector<ServiceProvider*>& top = serviceMap_[key];
    ServiceProvider* service = nullptr;
    for (ServiceProvider* candidate : std::as_const(top))
        if (candidate->serviceIdentifier() == primary.serviceId) {
            service = candidate;
            break;
        }
    const bool audioPrimary = isAudioComponent(primary);
    if (!service) {
        if (top.size() > kServiceIdPartMax)
            return;
        const ServiceId id = makeServiceId(key, static_cast<int>(top.size()), 0, 0);
        if (audioPrimary) {
            if (!hasAudio)
                return;
            service = createAudioServiceDAB(id, ensemble, record, primary);
            if (!service)
                return;
            changed = true;
        } else {
            ServiceInfo info = describe(id, ensemble, record, primary);
            if (info.label.isEmpty())
                info.label = primary.label;
            service = new ServicePMContainer(info);
            service->addRef();
            service->addRef();
            service->setServiceLogo(findServiceLogo(service->displayId()));
            top.append(service);
        }
    }
    if (service->isData() == audioPrimary)
        return;

    if (auto* audio = qobject_cast<ServiceAudioDAB*>(service)) {
        audio->setAvailable(true);
        // Moving first: a new stream closes the decoder, which opens again below.
        if (reconnectService(service, primary.subChId)) {
            changed = true;
            resendActivation(service);
        }
        changed |= audio->decoderChanges(primary.bitrate, primary.audio.surround, primary.audio.dabPlus);
        audio->openDecoder(primary.bitrate, primary.audio.surround, primary.audio.dabPlus, -1);
    } else {
        changed |= reconnectService(service, primary.subChId);
    }
    changed |= updateServiceProperties(service, ensemble, record, primary, false);

    const auto findChild = [](ServiceProvider* parent, const auto& matches) -> ServiceProvider* {
        for (ServiceProvider* child : std::as_const(parent->children))
            if (matches(child))
                return child;
        return nullptr;
    };
    const auto childId = [](ServiceProvider* parent) {
        const ServiceIdParts p = splitServiceId(parent->serviceId());
        return makeServiceId(p.ensembleKey, p.index, p.secondary, static_cast<int>(parent->children.size() + 1));
    };

    if (audioPrimary) {
        for (const UserApplication& application : primary.userApplications) {
            if (!application.valid)
                continue;
            ServiceProvider* child = findChild(service, [&](ServiceProvider* c) {
                return !c->isPacketMode() && c->shortId() == primary.scIdS && c->applicationId() == application.type;
            });
            if (child) {
                child->setAvailable(true);
            } else {
                child = addServiceDAB(childId(service), ensemble, record, primary, application);
                if (!child)
                    continue;
                changed = true;
            }
            changed |= updateServiceProperties(child, ensemble, record, primary, false);
        }
    } else if (!primary.userApplications.isEmpty() && primary.userApplications.first().valid) {
        const UserApplication& application = primary.userApplications.first();
        ServiceProvider* child = findChild(service, [&](ServiceProvider* c) {
            return c->serviceIdentifier() == primary.serviceId && c->applicationId() == application.type &&
                   c->packetId() == application.packetAddress;
        });
        if (child) {
            child->setAvailable(true);
        } else {
            child = addServiceDAB(childId(service), ensemble, record, primary, application);
            if (child)
                changed = true;
        }
        if (child) {
            attachDataService(service, child);
            changed |= updateServiceProperties(child, ensemble, record, primary, false);
            changed |= reconnectService(child, primary.subChId);
        }
    }

    for (const ServiceComponent& component : record.components) {
        if (!component.valid)
            continue;
        if (!isAudioComponent(component)) {
            if (component.userApplications.isEmpty() || !component.userApplications.first().valid)
                continue;
            const UserApplication& application = component.userApplications.first();
            ServiceProvider* child = findChild(service, [&](ServiceProvider* c) {
                return c->shortId() == component.scIdS && c->packetId() == application.packetAddress;
            });
            if (child) {
                child->setAvailable(true);
            } else {
                child = addServiceDAB(childId(service), ensemble, record, component, application);
                if (!child)
                    continue;
                changed = true;
            }
            attachDataService(service, child);
            changed |= updateServiceProperties(child, ensemble, record, component, false);
            changed |= reconnectService(child, component.subChId);
            continue;
        }
        // One secondary service per secondary audio component, matched by its SCIdS.
        ServiceProvider* secondary = nullptr;
        for (ServiceProvider* candidate : std::as_const(service->secondaries))
            if (candidate->serviceIdentifier() == component.serviceId &&
                candidate->property("scIdS").toInt() == component.scIdS) {
                secondary = candidate;
                break;
            }
        if (secondary) {
            secondary->setAvailable(true);
        } else {
            if (!hasAudio || service->secondaries.size() >= kServiceIdPartMax)
                continue;
            const ServiceIdParts p = splitServiceId(service->serviceId());
            secondary = createAudioServiceDAB(
                makeServiceId(p.ensembleKey, p.index, static_cast<int>(service->secondaries.size() + 1), 0), ensemble,
                record, component);
            if (!secondary)
                continue;
            secondary->setProperty("scIdS", component.scIdS);
            changed = true;
        }
        auto* audio = qobject_cast<ServiceAudioDAB*>(secondary);
        if (reconnectService(secondary, component.subChId)) {
            changed = true;
            resendActivation(secondary);
        }
        if (audio) {
            changed |= audio->decoderChanges(component.bitrate, component.audio.surround, component.audio.dabPlus);
            audio->openDecoder(component.bitrate, component.audio.surround, component.audio.dabPlus, -1);
        }
        changed |= updateServiceProperties(secondary, ensemble, record, component, true);
        for (const UserApplication& application : component.userApplications) {
            if (!application.valid)
                continue;
            ServiceProvider* child = findChild(secondary, [&](ServiceProvider* c) {
                return c->shortId() == component.scIdS && c->applicationId() == application.type &&
                       c->packetId() == kXpadPacketId;
            });
            if (child) {
                child->setAvailable(true);
            } else {
                child = addServiceDAB(childId(secondary), ensemble, record, component, application);
                if (!child)
                    continue;
                changed = true;
            }
            changed |= updateServiceProperties(child, ensemble, record, component, false);
            changed |= child->setServiceLabel(component.label.isEmpty() ? record.label : component.label);
            changed |= reconnectService(child, component.subChId);
        }
    }
    if (service->isData() && (!service->children.isEmpty() || !service->secondaries.isEmpty()))
        service->setAvailable(true);
}

} // namespace ZTV
