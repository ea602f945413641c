#pragma once

#include <QString>

#include "common/json/json_value.h"
#include "common/storage/schedule_item.h"

namespace ZTV {

/// What the service manager reads and sets of the audio output. The values are plain fields of the
/// output, read and written without a lock.
class AudioOutputControl {
public:
    virtual ~AudioOutputControl() = default;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual float shift() const = 0;
    virtual void setShift(float shift) = 0;
    virtual float balance() const = 0;
    virtual void setBalance(float balance) = 0;
    virtual float level() const = 0;
    virtual void setLevel(float level) = 0;
    /// Channels 0 to 5.
    virtual float channelLevel(int index) const = 0;
    virtual void setChannelLevel(int index, float level) = 0;
    virtual void resetStreamBuffer() = 0;
    virtual void setDevice(int device) = 0;
    /// The member "devices": an array of {"deviceID", "name", "selected"}, the default device (-1) first.
    virtual JsonValue deviceList() const = 0;
};

/// What the service manager calls of the scheduler of timed recordings.
class RecordingScheduler {
public:
    virtual ~RecordingScheduler() = default;
    /// The member "scheduleItems".
    virtual JsonValue toJson() const = 0;
    virtual void schedule(ScheduleItem item) = 0;
    virtual void unschedule(ScheduleItem item) = 0;
    /// Stops a running timed recording as stopped by the user; false when none runs.
    virtual bool stopRecording() = 0;
    virtual bool hasScheduleItems() const = 0;
};

} // namespace ZTV
