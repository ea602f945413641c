#pragma once

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>

#include <cstdint>
#include <functional>

#include "common/audio/audio_frame.h"
#include "common/settings/settings.h"
#include "services/audio/pad_handler.h"

struct DABplusDecoder;
struct DABplusStreamInfo;

namespace ZTV {

/// Audio type 0: the codec is not known yet (the others are the settings' AudioType).
constexpr int kAudioTypeUnknown = 0;

/// What one decoded stream looks like, as the decoder last reported it and as the pages describe it.
struct DecodedStream {
    int frameSize = 0; ///< PCM samples per channel and frame
    int sampleRate = 0;
    int bitsPerSample = 16;
    int numChannels = 0;
    QString codecName;
    QString codecClass;
    QString fileExtension; ///< of raw recordings: "mp2" or "dab"
    int audioType = kAudioTypeUnknown;
};

/// The DAB and DAB+ decoder driving of an audio service: the DAB+ decoder library (which recognises Layer II
/// and DAB+ superframes itself) with its parameters and surround switching, synchronisation on the
/// sub-channel bytes, the stream configuration and codec description, and the PAD of every frame.
///
/// Every operation runs under the service's recursive mutex, handed in at construction: packets on the stick
/// callback thread, openDecoder and closeDecoder from the service manager's threads.
class DabAudioDecoder {
public:
    /// Receives what a packet yields; called with the service mutex held.
    class Listener {
    public:
        virtual ~Listener() = default;
        /// Before the frames of a packet (the audio output's setup while playing).
        virtual void beforeFrames() {}
        /// Raw recording wanted for the bytes the decoder takes now.
        virtual bool recordsRaw() const = 0;
        virtual void rawBytes(const QByteArray& bytes) = 0;
        /// A decoded frame; configurationChanged when the decoder reported a new stream configuration.
        /// False drops the rest of the packet.
        virtual bool frameDecoded(const AudioFrame& frame, bool configurationChanged) = 0;
        /// The MP4 recording step, for frames of an unchanged configuration.
        virtual void unchangedConfiguration() {}
        /// After the frames of a packet, once the loop over them has run to its end.
        virtual void afterFrames() {}
    };

    /// Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    static constexpr int kPcmBufferBytes = 51200;
    static constexpr qint64 kSyncLossMs = 2000;

    explicit DabAudioDecoder(QRecursiveMutex& serviceMutex, Clock clock = {});
    ~DabAudioDecoder();
    DabAudioDecoder(const DabAudioDecoder&) = delete;
    DabAudioDecoder& operator=(const DabAudioDecoder&) = delete;

    /// n = sub-channel bit rate / 8 kbit/s; forced surround: -1 none, 0 off, 1 on. True, without reopening,
    /// when the decoder is open with these values and the decoder-mode settings are unchanged.
    bool openDecoder(const int& n, const bool& surround, const bool& dabPlus, const int& forced);
    /// True when openDecoder with these values would close and open the decoder.
    bool changes(const int& n, const bool& surround, const bool& dabPlus, const int& forced) const;
    bool closeDecoder();
    /// At a selection and a stop: the decoder's state and the synchronisation start afresh.
    void resetDecoder();
    bool isOpen() const { return decoder_ != nullptr; }

    /// Buffers a packet and decodes every frame it completes.
    bool decodePacket(const std::uint8_t* data, int length, Listener& listener);

    /// True when the input starts at a superframe or a Layer II frame; once per packet, dropping at most one
    /// logical frame from the front while searching.
    bool checkSync();
    bool decodeFrame(int& frames, Listener& listener);
    bool switchSurroundMode();
    bool checkStreamConfiguration();
    void codecDescription();

    static const char* dabDecoderErrorText(int code);

    /// Told at every opening, before the decoder is created: the service forgets what it shows of the last stream.
    void setOpeningHook(std::function<void()> hook) { opening_ = std::move(hook); }

    /// Registers the service's X-PAD children with the PAD handler after every opening.
    void setChildRegistration(std::function<void(PadHandler&)> registration)
    {
        registerChildren_ = std::move(registration);
    }

    PadHandler& pad() { return pad_; }
    DABplusDecoder* handle() const { return decoder_; }
    const DABplusStreamInfo* streamInfo() const { return streamInfo_; }
    /// A copy, taken under the service mutex.
    DecodedStream stream() const;
    int subchannelIndex() const { return subchannelIndex_; }
    int inputFrameSize() const { return inputFrameSize_; }
    int bitrate() const { return bitrate_; }
    bool surroundActive() const { return surroundActive_; }
    bool binaural() const { return binaural_; }
    bool isSynced() const { return synced_; }
    int bytesThrownAway() const { return bytesThrownAway_; }
    int bufferedBytes() const { return static_cast<int>(input_.size()); }
    /// During Listener::rawBytes: the bytes begin a superframe or a Layer II frame.
    bool recordingBytesStartUnit() const { return recordingStartsUnit_; }
    const AudioFrame& frame() const { return frame_; }

private:
    bool reopen(int forced);

    QRecursiveMutex& mutex_;
    Clock clock_;
    std::function<void(PadHandler&)> registerChildren_;
    std::function<void()> opening_;
    Settings* settings_;

    DABplusDecoder* decoder_ = nullptr;
    DABplusStreamInfo* streamInfo_ = nullptr;
    PadHandler pad_;
    int subchannelIndex_ = 0;
    bool surroundRequested_ = false;
    bool dabPlus_ = false;
    bool surroundActive_ = false;
    bool binaural_ = false;
    int binauralPreset_ = 0;
    int inputFrameSize_ = 0;
    int bitrate_ = 0;
    bool synced_ = false;
    int bytesThrownAway_ = 0;
    qint64 lastFrameMs_ = -1; ///< of clock_; -1 until a frame was decoded
    bool unitStart_ = false;  ///< the next byte the decoder takes begins a superframe or a Layer II frame
    bool recordingStartsUnit_ = false;
    DecodedStream stream_;
    QByteArray input_;
    QByteArray recordingBytes_;
    AudioFrame frame_;
};

} // namespace ZTV
