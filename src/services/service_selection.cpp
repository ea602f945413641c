// The selection, stepping through the sorted list, look-ups by id and the automatic service.
#include <QReadLocker>
#include <QSettings>
#include <QWriteLocker>

#include "common/log/logger.h"
#include "services/audio/service_audio.h"
#include "services/service_manager.h"
#include "services/service_provider.h"

namespace ZTV {

namespace {

/// The top-level service of an id, or null; the caller holds the map lock.
ServiceProvider* topLevel(const QMap<int, QVector<ServiceProvider*>>& map, const ServiceIdParts& parts)
{
    const auto found = map.constFind(parts.ensembleKey);
    if (found == map.constEnd() || parts.index >= found->size())
        return nullptr;
    return (*found)[parts.index];
}

} // namespace

ServiceId ServiceManager::selectedId() const
{
    const QMutexLocker lock(&selectionMutex_);
    return currentService_ ? currentService_->serviceId() : kNoService;
}

QVector<USBActivationInfo> ServiceManager::activationList(ServiceProvider* selected, ServiceProvider* audioCarrier)
{
    QVector<USBActivationInfo> list;
    const auto add = [&list](ServiceProvider* service, int key) {
        if (!service || service->shortName() == QLatin1String("pmc"))
            return;
        const USBActivationInfo entry{key, service->streamId(), service->isPacketMode() ? service->packetId() : -1};
        for (const USBActivationInfo& known : std::as_const(list))
            if (known.ensembleKey == entry.ensembleKey && known.subChId == entry.subChId &&
                known.packetAddress == entry.packetAddress)
                return;
        list.append(entry);
    };
    if (!selected)
        return list;
    const int key = splitServiceId(selected->serviceId()).ensembleKey;
    add(audioCarrier, key);
    add(selected, key);
    for (ServiceProvider* child : std::as_const(selected->children))
        if (child->isPacketMode())
            add(child, key);
    return list;
}

bool ServiceManager::selectService(ServiceProvider* service, const bool play)
{
    // The audio that sounds with the service: itself, or the audio service its data hang below.
    ServiceAudio* carrier = qobject_cast<ServiceAudio*>(service);
    if (service && !carrier) {
        const QReadLocker mapLock(&serviceMapLock_);
        ServiceIdParts parts = splitServiceId(service->serviceId());
        if (ServiceProvider* top = topLevel(serviceMap_, parts))
            carrier = qobject_cast<ServiceAudio*>(top->findSubService(parts.secondary, 0));
    }
    if (carrier)
        carrier->addRef();

    const QMutexLocker lock(&selectionMutex_);
    if (service && service == currentService_) {
        if (carrier)
            carrier->release();
        const QMutexLocker autoLock(&autoServiceMutex_);
        return service == autoService_;
    }
    if (currentService_) {
        currentService_->release();
        currentService_ = nullptr;
        serviceListDirty_.store(true);
        audioInfoDirty_.store(true);
        increaseRefreshCycle();
        emit announceTrayToolTip(QString());
    }
    if (carrier != playingService_)
        stopPlayingService();
    if (!service)
        return true;

    service->addRef();
    service->setPlayRequested(play);
    currentService_ = service;
    if (carrier && !playingService_) {
        playingService_ = carrier;
        carrier = nullptr;
    }
    if (carrier)
        carrier->release();
    playService(playingService_);
    emit requestEnableServiceComponents(activationList(service, playingService_));

    QSettings store;
    store.setValue(QStringLiteral("lastEnsembleIdentifier"), service->ensembleIdentifier());
    store.setValue(QStringLiteral("lastServiceIdentifier"), service->serviceIdentifier());
    store.setValue(QStringLiteral("lastServiceComponentIdentifier"),
                   service->isData() ? service->componentIdentifier() : -1);
    serviceListDirty_.store(true);
    audioInfoDirty_.store(true);
    increaseRefreshCycle();
    emit announceTrayToolTip(tr("Current Service: ") + service->label());
    return true;
}

void ServiceManager::stopPlayingService()
{
    const QMutexLocker lock(&selectionMutex_);
    if (!playingService_)
        return;
    playingService_->stop();
    playingService_->release();
    playingService_ = nullptr;
    audioInfoDirty_.store(true);
}

void ServiceManager::resendActivation(ServiceProvider* service)
{
    const QMutexLocker lock(&selectionMutex_);
    if (currentService_ && (currentService_ == service || playingService_ == service))
        emit requestEnableServiceComponents(activationList(currentService_, playingService_));
}

void ServiceManager::playService(ServiceProvider* service)
{
    auto* audio = qobject_cast<ServiceAudio*>(service);
    if (!audio || audio->isPlaying())
        return;
    if (audio_)
        audio_->resetStreamBuffer();
    audio->play();
    audioInfoDirty_.store(true);
}

void ServiceManager::selectNextService()
{
    stepService(true);
}

void ServiceManager::selectPreviousService()
{
    stepService(false);
}

void ServiceManager::stepService(bool forward)
{
    if (settings_ && settings_->isAudioRecording())
        return;
    buildServiceList();
    const QReadLocker lock(&sortedListLock_);
    if (sortedList_.isEmpty())
        return;
    ServiceProvider* current = nullptr;
    {
        const QMutexLocker selection(&selectionMutex_);
        current = currentService_;
    }
    // The list wraps around at both ends; with nothing selected the first service is taken.
    const qsizetype count = sortedList_.size();
    const qsizetype index = current ? sortedList_.indexOf(current) : -1;
    qsizetype target = 0;
    if (index >= 0)
        target = forward ? (index + 1) % count : (index + count - 1) % count;
    selectService(sortedList_[target], false);
}

ServiceProvider* ServiceManager::findService(ServiceId id, int ensembleId, int serviceId)
{
    const QReadLocker lock(&serviceMapLock_);
    if (id != kNoService) {
        const ServiceIdParts parts = splitServiceId(id);
        if (ServiceProvider* top = topLevel(serviceMap_, parts)) {
            ServiceProvider* found = top->findSubService(parts.secondary, parts.data);
            if (found && (ensembleId == -1 || ensembleId == found->ensembleIdentifier()) &&
                (serviceId == -1 || serviceId == found->serviceIdentifier())) {
                found->addRef();
                return found;
            }
        }
    }
    if (serviceId != -1) {
        for (const auto& top : std::as_const(serviceMap_))
            for (ServiceProvider* service : top)
                if (service->serviceIdentifier() == serviceId &&
                    (ensembleId == -1 || service->ensembleIdentifier() == ensembleId)) {
                    service->addRef();
                    return service;
                }
    }
    return nullptr;
}

void ServiceManager::urlChanged(const QUrl& url)
{
    const QString path = url.path();
    if (path == QLatin1String("/"))
        return;
    ServiceProvider* found = nullptr;
    {
        const QReadLocker lock(&serviceMapLock_);
        for (const auto& top : std::as_const(serviceMap_)) {
            for (ServiceProvider* service : top)
                if ((found = service->findByRequestPath(path)))
                    break;
            if (found)
                break;
        }
        if (found)
            found->addRef();
    }
    selectService(found, false);
    if (found)
        found->release();
}

void ServiceManager::checkAutoService(ServiceProvider* service)
{
    const QMutexLocker lock(&autoServiceMutex_);
    if (autoService_ || lastServiceId_ == -1)
        return;
    if (service->serviceIdentifier() != lastServiceId_ || service->ensembleIdentifier() != lastEnsembleId_)
        return;
    if (lastComponentId_ != -1 && service->componentIdentifier() != lastComponentId_)
        return;
    service->addRef();
    service->setFixed(settings_ && settings_->autoServiceFixed());
    autoService_ = service;
    lastEnsembleId_ = lastServiceId_ = lastComponentId_ = -1;
}

void ServiceManager::recheckAutoService()
{
    int ensembleId = -1, serviceId = -1, componentId = -1;
    {
        const QMutexLocker lock(&autoServiceMutex_);
        if (autoService_ || lastServiceId_ == -1)
            return;
        ensembleId = lastEnsembleId_;
        serviceId = lastServiceId_;
        componentId = lastComponentId_;
    }
    const QWriteLocker lock(&serviceMapLock_);
    ServiceProvider* candidate = nullptr;
    for (const auto& top : std::as_const(serviceMap_)) {
        for (auto i = top.size() - 1; i >= 0 && !candidate; --i)
            if (top[i]->serviceIdentifier() == serviceId && top[i]->ensembleIdentifier() == ensembleId)
                candidate = top[i];
        if (candidate)
            break;
    }
    if (!candidate)
        return;
    if (componentId != -1 && candidate->kind() == kKindDab) {
        for (ServiceProvider* child : std::as_const(candidate->children))
            if (child->shortId() == componentId) {
                candidate = child;
                break;
            }
    }
    const QMutexLocker autoLock(&autoServiceMutex_);
    if (autoService_)
        return;
    candidate->addRef();
    autoService_ = candidate;
}

} // namespace ZTV
