#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "common/json/json_value.h"

namespace ZTV {

/// Balloon icons of the tray.
enum class BubbleIcon : int { None = 0, Information = 1, Warning = 2, Critical = 3 };

/// The balloon a notification gets under a bubble mode: 0 none, 1 errors, 2 warnings and errors, 3 all
/// (with the information icon).
BubbleIcon bubbleIconFor(int bubbleMode, const QString& type);
/// Milliseconds a balloon stays: duration seconds, 5000 for a negative duration.
int bubbleTimeoutMs(int durationSeconds);

/// What the program tells the pages: notifications, one pending question, scripts to run once. Every
/// member is guarded by the queue's own mutex; callers may be on any thread.
class NotificationQueue {
public:
    NotificationQueue();

    /// Appends a notification and returns its id; an empty message is dropped (-1).
    int add(const QString& message, const QString& type, int duration, bool clickable);
    /// Removes the last notification with this id.
    void clear(int id);
    JsonValue notifications() const;

    void requestConfirmation(const QString& question, QObject* receiver, const QByteArray& slot);
    /// The pending question, empty for none.
    QString question() const;
    /// Clears the question; when `answer` equals it, returns its receiver and slot.
    bool confirm(const QString& answer, QPointer<QObject>& receiver, QByteArray& slot);
    void clearConfirmation();

    void injectJavaScript(const QString& script);
    /// The scripts as an array keyed "injectJS"; the list is emptied.
    JsonValue takeScripts();

private:
    mutable QMutex mutex_; // guards every field below
    JsonValue list_;
    int nextId_ = 0;
    QString question_;
    QPointer<QObject> receiver_;
    QByteArray slot_;
    QStringList scripts_;
};

} // namespace ZTV
