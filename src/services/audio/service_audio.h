#pragma once

#include <QFile>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

#include "common/audio/audio_frame.h"
#include "common/json/json_value.h"
#include "services/audio/dab_audio_decoder.h"
#include "services/audio/recording_output.h"
#include "services/service_provider.h"

namespace ZTV {

/// The base of the audio services: playing state, the stream description the pages show, the recording and
/// the data services that travel in its programme-associated data.
///
/// Threads: packets arrive on the stick callback thread; play, stop, audioInfo and the recording commands
/// come from the service manager's threads. serviceMutex_ serialises packet handling against decoder
/// changes, play, stop and the recording; textsMutex_ guards the texts that audioInfo copies.
class ServiceAudio : public ServiceProvider {
    Q_OBJECT

public:
    ServiceAudio();
    ~ServiceAudio() override;

    bool isAudioStreamRequest(const HttpRequest& request) override;
    bool handle(const HttpRequest& request, HttpResponse& response) override;
    void markDirty() override {}

    /// SID, playing, textMessage, requestPath, info (bitrate, type, codec), sampleRate, bitsPerSample,
    /// numChannels.
    virtual JsonValue audioInfo() const;
    /// Finishes a running recording (its file complete) and clears the recording flag; also when the
    /// service stops or goes, and when the scheduler ends an entry.
    virtual void finishRecording();

    bool isPlaying() const { return playing_.load(); }
    /// Bit/s of the sub-channel, 0 until a decoder was opened.
    int currentBitrate() const { return currentBitrate_.load(); }
    /// The codec name, empty until the decoder has reported the stream.
    QString codecDescription() const;
    /// The audio type of the stream (the settings' AudioType), 0 while unknown.
    int audioType() const { return audioType_.load(); }

    /// Now-playing texts from DL Plus: a bubble while playing.
    void setNowPlaying(const QString& artist, const QString& title);

    /// A data service carried in this service's X-PAD; holds one reference until unregistered.
    virtual void registerPadApplication(ServiceProvider* service, bool log);
    virtual void unregisterPadApplication(ServiceProvider* service);
    QVector<ServiceProvider*> padApplications() const;

signals:
    void playing();
    void stopped();
    void requestBubbleMessage(QString message, int icon, int timeout);

public slots:
    virtual void play();
    virtual void stop();

protected:
    virtual void resetDecoder() {}
    virtual bool closeDecoder() { return true; }
    /// Fills codec texts, channel text and audio classification from the current stream.
    void updateStreamDescription(const DecodedStream& stream, bool surroundActive, bool binaural);
    /// At a decoder opening: no channel text, codec name or file extension, and the decoded numbers cleared.
    void clearStreamDescription();
    /// The debug dump of every received byte, named after the current configuration.
    void openRawOutput(const DecodedStream& stream, int inputFrameSize);
    void writeRawOutput(const std::uint8_t* data, int length);
    bool rawOutputOpen() const { return rawOutput_.isOpen(); }
    void notify(const QString& message, const QString& type, int duration, bool clickable) const;
    void setCurrentBitrate(int bitsPerSecond) { currentBitrate_.store(bitsPerSecond); }

    AudioSink* audio_;
    mutable QRecursiveMutex serviceMutex_;
    AudioStreamConfig config_; // guarded by serviceMutex_
    AudioRecorder recorder_;   // guarded by serviceMutex_
    std::atomic<bool> playing_{false};
    std::atomic<int> audioType_{0};

private:
    /// Ends a recording whose setting went off while no packet comes (a lost signal).
    void checkRecordingEnd();

    std::atomic<int> currentBitrate_{0};
    QFile rawOutput_; // guarded by serviceMutex_
    QTimer recordingCheck_;

    mutable QMutex textsMutex_; // guards the texts and numbers below
    QString channelText_;
    QString codecName_;
    QString artist_;
    QString title_;
    DecodedStream shown_;
    QVector<ServiceProvider*> padApplications_; // one reference each
};

/// The DAB and DAB+ audio service: the DAB+ decoder library for both codecs, and the PAD decoder.
class ServiceAudioDAB : public ServiceAudio, private DabAudioDecoder::Listener {
    Q_OBJECT

public:
    /// n: the sub-channel bit rate in units of 8 kbit/s.
    ServiceAudioDAB(ServiceInfo& info, int n, bool surround, bool dabPlus);
    ~ServiceAudioDAB() override;

    /// Opens the decoder for these parameters (surround mode: -1 as configured, 0 off, 1 on); true without
    /// reopening when it is open with them already, false when it cannot be opened.
    bool openDecoder(const int& n, const bool& surround, const bool& dabPlus, const int& surroundMode);
    /// True when openDecoder with these values would open the decoder anew.
    bool decoderChanges(const int& n, const bool& surround, const bool& dabPlus) const;
    bool setStreamId(const int& streamId) override;
    bool handlePacket(const unsigned char* data, const int& length) override;
    void retranslate() override;

    JsonValue audioInfo() const override;
    void registerPadApplication(ServiceProvider* service, bool log) override;
    void unregisterPadApplication(ServiceProvider* service) override;

public slots:
    void play() override;

protected:
    void resetDecoder() override;
    bool closeDecoder() override;

private:
    class PadChild;

    // DabAudioDecoder::Listener
    void beforeFrames() override;
    bool recordsRaw() const override;
    void rawBytes(const QByteArray& bytes) override;
    bool frameDecoded(const AudioFrame& frame, bool configurationChanged) override;
    void unchangedConfiguration() override;
    void afterFrames() override;

    /// At every decoder opening: the stream description and the stream configuration's numbers cleared.
    void forgetStream();

    bool recordsAs(int format) const;
    /// The MP4 step of a decoded frame.
    void writeMp4();
    void describeStream();

    DabAudioDecoder decoder_;
    std::vector<std::unique_ptr<PadChild>> padChildren_; // guarded by serviceMutex_
};

} // namespace ZTV
