#include "services/journaline/service_journaline.h"

#include "common/log/logger.h"

namespace ZTV {

ServiceJournaline::ServiceJournaline(ServiceInfo& info) : ServiceProvider(true)
{
    ZTV_LOG(LogNone, LogJournaline, QStringLiteral("ServiceJournaline::ServiceJournaline()"));
    info.name = QStringLiteral("Journaline");
    info.shortName = QStringLiteral("journaline");
    init(info);
}

ServiceJournaline::~ServiceJournaline()
{
    ZTV_LOG(LogNone, LogJournaline, QStringLiteral("ServiceJournaline::~ServiceJournaline()"));
}

} // namespace ZTV
