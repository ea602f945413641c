#include "mediator.h"

#include "movie.h"

std::int32_t CISOTrackMediator::Notify(CISOBox&, MediatorEvent)
{
    return 0;
}

void CISOTrackMediator::RegisterNode(CISOBox& box)
{
    switch (box.GetType()) {
    case fourcc("trak"):
        trak_ = static_cast<CISOTrack*>(&box);
        break;
    case fourcc("trex"):
        // Of two for one track, the first holds (the defaults of the track's fragments).
        if (!trex_)
            trex_ = static_cast<const CISOTrackExtends*>(&box);
        break;
    case fourcc("traf"):
        fragments_.push_back(static_cast<const CISOTrackFragment*>(&box));
        break;
    default:
        break;
    }
}

ISOTrackImpl* CISOMovieMediator::trackWithId(std::uint32_t id) const
{
    for (ISOTrackImpl* track : tracks_)
        if (track->GetTrackID() == id)
            return track;
    return nullptr;
}

void CISOMovieMediator::RegisterNode(CISOBox& box)
{
    switch (box.GetType()) {
    case fourcc("moov"):
        // A later movie box replaces an earlier one with everything it held.
        moov_ = static_cast<CISOMovie*>(&box);
        mvhd_ = nullptr;
        iods_ = nullptr;
        udta_ = nullptr;
        cprt_ = nullptr;
        mvex_ = nullptr;
        mehd_ = nullptr;
        trackExtends_.clear();
        tracks_.clear();
        movie_.movieBoxMet();
        break;
    case fourcc("mvhd"):
        mvhd_ = static_cast<CISOMovieHeader*>(&box);
        break;
    case fourcc("iods"):
        iods_ = static_cast<CISOObjectDescriptorAtom*>(&box);
        break;
    case fourcc("udta"):
        udta_ = static_cast<CISOUserDataBox*>(&box);
        break;
    case fourcc("cprt"):
        cprt_ = static_cast<CISOCopyRightBox*>(&box);
        break;
    case fourcc("xml "):
        xml_ = static_cast<CISOxmlBox*>(&box);
        break;
    case fourcc("mvex"):
        mvex_ = static_cast<CISOMovieExtends*>(&box);
        break;
    case fourcc("mehd"):
        mehd_ = static_cast<CISOMovieExtendsHeader*>(&box);
        break;
    case fourcc("moof"):
        fragments_.push_back(static_cast<CISOMovieFragment*>(&box));
        break;
    case fourcc("mfhd"):
        fragmentHeaders_.push_back(static_cast<CISOMovieFragmentHeader*>(&box));
        break;
    case fourcc("traf"):
        trackFragments_.push_back(static_cast<CISOTrackFragment*>(&box));
        break;
    default:
        break;
    }
}

std::int32_t CISOMovieMediator::Notify(CISOBox& box, MediatorEvent event)
{
    switch (event) {
    case kEventTrackMet: {
        ISOTrackImpl& track = movie_.trackMet(static_cast<CISOTrack&>(box));
        tracks_.push_back(&track);
        for (CISOTrackExtends* trex : trackExtends_)
            if (trex->trackId == track.GetTrackID())
                track.mediator().RegisterNode(*trex);
        return 1;
    }
    case kEventTrackFragment: {
        auto& traf = static_cast<CISOTrackFragment&>(box);
        if (ISOTrackImpl* track = trackWithId(traf.header().trackId))
            track->mediator().RegisterNode(traf);
        return 0;
    }
    case kEventTrackExtends: {
        auto& trex = static_cast<CISOTrackExtends&>(box);
        if (ISOTrackImpl* track = trackWithId(trex.trackId))
            track->mediator().RegisterNode(trex);
        else
            trackExtends_.push_back(&trex);
        return 0;
    }
    }
    return 0;
}
