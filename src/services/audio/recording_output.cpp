#include "services/audio/recording_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <utility>

#include "common/audio/wave_writer.h"
#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "common/tools/format_duration.h"
#include "platform/file_sync.h"
#include "services/audio/dab_audio_decoder.h"

namespace ZTV {

namespace {

constexpr int kMaxNameBytes = 255; // a file name component on the usual file systems
constexpr int kSuffixReserve = 8;  // room for "-" and a counter
constexpr int kMaxSuffix = 9999;
// The bytes of one unit (a superframe of five logical frames at most 1152 bytes each), with room for a second.
constexpr qsizetype kSuperframeFrames = 5;
constexpr qsizetype kMaxLogicalFrameBytes = 1152;
constexpr qsizetype kMaxPendingRawBytes = 2 * kSuperframeFrames * kMaxLogicalFrameBytes;

qint64 monotonicMs()
{
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

QString translated(const char* text)
{
    return QCoreApplication::translate("ServiceAudio", text);
}

QString recordingExtension(int format, const QString& codecExtension)
{
    switch (format) {
    case RecordingWav:
        return QStringLiteral("wav");
    case RecordingMp4:
        return QStringLiteral("DAB+.mp4");
    default:
        return codecExtension.isEmpty() ? QStringLiteral("unknown") : codecExtension;
    }
}

} // namespace

QString cleanFileNamePart(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    static const QRegularExpression refused(QStringLiteral("[\\\\/:$?%*|\"<>\\x00-\\x1F\\x7F]"));
    QString result = text.trimmed();
    result.replace(whiteSpace, QStringLiteral("_"));
    result.replace(refused, QStringLiteral("_"));
    return result;
}

QString recordingFileBase(const QString& directory, const QDateTime& when, const QString& label,
                          const QString& description, const QString& extension)
{
    const QString date = when.toString(QStringLiteral("yyyy-MM-dd_HH.mm.ss"));
    QString name = cleanFileNamePart(label);
    const QString cleanDescription = cleanFileNamePart(description);
    if (!cleanDescription.isEmpty())
        name += QLatin1Char('-') + cleanDescription;
    const int fixedBytes = static_cast<int>((date + QLatin1Char('-') + QLatin1Char('.') + extension).toUtf8().size());
    const int budget = kMaxNameBytes - kSuffixReserve - fixedBytes;
    while (!name.isEmpty() && name.toUtf8().size() > budget)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return directory + date + QLatin1Char('-') + name;
}

RecordingOutput::RecordingOutput() : clock_(monotonicMs) {}

bool RecordingOutput::open(const QString& base, const QString& extension)
{
    close();
    const QString dotExtension = QLatin1Char('.') + extension;
    QString name = base + dotExtension;
    for (int counter = 2; counter <= kMaxSuffix + 1; ++counter) {
        file_.setFileName(name);
        // NewOnly: an existing recording is never opened, let alone truncated.
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (!QFileInfo::exists(name))
            return false;
        name = base + QLatin1Char('-') + QString::number(counter) + dotExtension;
    }
    return false;
}

void RecordingOutput::close()
{
    mp4_.finish();
    bool onDisk = true;
    if (const std::optional<std::uint64_t> end = mp4_.takeFileEnd()) {
        // The room kept for the movie box that it left goes; the journal only once the box is on the disk,
        // or a power cut soon after would leave a file that nothing can mend.
        onDisk = file_.resize(static_cast<qint64>(*end)) && Platform::syncFileData(file_.handle());
    }
    if (file_.isOpen())
        file_.close();
    if (onDisk)
        mp4_.removeFinishedJournal();
    else
        mp4_.keepFinishedJournal();
    syncedMs_ = -1;
}

bool RecordingOutput::createMovie()
{
    const Settings* settings = Settings::global();
    const QString journals = settings != nullptr ? Mp4Index::folderIn(settings->homePath()) : QString();
    return mp4_.create(file_, journals, file_.fileName());
}

bool RecordingOutput::writeMp4Units(DABplusDecoder* decoder, const DABplusStreamInfo& info)
{
    if (!mp4_.writeUnits(decoder, info))
        return false;
    keepOnDisk();
    return true;
}

void RecordingOutput::keepOnDisk()
{
    if (!file_.isOpen() || !clock_)
        return;
    const qint64 now = clock_();
    if (syncedMs_ >= 0 && now - syncedMs_ < kDiskSyncMs)
        return;
    if (syncedMs_ < 0) // a new file: its name too
        Platform::syncFolder(QFileInfo(file_.fileName()).absolutePath());
    Platform::syncFileData(file_.handle());
    mp4_.markDurable();
    syncedMs_ = now;
}

bool RecordingOutput::write(const QByteArray& bytes)
{
    if (!append(bytes))
        return false;
    keepOnDisk();
    return true;
}

bool RecordingOutput::append(const QByteArray& bytes)
{
    if (!file_.isOpen())
        return false;
    const qint64 before = file_.size();
    if (file_.write(bytes) == bytes.size())
        return true;
    file_.resize(before);
    return false;
}

bool RecordingOutput::writeWaveHeader(int sampleRate, int numChannels, int bitsPerSample)
{
    return write(makeWaveHeader(sampleRate, numChannels, static_cast<unsigned>(bitsPerSample)));
}

bool RecordingOutput::writeWaveFrame(const AudioFrame& frame, int numChannels)
{
    const QByteArray bytes =
        pcmToBytes(frame.samples.data(), static_cast<unsigned>(frame.sampleCount), numChannels, false);
    if (!append(bytes))
        return false;
    fixWaveHeader(&file_);
    keepOnDisk();
    return true;
}

AudioRecorder::AudioRecorder(Notify notify, Schedule schedule, Clock clock, WallClock wallClock)
    : settings_(Settings::global()), notify_(std::move(notify)), schedule_(std::move(schedule)),
      clock_(clock ? std::move(clock) : Clock(monotonicMs)),
      wallClock_(wallClock ? std::move(wallClock) : WallClock([] { return QDateTime::currentDateTime(); }))
{
    output_.setClock(clock_);
}

AudioRecorder::~AudioRecorder()
{
    closeRecordingOutput();
}

void AudioRecorder::checkEnd()
{
    if (settings_ == nullptr)
        return;
    const int limit = settings_->recordingTimelimit();
    if (manual_ && settings_->isAudioRecording() && limit != 0 && startMs_ >= 0 &&
        clock_() - startMs_ > qint64{limit} * 1000) {
        settings_->setIsAudioRecording(false);
        if (notify_)
            notify_(
                translated(QT_TRANSLATE_NOOP("ServiceAudio", "<b>Timelimit reached</b><br/>Manual recording has been "
                                                             "stopped<br/>(see settings, current timelimit: %1)"))
                    .arg(Common::Tools::formatDuration(limit)),
                QStringLiteral("info"), -1, true);
    }
    if (!settings_->isAudioRecording() && format_ != RecordingNone)
        endRecording();
}

void AudioRecorder::finish()
{
    if (format_ != RecordingNone)
        endRecording();
}

void AudioRecorder::endRecording()
{
    const int duration = startMs_ >= 0 ? static_cast<int>((clock_() - startMs_) / 1000) : 0;
    const bool started = std::exchange(started_, false);
    directory_.clear();
    closeRecordingOutput();
    pendingRaw_.clear();
    format_ = RecordingNone;
    if (started && manual_ && notify_)
        notify_(translated(QT_TRANSLATE_NOOP("ServiceAudio", "<b>Stopped manual recording</b><br/>%1 (duration: %2)"))
                    .arg(label_.toHtmlEscaped(), Common::Tools::formatDuration(duration)),
                QStringLiteral("recording-stop"), -1, true);
}

void AudioRecorder::openRecordingOutput(const DecodedStream& stream)
{
    openWithNextFrame(stream);
    ensureFile(stream);
}

void AudioRecorder::openWithNextFrame(const DecodedStream& stream)
{
    closeRecordingOutput();
    if (settings_ == nullptr || !settings_->isAudioRecording() || stream.audioType == kAudioTypeUnknown)
        return;
    format_ = settings_->recordingFormat(stream.audioType);
    directory_ = settings_->recordingDirectory();
    if (format_ != RecordingRaw)
        pendingRaw_.clear();
    fileWanted_ = true;
}

void AudioRecorder::streamChanged(const DecodedStream& stream)
{
    const bool sameFile =
        output_.isOpen() && settings_ != nullptr && settings_->isAudioRecording() && fileFormat_ == format_ &&
        stream.audioType == fileStream_.audioType && settings_->recordingFormat(stream.audioType) == format_ &&
        stream.fileExtension == fileStream_.fileExtension && stream.sampleRate == fileStream_.sampleRate &&
        stream.numChannels == fileStream_.numChannels && stream.frameSize == fileStream_.frameSize &&
        stream.bitsPerSample == fileStream_.bitsPerSample;
    if (!sameFile)
        openWithNextFrame(stream);
}

bool AudioRecorder::ensureFile(const DecodedStream& stream)
{
    if (output_.isOpen())
        return true;
    if (!std::exchange(fileWanted_, false))
        return false;
    return createFile(stream);
}

bool AudioRecorder::createFile(const DecodedStream& stream)
{
    QDir().mkpath(directory_);
    const QString description = schedule_.currentDescription ? schedule_.currentDescription() : QString();
    const QDateTime now = wallClock_();
    const QString extension = recordingExtension(format_, stream.fileExtension);
    if (!output_.open(recordingFileBase(directory_, now, label_, description, extension), extension)) {
        ZTV_LOG(LogError, LogAudioServices,
                QStringLiteral("ServiceAudio::openRecordingOutput() -> fatal error: could not open file for recording "
                               "output!"));
        ZTV_LOG(
            LogFatal, LogAudioServices,
            translated(QT_TRANSLATE_NOOP("ServiceAudio", "Fatal Error: Could not open file for recording output!")));
        format_ = RecordingNone;
        directory_.clear();
        pendingRaw_.clear();
        settings_->setIsAudioRecording(false);
        QCoreApplication::exit(-1);
        return false;
    }
    if (format_ == RecordingWav &&
        !output_.writeWaveHeader(stream.sampleRate, stream.numChannels, stream.bitsPerSample)) {
        writeFailed();
        return false;
    }
    if (format_ == RecordingMp4 && !output_.createMovie()) {
        writeFailed();
        return false;
    }
    if (!continuing_) {
        manual_ = !(schedule_.hasRecordingService && schedule_.hasRecordingService());
        if (manual_ && notify_)
            notify_(translated(QT_TRANSLATE_NOOP("ServiceAudio", "<b>Started manual recording</b><br/>%1:<br/>%2"))
                        .arg(QLocale().toString(now, QLocale::ShortFormat), label_.toHtmlEscaped()),
                    QStringLiteral("recording-start"), -1, true);
    }
    started_ = true;
    fileFormat_ = format_;
    fileStream_ = stream;
    startMs_ = clock_();
    if (recordingFlag_)
        recordingFlag_(true);
    return true;
}

void AudioRecorder::closeRecordingOutput()
{
    if (recordingFlag_ && output_.isOpen())
        recordingFlag_(false);
    startMs_ = -1;
    fileWanted_ = false;
    output_.close();
}

void AudioRecorder::writeRaw(const QByteArray& bytes, const DecodedStream& stream, bool startsUnit)
{
    if (settings_ == nullptr || bytes.isEmpty())
        return;
    const bool reopen =
        format_ != settings_->recordingFormat(stream.audioType) || directory_ != settings_->recordingDirectory();
    if (reopen) {
        if (!startsUnit)
            return;
        openWithNextFrame(stream);
    }
    if (output_.isOpen()) {
        if (!output_.write(bytes))
            writeFailed();
        return;
    }
    if (!fileWanted_ || format_ != RecordingRaw)
        return;
    if (startsUnit)
        pendingRaw_ = bytes;
    else if (!pendingRaw_.isEmpty())
        pendingRaw_ += bytes;
    if (pendingRaw_.size() > kMaxPendingRawBytes)
        pendingRaw_.clear(); // no frame came of that unit
}

void AudioRecorder::frameDecoded(const DecodedStream& stream)
{
    if (format_ != RecordingRaw || pendingRaw_.isEmpty())
        return;
    const QByteArray bytes = std::exchange(pendingRaw_, QByteArray());
    if (ensureFile(stream) && !output_.write(bytes))
        writeFailed();
}

void AudioRecorder::writeWav(const AudioFrame& frame, const DecodedStream& stream)
{
    if (settings_ == nullptr)
        return;
    if (format_ != RecordingWav || directory_ != settings_->recordingDirectory())
        openRecordingOutput(stream);
    if (!ensureFile(stream))
        return;
    if (output_.size() + 2 * qint64{frame.sampleCount} > maxWaveBytes_) {
        const qint64 started = startMs_;
        continuing_ = true;
        openRecordingOutput(stream);
        continuing_ = false;
        startMs_ = started; // the time limit counts from the first file
        if (!output_.isOpen())
            return;
    }
    if (!output_.writeWaveFrame(frame, stream.numChannels)) {
        fixWaveHeader(&output_.file()); // the sizes of what is in the file
        writeFailed();
    }
}

void AudioRecorder::writeMp4(DABplusDecoder* decoder, const DABplusStreamInfo* info, const DecodedStream& stream)
{
    // Only an MP4 recording of a known codec: any other would be reopened, and so cut short, on every frame.
    if (settings_ == nullptr || info == nullptr || stream.audioType == kAudioTypeUnknown ||
        !settings_->isAudioRecording() || settings_->recordingFormat(stream.audioType) != RecordingMp4)
        return;
    // A new file is created with the first frame that brings access units.
    const bool sameDirectory = directory_ == settings_->recordingDirectory();
    if ((!output_.isOpen() || format_ != RecordingMp4 || !sameDirectory) && !Mp4Recording::hasUnitsToWrite(decoder))
        return;
    if (format_ == RecordingMp4 && sameDirectory)
        ensureFile(stream); // one that a new stream configuration asked for
    if (format_ != RecordingMp4 || directory_ != settings_->recordingDirectory())
        openRecordingOutput(stream);
    // A stream that the open file's track does not describe goes on in a new file.
    if (output_.mp4().isOpen() && !output_.mp4().fits(*info) && Mp4Recording::hasUnitsToWrite(decoder))
        openRecordingOutput(stream);
    if (output_.mp4().isOpen() && !output_.writeMp4Units(decoder, *info))
        writeFailed();
}

void AudioRecorder::writeFailed()
{
    ZTV_LOG(LogError, LogAudioServices,
            QStringLiteral("ServiceAudio::handlePacket() -> error: could not write to recording file '%1'")
                .arg(output_.fileName()));
    closeRecordingOutput();
    format_ = RecordingNone;
    directory_.clear();
    started_ = false;
    pendingRaw_.clear();
    if (settings_ != nullptr)
        settings_->setIsAudioRecording(false);
    if (notify_)
        notify_(QCoreApplication::translate(
                    "App", "<b>Recording</b><br/>Recording has been stopped due to lack of free space/write error"),
                QStringLiteral("warning"), -1, true);
}

} // namespace ZTV
