#include "services/audio/mp4_recording.h"

#include <QString>

#include <algorithm>

#include "common/log/logger.h"
#include "dabplus/dabplus_decoder.h"

namespace ZTV {

namespace {

// objectTypeIndication of the decoder configuration (ISO/IEC 14496-1, 7.2.6.6.2).
constexpr std::uint8_t kObjectTypeMpeg4Audio = 0x40;
constexpr std::uint8_t kObjectTypeMpeg2Audio = 0x69; // Layer II at 24 kHz (ISO/IEC 13818-3)
constexpr std::uint8_t kObjectTypeMpeg1Audio = 0x6B; // Layer II at 48 kHz (ISO/IEC 11172-3)
constexpr int kLayer2LowSampleRate = 24000;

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

Mp4Recording::~Mp4Recording()
{
    finish();
}

bool Mp4Recording::create(ISOGenericStream& stream)
{
    finish();
    // Mode 3: the media data goes straight to the stream, the movie box follows it at the end.
    movie_.reset(ISOMovie_Create(&stream, kISOWriteDirect, nullptr));
    return movie_ != nullptr;
}

bool Mp4Recording::startTrack(const DABplusStreamInfo& info, std::int32_t configurationCounter)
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
    ISOTrack* track = movie_->AddTrack(0);
    if (track == nullptr)
        return false; // the next superframe tries again
    track->AddSampleDescription(&params);
    track_ = track;
    writer_ = track->GetWriter();
    description_ = std::move(params);
    configurationId_ = configurationCounter;
    return writer_ != nullptr;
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
        if ((writer_ == nullptr || table->configurationCounter != configurationId_) &&
            !startTrack(info, table->configurationCounter))
            return true;
        const int count = std::clamp<int>(table->count, 0, kDABplusMaxAus);
        const auto duration = static_cast<std::uint32_t>(std::max(info.frameLength, 0));
        for (int i = 0; i < count; ++i) {
            if (table->length[i] > 0 && table->au[i] != nullptr)
                writer_->WriteSample(table->au[i], static_cast<std::uint32_t>(table->length[i]), duration, 0, 0,
                                     nullptr);
        }
        return true;
    } catch (const CISOException& error) {
        // The sample tables list only what reached the file; the movie box is tried all the same.
        logLibraryError("writing access units", error);
        finish();
        return false;
    }
}

bool Mp4Recording::finish()
{
    if (!movie_)
        return true;
    bool ok = false;
    try {
        ok = movie_->Finish() == 0;
    } catch (const CISOException& error) {
        logLibraryError("finishing the movie", error);
    }
    if (!ok)
        ZTV_LOG(LogError, LogAudioServices,
                QStringLiteral("ServiceAudio::closeRecordingOutput() -> error: could not write the movie box of the "
                               "MP4 recording"));
    movie_.reset();
    track_ = nullptr;
    writer_ = nullptr;
    configurationId_ = -1;
    description_ = ISOSampleDescriptionParams{};
    return ok;
}

} // namespace ZTV
