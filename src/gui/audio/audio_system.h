#pragma once

#include <QDateTime>
#include <QRecursiveMutex>
#include <QString>
#include <QThread>
#include <QtGlobal>
#include <deque>

#include <array>
#include <atomic>
#include <functional>

#include "common/audio/audio_frame.h"
#include "common/audio/wave_writer.h"
#include "common/json/json_value.h"
#include "platform/audio/wave_out.h"
#include "services/service_manager_peers.h"

namespace ZTV {

class Settings;

/// The output end of the audio road: a thread of its own queues the frames of the playing service, applies
/// volume, balance, front/rear shift and channel gains, and plays them through the sound device in 16
/// rotating blocks; it can also write them to a WAV stream file.
///
/// Threads: setup, pushFrame and resetStreamBuffer come from the stick callback thread; the device list, the
/// device choice and the gains from HTTP client threads; construction, init and destruction from the main
/// thread. Lock order: configMutex, queueMutex, outputMutex.
class AudioSystem : public QThread, public AudioSink, public AudioOutputControl {
    Q_OBJECT

public:
    static constexpr int kBlockCount = 16;
    static constexpr int kMaxQueuedFrames = 800;
    static constexpr int kLoopMs = 20;
    static constexpr int kReopenDelayMs = 10000;

    /// How a failed device is announced to the user (text, type, duration, clickable); installed by the
    /// service layer while it exists.
    using NoticePoster = std::function<void(const QString&, const QString&, int, bool)>;
    /// Milliseconds of a monotonic clock; tests pass their own.
    using Clock = std::function<qint64()>;

    static AudioSystem* instance();
    static void destroyInstance();
    /// The singleton or null.
    static AudioSystem* global() { return instance_.load(); }

    explicit AudioSystem(Clock clock = {});
    ~AudioSystem() override;

    bool init();

    // Audio service side.
    bool setup(const AudioStreamConfig& config) override;
    void pushFrame(const AudioFrame& frame) override;

    // Service layer and window side.
    JsonValue deviceList() const override;
    void setDevice(int id) override;
    int device() const { return deviceId_; }
    void setMuted(bool muted) override { muted_ = muted; }
    bool isMuted() const override { return muted_; }
    void setShift(float shift) override { shift_ = shift; }
    float shift() const override { return shift_; }
    void setBalance(float balance) override { balance_ = balance; }
    float balance() const override { return balance_; }
    void setLevel(float level) override { level_ = level; }
    float level() const override { return level_; }
    void setChannelLevel(int index, float gain) override;
    float channelLevel(int index) const override;

    void setNoticePoster(NoticePoster poster);

    /// Applies the gains to a frame of the given channel count as it goes to the device.
    void applyGains(AudioFrame& frame, int numChannels) const;
    /// Frames waiting in the queue.
    int queuedFrames() const;

public slots:
    void resetStreamBuffer() override;

protected:
    void run() override;

private:
    struct OutputBlock {
        std::atomic<bool> free{true};
        bool prepared = false; ///< handed to the device and not yet released
        AudioFrame frame;
    };

    void openAudioTargets(const AudioStreamConfig& config);
    void closeAudioTargets();
    void closeAudioRealtimeTarget();
    void releaseOutputBlocks();
    void saveSettings();
    void updateChannelLevels();
    void playFrame(const AudioFrame& frame, const AudioStreamConfig& config, int& lastSampleCount);
    void writeToBlock(const AudioFrame& frame);
    void waveOutCallback(int blockId);

    static std::atomic<AudioSystem*> instance_;

    Settings* settings_;
    Clock clock_;

    // Guarded by outputMutex_.
    WaveWriter waveWriter_;
    Platform::WaveOutDevice waveOut_;
    std::array<OutputBlock, kBlockCount> blocks_;
    qint64 lastOpenAttempt_ = -1; ///< ms of clock_; -1 when none was tried since the last close
    NoticePoster noticePoster_;

    std::atomic<bool> running_{false};
    std::atomic<bool> perChannelLevels_{false};
    std::atomic<bool> muted_{false};
    std::atomic<bool> wasMuted_{false};
    std::atomic<float> shift_{0.0F};
    std::atomic<float> balance_{0.0F};
    std::atomic<float> level_{1.0F};
    std::array<std::atomic<float>, 6> channelLevels_{};
    std::atomic<int> deviceId_{Platform::WaveOutDevice::kDefaultDevice};
    std::atomic<bool> configChanged_{false};
    std::atomic<bool> configValidAndEnabled_{false}; ///< read by pushFrame without configMutex_

    AudioStreamConfig config_; // guarded by configMutex_
    mutable QRecursiveMutex configMutex_;
    mutable QRecursiveMutex outputMutex_;
    mutable QRecursiveMutex queueMutex_;
    std::deque<AudioFrame> queue_; // guarded by queueMutex_
};

} // namespace ZTV
