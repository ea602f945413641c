#include "services/notification_queue.h"

#include <QMutexLocker>

namespace ZTV {

namespace {
constexpr int kDefaultBubbleMs = 5000;
constexpr int kMsPerSecond = 1000;

/// A copy that shares no text or list with `value`. Implicit sharing would leave the caller's copy and the
/// queue's list on one buffer; the queue may then grow the list in place right after the caller let go of
/// its copy, ordered only by the relaxed reference-count check of Qt's containers.
JsonValue unshared(const JsonValue& value)
{
    const auto fresh = [](const QString& text) { return QString(text.constData(), text.size()); };
    if (value.kind() == JsonValue::Value)
        return JsonValue(fresh(value.key()), fresh(value.text()));
    JsonValue copy(fresh(value.key()), value.kind());
    for (const JsonValue& member : value.members())
        copy.add(unshared(member));
    for (const JsonValue& item : value.items())
        copy.add(unshared(item));
    return copy;
}
} // namespace

BubbleIcon bubbleIconFor(int bubbleMode, const QString& type)
{
    switch (bubbleMode) {
    case 1:
        return type == QLatin1String("error") ? BubbleIcon::Critical : BubbleIcon::None;
    case 2:
        if (type == QLatin1String("warning"))
            return BubbleIcon::Warning;
        return type == QLatin1String("error") ? BubbleIcon::Critical : BubbleIcon::None;
    case 3:
        return BubbleIcon::Information;
    default:
        return BubbleIcon::None;
    }
}

int bubbleTimeoutMs(int durationSeconds)
{
    return durationSeconds < 0 ? kDefaultBubbleMs : durationSeconds * kMsPerSecond;
}

NotificationQueue::NotificationQueue() : list_(QStringLiteral("notify"), JsonValue::Array) {}

int NotificationQueue::add(const QString& message, const QString& type, int duration, bool clickable)
{
    if (message.isEmpty())
        return -1;
    const QMutexLocker lock(&mutex_);
    const int id = nextId_++;
    JsonValue entry(QString(), JsonValue::Object);
    entry.addValue(QStringLiteral("ID"), QString::number(id));
    entry.addValue(QStringLiteral("message"), message);
    entry.addValue(QStringLiteral("type"), type);
    entry.addValue(QStringLiteral("duration"), QString::number(duration));
    entry.addValue(QStringLiteral("clickable"), clickable ? QStringLiteral("true") : QStringLiteral("false"));
    list_.add(entry);
    return id;
}

void NotificationQueue::clear(int id)
{
    const QMutexLocker lock(&mutex_);
    list_.removeArrayEntry(QStringLiteral("ID"), QString::number(id));
}

JsonValue NotificationQueue::notifications() const
{
    const QMutexLocker lock(&mutex_);
    return unshared(list_);
}

void NotificationQueue::requestConfirmation(const QString& question, QObject* receiver, const QByteArray& slot)
{
    if (receiver == nullptr || slot.isEmpty())
        return;
    const QMutexLocker lock(&mutex_);
    question_ = question;
    receiver_ = receiver;
    slot_ = slot;
}

QString NotificationQueue::question() const
{
    const QMutexLocker lock(&mutex_);
    return question_;
}

bool NotificationQueue::confirm(const QString& answer, QPointer<QObject>& receiver, QByteArray& slot)
{
    const QMutexLocker lock(&mutex_);
    const bool matches = !question_.isEmpty() && answer == question_;
    if (matches) {
        receiver = receiver_;
        slot = slot_;
    }
    question_.clear();
    receiver_.clear();
    slot_.clear();
    return matches;
}

void NotificationQueue::clearConfirmation()
{
    const QMutexLocker lock(&mutex_);
    question_.clear();
    receiver_.clear();
    slot_.clear();
}

void NotificationQueue::injectJavaScript(const QString& script)
{
    const QMutexLocker lock(&mutex_);
    scripts_.append(script);
}

JsonValue NotificationQueue::takeScripts()
{
    JsonValue array(QStringLiteral("injectJS"), JsonValue::Array);
    const QMutexLocker lock(&mutex_);
    for (const QString& script : std::as_const(scripts_))
        array.add(JsonValue(QString(), script));
    scripts_.clear();
    return array;
}

} // namespace ZTV
