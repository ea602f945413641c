#pragma once

#include <QMutex>
#include <QVector>
#include <atomic>

#include "common/json/json_value.h"
#include "services/service_provider.h"

namespace ZTV {

/// The base of the audio services: playing state, the texts the pages show, and the data services that
/// travel in its programme-associated data. The decoding, output and recording belong to the derived
/// services; what stands here is what the service manager calls.
class ServiceAudio : public ServiceProvider {
    Q_OBJECT

public:
    ServiceAudio();
    ~ServiceAudio() override;

    bool isAudioStreamRequest(const HttpRequest& request) override;
    bool handle(const HttpRequest& request, HttpResponse& response) override;

    /// Channels, bits per sample, sample rate, codec, type, bit rate, info, request path, text message, playing.
    virtual JsonValue audioInfo() const;
    /// Finishes a running recording (its file complete) and clears the recording flag; the service manager
    /// calls it before it lets the service go.
    virtual void finishRecording();

    bool isPlaying() const { return playing_.load(); }
    /// Bit/s, 0 until the decoder reported the stream.
    int currentBitrate() const { return currentBitrate_.load(); }
    QString codecDescription() const;

    /// A data service carried in this service's X-PAD; holds one reference until unregistered.
    void registerPadApplication(ServiceProvider* service, bool registered);
    void unregisterPadApplication(ServiceProvider* service);
    QVector<ServiceProvider*> padApplications() const;

signals:
    void playing();

public slots:
    virtual void play();
    virtual void stop();

protected:
    void setCodecDescription(const QString& text);
    void setCurrentBitrate(int bitsPerSecond) { currentBitrate_.store(bitsPerSecond); }

private:
    std::atomic<bool> playing_{false};
    std::atomic<int> currentBitrate_{0};
    mutable QMutex audioMutex_; // guards the two fields below
    QString codecDescription_;
    QVector<ServiceProvider*> padApplications_; // one reference each
};

/// The DAB and DAB+ audio service.
class ServiceAudioDAB : public ServiceAudio {
    Q_OBJECT

public:
    /// bitrate in units of 8 kbit/s.
    ServiceAudioDAB(ServiceInfo& info, int bitrate, bool surround, bool dabPlus);
    ~ServiceAudioDAB() override;

    /// Opens the decoder for these parameters (surround mode -1 keeps the configured one); false when it was
    /// open with them already.
    bool openDecoder(const int& bitrate, const bool& surround, const bool& dabPlus, const int& surroundMode);
    bool setStreamId(const int& streamId) override;
    bool handlePacket(const unsigned char* data, const int& length) override;

private:
    bool decoderOpen_ = false;
    int bitrate_ = -1;
    bool surround_ = false;
    bool dabPlus_ = false;
};

} // namespace ZTV
