#pragma once

#include "common/scheduler/scheduler.h"
#include "services/service_manager_peers.h"

namespace ZTV {

class ServiceManager;

/// Joins the scheduler of timed recordings and the service manager: the scheduler finds, selects and
/// notifies through the manager, and the manager's ajax commands reach the scheduler.
class SchedulerBinding : public SchedulerServices, public RecordingScheduler {
public:
    SchedulerBinding(Scheduler* scheduler, ServiceManager* manager);

    // SchedulerServices
    std::optional<ScheduledService> findService(int sid, int ensembleId, int serviceId) override;
    void selectService(const ScheduledService& service) override;
    void finishRecording(const ScheduledService& service) override;
    void addNotification(const QString& message, const QString& type, int duration, bool clickable) override;

    // RecordingScheduler
    JsonValue toJson() const override;
    void schedule(ScheduleItem item) override;
    void unschedule(ScheduleItem item) override;
    bool stopRecording() override;
    bool hasScheduleItems() const override;

private:
    Scheduler* scheduler_;
    ServiceManager* manager_;
};

} // namespace ZTV
