#pragma once

namespace ZTV {

/// What the receiver needs of a service that takes sub-channel data: its identity, the data path, and
/// a reference count. The receiver holds one reference for every place the handler has in its
/// stream map.
class StreamHandler {
public:
    virtual ~StreamHandler() = default;

    /// The composite service id; its top 8 bits are the ensemble key.
    virtual int streamServiceId() const = 0;
    /// The SubChId.
    virtual int streamId() const = 0;
    /// -1 for a stream-mode handler.
    virtual int streamPacketAddress() const = 0;
    virtual bool streamPacketMode() const = 0;
    /// The component's FEC scheme is 1 (packet-mode FEC).
    virtual bool streamPacketFec() const = 0;

    /// One piece of stream-mode data or one packet-mode data group; valid during the call only.
    /// Called on the stick's callback thread with the receiver's data and stream mutexes held.
    virtual void newPacket(const unsigned char* data, const int& length) = 0;

    virtual void streamAddRef() = 0;
    virtual void streamRelease() = 0;
};

} // namespace ZTV
