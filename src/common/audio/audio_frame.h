#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <atomic>

namespace ZTV {

/// What an audio service plays; copied by value.
struct AudioStreamConfig {
    bool valid = false;
    int frameSize = 0; ///< samples per channel in one frame; shown in logs only
    int sampleRate = 0;
    int bitsPerSample = 0;
    int numChannels = 0;
    QString name;
    bool enabled = false;
    bool realtime = false; ///< play through the sound device
    bool wavFile = false;  ///< also write the WAV stream file

    /// frameSize is not compared.
    bool operator==(const AudioStreamConfig& other) const;
};

/// One decoded PCM frame, interleaved 16-bit samples; six channels come as front left, front right, centre,
/// LFE, back left, back right.
struct AudioFrame {
    static constexpr int kMaxSamples = 25600;
    int sampleCount = 0; ///< all channels together
    int byteCount = 0;   ///< 2 x sampleCount
    std::array<qint16, kMaxSamples> samples{};
};

/// Where the playing audio service hands its PCM: the audio output system. Called on the stick callback
/// thread with the service's mutex held.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    /// A new stream configuration; false when the output refuses it.
    virtual bool setup(const AudioStreamConfig& config) = 0;
    virtual void pushFrame(const AudioFrame& frame) = 0;
    virtual void resetStreamBuffer() = 0;

    /// The program's audio output, or null when it runs without one.
    static AudioSink* global() { return global_.load(); }
    static void setGlobal(AudioSink* sink) { global_.store(sink); }

private:
    static inline std::atomic<AudioSink*> global_{nullptr};
};

} // namespace ZTV
