#pragma once

#include <QByteArray>
#include <QVector>
#include <cstdint>
#include <vector>

#include "receiver/stream_handler.h"

struct DabPacketDecoder;

namespace ZTV {

/// Bytes of the data-group buffer lent to the packet-mode decoder for one address.
constexpr std::uint32_t kPacketGroupBufferSize = 32708;

/// One packet address opened on a sub-channel's packet-mode decoder, with its handlers.
struct PacketAddressEntry {
    quint16 address = 0;
    QVector<StreamHandler*> handlers; // one reference each
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kPacketGroupBufferSize);
};

/// A stream-mode handler, or the packet-mode slot of a sub-channel.
struct StreamSlot {
    StreamHandler* handler = nullptr; // one reference
    DabPacketDecoder* packetDecoder = nullptr;
    bool packetMode = false;
    QVector<PacketAddressEntry*> addresses; // owned
    QByteArray pendingBytes;
};

} // namespace ZTV
