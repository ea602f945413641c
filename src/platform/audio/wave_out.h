#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

struct _snd_pcm; // NOLINT(bugprone-reserved-identifier): ALSA's stream handle, snd_pcm_t

namespace Platform {

/// One playback device as the sound system lists it.
struct WaveOutDeviceInfo {
    std::string name; ///< The ALSA device name, such as "default" or "hw:CARD=PCH,DEV=0".
    std::string description;
};

/// The sound-card output behind the audio system: blocks of interleaved 16-bit PCM are written without
/// waiting and played in order by a thread of the device's own, which reports each finished block through
/// the done callback. Six-channel blocks arrive as front left, front right, centre, LFE, back left, back
/// right and are reordered to ALSA's layout. An underrun is recovered from by the next block.
class WaveOutDevice {
public:
    /// Called on the device's own thread with the id of a block the device is finished with.
    using DoneCallback = std::function<void(int blockId)>;

    /// The device number that stands for ALSA's "default" device.
    static constexpr int kDefaultDevice = -1;

    WaveOutDevice() = default;
    ~WaveOutDevice();
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    /// The playback devices, in the order that device numbers 0, 1, ... refer to.
    static std::vector<WaveOutDeviceInfo> devices();

    /// Opens device `deviceId` (kDefaultDevice or an index into devices()) for the exact format; the
    /// result is 0 on success, else a negative ALSA error code.
    int open(int deviceId, int channels, int sampleRate, int bitsPerSample, DoneCallback done);
    bool isOpen() const;
    /// Queues a block for playing; its bytes are copied. False when the device is not open.
    bool write(int blockId, std::span<const std::int16_t> samples);
    /// Stops playing at once; every queued block is reported as done.
    void reset();
    /// Resets and closes the device.
    void close();

private:
    struct Block {
        int id;
        std::vector<std::int16_t> samples;
    };

    void play();
    void reportAll(std::deque<Block>& blocks);

    // Guarded by mutex_: the queue of blocks still to play, and the stop request.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Block> pending_;
    bool stopping_ = false;
    bool dropRequested_ = false;

    // Set by open and close on the caller's thread, read by the play thread while it runs.
    _snd_pcm* pcm_ = nullptr;
    int channels_ = 0;
    DoneCallback done_;
    std::thread thread_;
};

} // namespace Platform
