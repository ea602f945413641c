#include "services/audio/mp4_recording.h"

#include <QString>

#include <algorithm>

#include "common/log/logger.h"
#include "dabplus/dabplus_decoder.h"
#include "platform/file_sync.h"

namespace ZTV {

namespace {

// objectTypeIndication of the decoder configuration (ISO/IEC 14496-1, 7.2.6.6.2).
constexpr std::uint8_t kObjectTypeMpeg4Audio = 0x40;
constexpr std::uint8_t kObjectTypeMpeg2Audio = 0x69; // Layer II at 24 kHz (ISO/IEC 13818-3)
constexpr std::uint8_t kObjectTypeMpeg1Audio = 0x6B; // Layer II at 48 kHz (ISO/IEC 11172-3)
constexpr int kLayer2LowSampleRate = 24000;

// Room kept for the movie box: its fixed boxes, a track's boxes, and per sample its size entry with a share
// of a chunk offset, with a margin. The track writer holds back up to kChunkSamples samples, which reach the
// file with the movie box.
constexpr std::uint64_t kMovieBoxBytes = 4096;
constexpr std::uint64_t kTrackBoxBytes = 2048;
constexpr std::uint64_t kSampleTableBytes = 8;
constexpr std::uint64_t kChunkSamples = 20;
constexpr std::uint64_t kGrowStep = 64 * 1024;

void logLibraryError(const char* operation, const CISOException& error)
{
    ZTV_LOG(LogError, LogAudioServices,
            QStringLiteral("ServiceAudio::handlePacket() -> MP4 recording: %1 failed (error %2)")
                .arg(QLatin1String(operation))
                .arg(error.code));
}

} // namespace

std::uint64_t QFileMp4::GetSize()
{
    return static_cast<std::uint64_t>(size());
}

std::uint64_t QFileMp4::GetPosition()
{
    return static_cast<std::uint64_t>(pos());
}

bool QFileMp4::Seek(std::uint64_t position)
{
    return seek(static_cast<qint64>(position));
}

std::int32_t QFileMp4::Read(std::uint32_t length, std::uint8_t* buffer)
{
    return static_cast<std::int32_t>(read(reinterpret_cast<char*>(buffer), length));
}

std::int32_t QFileMp4::Write(std::uint32_t length, const std::uint8_t* buffer)
{
    return static_cast<std::int32_t>(write(reinterpret_cast<const char*>(buffer), length));
}

void ReservedStream::attach(ISOGenericStream& target)
{
    target_ = &target;
    end_ = allocated_ = target.GetSize();
    reserve_ = 0;
    released_ = false;
}

std::uint64_t ReservedStream::GetPosition()
{
    return target_->GetPosition();
}

bool ReservedStream::Seek(std::uint64_t position)
{
    return position <= allocated_ && target_->Seek(position);
}

std::int32_t ReservedStream::Read(std::uint32_t length, std::uint8_t* buffer)
{
    return target_->Read(length, buffer);
}

std::int32_t ReservedStream::Write(std::uint32_t length, const std::uint8_t* buffer)
{
    const std::uint64_t position = target_->GetPosition();
    std::uint64_t allowed = length;
    if (!released_) {
        grow(position + length + reserve_);
        const std::uint64_t limit = allocated_ > reserve_ ? allocated_ - reserve_ : 0;
        allowed = position < limit ? std::min<std::uint64_t>(length, limit - position) : 0;
    }
    const std::int32_t written = allowed > 0 ? target_->Write(static_cast<std::uint32_t>(allowed), buffer) : 0;
    const std::uint64_t done = written > 0 ? static_cast<std::uint64_t>(written) : 0;
    end_ = std::max(end_, position + done);
    allocated_ = std::max(allocated_, end_);
    return static_cast<std::int32_t>(done);
}

void ReservedStream::grow(std::uint64_t wanted)
{
    if (allocated_ >= wanted)
        return;
    const std::uint64_t position = target_->GetPosition();
    if (!target_->Seek(allocated_))
        return;
    static const std::uint8_t kZeros[4096] = {};
    const std::uint64_t goal = wanted + kGrowStep;
    while (allocated_ < goal) {
        const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(sizeof(kZeros), goal - allocated_));
        const std::int32_t n = target_->Write(piece, kZeros);
        if (n > 0)
            allocated_ += static_cast<std::uint64_t>(n);
        if (n < static_cast<std::int32_t>(piece))
            break; // the disk is full: what was allocated stays
    }
    target_->Seek(position);
}

Mp4Recording::~Mp4Recording()
{
    finish();
    removeFinishedJournal();
}

void Mp4Recording::removeFinishedJournal()
{
    if (journalOfFinishedMovie_)
        journal_.remove();
    journalOfFinishedMovie_ = false;
}

void Mp4Recording::keepFinishedJournal()
{
    if (journalOfFinishedMovie_)
        journal_.close();
    journalOfFinishedMovie_ = false;
}

bool Mp4Recording::create(ISOGenericStream& stream, const QString& journalFolder, const QString& recording)
{
    finish();
    removeFinishedJournal();
    stream_.attach(stream);
    samples_ = 0;
    largestSample_ = 0;
    heldBack_.clear();
    stream_.setReserve(kMovieBoxBytes);
    // Mode 3: the media data goes straight to the stream, the movie box follows it at the end.
    movie_.reset(ISOMovie_Create(&stream_, kISOWriteDirect, nullptr));
    if (!movie_)
        return false;
    if (!journalFolder.isEmpty() && !journal_.create(journalFolder, recording, stream_.end(), Platform::bootId()))
        ZTV_LOG(LogWarning, LogAudioServices,
                QStringLiteral("ServiceAudio::openRecordingOutput() -> warning: no journal for the MP4 recording '%1' "
                               "in '%2': it cannot be mended should the program end without finishing it")
                    .arg(recording, journalFolder));
    return true;
}

ISOSampleDescriptionParams Mp4Recording::describe(const DABplusStreamInfo& info)
{
    ISOSampleDescriptionParams params;
    params.type = kISOTypeMP4Audio;
    params.averageBitrate = info.bitRate;
    params.maximumBitrate = info.bitRate;
    params.sampleRate = info.sampleRate;
    if (info.mode == kDABplusModeLayer2) {
        // Layer II frames need no decoder-specific information, only the audio object type.
        params.objectTypeIndication =
            info.sampleRate == kLayer2LowSampleRate ? kObjectTypeMpeg2Audio : kObjectTypeMpeg1Audio;
    } else {
        params.objectTypeIndication = kObjectTypeMpeg4Audio;
        const int length = std::clamp<int>(info.configurationLength, 0, sizeof(info.configuration));
        params.decoderConfig.assign(info.configuration, info.configuration + length);
    }
    return params;
}

bool Mp4Recording::startTrack(const DABplusStreamInfo& info, std::int32_t configurationCounter)
{
    ISOSampleDescriptionParams params = describe(info);
    ISOTrack* track = movie_->AddTrack(0);
    if (track == nullptr)
        return false; // the next superframe tries again
    track->AddSampleDescription(&params);
    journal_.addTrack(params);
    heldBack_.clear(); // the samples the last track holds back reach the file only with the movie box
    track_ = track;
    writer_ = track->GetWriter();
    description_ = std::move(params);
    configurationId_ = configurationCounter;
    if (writer_ == nullptr)
        return false;
    writer_->SetMaxSamplesPerChunk(static_cast<std::uint32_t>(kChunkSamples));
    return true;
}

bool Mp4Recording::writeUnits(DABplusDecoder* decoder, const DABplusStreamInfo& info)
{
    if (!movie_ || decoder == nullptr)
        return true;
    const DABplusAUTable* table = nullptr;
    std::int32_t decoded = 0;
    // Right after the first unit: each superframe, and each Layer II frame, is written once.
    if (DABplusDecoder_GetAUTable(decoder, &table, &decoded) != kDABplusOk || table == nullptr || decoded != 1)
        return true;
    try {
        if (writer_ != nullptr && table->configurationCounter != configurationId_ && describes(info))
            configurationId_ = table->configurationCounter; // found again as it was: the track goes on
        if ((writer_ == nullptr || table->configurationCounter != configurationId_) &&
            !startTrack(info, table->configurationCounter))
            return true;
        const int count = std::clamp<int>(table->count, 0, kDABplusMaxAus);
        const auto duration = static_cast<std::uint32_t>(std::max(info.frameLength, 0));
        for (int i = 0; i < count; ++i) {
            if (table->length[i] <= 0 || table->au[i] == nullptr)
                continue;
            const auto length = static_cast<std::uint32_t>(table->length[i]);
            reserveFor(length);
            const std::uint64_t before = stream_.end();
            heldBack_.push_back({length, duration});
            writer_->WriteSample(table->au[i], length, duration, 0, 0, nullptr);
            ++samples_;
            if (stream_.end() != before)
                journalChunk(before);
        }
        return true;
    } catch (const CISOException& error) {
        // The sample tables list only what reached the file; the movie box is tried all the same.
        logLibraryError("writing access units", error);
        finish();
        return false;
    }
}

bool Mp4Recording::hasUnitsToWrite(DABplusDecoder* decoder)
{
    const DABplusAUTable* table = nullptr;
    std::int32_t decoded = 0;
    if (decoder == nullptr || DABplusDecoder_GetAUTable(decoder, &table, &decoded) != kDABplusOk || table == nullptr ||
        decoded != 1)
        return false;
    const int count = std::clamp<int>(table->count, 0, kDABplusMaxAus);
    for (int i = 0; i < count; ++i) {
        if (table->length[i] > 0 && table->au[i] != nullptr)
            return true;
    }
    return false;
}

bool Mp4Recording::describes(const DABplusStreamInfo& info) const
{
    const ISOSampleDescriptionParams params = describe(info);
    // A Layer II stream's bit rate is its header's. A DAB+ stream's is measured from the length of each unit and
    // changes from superframe to superframe: its AudioSpecificConfig describes it.
    const bool sameBitRate = info.mode != kDABplusModeLayer2 || params.averageBitrate == description_.averageBitrate;
    return params.objectTypeIndication == description_.objectTypeIndication &&
           params.sampleRate == description_.sampleRate && sameBitRate &&
           params.decoderConfig == description_.decoderConfig;
}

std::optional<std::uint64_t> Mp4Recording::takeFileEnd()
{
    if (movie_ || !stream_.isAttached())
        return std::nullopt;
    stream_.detach();
    return stream_.end();
}

void Mp4Recording::journalChunk(std::uint64_t offset)
{
    std::uint64_t bytes = 0;
    for (const Mp4Index::Sample& sample : heldBack_)
        bytes += sample.size;
    // The writer writes the samples it holds back as one chunk; anything else is not journalled.
    if (offset + bytes == stream_.end() && movie_->GetTrackCount() > 0)
        journal_.addChunk({static_cast<std::uint32_t>(movie_->GetTrackCount() - 1), offset, heldBack_});
    heldBack_.clear();
}

void Mp4Recording::markDurable()
{
    if (movie_)
        journal_.markDurable(stream_.end());
}

void Mp4Recording::reserveFor(std::uint32_t length)
{
    largestSample_ = std::max(largestSample_, length);
    const auto tracks = static_cast<std::uint64_t>(std::max(movie_->GetTrackCount(), 1));
    stream_.setReserve(kMovieBoxBytes + tracks * kTrackBoxBytes + (samples_ + 1) * kSampleTableBytes +
                       kChunkSamples * largestSample_);
}

bool Mp4Recording::finish()
{
    if (!movie_)
        return true;
    stream_.release();
    bool ok = false;
    try {
        ok = movie_->Finish() == 0;
    } catch (const CISOException& error) {
        logLibraryError("finishing the movie", error);
    }
    // A finished movie's journal goes once the file is cut to its end; any other stays for the next start.
    journal_.close();
    journalOfFinishedMovie_ = ok && !journal_.fileName().isEmpty();
    if (!ok)
        ZTV_LOG(LogError, LogAudioServices,
                QStringLiteral("ServiceAudio::closeRecordingOutput() -> error: could not write the movie box of the "
                               "MP4 recording"));
    movie_.reset();
    track_ = nullptr;
    writer_ = nullptr;
    configurationId_ = -1;
    description_ = ISOSampleDescriptionParams{};
    heldBack_.clear();
    return ok;
}

} // namespace ZTV
