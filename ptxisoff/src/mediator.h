#pragma once

// Mediators between the boxes of a movie and the objects behind the public interface: boxes
// announce themselves and report events, and the mediator hands them to whoever needs them.

#include <cstdint>
#include <deque>
#include <vector>

class CISOBox;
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
class CISOTrack;
class CISOHandler;
class ISOMovieImpl;
class ISOTrackImpl;

/// Events that boxes report.
enum MediatorEvent : std::int32_t {
    kEventTrackMet = 1,       ///< a "trak" of "moov" has been read: its track object is made
    kEventTrackFragment = 13, ///< a "traf" has been read: the track of its "tfhd" takes it
    kEventTrackExtends = 14,  ///< a "trex" has been read: the track of its ID takes it
};

class CMediator {
public:
    virtual ~CMediator() = default;
    virtual std::int32_t Notify(CISOBox& box, MediatorEvent event) = 0;
    /// A box made with this mediator announces itself.
    virtual void RegisterNode(CISOBox& box) = 0;
};

/// The boxes of one track, as they are read or made.
class CISOTrackMediator final : public CMediator {
public:
    explicit CISOTrackMediator(ISOTrackImpl& track) : track_(track) {}

    std::int32_t Notify(CISOBox& box, MediatorEvent event) override;
    void RegisterNode(CISOBox& box) override;

    CISOTrack* trackBox() const { return trak_; }
    const CISOTrackExtends* trackExtends() const { return trex_; }
    const std::vector<const CISOTrackFragment*>& trackFragments() const { return fragments_; }

private:
    ISOTrackImpl& track_;
    CISOTrack* trak_ = nullptr;
    const CISOTrackExtends* trex_ = nullptr;
    std::vector<const CISOTrackFragment*> fragments_;
};

/// The movie-level boxes: references to the ones that count (the last of a repeated box), the
/// fragments in file order, and the hand-over of track boxes and fragments to the tracks.
class CISOMovieMediator final : public CMediator {
public:
    explicit CISOMovieMediator(ISOMovieImpl& movie) : movie_(movie) {}

    std::int32_t Notify(CISOBox& box, MediatorEvent event) override;
    void RegisterNode(CISOBox& box) override;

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
