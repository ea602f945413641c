#pragma once

#include "common/storage/schedule_item.h"
#include "common/storage/storage.h"

#include <QVector>

namespace ZTV {

/// The list of scheduled recordings; imports a legacy "scheduler.dat" once.
class SchedulerCache : public Storage {
public:
    SchedulerCache(const QString& folder, const QString& fileName);
    bool isValid() const override { return valid_; }
    void read(QVector<ScheduleItem>& items);
    bool write(const QVector<ScheduleItem>& items);
};

} // namespace ZTV
