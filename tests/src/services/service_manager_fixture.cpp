#include "service_manager_fixture.h"

namespace test {

ZTV::ServiceComponent audioComponent(int serviceId, int subChId, int bitrate, bool dabPlus, int scIdS)
{
    ZTV::ServiceComponent component;
    component.valid = true;
    component.serviceId = serviceId;
    component.subChId = subChId;
    component.bitrate = bitrate;
    component.scIdS = scIdS;
    component.audio.present = true;
    component.audio.dabPlus = dabPlus;
    return component;
}

ZTV::ServiceComponent packetComponent(int serviceId, int subChId, int address, int type, int scIdS)
{
    ZTV::ServiceComponent component;
    component.valid = true;
    component.serviceId = serviceId;
    component.subChId = subChId;
    component.scIdS = scIdS;
    component.packetMode = true;
    component.packetAddress = static_cast<quint16>(address);
    component.userApplications.append(application(type, address));
    return component;
}

ZTV::UserApplication application(int type, int packetAddress)
{
    ZTV::UserApplication user;
    user.valid = true;
    user.type = static_cast<quint16>(type);
    user.packetAddress = static_cast<quint16>(packetAddress);
    return user;
}

ZTV::EnsembleService service(int serviceId, const QString& label, const ZTV::ServiceComponent& primary)
{
    ZTV::EnsembleService record;
    record.available = true;
    record.serviceId = serviceId;
    record.label = label;
    record.primary = primary;
    return record;
}

ZTV::Ensemble ensemble(int key, int ensembleId, const QString& label, const QVector<ZTV::EnsembleService>& services)
{
    ZTV::Ensemble result;
    result.channelIndex = key;
    result.ensembleId = ensembleId;
    result.label = label;
    result.services = services;
    return result;
}

} // namespace test
