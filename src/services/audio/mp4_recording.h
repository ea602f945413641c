#pragma once

#include <QFile>

#include <cstdint>
#include <memory>
#include <optional>

#include "ptxisoff/iso_movie.h"
#include "ptxisoff/iso_stream.h"
#include "services/audio/mp4_index.h"

struct DABplusDecoder;
struct DABplusStreamInfo;

namespace ZTV {

/// The recording file, which is also the stream of an MP4 movie. Each operation answers what the file
/// operation answers; the file owns none of the movie's objects.
class QFileMp4 : public QFile, public ISOGenericStream {
public:
    std::uint64_t GetSize() override;
    std::uint64_t GetPosition() override;
    bool Seek(std::uint64_t position) override;
    std::int32_t Read(std::uint32_t length, std::uint8_t* buffer) override;
    std::int32_t Write(std::uint32_t length, const std::uint8_t* buffer) override;
};

/// The stream a movie writes through: it keeps room allocated behind the media data for the movie box, so that
/// a disk that fills up still takes the movie box of what was written. Sample data stops where the room would
/// shrink below what is reserved; once released, the room takes the movie box. Behind the end, the target holds
/// the zeros of the unused room.
class ReservedStream : public ISOGenericStream {
public:
    void attach(ISOGenericStream& target);
    void detach() { target_ = nullptr; }
    bool isAttached() const { return target_ != nullptr; }
    /// Keeps at least that many bytes allocated behind the data.
    void setReserve(std::uint64_t bytes) { reserve_ = bytes; }
    /// The movie box may use the room.
    void release() { released_ = true; }
    /// The end of the data written through the stream.
    std::uint64_t end() const { return end_; }

    std::uint64_t GetSize() override { return end_; }
    std::uint64_t GetPosition() override;
    bool Seek(std::uint64_t position) override;
    std::int32_t Read(std::uint32_t length, std::uint8_t* buffer) override;
    std::int32_t Write(std::uint32_t length, const std::uint8_t* buffer) override;

private:
    /// Grows the room to at least that end of the target, with a step to spare; stops where the target does.
    void grow(std::uint64_t wanted);

    ISOGenericStream* target_ = nullptr;
    std::uint64_t end_ = 0;       ///< of the data
    std::uint64_t allocated_ = 0; ///< of the target: the data and the room behind it
    std::uint64_t reserve_ = 0;
    bool released_ = false;
};

/// The MP4 form of a recording: the undecoded access units in an ISO base media file whose media data goes
/// straight to the stream and whose movie box follows it when the recording is finished. One MPEG-4 audio
/// track per decoder configuration: DAB+ as AAC with its AudioSpecificConfig, Layer II as MPEG-1 or MPEG-2
/// audio without decoder-specific information.
///
/// The movie box is written when the recording is finished. With a journal folder, a journal (Mp4Index) lists
/// every chunk of samples once it is in the file, so that an interrupted recording can be mended; a finished
/// one deletes it.
///
/// Runs on the stick callback thread under the audio service's mutex; no library exception leaves it.
class Mp4Recording {
public:
    Mp4Recording() = default;
    Mp4Recording(const Mp4Recording&) = delete;
    Mp4Recording& operator=(const Mp4Recording&) = delete;
    /// A movie still open is finished, so the file is complete before the stream closes.
    ~Mp4Recording();

    /// Starts the movie on the stream, which must outlive it; false when its first boxes could not be written.
    /// With a journal folder, the movie is journalled there as the recording file named.
    bool create(ISOGenericStream& stream, const QString& journalFolder = {}, const QString& recording = {});
    bool isOpen() const { return movie_ != nullptr; }

    /// Writes the access units of the decoder's current superframe (or Layer II frame) right after its first
    /// unit was decoded, and nothing at any other call. False when the data could not be written: the movie is
    /// then finished with what was written before and released.
    bool writeUnits(DABplusDecoder* decoder, const DABplusStreamInfo& info);
    /// True when writeUnits would write access units now.
    static bool hasUnitsToWrite(DABplusDecoder* decoder);
    /// True when the movie can take the stream's access units into its track: it has none yet, or its track's
    /// sample description is the stream's.
    bool fits(const DABplusStreamInfo& info) const { return writer_ == nullptr || describes(info); }

    /// Writes the movie box after the media data and releases the movie; false when that failed (the movie
    /// is released all the same). True without a movie.
    bool finish();

    /// Once after each movie, finished or not: the end of the file as the movie wrote it. The stream may hold
    /// unused room behind it, for its owner to cut off.
    std::optional<std::uint64_t> takeFileEnd();

    /// After the file has been cut to the end of a finished movie and is on the disk: its journal is deleted.
    void removeFinishedJournal();
    /// When the finished movie could not be forced to the disk: its journal stays for the next start, which
    /// leaves a file that plays alone and mends one that a power cut left without its movie box.
    void keepFinishedJournal();
    /// The stream's data written so far is on the disk: the journal marks it.
    void markDurable();
    /// The journal of the open movie; closed without one.
    const Mp4Index& journal() const { return journal_; }

private:
    struct MovieRelease {
        void operator()(ISOMovie* movie) const { ISOMovie_Release(movie); }
    };

    static ISOSampleDescriptionParams describe(const DABplusStreamInfo& info);
    /// The current track's sample description fits the stream.
    bool describes(const DABplusStreamInfo& info) const;
    bool startTrack(const DABplusStreamInfo& info, std::int32_t configurationCounter);
    /// Room for the movie box with one more sample of that size, and for the samples the writer holds back.
    void reserveFor(std::uint32_t length);
    /// Journals the samples the writer holds back once their chunk has reached the stream at offset.
    void journalChunk(std::uint64_t offset);

    ReservedStream stream_;
    std::uint64_t samples_ = 0;
    std::uint32_t largestSample_ = 0;
    int configurationId_ = -1; ///< the access-unit table's configuration counter of the current track
    std::unique_ptr<ISOMovie, MovieRelease> movie_;
    ISOTrack* track_ = nullptr;        ///< of movie_
    ISOTrackWriter* writer_ = nullptr; ///< of track_
    ISOSampleDescriptionParams description_;
    Mp4Index journal_;
    bool journalOfFinishedMovie_ = false;
    std::vector<Mp4Index::Sample> heldBack_; ///< samples of the current track not yet in the stream
};

} // namespace ZTV
