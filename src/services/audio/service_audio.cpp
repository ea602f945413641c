#include "services/audio/service_audio.h"

#include <QMutexLocker>

#include "common/log/logger.h"

namespace ZTV {

namespace {
constexpr int kKbitPerBitrateUnit = 8;
}

ServiceAudio::ServiceAudio() : ServiceProvider(false) {}

ServiceAudio::~ServiceAudio()
{
    const QVector<ServiceProvider*> pads = padApplications();
    for (ServiceProvider* pad : pads)
        pad->release();
}

bool ServiceAudio::isAudioStreamRequest(const HttpRequest& request)
{
    return request.name.startsWith(QLatin1String("audiostream")) && request.name.endsWith(QLatin1String(".wav"));
}

bool ServiceAudio::handle(const HttpRequest&, HttpResponse&)
{
    return false;
}

QString ServiceAudio::codecDescription() const
{
    const QMutexLocker lock(&audioMutex_);
    return codecDescription_;
}

void ServiceAudio::setCodecDescription(const QString& text)
{
    const QMutexLocker lock(&audioMutex_);
    codecDescription_ = text;
}

JsonValue ServiceAudio::audioInfo() const
{
    JsonValue info(QString(), JsonValue::Object);
    JsonValue details(QStringLiteral("info"), JsonValue::Object);
    details.addValue(QStringLiteral("bitrate"),
                     QString::number(currentBitrate() / 1000.0, 'f', 1) + QStringLiteral(" kBit/s"));
    details.addValue(QStringLiteral("codec"), codecDescription());
    details.addValue(QStringLiteral("type"), audioClassification());
    info.addValue(QStringLiteral("SID"), QString::number(serviceId()));
    info.addValue(QStringLiteral("numChannels"), QStringLiteral("0"));
    info.addValue(QStringLiteral("bitsPerSample"), QStringLiteral("16"));
    info.addValue(QStringLiteral("sampleRate"), QStringLiteral("0"));
    info.add(details);
    info.addValue(QStringLiteral("requestPath"), requestPath());
    info.addValue(QStringLiteral("textMessage"), textMessage());
    info.addValue(QStringLiteral("playing"), boolText(isPlaying()));
    return info;
}

void ServiceAudio::finishRecording()
{
    setRecording(false);
}

void ServiceAudio::registerPadApplication(ServiceProvider* service, bool)
{
    if (service == nullptr)
        return;
    const QMutexLocker lock(&audioMutex_);
    if (padApplications_.contains(service))
        return;
    service->addRef();
    padApplications_.append(service);
}

void ServiceAudio::unregisterPadApplication(ServiceProvider* service)
{
    {
        const QMutexLocker lock(&audioMutex_);
        if (!padApplications_.removeOne(service))
            return;
    }
    service->release();
}

QVector<ServiceProvider*> ServiceAudio::padApplications() const
{
    const QMutexLocker lock(&audioMutex_);
    return padApplications_;
}

void ServiceAudio::play()
{
    if (playing_.exchange(true))
        return;
    emit playing();
}

void ServiceAudio::stop()
{
    playing_.store(false);
}

ServiceAudioDAB::ServiceAudioDAB(ServiceInfo& info, int bitrate, bool surround, bool dabPlus)
{
    info.name = QStringLiteral("DAB Audioplayer");
    info.shortName = QStringLiteral("audio");
    init(info);
    openDecoder(bitrate, surround, dabPlus, -1);
}

ServiceAudioDAB::~ServiceAudioDAB() = default;

bool ServiceAudioDAB::openDecoder(const int& bitrate, const bool& surround, const bool& dabPlus, const int&)
{
    if (decoderOpen_ && bitrate == bitrate_ && surround == surround_ && dabPlus == dabPlus_)
        return false;
    decoderOpen_ = true;
    bitrate_ = bitrate;
    surround_ = surround;
    dabPlus_ = dabPlus;
    setHasTextMessages(true);
    setCurrentBitrate(bitrate * kKbitPerBitrateUnit * 1000);
    return true;
}

bool ServiceAudioDAB::setStreamId(const int& streamId)
{
    if (!ServiceProvider::setStreamId(streamId))
        return false;
    decoderOpen_ = false;
    return true;
}

bool ServiceAudioDAB::handlePacket(const unsigned char*, const int&)
{
    increaseRefreshCycle();
    return true;
}

} // namespace ZTV
