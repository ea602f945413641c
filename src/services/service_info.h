#pragma once

#include <QString>
#include <cstdint>

namespace ZTV {

/// The composite service id: ensemble key (bits 31-24), top-level index (23-16), secondary number
/// (15-8, 0 for the top-level service) and data number (7-0, 0 for an audio service or container).
/// -1 is no service.
using ServiceId = int;

constexpr ServiceId kNoService = -1;
constexpr int kServiceIdPartMax = 255;
/// Keys below this are DAB ensembles.
constexpr int kDabEnsembleKeys = 64;

struct ServiceIdParts {
    int ensembleKey = 0;
    int index = 0;
    int secondary = 0;
    int data = 0;
};

constexpr ServiceIdParts splitServiceId(ServiceId id)
{
    const auto bits = static_cast<std::uint32_t>(id);
    return {static_cast<int>(bits >> 24), static_cast<int>((bits >> 16) & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
            static_cast<int>(bits & 0xFF)};
}

constexpr ServiceId makeServiceId(int ensembleKey, int index, int secondary, int data)
{
    return static_cast<ServiceId>(
        (static_cast<std::uint32_t>(ensembleKey & 0xFF) << 24) | (static_cast<std::uint32_t>(index & 0xFF) << 16) |
        (static_cast<std::uint32_t>(secondary & 0xFF) << 8) | static_cast<std::uint32_t>(data & 0xFF));
}

/// User application types (ETSI TS 101 756, table 16).
enum UserApplicationType : int {
    kAppSlideshow = 2,
    kAppBroadcastWebsite = 3,
    kAppJournaline = 0x44A,
};

/// The description a new service is built from.
struct ServiceInfo {
    int kind = 0; ///< 1 DAB
    ServiceId serviceId = kNoService;
    int ensembleId = -1;
    int serviceIdentifier = -1;
    quint16 countryId = 0xFFFF;
    int streamId = -1;
    int shortId = -1;
    int packetId = -1;
    bool packetMode = false;
    bool packetFec = false;
    int applicationType = -1;     ///< user application type
    int xpadApplicationType = -1; ///< X-PAD application type
    QString label;
    QString reserved;
    QString ensembleLabel;
    QString ensembleShortName;
    QString name;
    QString shortName;
    QString language;
    QString country;
    QString programmeType;
};

/// Kind of a DAB service.
constexpr int kKindDab = 1;
/// X-PAD children carry this packet id; the activation list reads it as -1 (stream mode).
constexpr int kXpadPacketId = 65535;

} // namespace ZTV
