#include "common/storage/schedule_item.h"

namespace ZTV {

QDataStream& operator<<(QDataStream& stream, const ScheduleItem& item)
{
    return stream << item.timestamp << item.duration << item.SID << item.ensembleId << item.serviceId << item.label
                  << item.description << item.reserved << item.format;
}

QDataStream& operator>>(QDataStream& stream, ScheduleItem& item)
{
    item.recording = false;
    return stream >> item.timestamp >> item.duration >> item.SID >> item.ensembleId >> item.serviceId >> item.label >>
           item.description >> item.reserved >> item.format;
}

} // namespace ZTV
