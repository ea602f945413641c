#include "gui/audio/audio_system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <cmath>
#include <new>

#include "common/log/logger.h"
#include "common/settings/settings.h"

namespace ZTV {

namespace {

constexpr int kMaxNameLength = 30;
// The longest name the device list shows in full; longer names are cut there and marked.
constexpr int kShownNameLength = 31;
constexpr int kReleasePassMs = 10;

const char* const kLevelKeys[6] = {"audioLevelC0", "audioLevelC1", "audioLevelC2",
                                   "audioLevelC3", "audioLevelC4", "audioLevelC5"};

qint16 scaled(double gain, qint16 sample)
{
    // Truncated toward zero; a gain above 1.0 can leave the 16-bit range, which saturates.
    const double product = std::trunc(gain * sample);
    return static_cast<qint16>(std::clamp(product, -32768.0, 32767.0));
}

qint64 monotonicMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

std::atomic<AudioSystem*> AudioSystem::instance_{nullptr};

AudioSystem* AudioSystem::instance()
{
    if (AudioSystem* existing = instance_.load()) {
        ZTV_LOG(LogError, LogSingleton, QStringLiteral("AudioSystem::instance() -> already instantiated!"));
        return existing;
    }
    auto* created = new (std::nothrow) AudioSystem();
    if (created == nullptr) {
        const QString bytes = QString::number(sizeof(AudioSystem));
        ZTV_LOG(LogError, LogSingleton,
                QStringLiteral("AudioSystem::instance() -> fatal error: out of memory - could not request %1 bytes")
                    .arg(bytes));
        ZTV_LOG(LogFatal, LogSingleton,
                QCoreApplication::translate("AudioSystem", "Fatal Error: Out of memory - could not request %1 bytes")
                    .arg(bytes));
        QCoreApplication::exit(-1);
        return nullptr;
    }
    instance_.store(created);
    AudioSink::setGlobal(created);
    return created;
}

void AudioSystem::destroyInstance()
{
    AudioSystem* existing = instance_.exchange(nullptr);
    AudioSink::setGlobal(nullptr);
    if (existing == nullptr) {
        ZTV_LOG(LogError, LogSingleton,
                QStringLiteral("AudioSystem::destroyInstance() -> trying to destroy non-existing object!"));
        return;
    }
    delete existing;
}

AudioSystem::AudioSystem(Clock clock) : settings_(Settings::global()), clock_(clock ? std::move(clock) : monotonicMs)
{
    ZTV_LOG(LogNone, LogGuiAudio, QStringLiteral("AudioSystem::AudioSystem()"));
    const QSettings store;
    muted_ = store.value(QStringLiteral("audioMuted"), false).toBool();
    shift_ = store.value(QStringLiteral("audioShift"), 0.0F).toFloat();
    balance_ = store.value(QStringLiteral("audioBalance"), 0.0F).toFloat();
    level_ = store.value(QStringLiteral("audioLevel"), 1.0F).toFloat();
    for (int c = 0; c < 6; ++c)
        channelLevels_[static_cast<std::size_t>(c)] = store.value(QLatin1String(kLevelKeys[c]), 1.0F).toFloat();
    updateChannelLevels();
    bool ok = false;
    const int stored = store.value(QStringLiteral("audioDeviceID"), -1).toInt(&ok);
    deviceId_ = ok ? stored : Platform::WaveOutDevice::kDefaultDevice;
}

AudioSystem::~AudioSystem()
{
    ZTV_LOG(LogNone, LogGuiAudio, QStringLiteral("AudioSystem::~AudioSystem()"));
    {
        const QMutexLocker lock(&configMutex_);
        config_.valid = false;
        configValidAndEnabled_ = false;
    }
    configChanged_ = true;
    running_ = false;
    wait();
    saveSettings();
}

bool AudioSystem::init()
{
    ZTV_LOG(LogNone, LogGuiAudio, QStringLiteral("AudioSystem::init()"));
    running_ = settings_ == nullptr || settings_->hasAudioService();
    return true;
}

bool AudioSystem::setup(const AudioStreamConfig& config)
{
    if (!running_ || (settings_ != nullptr && !settings_->hasAudioService()))
        return false;
    if (!config.valid || (!config.enabled && config.name.isEmpty()))
        return false;
    if (config.frameSize <= 0 || config.numChannels <= 0 || config.sampleRate <= 0)
        return false;
    const QMutexLocker lock(&configMutex_);
    if (config == config_)
        return true;
    if (config.frameSize != config_.frameSize || config.sampleRate != config_.sampleRate ||
        config.numChannels != config_.numChannels) {
        closeAudioTargets();
        ZTV_LOG(LogDetail, LogGuiAudio,
                QStringLiteral("AudioSystem::setup() -> new configuration (frameSize: %1, sampleRate: %2, "
                               "numChannels: %3)")
                    .arg(QString::number(config.frameSize), QString::number(config.sampleRate),
                         QString::number(config.numChannels)));
    }
    config_ = config;
    configValidAndEnabled_ = config.valid && config.enabled;
    configChanged_ = true;
    return true;
}

void AudioSystem::pushFrame(const AudioFrame& frame)
{
    if (!running_ || !configValidAndEnabled_ || muted_)
        return;
    const QMutexLocker lock(&queueMutex_);
    queue_.push_back(frame);
    // A configuration that plays nowhere is never drained; keep its queue bounded.
    if (queue_.size() > static_cast<std::size_t>(kMaxQueuedFrames) * 2)
        queue_.pop_front();
}

void AudioSystem::resetStreamBuffer()
{
    const QMutexLocker lock(&queueMutex_);
    queue_.clear();
}

int AudioSystem::queuedFrames() const
{
    const QMutexLocker lock(&queueMutex_);
    return static_cast<int>(queue_.size());
}

JsonValue AudioSystem::deviceList() const
{
    JsonValue list(QStringLiteral("devices"), JsonValue::Array);
    // The system's default device comes first, so that a listener can go back to it.
    JsonValue standard(JsonValue::Object);
    standard.addValue(QStringLiteral("deviceID"), QString::number(Platform::WaveOutDevice::kDefaultDevice));
    standard.addValue(QStringLiteral("name"), QCoreApplication::translate("AudioSystem", "Default device"));
    standard.addValue(QStringLiteral("selected"), deviceId_ == Platform::WaveOutDevice::kDefaultDevice
                                                      ? QStringLiteral("true")
                                                      : QStringLiteral("false"));
    list.add(standard);
    const auto devices = Platform::WaveOutDevice::devices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // The product name; ALSA's identifier ("default", "hw:CARD=...") only for a device without one.
        QString name =
            QString::fromStdString(devices[i].description.empty() ? devices[i].name : devices[i].description);
        if (name.size() > kMaxNameLength)
            name = name.left(kShownNameLength) + QStringLiteral("..)");
        JsonValue entry(JsonValue::Object);
        entry.addValue(QStringLiteral("deviceID"), QString::number(i));
        entry.addValue(QStringLiteral("name"), name);
        entry.addValue(QStringLiteral("selected"),
                       static_cast<int>(i) == deviceId_ ? QStringLiteral("true") : QStringLiteral("false"));
        list.add(entry);
    }
    return list;
}

void AudioSystem::setDevice(int id)
{
    if (id < -1 || id == deviceId_)
        return;
    ZTV_LOG(LogDetail, LogGuiAudio,
            QStringLiteral("AudioSystem::setDevice() -> realtime output target device changed: %1 -> %2")
                .arg(QString::number(deviceId_.load()), QString::number(id)));
    deviceId_ = id;
    QSettings().setValue(QStringLiteral("audioDeviceID"), id);
    const QMutexLocker lock(&outputMutex_);
    closeAudioRealtimeTarget();
    lastOpenAttempt_ = -1;
}

void AudioSystem::setChannelLevel(int index, float gain)
{
    if (index < 0 || index > 5)
        return;
    channelLevels_[static_cast<std::size_t>(index)] = gain;
    updateChannelLevels();
}

float AudioSystem::channelLevel(int index) const
{
    return index >= 0 && index <= 5 ? channelLevels_[static_cast<std::size_t>(index)].load() : 0.0F;
}

void AudioSystem::setNoticePoster(NoticePoster poster)
{
    const QMutexLocker lock(&outputMutex_);
    noticePoster_ = std::move(poster);
}

void AudioSystem::updateChannelLevels()
{
    bool differs = false;
    for (const auto& gain : channelLevels_)
        differs = differs || gain.load() != 1.0F;
    perChannelLevels_ = differs;
}

void AudioSystem::run()
{
    ZTV_LOG(LogNone, LogGuiAudio, QStringLiteral("AudioSystem::run()"));
    int lastSampleCount = -1;
    AudioStreamConfig current;
    while (running_) {
        QThread::msleep(kLoopMs);
        if (configChanged_) {
            releaseOutputBlocks();
            const QMutexLocker lock(&configMutex_);
            configChanged_ = false;
            current = config_;
        }
        if (muted_ && !wasMuted_) {
            resetStreamBuffer();
            if (lastSampleCount > 0) {
                AudioFrame silence;
                silence.sampleCount = lastSampleCount;
                silence.byteCount = 2 * lastSampleCount;
                const QMutexLocker lock(&queueMutex_);
                for (int i = 0; i < kBlockCount; ++i)
                    queue_.push_back(silence);
            }
        }
        wasMuted_ = muted_.load();
        if (!current.valid || (!current.realtime && !current.wavFile) || !current.enabled)
            continue;
        {
            const QMutexLocker lock(&queueMutex_);
            if (queue_.size() > static_cast<std::size_t>(kMaxQueuedFrames))
                queue_.erase(queue_.begin(), queue_.begin() + kMaxQueuedFrames);
            if (queue_.size() < static_cast<std::size_t>(kBlockCount))
                continue;
        }
        while (running_ && !configChanged_ && !muted_) {
            AudioFrame frame;
            {
                const QMutexLocker lock(&queueMutex_);
                if (queue_.empty())
                    break;
                frame = queue_.front();
                queue_.pop_front();
            }
            playFrame(frame, current, lastSampleCount);
        }
    }
    ZTV_LOG(LogDetail, LogGuiAudio, QStringLiteral("AudioSystem::run() -> leaving main loop"));
}

void AudioSystem::playFrame(const AudioFrame& played, const AudioStreamConfig& config, int& lastSampleCount)
{
    openAudioTargets(config);
    const QMutexLocker lock(&outputMutex_);
    lastSampleCount = played.sampleCount;
    if (config.wavFile && waveWriter_.isOpen() &&
        !waveWriter_.writeSamples(played.samples.data(), static_cast<unsigned>(played.sampleCount))) {
        ZTV_LOG(LogError, LogGuiAudio, QStringLiteral("AudioSystem::run() -> error: Unable to write to wave file"));
    }
    if (config.realtime && waveOut_.isOpen()) {
        AudioFrame frame = played;
        applyGains(frame, config.numChannels);
        writeToBlock(frame);
    }
}

void AudioSystem::applyGains(AudioFrame& frame, int numChannels) const
{
    const float level = level_;
    const float balance = balance_;
    const float shift = shift_;
    const bool perChannel = perChannelLevels_;
    const bool six = numChannels == 6;
    const bool two = numChannels == 2;
    if (!perChannel && level == 1.0F && !(six && shift != 0.0F) && !(two && balance != 0.0F))
        return;
    if (numChannels <= 0)
        return;
    const int frames = frame.sampleCount / numChannels;
    for (int f = 0; f < frames; ++f) {
        qint16* s = frame.samples.data() + static_cast<std::ptrdiff_t>(f) * numChannels;
        if (perChannel || level != 1.0F) {
            for (int c = 0; c < numChannels; ++c) {
                const float gain = c < 6 ? channelLevels_[static_cast<std::size_t>(c)].load() : 1.0F;
                if (six && gain != 1.0F)
                    s[c] = scaled(gain, s[c]);
                if (level != 1.0F)
                    s[c] = scaled(level, s[c]);
            }
        }
        if (two && balance > 0.0F)
            s[0] = scaled(1.0 - balance, s[0]);
        else if (two && balance < 0.0F)
            s[1] = scaled(1.0 + balance, s[1]);
        if (six && shift < 0.0F) {
            for (int c : {0, 1, 2})
                s[c] = scaled(1.0 + shift, s[c]);
        } else if (six && shift > 0.0F) {
            for (int c : {4, 5})
                s[c] = scaled(1.0 - shift, s[c]);
        }
    }
}

void AudioSystem::writeToBlock(const AudioFrame& frame)
{
    // outputMutex_ is held by the caller.
    while (running_ && waveOut_.isOpen()) {
        for (int b = 0; b < kBlockCount; ++b) {
            OutputBlock& block = blocks_[static_cast<std::size_t>(b)];
            if (!block.free)
                continue;
            block.prepared = false;
            block.free = false;
            block.frame = frame;
            block.prepared = true;
            const auto count = static_cast<std::size_t>(std::clamp(frame.sampleCount, 0, AudioFrame::kMaxSamples));
            waveOut_.write(b, std::span<const qint16>(block.frame.samples.data(), count));
            return;
        }
        outputMutex_.unlock();
        QThread::msleep(kLoopMs);
        outputMutex_.lock();
    }
}

void AudioSystem::waveOutCallback(int blockId)
{
    if (blockId >= 0 && blockId < kBlockCount)
        blocks_[static_cast<std::size_t>(blockId)].free = true;
}

void AudioSystem::releaseOutputBlocks()
{
    const QMutexLocker lock(&outputMutex_);
    if (!waveOut_.isOpen())
        return;
    for (;;) {
        bool allReleased = true;
        for (OutputBlock& block : blocks_) {
            if (!block.prepared)
                continue;
            if (!block.free) {
                allReleased = false;
                break;
            }
            block.prepared = false;
        }
        if (allReleased)
            return;
        QThread::msleep(kReleasePassMs);
    }
}

void AudioSystem::closeAudioRealtimeTarget()
{
    const QMutexLocker lock(&outputMutex_);
    if (!waveOut_.isOpen())
        return;
    waveOut_.reset();
    releaseOutputBlocks();
    waveOut_.close();
    ZTV_LOG(LogDetail, LogGuiAudio,
            QStringLiteral("AudioSystem::closeAudioRealtimeTarget() -> closed realtime output"));
}

void AudioSystem::closeAudioTargets()
{
    resetStreamBuffer();
    const QMutexLocker lock(&outputMutex_);
    if (waveWriter_.isOpen()) {
        waveWriter_.close();
        ZTV_LOG(LogDetail, LogGuiAudio, QStringLiteral("AudioSystem::closeAudioTargets() -> closed file output"));
    }
    closeAudioRealtimeTarget();
    lastOpenAttempt_ = -1;
}

void AudioSystem::openAudioTargets(const AudioStreamConfig& config)
{
    const QMutexLocker lock(&outputMutex_);
    const qint64 now = clock_();
    if (lastOpenAttempt_ >= 0 && now - lastOpenAttempt_ < kReopenDelayMs)
        return;
    lastOpenAttempt_ = now;

    if (!waveWriter_.isOpen() && config.wavFile) {
        int n = 0;
        while (QFile::exists(QStringLiteral("stream-audio-%1.wav").arg(n)))
            ++n;
        const QString fileName = QStringLiteral("stream-audio-%1.wav").arg(n);
        if (waveWriter_.open(fileName, config.sampleRate, config.numChannels, config.bitsPerSample)) {
            ZTV_LOG(LogDetail, LogGuiAudio,
                    QStringLiteral("AudioSystem::openAudioTargets() -> opened file output '%1' (sampleRate: %2, "
                                   "numChannels: %3, sampleSize: %4)")
                        .arg(fileName, QString::number(config.sampleRate), QString::number(config.numChannels),
                             QString::number(config.bitsPerSample)));
        } else {
            ZTV_LOG(LogError, LogGuiAudio,
                    QStringLiteral("AudioSystem::openAudioTargets() -> error: Unable to open file output! "
                                   "(filename: '%1')")
                        .arg(fileName));
        }
    }

    if (waveOut_.isOpen() || !config.realtime)
        return;
    for (OutputBlock& block : blocks_) {
        block.free = true;
        block.prepared = false;
    }
    const int result = waveOut_.open(deviceId_, config.numChannels, config.sampleRate, config.bitsPerSample,
                                     [this](int blockId) { waveOutCallback(blockId); });
    if (result == 0)
        return;
    ZTV_LOG(LogError, LogGuiAudio,
            QStringLiteral("AudioSystem::openAudioTargets() -> error: Unable to open realtime output device! (format "
                           "not supported)(frameSize: %1, sampleRate: %2, numChannels: %3) [%4]")
                .arg(QString::number(config.frameSize), QString::number(config.sampleRate),
                     QString::number(config.numChannels), QString::number(result)));
    if (deviceId_ != 0) {
        if (noticePoster_) {
            noticePoster_(QCoreApplication::translate("AudioSystem",
                                                      "<b>Audio Device Error</b><br/>Could not setup given "
                                                      "soundcard!<br/>Defaulting back to primary output device.."),
                          QStringLiteral("error"), -1, true);
        }
        setDevice(0);
    }
}

void AudioSystem::saveSettings()
{
    closeAudioTargets();
    QSettings store;
    store.setValue(QStringLiteral("audioMuted"), muted_.load());
    store.setValue(QStringLiteral("audioShift"), shift_.load());
    store.setValue(QStringLiteral("audioBalance"), balance_.load());
    store.setValue(QStringLiteral("audioLevel"), level_.load());
    for (int c = 0; c < 6; ++c)
        store.setValue(QLatin1String(kLevelKeys[c]), channelLevels_[static_cast<std::size_t>(c)].load());
}

} // namespace ZTV
