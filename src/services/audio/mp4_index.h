#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "ptxisoff/iso_params.h"

namespace ZTV {

/// The journal of an MP4 recording under way. The movie box of a recording is written only when it is
/// finished; until then its journal, a small file in the data folder, lists what the recording file holds:
/// the tracks with their sample descriptions and every chunk of samples once its bytes are in the file,
/// with marks of how far the file's data is on the disk. The next start writes the movie box of a recording
/// that a kill, a crash or a power cut interrupted from its journal (InterruptedRecordings); a finished
/// recording removes its journal.
///
/// Each record is one write with a checksum of its own, so a journal cut off anywhere reads as far as its
/// last whole record. The journal's writes fail quietly: the recording goes on and what was journalled
/// before stays readable.
class Mp4Index {
public:
    struct Sample {
        std::uint32_t size = 0;
        std::uint32_t duration = 0; ///< in the track's media time scale (its sample rate)
    };
    /// Samples of one track that lie one after another in the file from offset on.
    struct Chunk {
        std::uint32_t track = 0; ///< index in the order the tracks were added
        std::uint64_t offset = 0;
        std::vector<Sample> samples;
    };
    /// A journal as far as its records are whole.
    struct Contents {
        QString recording;            ///< the recording file, absolute
        QByteArray bootId;            ///< of the system that wrote it
        std::uint64_t dataStart = 0;  ///< where the first sample goes: after "ftyp", "wide" and the "mdat" header
        std::uint64_t durableEnd = 0; ///< the file's data up to here was on the disk at the last mark
        std::vector<ISOSampleDescriptionParams> tracks;
        std::vector<Chunk> chunks;
    };

    /// The folder of the journals in the data folder.
    static QString folderIn(const QString& dataFolder);
    /// Reads a journal; nothing when it is not one.
    static std::optional<Contents> read(const QString& path);

    Mp4Index() = default;
    Mp4Index(const Mp4Index&) = delete;
    Mp4Index& operator=(const Mp4Index&) = delete;
    ~Mp4Index() { close(); }

    /// Starts the journal of a recording in the folder; false when it cannot be written.
    bool create(const QString& folder, const QString& recording, std::uint64_t dataStart, const QByteArray& bootId);
    bool isOpen() const { return file_.isOpen(); }
    QString fileName() const { return file_.fileName(); }

    /// The next track of the movie.
    void addTrack(const ISOSampleDescriptionParams& params);
    /// Samples whose bytes are in the recording file.
    void addChunk(const Chunk& chunk);
    /// The recording file's data up to dataEnd is on the disk: the mark follows it there.
    void markDurable(std::uint64_t dataEnd);

    /// Stops journalling and keeps the journal, for a recording whose movie box could not be written.
    void close();
    /// Stops journalling and deletes the journal: the recording is finished.
    void remove();

private:
    void append(std::uint8_t type, const QByteArray& payload);

    QFile file_;
    bool failed_ = false; ///< a write fell short: nothing more is journalled
};

} // namespace ZTV
