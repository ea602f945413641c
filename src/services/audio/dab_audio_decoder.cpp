#include "services/audio/dab_audio_decoder.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "dabplus/dabplus_decoder.h"
#include "services/audio/superframe_checker.h"

namespace ZTV {

namespace {

constexpr int kDecoderModeNoSurround = 0;
constexpr int kDecoderModeBinaural = 1;
constexpr int kDecoderModeSurround = 2;
constexpr int kSearchFrames = 5; // more buffered than this, and the search drops a frame
// Packets longer than a logical frame outgrow a search that drops one frame per packet; past this many
// frames without a start, the search keeps only the newest few, so that noise never fills the memory.
constexpr int kSearchHeldFramesLimit = 250;

qint64 monotonicMs()
{
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

struct CodecRow {
    int mode;
    const char* name;
    const char* extension;
    const char* codecClass;
    int audioType;
};

constexpr CodecRow kCodecs[] = {
    {kDABplusModeLayer2, "MPEG-1/2 Layer 2", "mp2", "DAB Classic", AudioDabClassic},
    {kDABplusModeAacLc, "MPEG-4 AAC-LC", "dab", "DAB+", AudioDabPlus},
    {kDABplusModeAacSbr, "MPEG-4 HE-AAC v1", "dab", "DAB+", AudioDabPlus},
    {kDABplusModeAacSbrPs, "MPEG-4 HE-AAC v2", "dab", "DAB+", AudioDabPlus},
};

struct ErrorText {
    int code;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {kDABplusOk, "everything ok"},
    {kDABplusNeedMoreInput, "Expected data in input buffer but found none."},
    {kDABplusUnknownParameter, "The decoder parameter which should be set doesn't exist."},
    {kDABplusParameterRejected, "Unable to set the specific parameter. Probably the value was out of range."},
    {kDABplusOutOfMemory, "Could not get an adequate amount of memory needed to open an instance of the DAB decoder."},
    {kDABplusBadSubchannelIndex, "The provided subchannel index is out of the allowed value range which is from 1 to "
                                 "48 (for DAB) or 24 (for DAB+)."},
    {kDABplusUnsupportedStream, "Found audio data which is not supported. Probably the decoder supports only one "
                                "codec for either DAB or DAB+."},
    {kDABplusNullHandle, "The handle provided is not validi decoder handle."},
    {kDABplusInvalidArgument, "At least one turned over function parameter is invalid."},
    {kDABplusPcmBufferTooSmall, "The PCM output buffer size is too small to receive all decoded samples."},
    {kDABplusSuperframeError, "An unexpected error occured during super frame processing."},
    {kDABplusCoreDecoderError,
     "An unexpected error occured while a core audio decoder processed an audio access unit."},
    {kDABplusUnsupportedConfiguration, "The fed stream has a configuration that can't be supported."},
};

int decoderMode(const Settings* settings)
{
    return settings != nullptr ? settings->decoderMode() : kDecoderModeSurround;
}

} // namespace

DabAudioDecoder::DabAudioDecoder(QRecursiveMutex& serviceMutex, Clock clock)
    : mutex_(serviceMutex), clock_(clock ? std::move(clock) : Clock(monotonicMs)), settings_(Settings::global())
{
}

DabAudioDecoder::~DabAudioDecoder()
{
    closeDecoder();
}

bool DabAudioDecoder::changes(const int& n, const bool& surround, const bool& dabPlus, const int& forced) const
{
    const bool binaural = decoderMode(settings_) == kDecoderModeBinaural;
    const int preset = settings_ != nullptr ? settings_->binauralPreset() : 2;
    QMutexLocker lock(&mutex_);
    return decoder_ == nullptr || n != subchannelIndex_ || surround != surroundRequested_ || dabPlus != dabPlus_ ||
           forced != -1 || binaural != binaural_ || preset != binauralPreset_;
}

bool DabAudioDecoder::openDecoder(const int& n, const bool& surround, const bool& dabPlus, const int& forced)
{
    const bool binaural = decoderMode(settings_) == kDecoderModeBinaural;
    const int preset = settings_ != nullptr ? settings_->binauralPreset() : 2;
    if (!changes(n, surround, dabPlus, forced))
        return true;
    closeDecoder();
    QMutexLocker lock(&mutex_);
    subchannelIndex_ = n;
    surroundRequested_ = surround;
    dabPlus_ = dabPlus;
    binaural_ = binaural;
    binauralPreset_ = preset;
    pad_.forgetLabelToggle();
    inputFrameSize_ = DABplusDecoder_GetFrameSize(n);
    bitrate_ = n * 8000;
    stream_ = DecodedStream{};
    if (opening_)
        opening_();

    if (DABplusDecoder_Open(&decoder_, n) != kDABplusOk || decoder_ == nullptr) {
        decoder_ = nullptr;
        return false;
    }
    const bool noSurround = settings_ != nullptr && settings_->noSurround();
    surroundActive_ = forced == -1 ? surround && !noSurround : forced == 1;
    DABplusDecoder_SetParam(decoder_, kDABplusParamSurround, surroundActive_ ? 1 : 0);

    if (!pad_.open())
        return false;
    if (registerChildren_)
        registerChildren_(pad_);
    lastFrameMs_ = -1;
    synced_ = false;
    bytesThrownAway_ = 0;
    // The search starts the decoder's input at a superframe or a Layer II frame.
    unitStart_ = true;
    return true;
}

bool DabAudioDecoder::closeDecoder()
{
    ZTV_LOG(LogNone, LogAudioServices, QStringLiteral("ServiceAudioDAB::closeDecoder()"));
    QMutexLocker lock(&mutex_);
    if (decoder_ != nullptr) {
        const std::int32_t result = DABplusDecoder_Close(&decoder_);
        if (result != kDABplusOk) {
            ZTV_LOG(LogError, LogAudioServices,
                    QStringLiteral("ServiceAudioDAB::closeDecoder() -> DABplusDecoder_Close error: ") +
                        QString::fromLatin1(dabDecoderErrorText(result)));
            return false;
        }
        ZTV_LOG(LogNone, LogAudioServices,
                QStringLiteral("ServiceAudioDAB::closeDecoder() -> DABplusDecoder_Close ok!"));
        decoder_ = nullptr;
    }
    // The stream information belonged to the decoder.
    streamInfo_ = nullptr;
    pad_.close();
    input_.clear();
    synced_ = false;
    bytesThrownAway_ = 0;
    return true;
}

void DabAudioDecoder::resetDecoder()
{
    QMutexLocker lock(&mutex_);
    if (decoder_ != nullptr)
        DABplusDecoder_Reset(decoder_, subchannelIndex_);
    // A selection synchronises afresh, as the decoder does: the bytes held, the sync and the last frame's time
    // belong to the play before. Were they kept, the two-second rule would drop a sync found in the new play
    // before its first frame, while the decoder holds part of a frame, and the two would fall out of step.
    input_.clear();
    synced_ = false;
    bytesThrownAway_ = 0;
    lastFrameMs_ = -1;
    unitStart_ = true; // the search hands the decoder bytes that begin a unit
}

DecodedStream DabAudioDecoder::stream() const
{
    QMutexLocker lock(&mutex_);
    return stream_;
}

bool DabAudioDecoder::checkSync()
{
    if (synced_ && lastFrameMs_ >= 0 && clock_() - lastFrameMs_ > kSyncLossMs) {
        synced_ = false;
        bytesThrownAway_ = 0;
    }
    if (synced_)
        return true;
    if (inputFrameSize_ <= 0) {
        input_.clear();
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input_.constData());
    if (SuperframeChecker::instance().isSuperframeStart(bytes, static_cast<int>(input_.size()), inputFrameSize_)) {
        synced_ = true;
        ZTV_LOG(LogDetail, LogAudioServices,
                QStringLiteral("ServiceAudioDAB::handlePacket() -> synced to audio stream and threw away %1 bytes "
                               "from buffer (current size: %2)")
                    .arg(bytesThrownAway_)
                    .arg(input_.size()));
        return true;
    }
    // Without a start, the search moves on by one logical frame per packet once more than a superframe is held.
    if (input_.size() > qsizetype(kSearchHeldFramesLimit) * inputFrameSize_) {
        const qsizetype dropped = input_.size() - qsizetype(kSearchFrames) * inputFrameSize_;
        input_.remove(0, dropped);
        bytesThrownAway_ += static_cast<int>(dropped);
    } else if (input_.size() > kSearchFrames * inputFrameSize_) {
        input_.remove(0, inputFrameSize_);
        bytesThrownAway_ += inputFrameSize_;
    }
    return false;
}

bool DabAudioDecoder::decodePacket(const std::uint8_t* data, int length, Listener& listener)
{
    QMutexLocker lock(&mutex_);
    if (decoder_ == nullptr)
        return true;
    if (data != nullptr && length > 0)
        input_.append(reinterpret_cast<const char*>(data), length);
    if (!checkSync())
        return true;
    if (inputFrameSize_ <= 0 || input_.size() / inputFrameSize_ < 1)
        return true;
    listener.beforeFrames();

    // A call takes whole frames or decodes one more access unit of a superframe already taken; the packet is
    // done when a call does neither.
    const int limit = 8 * static_cast<int>(input_.size() / inputFrameSize_) + 8;
    bool result = true;
    for (int call = 0; call < limit && decoder_ != nullptr; ++call) {
        int frames = static_cast<int>(input_.size() / inputFrameSize_);
        const qsizetype before = input_.size();
        std::int32_t unitBefore = -1;
        const DABplusAUTable* table = nullptr;
        DABplusDecoder_GetAUTable(decoder_, &table, &unitBefore);
        frame_.sampleCount = 0;
        recordingBytes_.clear();
        const bool ok = decodeFrame(frames, listener);
        if (frames < 0) {
            result = false;
            break;
        }
        if (!recordingBytes_.isEmpty())
            listener.rawBytes(recordingBytes_);
        std::int32_t unitAfter = -1;
        if (decoder_ != nullptr)
            DABplusDecoder_GetAUTable(decoder_, &table, &unitAfter);
        const bool progress = input_.size() != before || frame_.sampleCount > 0 || unitAfter != unitBefore;
        if (!progress)
            break;
        if (!ok || frame_.sampleCount < 1)
            continue;
        lastFrameMs_ = clock_();
        frame_.byteCount = frame_.sampleCount * 2;
        if (switchSurroundMode())
            continue;
        const bool changed = checkStreamConfiguration();
        if (!changed)
            listener.unchangedConfiguration();
        if (!listener.frameDecoded(frame_, changed)) {
            input_.clear();
            return true;
        }
        QThread::yieldCurrentThread();
    }
    listener.afterFrames();
    return result;
}

bool DabAudioDecoder::decodeFrame(int& frames, Listener& listener)
{
    if (decoder_ == nullptr) {
        input_.clear();
        frames = 0;
        return false;
    }
    frames = std::min(frames, static_cast<int>(input_.size() / std::max(inputFrameSize_, 1)));
    const int before = frames;
    std::int32_t count = frames;
    std::int32_t samples = 0;
    const std::int32_t result =
        DABplusDecoder_DecodeFrame(decoder_, reinterpret_cast<const std::uint8_t*>(input_.constData()), &count,
                                   frame_.samples.data(), kPcmBufferBytes, &samples, &streamInfo_);
    frames = count;
    frame_.sampleCount = samples > 0 ? samples : 0;
    if (count != before && count >= 0 && count < before) {
        const qsizetype consumed = static_cast<qsizetype>(before - count) * inputFrameSize_;
        recordingStartsUnit_ = unitStart_;
        if (listener.recordsRaw())
            recordingBytes_.append(input_.constData(), consumed);
        input_.remove(0, consumed);
        // A call that takes frames ends a unit exactly when it parses one: the next frame begins the next unit.
        unitStart_ = streamInfo_ != nullptr && streamInfo_->unitInfoValid != 0;
    }
    if (result != kDABplusOk) {
        if (result != kDABplusNeedMoreInput)
            ZTV_LOG(LogError, LogAudioServices,
                    QStringLiteral("ServiceAudioDAB::handlePacket() -> DABplusDecoder_DecodeFrame error: ") +
                        QString::fromLatin1(dabDecoderErrorText(result)));
        return false;
    }
    pad_.processFrame(streamInfo_);
    return true;
}

bool DabAudioDecoder::reopen(int forced)
{
    const int n = subchannelIndex_;
    const bool surround = surroundRequested_;
    const bool dabPlus = dabPlus_;
    return openDecoder(n, surround, dabPlus, forced);
}

bool DabAudioDecoder::switchSurroundMode()
{
    if (streamInfo_ == nullptr)
        return false;
    const int mode = decoderMode(settings_);
    const bool present = streamInfo_->surroundConfiguration != 0;
    if (surroundActive_ && (!present || mode == kDecoderModeNoSurround)) {
        if (reopen(0))
            ZTV_LOG(LogNone, LogAudioServices,
                    QStringLiteral("ServiceAudioDAB::handlePacket() -> switched to non-surround mode"));
        else
            ZTV_LOG(LogWarning, LogAudioServices,
                    QStringLiteral("ServiceAudioDAB::handlePacket() -> switching to non-surround mode did not work! "
                                   "(might have been ignored)"));
        return true;
    }
    const bool noSurround = settings_ != nullptr && settings_->noSurround();
    if (!surroundActive_ && !noSurround && mode == kDecoderModeSurround && present) {
        if (reopen(1))
            ZTV_LOG(LogNone, LogAudioServices,
                    QStringLiteral("ServiceAudioDAB::handlePacket() -> switched to surround mode"));
        else
            ZTV_LOG(LogWarning, LogAudioServices,
                    QStringLiteral("ServiceAudioDAB::handlePacket() -> switching to surround mode did not work! "
                                   "(might have been ignored)"));
        return true;
    }
    return false;
}

bool DabAudioDecoder::checkStreamConfiguration()
{
    if (streamInfo_ == nullptr)
        return false;
    const DABplusStreamInfo& info = *streamInfo_;
    if (info.frameLength == stream_.frameSize && info.channels == stream_.numChannels &&
        info.sampleRate == stream_.sampleRate && info.configurationChanges == 0)
        return false;
    stream_.frameSize = info.frameLength;
    stream_.numChannels = info.channels;
    stream_.sampleRate = info.sampleRate;
    ZTV_LOG(LogDetail, LogAudioServices,
            QStringLiteral("ServiceAudioDAB::handlePacket() -> new stream configuration from decoder (frameSize: %1, "
                           "sampleRate, %2, numChannels: %3)")
                .arg(stream_.frameSize)
                .arg(stream_.sampleRate)
                .arg(stream_.numChannels));
    return true;
}

void DabAudioDecoder::codecDescription()
{
    QMutexLocker lock(&mutex_);
    stream_.codecName.clear();
    stream_.fileExtension.clear();
    stream_.codecClass.clear();
    stream_.audioType = kAudioTypeUnknown;
    if (streamInfo_ == nullptr)
        return;
    for (const CodecRow& row : kCodecs) {
        if (row.mode == streamInfo_->mode) {
            stream_.codecName = QString::fromLatin1(row.name);
            stream_.fileExtension = QString::fromLatin1(row.extension);
            stream_.codecClass = QString::fromLatin1(row.codecClass);
            stream_.audioType = row.audioType;
            return;
        }
    }
    stream_.codecName = QStringLiteral("not determined yet");
}

const char* DabAudioDecoder::dabDecoderErrorText(int code)
{
    for (const ErrorText& row : kErrorTexts) {
        if (row.code == code)
            return row.text;
    }
    return "Error condition is of unknown reason or from a third party module.";
}

} // namespace ZTV
