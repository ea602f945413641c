#pragma once

// Mediators between the boxes of a movie and the objects behind the public interface: boxes
// announce themselves and report events, and the mediator hands them to whoever needs them.

#include <cstdint>
#include <deque>
#include <vector>

class CISOBitBuffer;
class CISOBox;
class CISOChunkOffset;
class CISOMovie;
class CISOMovieHeader;
class CISOObjectDescriptorAtom;
class CISOUserDataBox;
class CISOCopyRightBox;
class CISOxmlBox;
class CISOMovieExtends;
class CISOMovieExtendsHeader;
class CISOMovieFragment;
class CISOMovieFragmentHeader;
class CISOTrackFragment;
class CISOTrackExtends;
class CISOSampleDescription;
class CISOSampleSize;
class CISOSyncSample;
class CISOCompositionTimeToSample;
class CISOTrack;
class CISOTrackHeader;
class CISOHandler;
class SourceStream;
template <class T>
class TableColumn;
class ISOMovieImpl;
class ISOTrackImpl;

/// Events that boxes, bit buffers and the track object report.
enum MediatorEvent : std::int32_t {
    kEventRefill = 0,            ///< a bit buffer holds no unread bits: the mediator writes the next ones
    kEventTrackMet = 1,          ///< a "trak" of "moov" has been read: its track object is made
    kEventIncludeTracks = 2,     ///< the movie's "iods" takes the IDs of every track
    kEventSampleDescription = 5, ///< the track's new record: its entry is made in "stsd" (answers its index)
    kEventHintDescription = 7,   ///< the track's hint record: its values go to "hmhd"
    kEventNextPage = 10,         ///< a paged table needs a page after the one it holds
    kEventPreviousPage = 11,     ///< a paged table needs a page before the one it holds
    kEventWriting = 12,          ///< a box is being written and is completed first ("tkhd")
    kEventTrackFragment = 13,    ///< a "traf" has been read: the track of its "tfhd" takes it
    kEventTrackExtends = 14,     ///< a "trex" has been read: the track of its ID takes it
};

class CMediator {
public:
    virtual ~CMediator() = default;
    virtual std::int32_t Notify(CISOBox& box, MediatorEvent event) = 0;
    /// A bit buffer fed by this mediator asks for data; the answer is the number of bytes written
    /// into it. A mediator that feeds no buffer writes none.
    virtual std::int32_t Notify(CISOBitBuffer&, MediatorEvent) { return 0; }
    /// A box made with this mediator announces itself.
    virtual void RegisterNode(CISOBox& box) = 0;
};

/// The boxes of one track. It takes the boxes of its track box when it meets it, makes the entries
/// of the track's records in "stsd", completes "tkhd" while it is written, and loads the pages of
/// large tables read in mode 1. The track object, its reader and its writer share the track box's
/// record of boxes, so nothing else needs handing over.
class CISOTrackMediator final : public CMediator {
public:
    /// Pages of a paged table are read in pieces of this many bytes.
    static constexpr std::uint32_t kPieceBytes = 8192;

    explicit CISOTrackMediator(ISOTrackImpl& track) : track_(track) {}

    std::int32_t Notify(CISOBox& box, MediatorEvent event) override;
    std::int32_t Notify(CISOBitBuffer& buffer, MediatorEvent event) override;
    void RegisterNode(CISOBox& box) override;
    /// The stream that pages are read from (tracks read from a file).
    void setStream(SourceStream* source) { source_ = source; }

    CISOTrack* trackBox() const { return trak_; }
    const CISOTrackExtends* trackExtends() const { return trex_; }
    const std::vector<const CISOTrackFragment*>& trackFragments() const { return fragments_; }

private:
    /// Takes the boxes of the track box that it completes or pages.
    void adoptTrackBoxes(CISOTrack& trak);
    std::int32_t addSampleDescription();
    std::int32_t addHintHeader();
    void completeTrackHeader();
    template <class T>
    std::int32_t loadPage(TableColumn<T>& column);

    ISOTrackImpl& track_;
    SourceStream* source_ = nullptr;
    CISOTrack* trak_ = nullptr;
    CISOTrackHeader* tkhd_ = nullptr;
    CISOSampleDescription* stsd_ = nullptr;
    CISOSampleSize* stsz_ = nullptr;
    CISOChunkOffset* stco_ = nullptr;
    CISOSyncSample* stss_ = nullptr;
    CISOCompositionTimeToSample* ctts_ = nullptr;
    const CISOTrackExtends* trex_ = nullptr;
    std::vector<const CISOTrackFragment*> fragments_;
    // The page being loaded: where its next piece starts and how many of its bytes are still to come.
    std::uint64_t piecePosition_ = 0;
    std::uint64_t pageLeft_ = 0;
};

/// The movie-level boxes: references to the ones that count (the last of a repeated box), the
/// fragments in file order, and the hand-over of track boxes and fragments to the tracks.
class CISOMovieMediator final : public CMediator {
public:
    explicit CISOMovieMediator(ISOMovieImpl& movie) : movie_(movie) {}

    using CMediator::Notify; // the movie reads its boxes through the stream's block cache
    std::int32_t Notify(CISOBox& box, MediatorEvent event) override;
    void RegisterNode(CISOBox& box) override;
    /// A track made for writing joins the track list.
    void addTrack(ISOTrackImpl& track) { tracks_.push_back(&track); }

    CISOMovie* movieBox() const { return moov_; }
    CISOMovieHeader* movieHeader() const { return mvhd_; }
    CISOObjectDescriptorAtom* objectDescriptor() const { return iods_; }
    CISOUserDataBox* userData() const { return udta_; }
    CISOCopyRightBox* copyright() const { return cprt_; }
    CISOxmlBox* xml() const { return xml_; }
    CISOMovieExtends* movieExtends() const { return mvex_; }
    const std::vector<CISOMovieFragment*>& fragments() const { return fragments_; }

private:
    ISOTrackImpl* trackWithId(std::uint32_t id) const;

    ISOMovieImpl& movie_;
    CISOMovie* moov_ = nullptr;
    CISOMovieHeader* mvhd_ = nullptr;
    CISOObjectDescriptorAtom* iods_ = nullptr;
    CISOUserDataBox* udta_ = nullptr;
    CISOCopyRightBox* cprt_ = nullptr;
    CISOxmlBox* xml_ = nullptr;
    CISOMovieExtends* mvex_ = nullptr;
    CISOMovieExtendsHeader* mehd_ = nullptr;
    std::vector<CISOMovieFragment*> fragments_;
    std::vector<CISOMovieFragmentHeader*> fragmentHeaders_;
    std::vector<CISOTrackFragment*> trackFragments_;
    std::vector<CISOTrackExtends*> trackExtends_; ///< waiting for their tracks
    std::vector<ISOTrackImpl*> tracks_;
};
