#pragma once

#include <memory>
#include <vector>

#include "box_reader.h"
#include "media_data.h"
#include "mediator.h"
#include "movie_parser.h"
#include "ptxisoff/iso_movie.h"
#include "track.h"

/// A movie opened for reading (modes 0, 1) or created for writing (modes 2, 3, 4).
class ISOMovieImpl : public ISOMovie {
public:
    ISOMovieImpl(ISOGenericStream& stream, int mode);
    ~ISOMovieImpl() override;

    /// Opens or creates the movie; false or a CISOException on failure.
    bool open(const std::vector<std::uint32_t>* brands);

    std::int32_t GetTrackCount() override { return std::int32_t(tracks_.size()); }
    ISOTrack* GetTrack(std::uint32_t index) override;
    std::uint32_t GetTimeScale() override { return movie().header().timeScale; }
    std::uint64_t GetDuration() override { return movie().header().duration; }
    bool GetProfileLevels(std::uint8_t& od, std::uint8_t& scene, std::uint8_t& audio, std::uint8_t& visual,
                          std::uint8_t& graphics) override;
    std::int32_t GetSceneDescriptionTrackID() override { return trackIdOfType(400); }
    std::int32_t GetObjectDescriptorTrackID() override { return trackIdOfType(300); }
    std::int32_t GetReservedValue() override { return 0; }
    std::int32_t GetUserData(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& length,
                             std::uint32_t type) override;
    std::int32_t GetUserDataList(std::vector<ISOUserDataEntry>& list) override;
    const std::uint8_t* GetCopyright(std::uint32_t& length) override;
    void GetXML(const char*& text, std::uint32_t& length) override;
    std::unique_ptr<ISOBoxNode> GetBoxTree() override;
    bool GetTrackSequence(std::vector<std::uint32_t>& indices, std::int32_t type) override;
    ISOTrack* AddTrack(std::uint32_t id) override;
    std::int32_t Finish() override;
    void CreateIOD(std::uint8_t od, std::uint8_t scene, std::uint8_t audio, std::uint8_t visual,
                   std::uint8_t graphics) override;
    void SetMajorBrand(std::uint32_t brand, std::uint32_t minorVersion) override;
    void AddCompatibleBrand(std::uint32_t brand) override;
    void AddIODTrackID(std::uint32_t id) override;
    std::int32_t SetFreeSpaceData(const std::uint8_t* data, std::uint32_t length) override;
    std::int32_t AddUserData(const std::uint8_t* data, std::uint32_t length, std::uint32_t type) override;
    std::int32_t SetCopyrightData(const std::uint8_t* data, std::uint32_t length) override;
    void StartFragment() override;
    std::int32_t WriteFragment() override;
    bool AddTrackSequence(std::vector<std::uint32_t> ids) override;

    /// Rewrites an access unit of an object-descriptor track with the ES descriptors that its
    /// "mpod" references name.
    std::vector<std::uint8_t> rewriteODAccessUnit(ISOTrack& odTrack, std::span<const std::uint8_t> unit);

    /// The dumps of the "trex" boxes of the movie box and of the "moof" boxes read.
    void dumpFragments(std::ostream& out);

    /// A movie box has been met while reading: the tracks of an earlier one no longer count.
    void movieBoxMet();
    /// A track box has been read: its track object.
    ISOTrackImpl& trackMet(CISOTrack& trak);
    CISOMovieMediator& mediator() { return mediator_; }

private:
    bool writing() const { return mode_ >= kISOWriteSpooled; }
    ISOTrackImpl* trackById(std::uint32_t id);
    std::int32_t trackIdOfType(std::int32_t type);
    void finish();
    /// The first part of finishing, done once: pending samples, tables, durations, chunk offsets.
    void completeTables();
    /// Size of "ftyp", "moov" and the optional "free" box.
    std::uint64_t headerSize();
    /// Back to where finishing writes, after an attempt that wrote part of it.
    void seekForRetry();
    /// Mode 3: "moov" (and "free") after the data, and the patched "mdat" size.
    void writeDirectEnd();
    /// Modes 2 and 4: "ftyp", "moov", "free", "mdat" and the spooled data.
    void writeSpooledFile();
    void writeFragment();
    /// Writes bytes to the stream at the write position; throws code 3 on a short write.
    void emit(const std::vector<std::uint8_t>& bytes);
    /// Mode 4: the track, movie and "mehd" durations that the samples in "moov" and the given
    /// durations of the fragments' samples make (media time scale, one per track).
    void setFragmentedDurations(const std::vector<std::uint64_t>& fragmentDurations);
    /// Mode 4: writes "moov" again where it stands, with the durations of the fragments written.
    void rewriteMovieBox();
    /// Copies the spooled data to the stream after the header written so far.
    void copySpool(SpoolFile& spool);
    /// The movie box that counts: the last one read, or the one being written.
    CISOMovie& movie() { return *mediator_.movieBox(); }

    ISOGenericStream& stream_;
    int mode_;
    std::unique_ptr<SourceStream> source_;
    CISOMovieMediator mediator_;
    TopLevelBoxes file_;
    std::vector<std::unique_ptr<ISOTrackImpl>> tracks_;
    std::vector<std::unique_ptr<ISOTrackImpl>> retiredTracks_; ///< of an earlier movie box
    std::unique_ptr<MediaData> media_;
    std::uint64_t writePosition_ = 0; ///< where the next bytes go in the stream
    bool finished_ = false;           ///< the file header (and in mode 3 the movie box) is in the stream
    bool tablesCompleted_ = false;    ///< finishing has begun: no more tracks
    std::uint64_t finishStart_ = 0;   ///< where finishing writes: the stream start (modes 2, 4), the data end (3)
    bool finishTried_ = false;        ///< finishing has written to the stream before
    std::uint64_t headerSize_ = 0;    ///< modes 2 and 4: the header size the chunk offsets count with
    bool hasPendingCopyright_ = false;
    std::vector<std::uint8_t> pendingCopyright_;
    std::vector<std::uint8_t> copyrightOut_;
    bool copyrightRead_ = false;
    std::vector<bool> userDataRead_;
    std::vector<std::vector<std::uint32_t>> sequences_;
    std::uint32_t fragmentCount_ = 0;
    std::unique_ptr<CISOMovieFragment> fragment_;
    std::vector<std::uint64_t> fragmentDurations_; ///< per track: its samples in written fragments
    std::uint64_t movieBoxPosition_ = 0;
    std::uint64_t movieBoxSize_ = 0;
};
