#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "common/json/json_value.h"
#include "common/storage/schedule_item.h"

namespace ZTV {

class Settings;

/// A service found for a scheduled recording; the handle holds the service layer's reference until the
/// last copy goes.
struct ScheduledService {
    std::shared_ptr<void> handle;
    QString label;
    int compositeId = -1;
    int audioType = 0;
    bool isData = false;
};

/// What the scheduler uses of the service layer.
class SchedulerServices {
public:
    virtual ~SchedulerServices() = default;
    virtual std::optional<ScheduledService> findService(int sid, int ensembleId, int serviceId) = 0;
    virtual void selectService(const ScheduledService& service) = 0;
    /// Closes the service's recording file now (the recording flag is already off).
    virtual void finishRecording(const ScheduledService& service) = 0;
    virtual void addNotification(const QString& message, const QString& type, int duration, bool clickable) = 0;
};

/// Timed recordings: an ordered list of entries, checked against the past, duplicates and collisions, kept in
/// the cache "Scheduler.ztv", and a thread that every 100 ms posts a notice shortly before an entry starts,
/// selects its service and switches recording on at the start, and off at the end or when the user stops it.
///
/// Threads: the scheduler thread (run, tick); HTTP client threads (schedule, unschedule, toJson,
/// stopRecording); the stick callback thread (currentDescription, hasRecordingService); the main thread
/// (construction, destruction, hasScheduleItems). mutex_ guards the list and the current entry; it is taken
/// before the service layer's notification lock and never around findService or selectService.
class Scheduler : public QThread {
    Q_OBJECT

public:
    /// Seconds since 1970 UTC.
    using Clock = std::function<qint64()>;

    static constexpr int kLoopMs = 100;
    static constexpr qint64 kSaveDelaySeconds = 8;
    static constexpr qint64 kNoticeAheadSeconds = 60;

    static Scheduler* instance();
    static void destroyInstance();
    static Scheduler* global() { return global_.load(); }

    /// Loads the list from the cache in the settings' data folder.
    explicit Scheduler(SchedulerServices* services = nullptr, Clock clock = {});
    ~Scheduler() override;

    void setServices(SchedulerServices* services) { services_.store(services); }

    bool schedule(ScheduleItem item);
    bool unschedule(ScheduleItem item);
    bool stopRecording();
    JsonValue toJson() const;
    bool hasScheduleItems() const;
    QString currentDescription() const;
    bool hasRecordingService() const { return recording_.load(); }
    void stop();

    /// One pass of the run loop at the time now.
    void tick(qint64 now);
    void save();
    QVector<ScheduleItem> items() const;

protected:
    void run() override;

private:
    void load();
    /// Expects mutex_ held.
    void removeOldEntries(qint64 now);
    void endRecording(qint64 now);
    void startRecording(const ScheduleItem& item, qint64 now);
    /// Under mutex_: the entries the item collides with, as a list text; "" when none.
    QString collisions(const ScheduleItem& item) const;
    bool isDuplicate(const ScheduleItem& item) const;
    void notify(const QString& message, const QString& type, int duration);
    QString homePath() const;

    static std::atomic<Scheduler*> global_;

    Settings* settings_;
    std::atomic<SchedulerServices*> services_;
    Clock clock_;
    std::atomic<bool> running_{true};
    std::atomic<bool> stoppedByUser_{false};
    std::atomic<bool> noticeShown_{false};
    std::atomic<qint64> pendingSave_{0};
    std::atomic<bool> recording_{false};

    // Scheduler thread only.
    std::optional<ScheduledService> recordingService_;
    int savedAudioType_ = 0;
    int savedFormat_ = 0;

    mutable QMutex mutex_; // guards list_ and current_
    ScheduleItem current_;
    QVector<ScheduleItem> list_; // ordered by timestamp
};

} // namespace ZTV
