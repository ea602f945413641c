#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "services/audio/mp4_index.h"

namespace ZTV {

/// The MP4 recordings that a kill, a crash or a power cut interrupted before their movie box was written,
/// mended at start-up from their journals (Mp4Index): each gets the movie box of the samples its journal
/// lists, written by the ISO media library as finishing the recording would have, and then plays with its
/// audio up to the last chunk that reached the file. After a power cut (the system was booted since) only
/// the chunks that were on the disk at the journal's last mark count.
class InterruptedRecordings {
public:
    /// What mending one recording came to.
    struct Result {
        enum Outcome {
            Mended,       ///< the movie box is written
            PlaysAlready, ///< it has a movie box: left as it is
            Gone,         ///< the file was deleted: the journal goes
            Unreachable,  ///< its folder is missing (a drive not mounted) or it cannot be written: tried again
            Foreign,      ///< the file does not start as the journal says: left as it is
        } outcome = Gone;
        double seconds = 0; ///< of audio in the mended file
        std::uint64_t samples = 0;
    };

    /// Mends every journalled recording of the data folder and logs each; the journals of the recordings
    /// that play now, or are gone, are deleted. The number of recordings mended.
    static int mendAll(const QString& dataFolder);

    /// Mends one recording from its journal; bootId is the running system's.
    static Result mend(const Mp4Index::Contents& journal, const QByteArray& bootId);
};

} // namespace ZTV
