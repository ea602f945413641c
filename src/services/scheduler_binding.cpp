#include "services/scheduler_binding.h"

#include "common/settings/settings.h"
#include "services/audio/service_audio.h"
#include "services/service_manager.h"

namespace ZTV {

SchedulerBinding::SchedulerBinding(Scheduler* scheduler, ServiceManager* manager)
    : scheduler_(scheduler), manager_(manager)
{
}

std::optional<ScheduledService> SchedulerBinding::findService(int sid, int ensembleId, int serviceId)
{
    ServiceProvider* service = manager_->findService(sid, ensembleId, serviceId);
    if (service == nullptr)
        return std::nullopt;
    ScheduledService found;
    found.handle = std::shared_ptr<void>(service, [](void* p) { static_cast<ServiceProvider*>(p)->release(); });
    found.label = service->label();
    found.compositeId = service->serviceId();
    found.isData = service->isData();
    if (auto* audio = qobject_cast<ServiceAudio*>(service)) {
        // Before its first frame the service knows its kind only from the ensemble database.
        found.audioType = audio->audioType();
        if (found.audioType == 0)
            found.audioType =
                audio->audioClassification().startsWith(QStringLiteral("DAB+")) ? AudioDabPlus : AudioDabClassic;
    }
    return found;
}

void SchedulerBinding::selectService(const ScheduledService& service)
{
    manager_->selectService(static_cast<ServiceProvider*>(service.handle.get()), false);
}

void SchedulerBinding::finishRecording(const ScheduledService& service)
{
    if (auto* audio = qobject_cast<ServiceAudio*>(static_cast<ServiceProvider*>(service.handle.get())))
        audio->finishRecording();
}

void SchedulerBinding::addNotification(const QString& message, const QString& type, int duration, bool clickable)
{
    manager_->addNotification(message, type, duration, clickable);
}

JsonValue SchedulerBinding::toJson() const
{
    return scheduler_->toJson();
}

void SchedulerBinding::schedule(ScheduleItem item)
{
    scheduler_->schedule(item);
}

void SchedulerBinding::unschedule(ScheduleItem item)
{
    scheduler_->unschedule(item);
}

bool SchedulerBinding::stopRecording()
{
    return scheduler_->stopRecording();
}

bool SchedulerBinding::hasScheduleItems() const
{
    return scheduler_->hasScheduleItems();
}

} // namespace ZTV
