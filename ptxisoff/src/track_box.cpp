#include "track_box.h"

#include "box_serializer.h"
#include "mediator.h"
#include "movie_parser.h"

CISOTrack::CISOTrack(CMediator* mediator, TrackData record) : CISOBox(fourcc("trak"), mediator), data(std::move(record))
{
}

void CISOTrack::Read(BoxCursor& payload)
{
    data = TrackData{};
    data.trackDuration = 0;
    data.tkhdFlags = 0;
    data.volume = 0;
    readTrackChildren(payload, *this, GetAccessMode() == 1, data);
    if (GetMediator())
        GetMediator()->Notify(*this, kEventTrackMet);
}

std::uint64_t CISOTrack::PayloadSize()
{
    BoxWriter out;
    writeTrackChildren(out, data);
    encoded_ = std::move(out.data());
    return encoded_.size();
}

void CISOTrack::WritePayload(BoxWriter& out)
{
    out.bytes(encoded_);
    encoded_ = {};
}
