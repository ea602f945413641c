#pragma once

#include "services/service_provider.h"

namespace ZTV {

/// The Journaline news service (user application type 0x44A). The service layer creates it for every
/// Journaline component; its decoding and pages are the Journaline layer's.
class ServiceJournaline : public ServiceProvider {
    Q_OBJECT

public:
    explicit ServiceJournaline(ServiceInfo& info);
    ~ServiceJournaline() override;
};

} // namespace ZTV
