#pragma once

#include <QDataStream>
#include <QString>

namespace ZTV {

/// One scheduled recording.
struct ScheduleItem {
    ScheduleItem() = default;
    ScheduleItem(quint32 start, quint32 seconds, qint32 compositeId, const QString& text, qint32 reservedValue,
                 qint32 recordingFormat)
        : timestamp(start), duration(seconds), SID(compositeId), description(text), reserved(reservedValue),
          format(recordingFormat)
    {
    }

    bool recording = false; // not stored
    quint32 timestamp = 0;  // start, seconds since 1970-01-01 UTC
    quint32 duration = 0;   // seconds
    qint32 SID = -1;        // composite service id of the pages
    qint32 ensembleId = -1;
    qint32 serviceId = -1;
    QString label;
    QString description;
    qint32 reserved = 0;
    qint32 format = -1;

    friend bool operator==(const ScheduleItem&, const ScheduleItem&) = default;
};

QDataStream& operator<<(QDataStream& stream, const ScheduleItem& item);
QDataStream& operator>>(QDataStream& stream, ScheduleItem& item);

} // namespace ZTV
