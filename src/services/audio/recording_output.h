#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>

#include "common/audio/audio_frame.h"
#include "services/audio/dab_audio_decoder.h"
#include "services/audio/mp4_recording.h"

namespace ZTV {

class Settings;

/// Recording formats of the settings.
enum RecordingFormat : int { RecordingNone = -1, RecordingRaw = 0, RecordingWav = 1, RecordingMp4 = 2 };

/// A label or description as a part of a file name: trimmed, white space runs as "_", and the characters
/// that file systems refuse (and control characters) as "_".
QString cleanFileNamePart(const QString& text);

/// The name of a recording without its extension: directory + date ("yyyy-MM-dd_HH.mm.ss") + "-" + label +
/// ("-" + description), shortened so that the name with "." + extension fits a file system's 255 bytes even
/// with a suffix.
QString recordingFileBase(const QString& directory, const QDateTime& when, const QString& label,
                          const QString& description, const QString& extension);

/// One recording file. It never replaces an existing file: a name that is taken gets "-2", "-3", ... before
/// its extension. Writes go straight to the file, so a full disk shows at the write that failed, and every
/// kDiskSyncMs the file's data is waited for on the disk, so that a power cut costs no more than that.
class RecordingOutput {
public:
    /// Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;
    static constexpr qint64 kDiskSyncMs = 2000;

    RecordingOutput();
    ~RecordingOutput() { close(); }
    RecordingOutput(const RecordingOutput&) = delete;
    RecordingOutput& operator=(const RecordingOutput&) = delete;

    /// Creates the file base + "." + extension, or with the first free suffix after the base.
    bool open(const QString& base, const QString& extension);
    /// Finishes an MP4 movie first, so that the file is complete when it closes.
    void close();
    bool isOpen() const { return file_.isOpen(); }
    QString fileName() const { return file_.fileName(); }
    qint64 size() const { return file_.size(); }

    /// Appends bytes; false when the file took fewer, which are then cut off again.
    bool write(const QByteArray& bytes);
    /// A WAV header for the stream, its sizes patched after each frame.
    bool writeWaveHeader(int sampleRate, int numChannels, int bitsPerSample);
    bool writeWaveFrame(const AudioFrame& frame, int numChannels);

    /// Starts the MP4 movie of an open file, journalled in the data folder.
    bool createMovie();
    /// The access units of the decoder's current superframe or Layer II frame (Mp4Recording::writeUnits).
    bool writeMp4Units(DABplusDecoder* decoder, const DABplusStreamInfo& info);
    Mp4Recording& mp4() { return mp4_; }

    QFile& file() { return file_; }
    void setClock(Clock clock) { clock_ = std::move(clock); }

private:
    /// Appends bytes; false when the file took fewer, which are then cut off again.
    bool append(const QByteArray& bytes);
    /// Every kDiskSyncMs: the file's data to the disk, then the mark of it in an MP4 journal.
    void keepOnDisk();

    QFileMp4 file_;
    Mp4Recording mp4_; ///< on file_
    Clock clock_;
    qint64 syncedMs_ = -1; ///< of clock_; -1 until the first write of the file
};

/// The recording of one audio service: which file is open in which format, manual or scheduled, the
/// notices around it and the time limit. A file is created only with the first decoded frame it gets, so a
/// recording that ends before its first frame leaves no file. Runs under the audio service's mutex on the stick
/// callback thread, and from stop and the destructor of the service.
class AudioRecorder {
public:
    /// A notification for the pages: text, type, duration in seconds (-1 until dismissed), clickable.
    using Notify = std::function<void(const QString&, const QString&, int, bool)>;
    /// What the scheduler says: a scheduled recording runs, and its description.
    struct Schedule {
        std::function<bool()> hasRecordingService;
        std::function<QString()> currentDescription;
    };
    /// Milliseconds of a monotonic clock, and the wall clock for file names.
    using Clock = std::function<qint64()>;
    using WallClock = std::function<QDateTime()>;

    /// A WAV file goes on in a new file before its 32-bit size fields would wrap.
    static constexpr qint64 kMaxWaveBytes = 0xFFFFFFFFLL - 0x100000;

    AudioRecorder(Notify notify, Schedule schedule, Clock clock = {}, WallClock wallClock = {});
    ~AudioRecorder();

    void setLabel(const QString& label) { label_ = label; }
    /// Told when a file opens and closes (the service's recording flag).
    void setRecordingFlag(std::function<void(bool)> flag) { recordingFlag_ = std::move(flag); }
    void setMaxWaveBytes(qint64 bytes) { maxWaveBytes_ = bytes; }

    /// The time limit of a manual recording and the end of a recording once the setting is off; every
    /// packet, and whenever the service stops or goes.
    void checkEnd();
    /// Closes an open recording as ended (notice for a manual one), whatever the setting says.
    void finish();

    /// Closes the current file and opens a new one when recording is on and the audio type known.
    void openRecordingOutput(const DecodedStream& stream);
    /// The same, but the new file is created with the next decoded frame written, so that a recording that ends
    /// before it leaves no file.
    void openWithNextFrame(const DecodedStream& stream);
    /// A new stream configuration from the decoder: the recording goes on in a new file when what its file is
    /// made for changes (codec, sample rate, channels, frame size), an MP4 file also when its track does not
    /// describe the new stream (writeMp4); a resynchronisation or a reconfiguration that changes none of them
    /// keeps the file.
    void streamChanged(const DecodedStream& stream);
    void closeRecordingOutput();

    /// The raw bytes of a frame: reopens first when the format or directory setting changed. A raw file holds
    /// the superframes or Layer II frames as received, whole: it begins with bytes that start one (startsUnit).
    /// Until its file exists, the bytes of the unit under way are held for its decoded frame.
    void writeRaw(const QByteArray& bytes, const DecodedStream& stream, bool startsUnit);
    /// Every decoded frame while recording raw: the file opens with the frame, holding the bytes of its unit.
    void frameDecoded(const DecodedStream& stream);
    /// A decoded frame of a WAV recording.
    void writeWav(const AudioFrame& frame, const DecodedStream& stream);
    /// The MP4 step for a decoded frame: when MP4 is this audio type's format, the access units of the
    /// decoder's current superframe or Layer II frame, in a new file when the open file's track does not describe
    /// the stream.
    void writeMp4(DABplusDecoder* decoder, const DABplusStreamInfo* info, const DecodedStream& stream);

    int format() const { return format_; }
    QString directory() const { return directory_; }
    bool isManual() const { return manual_; }
    QString fileName() const { return output_.fileName(); }
    RecordingOutput& output() { return output_; }

private:
    void writeFailed();
    void endRecording();
    /// Creates the file that openRecordingOutput asked for; true when a file is open.
    bool ensureFile(const DecodedStream& stream);
    bool createFile(const DecodedStream& stream);

    Settings* settings_;
    Notify notify_;
    Schedule schedule_;
    Clock clock_;
    WallClock wallClock_;
    std::function<void(bool)> recordingFlag_;
    QString label_;
    qint64 maxWaveBytes_ = kMaxWaveBytes;

    RecordingOutput output_;
    int format_ = RecordingNone;
    bool manual_ = true;
    bool continuing_ = false;        ///< a WAV recording goes on in a further file
    bool fileWanted_ = false;        ///< recording on: the next decoded frame creates the file
    bool started_ = false;           ///< a file of this recording was created (and, when manual, announced)
    QByteArray pendingRaw_;          ///< a raw recording without its file yet: the bytes of the unit under way
    int fileFormat_ = RecordingNone; ///< of the open file, with the stream it was made for
    DecodedStream fileStream_;
    qint64 startMs_ = -1; ///< of clock_; -1 while no recording is open
    QString directory_;
};

} // namespace ZTV
