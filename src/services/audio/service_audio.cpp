#include "services/audio/service_audio.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <QWidget>

#include "common/http/http_request.h"
#include "common/log/logger.h"
#include "common/scheduler/scheduler.h"
#include "common/settings/settings.h"
#include "services/service_manager.h"

namespace ZTV {

namespace {

constexpr int kBitsPerSecondPerUnit = 8000;
constexpr int kBubbleIcon = 1;
constexpr int kBubbleMs = 5000;
constexpr int kRecordingCheckMs = 1000;

bool decodesPlayingOnly()
{
    const Settings* settings = Settings::global();
    return settings == nullptr || settings->decodePlayingOnly();
}

} // namespace

ServiceAudio::ServiceAudio()
    : ServiceProvider(false), audio_(AudioSink::global()),
      recorder_([this](const QString& message, const QString& type, int duration,
                       bool clickable) { notify(message, type, duration, clickable); },
                {[] { return Scheduler::global() != nullptr && Scheduler::global()->hasRecordingService(); },
                 [] { return Scheduler::global() != nullptr ? Scheduler::global()->currentDescription() : QString(); }})
{
    ZTV_LOG(LogNone, LogAudioServices, QStringLiteral("ServiceAudio::ServiceAudio()"));
    recorder_.setRecordingFlag([this](bool on) { setRecording(on); });
    setAudioStreamPath(requestPath());
    connect(&recordingCheck_, &QTimer::timeout, this, &ServiceAudio::checkRecordingEnd);
    recordingCheck_.start(kRecordingCheckMs);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->metaObject()->indexOfSlot("showTrayMessage(QString,int,int)") >= 0) {
                connect(this, SIGNAL(requestBubbleMessage(QString, int, int)), widget,
                        SLOT(showTrayMessage(QString, int, int)));
                break;
            }
        }
    }
}

ServiceAudio::~ServiceAudio()
{
    ZTV_LOG(LogNone, LogAudioServices, QStringLiteral("ServiceAudio::~ServiceAudio()"));
    {
        const QMutexLocker lock(&serviceMutex_);
        recorder_.finish();
    }
    for (ServiceProvider* pad : padApplications())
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
    const QMutexLocker lock(&textsMutex_);
    return codecName_;
}

JsonValue ServiceAudio::audioInfo() const
{
    QString channelText;
    QString codecName;
    DecodedStream shown;
    {
        const QMutexLocker lock(&textsMutex_);
        channelText = channelText_;
        codecName = codecName_;
        shown = shown_;
    }
    JsonValue info;
    info << JsonValue(QStringLiteral("SID"), QString::number(serviceId()))
         << JsonValue(QStringLiteral("playing"), boolText(isPlaying()))
         << JsonValue(QStringLiteral("textMessage"), textMessage())
         << JsonValue(QStringLiteral("requestPath"), requestPath());
    JsonValue details(QStringLiteral("info"), JsonValue::Object);
    details << JsonValue(QStringLiteral("bitrate"),
                         QString::number(currentBitrate() / 1000.0, 'f', 1) + QStringLiteral(" kBit/s"))
            << JsonValue(QStringLiteral("type"), channelText)
            << JsonValue(QStringLiteral("codec"), codecName.isEmpty() ? QString()
                                                                      : codecName + QStringLiteral(" (") +
                                                                            audioClassification() + QLatin1Char(')'));
    info << details << JsonValue(QStringLiteral("sampleRate"), QString::number(shown.sampleRate))
         << JsonValue(QStringLiteral("bitsPerSample"), QString::number(shown.bitsPerSample))
         << JsonValue(QStringLiteral("numChannels"), QString::number(shown.numChannels));
    return info;
}

void ServiceAudio::checkRecordingEnd()
{
    if (!isRecording())
        return;
    const QMutexLocker lock(&serviceMutex_);
    recorder_.checkEnd();
}

void ServiceAudio::finishRecording()
{
    const QMutexLocker lock(&serviceMutex_);
    recorder_.finish();
}

void ServiceAudio::setNowPlaying(const QString& artist, const QString& title)
{
    {
        const QMutexLocker lock(&textsMutex_);
        if (artist == artist_ && title == title_)
            return;
        artist_ = artist;
        title_ = title;
    }
    const Settings* settings = Settings::global();
    if (isPlaying() && settings != nullptr && settings->showBubbles() && !artist.isEmpty() && !title.isEmpty())
        // The balloon reads its message as markup: the broadcast texts go in escaped.
        emit requestBubbleMessage(tr("Currently Playing:\n%1 - %2").arg(artist.toHtmlEscaped(), title.toHtmlEscaped()),
                                  kBubbleIcon, kBubbleMs);
}

void ServiceAudio::registerPadApplication(ServiceProvider* service, bool)
{
    if (service == nullptr)
        return;
    const QMutexLocker lock(&textsMutex_);
    if (padApplications_.contains(service))
        return;
    service->addRef();
    padApplications_.append(service);
}

void ServiceAudio::unregisterPadApplication(ServiceProvider* service)
{
    {
        const QMutexLocker lock(&textsMutex_);
        if (!padApplications_.removeOne(service))
            return;
    }
    service->release();
}

QVector<ServiceProvider*> ServiceAudio::padApplications() const
{
    const QMutexLocker lock(&textsMutex_);
    return padApplications_;
}

void ServiceAudio::play()
{
    if (playing_.load())
        return;
    {
        const QMutexLocker lock(&serviceMutex_);
        playing_.store(true);
        if (decodesPlayingOnly()) {
            {
                const QMutexLocker texts(&textsMutex_);
                artist_.clear();
                title_.clear();
            }
            resetDecoder();
        }
    }
    emit playing();
}

void ServiceAudio::stop()
{
    if (!playing_.load())
        return;
    {
        const QMutexLocker lock(&serviceMutex_);
        playing_.store(false);
        if (decodesPlayingOnly()) {
            {
                const QMutexLocker texts(&textsMutex_);
                artist_.clear();
                title_.clear();
            }
            resetDecoder();
        }
        // Only the playing service feeds its recording: a stopped one closes it now.
        recorder_.finish();
    }
    emit stopped();
}

void ServiceAudio::updateStreamDescription(const DecodedStream& stream, bool surroundActive, bool binaural)
{
    QString channelText;
    switch (stream.numChannels) {
    case 2:
        channelText = QStringLiteral("Stereo");
        break;
    case 6:
    case 8:
        channelText = QStringLiteral("Surround");
        break;
    default:
        channelText = QStringLiteral("Mono");
    }
    QString classification = stream.codecClass;
    if (binaural && surroundActive) {
        classification += QStringLiteral(" Surround (Binaural)");
        channelText = QStringLiteral("Surround (Binaural)");
    } else if (surroundActive) {
        classification += QStringLiteral(" Surround");
    }
    {
        const QMutexLocker lock(&textsMutex_);
        channelText_ = channelText;
        codecName_ = stream.codecName;
        shown_ = stream;
    }
    audioType_.store(stream.audioType);
    setAudioClassification(classification);
}

void ServiceAudio::clearStreamDescription()
{
    const QMutexLocker lock(&textsMutex_);
    channelText_.clear();
    codecName_.clear();
    shown_ = DecodedStream{};
}

void ServiceAudio::openRawOutput(const DecodedStream& stream, int inputFrameSize)
{
    rawOutput_.close();
    const Settings* settings = Settings::global();
    if (settings == nullptr || !settings->hasRawAudioOutput())
        return;
    const QString name = settings->homePath() + QStringLiteral("/audio-%1-%2_%3_%4_%5_at_%6.raw")
                                                    .arg(serviceId())
                                                    .arg(stream.frameSize)
                                                    .arg(stream.numChannels)
                                                    .arg(stream.sampleRate)
                                                    .arg(stream.bitsPerSample)
                                                    .arg(inputFrameSize);
    if (!rawOutput_.fileName().isEmpty() && rawOutput_.fileName() != name)
        rawOutput_.rename(name);
    rawOutput_.setFileName(name);
    if (!rawOutput_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        ZTV_LOG(LogError, LogAudioServices,
                QStringLiteral("ServiceAudio::openRawOutput() -> fatal error: could not open file for raw output!"));
        ZTV_LOG(LogFatal, LogAudioServices, tr("Fatal Error: Could not open file for raw output!"));
        QCoreApplication::exit(-1);
    }
}

void ServiceAudio::writeRawOutput(const std::uint8_t* data, int length)
{
    if (rawOutput_.isOpen())
        rawOutput_.write(reinterpret_cast<const char*>(data), length);
}

void ServiceAudio::notify(const QString& message, const QString& type, int duration, bool clickable) const
{
    if (ServiceManager* manager = ServiceManager::global())
        manager->addNotification(message, type, duration, clickable);
}

// An X-PAD child as the PAD handler sees it.
class ServiceAudioDAB::PadChild : public PadClient {
public:
    explicit PadChild(ServiceProvider* service) : service_(service) {}
    void padDataGroup(const std::uint8_t* data, int length) override { service_->newPacket(data, length); }
    int padApplicationType() const override { return service_->applicationType(); }
    QString padShortName() const override { return service_->shortName(); }
    void padAddRef() override { service_->addRef(); }
    void padRelease() override { service_->release(); }
    ServiceProvider* service() const { return service_; }

private:
    ServiceProvider* service_;
};

ServiceAudioDAB::ServiceAudioDAB(ServiceInfo& info, int n, bool surround, bool dabPlus) : decoder_(serviceMutex_)
{
    ZTV_LOG(LogNone, LogAudioServices, QStringLiteral("ServiceAudioDAB::ServiceAudioDAB()"));
    info.name = QStringLiteral("DAB Audioplayer");
    info.shortName = QStringLiteral("audio");
    init(info);
    decoder_.pad().resetDlPlus();
    decoder_.pad().setCallbacks([this](const QString& label) { newTextMessage(label); },
                                [this](const QString& artist, const QString& title) { setNowPlaying(artist, title); });
    decoder_.setOpeningHook([this] { forgetStream(); });
    decoder_.setChildRegistration([this](PadHandler& pad) {
        for (const std::unique_ptr<PadChild>& child : padChildren_)
            pad.registerPadApplication(child.get(), false);
    });
    openDecoder(n, surround, dabPlus, -1);
}

ServiceAudioDAB::~ServiceAudioDAB()
{
    ZTV_LOG(LogNone, LogAudioServices, QStringLiteral("ServiceAudioDAB::~ServiceAudioDAB()"));
    {
        const QMutexLocker lock(&serviceMutex_);
        recorder_.finish();
    }
    closeDecoder();
}

bool ServiceAudioDAB::openDecoder(const int& n, const bool& surround, const bool& dabPlus, const int& surroundMode)
{
    const QMutexLocker lock(&serviceMutex_);
    setHasTextMessages(true);
    const bool opened = decoder_.openDecoder(n, surround, dabPlus, surroundMode);
    setCurrentBitrate(n * kBitsPerSecondPerUnit);
    return opened;
}

void ServiceAudioDAB::forgetStream()
{
    clearStreamDescription();
    const Settings* settings = Settings::global();
    if (settings == nullptr || settings->hasGraphicalUI() || !settings->hasRemoteService()) {
        config_.enabled = true;
        config_.realtime = true;
        config_.wavFile = settings != nullptr && settings->hasWavAudioOutput();
        config_.frameSize = 0;
        config_.sampleRate = 0;
        config_.bitsPerSample = 16;
        config_.numChannels = 0;
    }
}

bool ServiceAudioDAB::decoderChanges(const int& n, const bool& surround, const bool& dabPlus) const
{
    const QMutexLocker lock(&serviceMutex_);
    return decoder_.changes(n, surround, dabPlus, -1);
}

bool ServiceAudioDAB::closeDecoder()
{
    return decoder_.closeDecoder();
}

void ServiceAudioDAB::resetDecoder()
{
    decoder_.resetDecoder();
}

bool ServiceAudioDAB::setStreamId(const int& streamId)
{
    closeDecoder();
    return ServiceProvider::setStreamId(streamId);
}

void ServiceAudioDAB::retranslate()
{
    ServiceProvider::retranslate();
    decoder_.pad().resetDlPlus();
}

void ServiceAudioDAB::play()
{
    if (decodesPlayingOnly())
        decoder_.pad().removeDlPlusItems();
    ServiceAudio::play();
}

JsonValue ServiceAudioDAB::audioInfo() const
{
    JsonValue info = ServiceAudio::audioInfo();
    auto& pad = const_cast<PadHandler&>(const_cast<DabAudioDecoder&>(decoder_).pad());
    info << pad.dlPlusInfo() << pad.intelliTextInfo();
    return info;
}

void ServiceAudioDAB::registerPadApplication(ServiceProvider* service, bool log)
{
    if (service == nullptr)
        return;
    ServiceAudio::registerPadApplication(service, log);
    const QMutexLocker lock(&serviceMutex_);
    for (const std::unique_ptr<PadChild>& child : padChildren_) {
        if (child->service() == service)
            return;
    }
    padChildren_.push_back(std::make_unique<PadChild>(service));
    decoder_.pad().registerPadApplication(padChildren_.back().get(), log);
}

void ServiceAudioDAB::unregisterPadApplication(ServiceProvider* service)
{
    {
        const QMutexLocker lock(&serviceMutex_);
        for (auto it = padChildren_.begin(); it != padChildren_.end(); ++it) {
            if ((*it)->service() == service) {
                decoder_.pad().unregisterPadApplication(it->get());
                padChildren_.erase(it);
                break;
            }
        }
    }
    ServiceAudio::unregisterPadApplication(service);
}

bool ServiceAudioDAB::handlePacket(const unsigned char* data, const int& length)
{
    if (!decoder_.isOpen())
        return true;
    {
        const QMutexLocker lock(&serviceMutex_);
        recorder_.setLabel(label());
        recorder_.checkEnd();
    }
    if (decodesPlayingOnly() && !isPlaying())
        return true;
    const QMutexLocker lock(&serviceMutex_);
    const Settings* settings = Settings::global();
    if (settings != nullptr && settings->hasRawAudioOutput()) {
        if (!rawOutputOpen())
            openRawOutput(decoder_.stream(), decoder_.inputFrameSize());
        writeRawOutput(data, length);
    }
    return decoder_.decodePacket(data, length, *this);
}

void ServiceAudioDAB::describeStream()
{
    decoder_.codecDescription();
    updateStreamDescription(decoder_.stream(), decoder_.surroundActive(), decoder_.binaural());
}

bool ServiceAudioDAB::recordsAs(int format) const
{
    const Settings* settings = Settings::global();
    const int type = audioType();
    return isPlaying() && settings != nullptr && settings->isAudioRecording() && type != kAudioTypeUnknown &&
           settings->recordingFormat(type) == format;
}

void ServiceAudioDAB::beforeFrames()
{
    if (isPlaying() && config_.valid && audio_ != nullptr)
        audio_->setup(config_);
}

bool ServiceAudioDAB::recordsRaw() const
{
    return recordsAs(RecordingRaw);
}

void ServiceAudioDAB::rawBytes(const QByteArray& bytes)
{
    const Settings* settings = Settings::global();
    if (settings != nullptr && (recorder_.format() != settings->recordingFormat(audioType()) ||
                                recorder_.directory() != settings->recordingDirectory()))
        describeStream();
    recorder_.writeRaw(bytes, decoder_.stream(), decoder_.recordingBytesStartUnit());
}

void ServiceAudioDAB::afterFrames()
{
    increaseRefreshCycle(); // the pages poll it
}

void ServiceAudioDAB::unchangedConfiguration()
{
    writeMp4();
}

void ServiceAudioDAB::writeMp4()
{
    if (recordsAs(RecordingMp4))
        recorder_.writeMp4(decoder_.handle(), decoder_.streamInfo(), decoder_.stream());
}

bool ServiceAudioDAB::frameDecoded(const AudioFrame& frame, bool configurationChanged)
{
    if (configurationChanged) {
        describeStream();
        const DecodedStream stream = decoder_.stream();
        openRawOutput(stream, decoder_.inputFrameSize());
        recorder_.streamChanged(stream);
        increaseRefreshCycle();
        if (ServiceManager* manager = ServiceManager::global())
            manager->setDirty(false);
        config_.frameSize = stream.frameSize;
        config_.sampleRate = stream.sampleRate;
        config_.bitsPerSample = stream.bitsPerSample;
        config_.numChannels = stream.numChannels;
        config_.valid = true;
        if (!isPlaying())
            return true;
        if (audio_ != nullptr) {
            audio_->resetStreamBuffer();
            if (!audio_->setup(config_))
                return false;
        }
    }
    if (!isPlaying())
        return true;
    if (audio_ != nullptr)
        audio_->pushFrame(frame);
    if (recordsAs(RecordingWav))
        recorder_.writeWav(frame, decoder_.stream());
    if (configurationChanged)
        writeMp4(); // the units of a new configuration's first frame begin its file
    if (recordsAs(RecordingRaw))
        recorder_.frameDecoded(decoder_.stream());
    return true;
}

} // namespace ZTV
