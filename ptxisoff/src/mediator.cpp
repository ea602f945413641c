#include "mediator.h"

#include <algorithm>
#include <span>

#include "movie.h"

void CISOTrackMediator::adoptTrackBoxes(CISOTrack& trak)
{
    TrackData& t = trak.data;
    CISOBox* const boxes[] = {&t.trackHeader, &t.sampleDescription, &t.sampleSize,
                              &t.chunkOffset, &t.syncSample,        &t.compositionOffsets};
    for (CISOBox* box : boxes) {
        box->SetMediator(this);
        box->announce();
    }
}

void CISOTrackMediator::RegisterNode(CISOBox& box)
{
    switch (box.GetType()) {
    case fourcc("trak"):
        trak_ = static_cast<CISOTrack*>(&box);
        adoptTrackBoxes(*trak_);
        break;
    case fourcc("tkhd"):
        tkhd_ = static_cast<CISOTrackHeader*>(&box);
        break;
    case fourcc("stsd"):
        stsd_ = static_cast<CISOSampleDescription*>(&box);
        break;
    case fourcc("stsz"):
    case fourcc("stz2"):
        stsz_ = static_cast<CISOSampleSize*>(&box);
        stsz_->sizes.setPager(this, stsz_);
        break;
    case fourcc("stco"):
    case fourcc("co64"):
        stco_ = static_cast<CISOChunkOffset*>(&box);
        stco_->chunkOffsets.setPager(this, stco_);
        break;
    case fourcc("stss"):
        stss_ = static_cast<CISOSyncSample*>(&box);
        stss_->syncSamples.setPager(this, stss_);
        break;
    case fourcc("ctts"):
        ctts_ = static_cast<CISOCompositionTimeToSample*>(&box);
        ctts_->pagedRuns().setPager(this, ctts_);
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

std::int32_t CISOTrackMediator::Notify(CISOBox& box, MediatorEvent event)
{
    switch (event) {
    case kEventSampleDescription:
        return &box == trak_ ? addSampleDescription() : 0;
    case kEventHintDescription:
        return &box == trak_ ? addHintHeader() : 0;
    case kEventWriting:
        if (&box == tkhd_)
            completeTrackHeader();
        return 0;
    case kEventNextPage:
    case kEventPreviousPage:
        // Only the tables this mediator keeps are paged through it.
        if (&box == stsz_)
            return loadPage(stsz_->sizes);
        if (&box == stco_)
            return loadPage(stco_->chunkOffsets);
        if (&box == stss_)
            return loadPage(stss_->syncSamples);
        if (&box == ctts_)
            return loadPage(ctts_->pagedRuns());
        return 0;
    default:
        return 0;
    }
}

std::int32_t CISOTrackMediator::addSampleDescription()
{
    const ISOSampleDescriptionParams* record = track_.pendingDescription();
    if (!record || !stsd_)
        return 0;
    // The add operation of the record's kind; an entry that cannot be made leaves index 1.
    std::size_t index = 0;
    try {
        index = stsd_->AddEntry(*record);
    } catch (const CISOException&) {
        index = 0;
    }
    return std::int32_t(index + 1);
}

std::int32_t CISOTrackMediator::addHintHeader()
{
    const ISOSampleDescriptionParams* record = track_.pendingDescription();
    if (!record || record->type != 900 || !trak_)
        return 0;
    TrackData& t = trak_->data;
    t.mediaHeaderType = 6;
    t.hintMaxPdu = record->maximumPduSize;
    t.hintAvgPdu = record->averagePduSize;
    t.hintMaxBitrate = std::uint32_t(record->maximumBitrate);
    t.hintAvgBitrate = std::uint32_t(record->averageBitrate);
    return 1;
}

void CISOTrackMediator::completeTrackHeader()
{
    if (!trak_)
        return;
    TrackData& t = trak_->data;
    t.volume = t.mediaHeaderType == 3 ? 0x0100 : 0;
    if (t.mediaHeaderType == 4 && (t.width == 0 || t.height == 0)) {
        const SampleEntry* entry = t.entries.empty() ? nullptr : &t.entries.front();
        const bool visual = entry && isVisual(entry->entryClass);
        t.width = visual ? std::uint32_t(entry->width) << 16 : 0;
        t.height = visual ? std::uint32_t(entry->height) << 16 : 0;
    }
}

template <class T>
std::int32_t CISOTrackMediator::loadPage(TableColumn<T>& column)
{
    if (!source_)
        return 0;
    piecePosition_ = column.pagePosition();
    pageLeft_ = column.pageBytes();
    // The table reads its entries from a ring of one piece, which this mediator refills.
    CISOBitBuffer piece(kPieceBytes);
    piece.SetMediator(this);
    column.fillPage(piece);
    pageLeft_ = 0;
    return 1;
}

std::int32_t CISOTrackMediator::Notify(CISOBitBuffer& buffer, MediatorEvent event)
{
    if (event != kEventRefill || !source_ || pageLeft_ == 0)
        return 0;
    std::vector<std::uint8_t> bytes(std::size_t(std::min<std::uint64_t>(kPieceBytes, pageLeft_)));
    const std::size_t got = source_->read(piecePosition_, bytes.data(), bytes.size());
    buffer.WriteBytes(std::span(bytes.data(), got));
    piecePosition_ += bytes.size();
    pageLeft_ = got < bytes.size() ? 0 : pageLeft_ - bytes.size(); // the stream ends here
    return std::int32_t(got);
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
    if (&box == moov_ && event == kEventIncludeTracks) {
        if (iods_) {
            std::vector<std::uint32_t> ids;
            ids.reserve(tracks_.size());
            for (ISOTrackImpl* track : tracks_)
                ids.push_back(track->GetTrackID());
            iods_->AddTrackIDs(ids);
        }
        return 0;
    }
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
    default:
        return 0;
    }
}
