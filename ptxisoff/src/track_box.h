#pragma once

#include <vector>

#include "box.h"
#include "track_data.h"

/// "trak" with everything below it. Its children are read into, and written from, the track's
/// record; the box tree of a read file shows them below this box.
class CISOTrack final : public CISOBox {
public:
    explicit CISOTrack(CMediator* mediator = nullptr, TrackData record = {});
    void Read(BoxCursor& payload) override;

    TrackData data;

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;

    std::vector<std::uint8_t> encoded_; ///< the children as Size last wrote them
};
