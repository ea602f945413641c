#include "common/scheduler/scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>

#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "common/storage/scheduler_cache.h"

namespace ZTV {

namespace {

constexpr int kStopWaitMs = 1000;
constexpr int kSwitchOffMs = 20;
const char* const kCacheFile = "Scheduler.ztv";

qint64 systemSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

qint64 endOf(const ScheduleItem& item)
{
    return qint64{item.timestamp} + qint64{item.duration};
}

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds);
}

QString shortDateTime(qint64 seconds)
{
    return QLocale().toString(at(seconds), QLocale::ShortFormat);
}

QString shortTime(qint64 seconds)
{
    return QLocale().toString(at(seconds).time(), QLocale::ShortFormat);
}

QString isoDateTime(qint64 seconds)
{
    return at(seconds).toString(Qt::ISODate);
}

QString descriptionPart(const ScheduleItem& item)
{
    return item.description.isEmpty() ? QString() : QStringLiteral("- ") + item.description.toHtmlEscaped();
}

QString translated(const char* text)
{
    return QCoreApplication::translate("Scheduler", text);
}

QString hex(int value)
{
    return QString::number(static_cast<quint32>(value), 16);
}

/// "start - end:<br/>label description" of a notice.
QString entryText(const char* format, const ScheduleItem& item, qint64 start, qint64 end)
{
    return translated(format).arg(shortDateTime(start), shortDateTime(end), item.label.toHtmlEscaped(),
                                  descriptionPart(item));
}

QString listEntry(const ScheduleItem& item)
{
    return QStringLiteral("<li>%1 - %2:<br/><b>%3 %4</b></li>")
        .arg(shortDateTime(item.timestamp), shortDateTime(endOf(item)), item.label.toHtmlEscaped(),
             descriptionPart(item));
}

bool sameEntry(const ScheduleItem& a, const ScheduleItem& b)
{
    return a.ensembleId == b.ensembleId && a.serviceId == b.serviceId && a.timestamp == b.timestamp;
}

} // namespace

std::atomic<Scheduler*> Scheduler::global_{nullptr};

Scheduler* Scheduler::instance()
{
    if (Scheduler* existing = global_.load()) {
        ZTV_LOG(LogError, LogSingleton, QStringLiteral("Scheduler::instance() -> already instantiated!"));
        return existing;
    }
    auto* created = new (std::nothrow) Scheduler();
    if (created == nullptr) {
        const QString bytes = QString::number(sizeof(Scheduler));
        ZTV_LOG(LogError, LogSingleton,
                QStringLiteral("Scheduler::instance() -> fatal error: out of memory - could not request %1 bytes")
                    .arg(bytes));
        ZTV_LOG(LogFatal, LogSingleton,
                QCoreApplication::translate("Scheduler", "Fatal Error: Out of memory - could not request %1 bytes")
                    .arg(bytes));
        QCoreApplication::exit(-1);
        return nullptr;
    }
    global_.store(created);
    return created;
}

void Scheduler::destroyInstance()
{
    Scheduler* existing = global_.exchange(nullptr);
    if (existing == nullptr) {
        ZTV_LOG(LogError, LogSingleton,
                QStringLiteral("Scheduler::destroyInstance() -> trying to destroy non-existing object!"));
        return;
    }
    delete existing;
}

Scheduler::Scheduler(SchedulerServices* services, Clock clock)
    : settings_(Settings::global()), services_(services), clock_(clock ? std::move(clock) : Clock(systemSeconds))
{
    load();
}

Scheduler::~Scheduler()
{
    save();
    stop();
}

void Scheduler::stop()
{
    running_.store(false);
    if (!wait(kStopWaitMs)) {
        terminate();
        wait();
    }
}

QString Scheduler::homePath() const
{
    return settings_ != nullptr ? settings_->homePath() : QString();
}

void Scheduler::notify(const QString& message, const QString& type, int duration)
{
    if (SchedulerServices* services = services_.load())
        services->addNotification(message, type, duration, true);
}

void Scheduler::load()
{
    SchedulerCache cache(homePath() + QLatin1Char('/'), QString::fromLatin1(kCacheFile));
    if (!cache.isValid())
        return;
    QVector<ScheduleItem> items;
    cache.read(items);
    const QMutexLocker lock(&mutex_);
    list_ = items;
    for (ScheduleItem& item : list_)
        item.recording = false;
    std::stable_sort(list_.begin(), list_.end(),
                     [](const ScheduleItem& a, const ScheduleItem& b) { return a.timestamp < b.timestamp; });
    removeOldEntries(clock_());
}

void Scheduler::save()
{
    pendingSave_.store(0);
    const QMutexLocker lock(&mutex_);
    if (list_.isEmpty()) {
        QFile::remove(homePath() + QLatin1Char('/') + QString::fromLatin1(kCacheFile));
        return;
    }
    SchedulerCache cache(homePath() + QLatin1Char('/'), QString::fromLatin1(kCacheFile));
    cache.write(list_);
}

QVector<ScheduleItem> Scheduler::items() const
{
    const QMutexLocker lock(&mutex_);
    return list_;
}

bool Scheduler::isDuplicate(const ScheduleItem& item) const
{
    return std::any_of(list_.begin(), list_.end(), [&item](const ScheduleItem& entry) {
        return entry.ensembleId == item.ensembleId && entry.serviceId == item.serviceId &&
               entry.timestamp == item.timestamp && entry.duration == item.duration;
    });
}

QString Scheduler::collisions(const ScheduleItem& item) const
{
    QString text;
    const qint64 start = item.timestamp;
    const qint64 end = endOf(item);
    for (const ScheduleItem& entry : list_) {
        const qint64 entryStart = entry.timestamp;
        const qint64 entryEnd = endOf(entry);
        if ((entryStart <= start && start < entryEnd) || (start <= entryStart && entryStart < end))
            text += listEntry(entry);
    }
    return text;
}

bool Scheduler::schedule(ScheduleItem item)
{
    const qint64 now = clock_();
    if (endOf(item) <= now) {
        notify(tr("<b>Not possible</b><br/>This recording is in the past!"), QStringLiteral("error"), 5);
        return false;
    }
    const auto refused = [this](const ScheduleItem& candidate) {
        if (isDuplicate(candidate)) {
            notify(tr("<b>Already scheduled</b><br/>This recording has already been scheduled!"),
                   QStringLiteral("info"), 2);
            return true;
        }
        const QString colliding = collisions(candidate);
        if (!colliding.isEmpty()) {
            notify(tr("<b>Schedule collision</b><br/>Planned recording is colliding with following entries: "
                      "<ul>%1</ul>")
                       .arg(colliding),
                   QStringLiteral("error"), 6);
            return true;
        }
        return false;
    };
    {
        const QMutexLocker lock(&mutex_);
        if (refused(item))
            return false;
    }
    SchedulerServices* services = services_.load();
    std::optional<ScheduledService> service =
        services != nullptr ? services->findService(item.SID, item.ensembleId, item.serviceId) : std::nullopt;
    if (service) {
        item.label = service->label;
        const int secondary = (item.SID >> 8) & 0xFF;
        if (secondary > 0)
            item.label += QStringLiteral(" (SecAudio: ") + QString::number(secondary) + QLatin1Char(')');
        item.SID = service->compositeId;
        service.reset();
    } else {
        item.label = QString::number(item.SID);
    }
    {
        // The list may have changed while the service was looked up.
        const QMutexLocker lock(&mutex_);
        if (refused(item))
            return false;
        list_.append(item);
        std::stable_sort(list_.begin(), list_.end(),
                         [](const ScheduleItem& a, const ScheduleItem& b) { return a.timestamp < b.timestamp; });
        pendingSave_.store(now + kSaveDelaySeconds);
    }
    ZTV_LOG(LogDetail, LogScheduler,
            QStringLiteral("Scheduler::schedule() -> scheduled new recording %1 - %2 (%3:%4:%5)")
                .arg(at(item.timestamp).time().toString(Qt::ISODate), at(endOf(item)).time().toString(Qt::ISODate),
                     hex(item.ensembleId), hex(item.serviceId), item.label));
    notify(
        tr("<b>Scheduled new recording</b><br/>%1 - %2:<br/>%3 %4")
            .arg(shortTime(item.timestamp), shortTime(endOf(item)), item.label.toHtmlEscaped(), descriptionPart(item)),
        QStringLiteral("info"), -1);
    return true;
}

bool Scheduler::unschedule(ScheduleItem item)
{
    const QMutexLocker lock(&mutex_);
    const auto it =
        std::find_if(list_.begin(), list_.end(), [&item](const ScheduleItem& entry) { return sameEntry(entry, item); });
    if (it == list_.end())
        return false;
    if (it->recording) {
        if (recording_.load())
            stoppedByUser_.store(true);
        return true;
    }
    ZTV_LOG(LogDetail, LogScheduler,
            QStringLiteral("Scheduler::schedule() -> unscheduled recording %1 - %2 (%3:%4:%5)")
                .arg(isoDateTime(item.timestamp), isoDateTime(endOf(item)), hex(item.ensembleId), hex(item.serviceId),
                     item.label));
    notify(tr("<b>Removed scheduled recording</b><br/>%1 - %2:<br/>%3 %4")
               .arg(shortDateTime(item.timestamp), shortDateTime(endOf(item)), it->label.toHtmlEscaped(),
                    descriptionPart(*it)),
           QStringLiteral("info"), -1);
    list_.erase(it);
    pendingSave_.store(clock_() + kSaveDelaySeconds);
    return true;
}

bool Scheduler::stopRecording()
{
    if (!recording_.load())
        return false;
    stoppedByUser_.store(true);
    return true;
}

JsonValue Scheduler::toJson() const
{
    JsonValue result(QStringLiteral("scheduleItems"), JsonValue::Array);
    const QMutexLocker lock(&mutex_);
    for (const ScheduleItem& item : list_) {
        JsonValue entry;
        entry << JsonValue(QStringLiteral("SID"), QString::number(item.SID))
              << JsonValue(QStringLiteral("ensembleId"), QString::number(item.ensembleId))
              << JsonValue(QStringLiteral("serviceId"), QString::number(item.serviceId))
              << JsonValue(QStringLiteral("recording"),
                           item.recording ? QStringLiteral("true") : QStringLiteral("false"))
              << JsonValue(QStringLiteral("timestamp"), QString::number(item.timestamp))
              << JsonValue(QStringLiteral("duration"), QString::number(item.duration))
              << JsonValue(QStringLiteral("label"), item.label)
              << JsonValue(QStringLiteral("description"), item.description)
              << JsonValue(QStringLiteral("format"), QString::number(item.format));
        result << entry;
    }
    return result;
}

bool Scheduler::hasScheduleItems() const
{
    const QMutexLocker lock(&mutex_);
    return !list_.isEmpty();
}

QString Scheduler::currentDescription() const
{
    const QMutexLocker lock(&mutex_);
    return current_.description;
}

void Scheduler::removeOldEntries(qint64 now)
{
    QString text;
    for (qsizetype i = list_.size() - 1; i >= 0; --i) {
        if (endOf(list_[i]) <= now) {
            text += listEntry(list_[i]);
            list_.removeAt(i);
        }
    }
    if (!text.isEmpty())
        notify(tr("<b>Removed old entries</b><br/>Old entries were removed from scheduled recordings since they were "
                  "in the past: <ul>%1</ul>")
                   .arg(text),
               QStringLiteral("warning"), 30);
}

void Scheduler::run()
{
    while (running_.load()) {
        msleep(kLoopMs);
        tick(clock_());
    }
}

void Scheduler::tick(qint64 now)
{
    const qint64 pending = pendingSave_.load();
    if (pending != 0 && now >= pending)
        save();
    if (recordingService_) {
        ScheduleItem current;
        {
            const QMutexLocker lock(&mutex_);
            current = current_;
        }
        if (!stoppedByUser_.load() && now < endOf(current))
            return;
        endRecording(now);
    }
    ScheduleItem item;
    {
        const QMutexLocker lock(&mutex_);
        removeOldEntries(now);
        if (list_.isEmpty())
            return;
        item = list_.first();
        if (item.timestamp > now) {
            if (!noticeShown_.load() && item.timestamp <= now + kNoticeAheadSeconds) {
                noticeShown_.store(true);
                notify(entryText(QT_TRANSLATE_NOOP("Scheduler",
                                                   "<b>Scheduled recording will start soon</b><br/>%1 - %2:<br/>%3 %4"),
                                 item, item.timestamp, endOf(item)),
                       QStringLiteral("info"), 10);
            }
            return;
        }
        list_.first().recording = true;
    }
    startRecording(item, now);
}

void Scheduler::startRecording(const ScheduleItem& entry, qint64 now)
{
    SchedulerServices* services = services_.load();
    std::optional<ScheduledService> service =
        services != nullptr ? services->findService(entry.SID, entry.ensembleId, entry.serviceId) : std::nullopt;
    if (!service) {
        if (!noticeShown_.exchange(true))
            notify(entryText(QT_TRANSLATE_NOOP("Scheduler",
                                               "<b>Service missing</b><br/>Scheduled recording is delayed until "
                                               "service is available again!<br/>%1 - %2:<br/>%3 %4"),
                             entry, entry.timestamp, endOf(entry)),
                   QStringLiteral("warning"), -1);
        const QMutexLocker lock(&mutex_);
        for (ScheduleItem& item : list_) {
            if (sameEntry(item, entry))
                item.recording = false;
        }
        return;
    }
    ScheduleItem item = entry;
    item.SID = service->compositeId;
    item.label = service->label;
    if (settings_ != nullptr && settings_->isAudioRecording()) {
        // A manual recording runs: it ends in a file of its own.
        settings_->setIsAudioRecording(false);
        services->finishRecording(*service);
        msleep(kSwitchOffMs);
    }
    {
        const QMutexLocker lock(&mutex_);
        current_ = item;
    }
    recordingService_ = service;
    recording_.store(true);
    services->selectService(*service);
    if (!service->isData && settings_ != nullptr) {
        savedAudioType_ = service->audioType;
        savedFormat_ = settings_->recordingFormat(service->audioType);
        settings_->setAudioRecordingFormat(service->audioType, item.format);
    }
    if (settings_ != nullptr)
        settings_->setIsAudioRecording(true);
    ZTV_LOG(LogDetail, LogScheduler,
            QStringLiteral("Scheduler::run() -> STARTED scheduled recording %1 - %2 (%3:%4)")
                .arg(isoDateTime(item.timestamp), isoDateTime(endOf(item)), hex(item.SID), item.label));
    notify(entryText(QT_TRANSLATE_NOOP("Scheduler", "<b>Started scheduled recording</b><br/>%1 - %2:<br/>%3 %4"), item,
                     item.timestamp, endOf(item)),
           QStringLiteral("recording-start"), -1);
    pendingSave_.store(now + kSaveDelaySeconds);
}

void Scheduler::endRecording(qint64)
{
    ScheduleItem current;
    {
        const QMutexLocker lock(&mutex_);
        current = current_;
    }
    if (settings_ != nullptr) {
        settings_->setIsAudioRecording(false);
        settings_->setAudioRecordingFormat(savedAudioType_, savedFormat_);
    }
    SchedulerServices* services = services_.load();
    if (services != nullptr && recordingService_)
        services->finishRecording(*recordingService_); // its file ends now, not at the next packet
    ZTV_LOG(LogDetail, LogScheduler,
            QStringLiteral("Scheduler::run() -> STOPPED scheduled recording %1 - %2 (%3:%4)")
                .arg(isoDateTime(current.timestamp), isoDateTime(endOf(current)),
                     hex(recordingService_ ? recordingService_->compositeId : current.SID), current.label));
    const bool byUser = stoppedByUser_.load();
    notify(entryText(
               byUser
                   ? QT_TRANSLATE_NOOP("Scheduler", "<b>Scheduled recording stopped by user</b><br/>%1 - %2:<br/>%3 %4")
                   : QT_TRANSLATE_NOOP("Scheduler", "<b>Scheduled recording finished</b><br/>%1 - %2:<br/>%3 %4"),
               current, current.timestamp, endOf(current)),
           QStringLiteral("recording-stop"), -1);
    recordingService_.reset();
    recording_.store(false);
    stoppedByUser_.store(false);
    noticeShown_.store(false);
    const QMutexLocker lock(&mutex_);
    current_ = ScheduleItem();
    const auto it = std::find_if(list_.begin(), list_.end(), [](const ScheduleItem& entry) { return entry.recording; });
    if (it != list_.end())
        list_.erase(it);
    else if (!list_.isEmpty())
        list_.removeFirst();
}

} // namespace ZTV
