// The ajax commands of the pages: one table, the first command of it that a request names runs.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QReadLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWriteLocker>
#include <cmath>

#include "common/http/http_remote.h"
#include "common/log/logger.h"
#include "receiver/receiver.h"
#include "services/service_manager.h"
#include "services/service_provider.h"
#include "services/theme_switch.h"

namespace ZTV {

namespace {

constexpr int kQueuedCallDelayMs = 100;
constexpr int kChannels = 6;
constexpr float kVolumeStep = 0.1F;
constexpr float kMinimumVolume = 0.1F;
constexpr int kPercentRange = 100;

const QByteArray kSuccess = "{\"success\":true}";
const QByteArray kFailure = "{\"success\":false}";

/// The interface languages that pages may switch to.
constexpr const char* kLanguageCodes[] = {"de", "en", "es", "fr", "hi", "it", "ja", "nn", "sv", "tr"};

void warn(const QString& text)
{
    ZTV_LOG(LogWarning, LogServiceManager, QStringLiteral("ServiceManager::httpAjaxRequest() -> warning: ") + text);
}

/// The text read as a decimal integer.
bool readInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

int intOrZero(const QString& text)
{
    return text.toInt();
}

QString percent(float value)
{
    return QString::number(static_cast<int>(std::floor(static_cast<double>(value) * 100.0 + 0.5)));
}

/// Runs a slot of an object in the main thread a little later.
void queueCall(QObject* receiver, const QByteArray& member)
{
    if (!receiver)
        return;
    QPointer<QObject> target(receiver);
    QMetaObject::invokeMethod(
        qApp,
        [target, member] {
            QTimer::singleShot(kQueuedCallDelayMs, qApp, [target, member] {
                if (!target)
                    return;
                // A slot signature in Qt's notation: its code digit first, then name and arguments.
                QByteArray name = member;
                if (!name.isEmpty() && name[0] >= '0' && name[0] <= '9')
                    name.remove(0, 1);
                name.truncate(name.indexOf('('));
                QMetaObject::invokeMethod(target, name.constData());
            });
        },
        Qt::QueuedConnection);
}

QString partsText(ServiceId id)
{
    const ServiceIdParts p = splitServiceId(id);
    return QStringLiteral("%1,%2,%3,%4").arg(p.ensembleKey).arg(p.index).arg(p.secondary).arg(p.data);
}

} // namespace

/// The command that a request carries, and its value.
struct CommandCall {
    const HttpRequest& request;
    const QString value;
    HttpResponse& response;
    const QString& parameter(const char* name) const
    {
        static const QString empty;
        const auto found = request.parameters.constFind(QLatin1String(name));
        return found == request.parameters.constEnd() ? empty : *found;
    }
    bool has(const char* name) const { return request.parameters.contains(QLatin1String(name)); }
};

class AjaxCommands {
public:
    using Handler = void (*)(ServiceManager&, CommandCall&);
    using Available = bool (*)(const ServiceManager&, const HttpRequest&);

    struct Command {
        const char* name;
        Handler run;
        Available available;
    };

    static bool always(const ServiceManager&, const HttpRequest&) { return true; }
    static bool withScheduler(const ServiceManager& m, const HttpRequest&) { return m.scheduler_ != nullptr; }
    static bool themesRuntime(const ServiceManager& m, const HttpRequest&)
    {
        return m.settings_ && m.settings_->isOptionEnabled(OptionThemesRuntime) == 1;
    }
    static bool localOnly(const ServiceManager&, const HttpRequest& request) { return !request.remote; }

    static void serverInfo(ServiceManager& m, CommandCall& c);
    static void serviceList(ServiceManager& m, CommandCall& c);
    static void schedulerInfo(ServiceManager& m, CommandCall& c);
    static void schedule(ServiceManager& m, CommandCall& c);
    static void selectService(ServiceManager& m, CommandCall& c);
    static void switchTheme(ServiceManager&, CommandCall& c)
    {
        int theme = 0;
        if (readInt(c.value, theme))
            queueThemeSwitch(qApp, static_cast<quint32>(theme));
    }
    static void selectDirected(ServiceManager& m, CommandCall& c);
    static void clearNotify(ServiceManager& m, CommandCall& c)
    {
        int id = 0;
        if (readInt(c.value, id))
            m.notifications_.clear(id);
    }
    static void settingsUpdate(ServiceManager& m, CommandCall& c);
    static void setFavourite(ServiceManager& m, CommandCall& c);
    static void setDevice(ServiceManager& m, CommandCall& c)
    {
        if (m.audio_)
            m.audio_->setDevice(intOrZero(c.value));
    }
    static void setDecoderMode(ServiceManager& m, CommandCall& c)
    {
        if (m.settings_)
            m.settings_->setAudioDecoderMode(intOrZero(c.value));
    }
    static void switchRecording(ServiceManager& m, CommandCall& c)
    {
        if (m.scheduler_ && m.scheduler_->stopRecording())
            return;
        if (m.settings_)
            m.settings_->setIsAudioRecording(c.value == QLatin1String("true"));
    }
    static void setTimelimit(ServiceManager& m, CommandCall& c)
    {
        int limit = 0;
        if (m.settings_ && readInt(c.value, limit))
            m.settings_->setAudioRecordingTimelimit(limit);
    }
    static void setRecordingFormat(ServiceManager& m, CommandCall& c)
    {
        int format = 0, audioClass = 0;
        if (m.settings_ && readInt(c.value, format) && readInt(c.parameter("class"), audioClass))
            m.settings_->setAudioRecordingFormat(audioClass, format);
    }
    static void adjustVolume(ServiceManager& m, CommandCall& c);
    static void setMuted(ServiceManager& m, CommandCall& c)
    {
        if (m.audio_ && (intOrZero(c.value) == 1) != m.audio_->isMuted())
            m.onSwitchMute();
    }
    static void setShift(ServiceManager& m, CommandCall& c)
    {
        const int value = intOrZero(c.value);
        if (m.audio_ && value >= -kPercentRange && value <= kPercentRange)
            m.audio_->setShift(static_cast<float>(value) / kPercentRange);
    }
    static void setBalance(ServiceManager& m, CommandCall& c)
    {
        const int value = intOrZero(c.value);
        if (m.audio_ && value >= -kPercentRange && value <= kPercentRange)
            m.audio_->setBalance(static_cast<float>(value) / kPercentRange);
    }
    static void setLevel(ServiceManager& m, CommandCall& c)
    {
        const int value = intOrZero(c.value);
        if (!m.audio_ || value < 0)
            return;
        const float level = static_cast<float>(value) / kPercentRange;
        if (!c.has("channel")) {
            m.audio_->setLevel(level);
            return;
        }
        const int channel = intOrZero(c.parameter("channel"));
        if (channel >= 0 && channel < kChannels)
            m.audio_->setChannelLevel(channel, level);
    }
    static void setBubbleMode(ServiceManager& m, CommandCall& c)
    {
        if (m.settings_)
            m.settings_->setGuiShowBubbles(c.value == QLatin1String("1"));
    }
    static void setNotifyMode(ServiceManager& m, CommandCall& c)
    {
        int mode = 0;
        if (!readInt(c.value, mode))
            return;
        m.notifyBubbleMode_.store(mode);
        QSettings().setValue(QStringLiteral("notifyBubbleMode"), mode);
    }
    static void setCrashHandling(ServiceManager& m, CommandCall& c)
    {
        if (m.settings_)
            m.settings_->setCrashHandlingType(intOrZero(c.value));
    }
    static void directoryChange(ServiceManager& m, CommandCall&) { emit m.requestRecordingDirectoryChange(); }
    static void directoryOpen(ServiceManager& m, CommandCall&) { emit m.requestRecordingDirectoryOpen(); }
    static void rescan(ServiceManager& m, CommandCall&) { emit m.requestRescan(); }
    static void openTimeline(ServiceManager&, CommandCall&)
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                                                      QStringLiteral("/WLDtimeline/Wld_PTX_Timeline.html")));
    }
    static void openPageInBrowser(ServiceManager& m, CommandCall&)
    {
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m.settings_ ? m.settings_->serverPort() : 0)));
    }
    static void switchLanguage(ServiceManager& m, CommandCall& c)
    {
        for (const char* code : kLanguageCodes)
            if (c.value == QLatin1String(code)) {
                emit m.requestLanguageChange(c.value);
                return;
            }
    }
    static void setSortType(ServiceManager& m, CommandCall& c)
    {
        int type = 0;
        if (readInt(c.value, type))
            m.setSortType(type);
    }
    static void switchFavourites(ServiceManager& m, CommandCall&) { m.setSortFavouritesOnly(!m.sortFavouritesOnly()); }
    static void confirmed(ServiceManager& m, CommandCall& c)
    {
        QPointer<QObject> receiver;
        QByteArray slot;
        if (m.notifications_.confirm(c.value, receiver, slot))
            queueCall(receiver, slot);
    }
    static void clearConfirm(ServiceManager& m, CommandCall&) { m.notifications_.clearConfirmation(); }
    static void shutDown(ServiceManager&, CommandCall&)
    {
        // Leaves this thread for the main thread, where the close runs a little later.
        QMetaObject::invokeMethod(
            qApp,
            [] {
                QTimer::singleShot(kQueuedCallDelayMs, qApp, [] {
                    if (!QMetaObject::invokeMethod(qApp, "closeApp"))
                        QCoreApplication::exit(0);
                });
            },
            Qt::QueuedConnection);
    }
    static void relay(ServiceManager& m, CommandCall& c);
    static void homecallConfirmed(ServiceManager& m, CommandCall&)
    {
        if (m.settings_)
            m.settings_->setHomecallConfirmed(true);
    }
    static void homecallActive(ServiceManager& m, CommandCall& c)
    {
        if (m.settings_)
            m.settings_->setHomecallActive(c.value == QLatin1String("true"));
    }

    static const Command kCommands[];
};

const AjaxCommands::Command AjaxCommands::kCommands[] = {
    {"getServerInfo", &AjaxCommands::serverInfo, &AjaxCommands::always},
    {"getServiceList", &AjaxCommands::serviceList, &AjaxCommands::always},
    {"getSchedulerInfo", &AjaxCommands::schedulerInfo, &AjaxCommands::withScheduler},
    {"schedule", &AjaxCommands::schedule, &AjaxCommands::withScheduler},
    {"selectService", &AjaxCommands::selectService, &AjaxCommands::always},
    {"switchTheme", &AjaxCommands::switchTheme, &AjaxCommands::themesRuntime},
    {"selectServiceDirected", &AjaxCommands::selectDirected, &AjaxCommands::always},
    {"clearNotify", &AjaxCommands::clearNotify, &AjaxCommands::always},
    {"getSettingsUpdate", &AjaxCommands::settingsUpdate, &AjaxCommands::always},
    {"setServiceFavourite", &AjaxCommands::setFavourite, &AjaxCommands::always},
    {"setDevice", &AjaxCommands::setDevice, &AjaxCommands::always},
    {"setAudioDecoderMode", &AjaxCommands::setDecoderMode, &AjaxCommands::always},
    {"switchRecording", &AjaxCommands::switchRecording, &AjaxCommands::always},
    {"setAudioRecordingTimelimit", &AjaxCommands::setTimelimit, &AjaxCommands::always},
    {"setAudioRecordingFormat", &AjaxCommands::setRecordingFormat, &AjaxCommands::always},
    {"adjustVolume", &AjaxCommands::adjustVolume, &AjaxCommands::always},
    {"setAudioMuted", &AjaxCommands::setMuted, &AjaxCommands::always},
    {"setAudioShift", &AjaxCommands::setShift, &AjaxCommands::always},
    {"setAudioBalance", &AjaxCommands::setBalance, &AjaxCommands::always},
    {"setAudioLevel", &AjaxCommands::setLevel, &AjaxCommands::always},
    {"setBubbleMode", &AjaxCommands::setBubbleMode, &AjaxCommands::always},
    {"setNotifyMode", &AjaxCommands::setNotifyMode, &AjaxCommands::always},
    {"setCrashHandlingType", &AjaxCommands::setCrashHandling, &AjaxCommands::always},
    {"requestRecordingDirectoryChange", &AjaxCommands::directoryChange, &AjaxCommands::localOnly},
    {"requestRecordingDirectoryOpen", &AjaxCommands::directoryOpen, &AjaxCommands::localOnly},
    {"requestRescan", &AjaxCommands::rescan, &AjaxCommands::always},
    {"openTimeline", &AjaxCommands::openTimeline, &AjaxCommands::always},
    {"openPageInBrowser", &AjaxCommands::openPageInBrowser, &AjaxCommands::always},
    {"switchLanguage", &AjaxCommands::switchLanguage, &AjaxCommands::always},
    {"setSortType", &AjaxCommands::setSortType, &AjaxCommands::always},
    {"switchFavourites", &AjaxCommands::switchFavourites, &AjaxCommands::always},
    {"confirmed", &AjaxCommands::confirmed, &AjaxCommands::always},
    {"clearConfirm", &AjaxCommands::clearConfirm, &AjaxCommands::always},
    {"shutDownApplication", &AjaxCommands::shutDown, &AjaxCommands::always},
    {"httpGet", &AjaxCommands::relay, &AjaxCommands::always},
    {"httpPost", &AjaxCommands::relay, &AjaxCommands::always},
    {"setHomecallConfirmed", &AjaxCommands::homecallConfirmed, &AjaxCommands::always},
    {"setHomecallActive", &AjaxCommands::homecallActive, &AjaxCommands::always},
};

bool ServiceManager::httpAjaxRequest(const HttpRequest& request, HttpResponse& response)
{
    for (const AjaxCommands::Command& command : AjaxCommands::kCommands) {
        const auto found = request.parameters.constFind(QLatin1String(command.name));
        if (found == request.parameters.constEnd() || !command.available(*this, request))
            continue;
        response.status = 200;
        response.body = kSuccess;
        CommandCall call{request, *found, response};
        command.run(*this, call);
        return true;
    }
    response.body = kFailure;
    return false;
}

void AjaxCommands::serverInfo(ServiceManager& m, CommandCall& c)
{
    m.buildServiceList();
    JsonValue info(QString(), JsonValue::Object);
    info.addValue(QStringLiteral("success"), QStringLiteral("true"));
    info.addValue(QStringLiteral("selectedSID"), QString::number(m.selectedId()));
    info.addValue(QStringLiteral("sortOrder"), QString::number(m.sortType()));
    info.addValue(QStringLiteral("hasFavourites"), boolText(m.hasFavourites()));
    info.addValue(QStringLiteral("showFavouritesOnly"), boolText(m.sortFavouritesOnly()));
    info.addValue(QStringLiteral("homecallID"), m.settings_ ? m.settings_->homecallID() : QString());
    info.addValue(QStringLiteral("homecallActive"), boolText(m.settings_ && m.settings_->homecallActive()));
    info.addValue(QStringLiteral("homecallConfirmed"), boolText(m.settings_ && m.settings_->homecallConfirmed()));
    info.add(m.notifications_.notifications());
    info.add(m.notifications_.takeScripts());
    const QString question = m.notifications_.question();
    if (!question.isEmpty())
        info.addValue(QStringLiteral("confirm"), question);
    {
        const QMutexLocker lock(&m.autoServiceMutex_);
        JsonValue config(QStringLiteral("serverConfig"), JsonValue::Object);
        config.addValue(QStringLiteral("serverId"), m.serverId());
        config.addValue(QStringLiteral("refreshCounter"), QString::number(m.refreshCounter()));
        ServiceProvider* automatic = m.autoService_;
        config.addValue(QStringLiteral("autoServiceId"),
                        automatic ? QString::number(automatic->serviceId()) : QStringLiteral("-1"));
        config.addValue(QStringLiteral("autoServiceUrl"),
                        automatic && automatic->isData() ? automatic->requestPath() : QString());
        config.addValue(QStringLiteral("autoServiceFixed"),
                        boolText(automatic && m.settings_ && m.settings_->autoServiceFixed()));
        config.addValue(QStringLiteral("autoServiceIsAudio"), boolText(automatic && !automatic->isData()));
        info.add(config);
    }
    QByteArray body = info.toString().toUtf8();
    body.chop(1);
    {
        const QReadLocker lock(&m.sortedListLock_);
        body += ",\"services\":" + m.sortedIdText_;
    }
    JsonValue rest(QString(), JsonValue::Object);
    {
        const QMutexLocker lock(&m.receiverMutex_);
        JsonValue receiver(QStringLiteral("receiverInfo"), JsonValue::Object);
        receiver.addValue(QStringLiteral("usbActive"), QStringLiteral("true"));
        receiver.addValue(QStringLiteral("signalPresent"), boolText(m.receiver_ && m.receiver_->signalPresent()));
        receiver.addValue(QStringLiteral("signalQuality"),
                          QString::number(m.receiver_ ? m.receiver_->signalQuality() : 0));
        rest.add(receiver);
    }
    JsonValue setup(QStringLiteral("audioSetup"), JsonValue::Object);
    JsonValue channels(QStringLiteral("audioLevelChannels"), JsonValue::Array);
    if (m.audio_) {
        setup.addValue(QStringLiteral("audioMuted"), boolText(m.audio_->isMuted()));
        setup.addValue(QStringLiteral("audioShift"), percent(m.audio_->shift()));
        setup.addValue(QStringLiteral("audioBalance"), percent(m.audio_->balance()));
        setup.addValue(QStringLiteral("audioLevel"), percent(m.audio_->level()));
        for (int channel = 0; channel < kChannels; ++channel)
            channels.add(JsonValue(QString(), percent(m.audio_->channelLevel(channel))));
    } else {
        setup.addValue(QStringLiteral("audioMuted"), QStringLiteral("false"));
        setup.addValue(QStringLiteral("audioShift"), QStringLiteral("0"));
        setup.addValue(QStringLiteral("audioBalance"), QStringLiteral("0"));
        setup.addValue(QStringLiteral("audioLevel"), QStringLiteral("100"));
        for (int channel = 0; channel < kChannels; ++channel)
            channels.add(JsonValue(QString(), QStringLiteral("100")));
    }
    setup.add(channels);
    rest.add(setup);
    rest.addValue(QStringLiteral("audioRecording"), boolText(m.settings_ && m.settings_->isAudioRecording()));
    QByteArray restText = rest.toString().toUtf8();
    body += ',' + restText.mid(1, restText.size() - 2);
    m.updateAudioInfo();
    {
        const QReadLocker lock(&m.audioInfoLock_);
        body += ",\"audioChannels\":" + m.audioInfoText_ + '}';
    }
    c.response.body = body;
}

void AjaxCommands::serviceList(ServiceManager& m, CommandCall& c)
{
    m.buildServiceList();
    c.response.body = "{\"success\":true,\"services\":" + m.serviceListText() + '}';
}

void AjaxCommands::schedulerInfo(ServiceManager& m, CommandCall& c)
{
    m.buildServiceList();
    JsonValue answer(QString(), JsonValue::Object);
    answer.addValue(QStringLiteral("success"), QStringLiteral("true"));
    answer.add(m.scheduler_->toJson());
    QByteArray body = answer.toString().toUtf8();
    body.chop(1);
    c.response.body = body + ",\"services\":" + m.serviceListText() + '}';
}

void AjaxCommands::schedule(ServiceManager& m, CommandCall& c)
{
    int sid = 0, eid = 0, serviceId = 0, start = 0, duration = 0;
    const auto bad = [](const char* what, const QString& text) {
        warn(QStringLiteral("schedule request with bad parameter (%1: %2)").arg(QLatin1String(what), text));
    };
    const auto missing = [](const char* what) {
        warn(QStringLiteral("schedule request with missing parameter (%1)").arg(QLatin1String(what)));
    };
    if (!readInt(c.value, sid))
        return bad("SID", c.value);
    const std::tuple<const char*, const char*, int*> fields[] = {
        {"eID", "ensembleId", &eid},
        {"sID", "serviceId", &serviceId},
        {"start", "start", &start},
        {"duration", "duration", &duration},
    };
    for (const auto& [name, label, target] : fields) {
        if (!c.has(name))
            return missing(name);
        if (!readInt(c.parameter(name), *target))
            return bad(label, c.parameter(name));
    }
    // Negative times would wrap to huge unsigned values.
    if (start < 0)
        return bad("start", c.parameter("start"));
    if (duration < 0)
        return bad("duration", c.parameter("duration"));
    ScheduleItem item(static_cast<quint32>(start), static_cast<quint32>(duration), sid, c.parameter("description"), 0,
                      -1);
    item.ensembleId = eid;
    item.serviceId = serviceId;
    if (c.has("add"))
        m.scheduler_->schedule(item);
    else
        m.scheduler_->unschedule(item);
}

void AjaxCommands::selectService(ServiceManager& m, CommandCall& c)
{
    int id = 0;
    if (!readInt(c.value, id)) {
        warn(QStringLiteral("select service request with bad parameter (SID: %1)").arg(c.value));
        return;
    }
    if (m.settings_ && m.settings_->isAudioRecording())
        return;
    ZTV_LOG(LogNone, LogServiceManager,
            QStringLiteral("ServiceManager::httpAjaxRequest() -> select service request (SID: %1)").arg(partsText(id)));
    if (id == m.selectedId())
        return;
    if (id == kNoService) {
        m.selectService(nullptr, false);
        return;
    }
    ServiceProvider* found = nullptr;
    {
        const QReadLocker lock(&m.serviceMapLock_);
        const ServiceIdParts parts = splitServiceId(id);
        const auto entry = m.serviceMap_.constFind(parts.ensembleKey);
        if (entry != m.serviceMap_.constEnd() && parts.index < entry->size())
            found = (*entry)[parts.index]->findSubService(parts.secondary, parts.data);
        if (found)
            found->addRef();
    }
    if (!found)
        return;
    m.selectService(found, false);
    found->release();
}

void AjaxCommands::selectDirected(ServiceManager& m, CommandCall& c)
{
    int direction = -1;
    if (!readInt(c.value, direction) || (direction != 0 && direction != 1)) {
        warn(QStringLiteral("could not set previous or next service (direction unknown: '%1' ?)").arg(c.value));
        return;
    }
    if (direction == 1)
        m.selectNextService();
    else
        m.selectPreviousService();
}

void AjaxCommands::settingsUpdate(ServiceManager& m, CommandCall& c)
{
    Settings* s = m.settings_;
    JsonValue answer(QString(), JsonValue::Object);
    answer.addValue(QStringLiteral("success"), QStringLiteral("true"));
    answer.addValue(QStringLiteral("bubbleMode"), s && s->showBubbles() ? QStringLiteral("1") : QStringLiteral("0"));
    answer.addValue(QStringLiteral("notifyMode"), QString::number(m.notifyBubbleMode_.load()));
    answer.addValue(QStringLiteral("audioRecordingDirectory"), s ? s->recordingDirectory() : QString());
    JsonValue formats(QStringLiteral("audioRecordingFormat"), JsonValue::Object);
    JsonValue dab(QStringLiteral("dab"), JsonValue::Object);
    dab.addValue(QStringLiteral("classic"), QString::number(s ? s->recordingFormat(1) : 0));
    dab.addValue(QStringLiteral("plus"), QString::number(s ? s->recordingFormat(2) : 0));
    JsonValue drm(QStringLiteral("drm"), JsonValue::Object);
    drm.addValue(QStringLiteral("default"), QString::number(s ? s->recordingFormat(3) : 0));
    formats.add(dab);
    formats.add(drm);
    answer.add(formats);
    if (m.audio_)
        answer.add(m.audio_->deviceList());
    answer.addValue(QStringLiteral("audioDecoderMode"), QString::number(s ? s->decoderMode() : 0));
    answer.addValue(QStringLiteral("audioBinauralPreset"), QString::number(s ? s->binauralPreset() : 0));
    answer.addValue(QStringLiteral("audioDecodeAll"), boolText(!(s && s->decodePlayingOnly())));
    c.response.body = answer.toString().toUtf8();
}

void AjaxCommands::setFavourite(ServiceManager& m, CommandCall& c)
{
    int id = 0;
    if (!readInt(c.value, id) || id == kNoService) {
        warn(QStringLiteral("no service to change favourite status for (SID: %1)").arg(c.value));
        return;
    }
    if (!c.has("isFavourite")) {
        warn(QStringLiteral("no flag to change favourite status (SID: %1)").arg(c.value));
        return;
    }
    const bool favourite = c.parameter("isFavourite") == QLatin1String("true");
    ZTV_LOG(LogNone, LogServiceManager,
            QStringLiteral("ServiceManager::httpAjaxRequest() -> setting favourite status for a service (SID: %1, "
                           "favourite: %2)")
                .arg(partsText(id), boolText(favourite)));
    const QWriteLocker lock(&m.serviceMapLock_);
    const ServiceIdParts parts = splitServiceId(id);
    const auto entry = m.serviceMap_.constFind(parts.ensembleKey);
    if (entry == m.serviceMap_.constEnd() || parts.index >= entry->size())
        return;
    ServiceProvider* found = (*entry)[parts.index]->findSubService(parts.secondary, parts.data);
    if (found && found->setServiceIsFavourite(favourite))
        m.setDirty(false);
}

void AjaxCommands::adjustVolume(ServiceManager& m, CommandCall& c)
{
    if (!m.audio_)
        return;
    int direction = -1;
    if (!readInt(c.value, direction) || (direction != 0 && direction != 1)) {
        warn(QStringLiteral("could not adjust volume (direction unknown: '%1' ?)").arg(c.value));
        return;
    }
    const float level = m.audio_->level();
    m.audio_->setLevel(direction == 1 ? std::min(1.0F, level + kVolumeStep)
                                      : std::max(kMinimumVolume, level - kVolumeStep));
}

void AjaxCommands::relay(ServiceManager& m, CommandCall& c)
{
    const bool isGet = c.has("httpGet");
    const QString target = isGet ? c.parameter("httpGet") : c.parameter("httpPost");
    if (target != QLatin1String("homecall")) {
        c.response.body = kFailure;
        return;
    }
    RemoteRequest outgoing;
    outgoing.isGet = isGet;
    // Only a plain script name of the report server: no folders, no line breaks, no other host.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    if (c.has("scriptname")) {
        const QString script = c.parameter("scriptname");
        if (!plainName.match(script).hasMatch() || script.contains(QStringLiteral(".."))) {
            c.response.body = kFailure;
            return;
        }
        outgoing.path = QLatin1Char('/') + script;
    }
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("ID"), m.settings_ ? m.settings_->homecallID() : QString());
    for (auto it = c.request.parameters.constBegin(); it != c.request.parameters.constEnd(); ++it) {
        if (it.key() == QLatin1String("scriptname") || it.key() == QLatin1String("httpGet") ||
            it.key() == QLatin1String("httpPost"))
            continue;
        fields.insert(it.key(), it.value());
    }
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        if (isGet)
            outgoing.parameters.insert(it.key(), it.value());
        else
            outgoing.files.insert(it.key(), RemoteRequestPart(HttpContent::Html, it.value().toUtf8()));
    }
    HttpRemote remote;
    remote.addRequest(outgoing);
    remote.runInCurrentThread();
    if (remote.status() == HttpRemote::NoConnection) {
        c.response.body = "{\"success\":false,\"ERROR_SERVER_TIMEOUT\":true}";
        return;
    }
    if (remote.status() != HttpRemote::Answered) {
        c.response.body = kFailure;
        return;
    }
    const QByteArray answer = remote.response();
    const qsizetype open = answer.indexOf('{');
    const qsizetype close = answer.lastIndexOf('}');
    if (open < 0 || close < open) {
        c.response.body = "{\"success\":false,\"ERROR_SERVER_GET_JSON\":true}";
        return;
    }
    const QByteArray object = answer.mid(open, close - open + 1).trimmed();
    const QJsonDocument document = QJsonDocument::fromJson(object);
    const QJsonValue id = document.isObject() ? document.object().value(QStringLiteral("ID")) : QJsonValue();
    if (!id.isString()) {
        c.response.body = "{\"success\":false,\"ERROR_SERVER_GET_USER_ID\":true}";
        return;
    }
    if (m.settings_)
        m.settings_->setHomecallID(id.toString().trimmed());
    c.response.body = object;
}

void ServiceManager::addNotification(const QString& message, const QString& type, int duration, bool clickable)
{
    if (message.isEmpty())
        return;
    const BubbleIcon icon = bubbleIconFor(notifyBubbleMode_.load(), type);
    if (icon != BubbleIcon::None) {
        // The window's balloon turns the markup into plain text.
        emit requestBubbleMessage(message, static_cast<int>(icon), bubbleTimeoutMs(duration));
    }
    notifications_.add(message, type, duration, clickable);
}

void ServiceManager::requestConfirmation(const QString& question, QObject* receiver, const QByteArray& slot)
{
    notifications_.requestConfirmation(question, receiver, slot);
}

void ServiceManager::injectJavaScript(const QString& script)
{
    notifications_.injectJavaScript(script);
}

void ServiceManager::onNewTextMessage()
{
    serviceListDirty_.store(true);
    audioInfoDirty_.store(true);
    increaseRefreshCycle();
}

void ServiceManager::onSwitchMute()
{
    if (!audio_)
        return;
    audio_->setMuted(!audio_->isMuted());
    onNewTextMessage();
}

void ServiceManager::onRequestRecordingDirectoryChange()
{
    const QString folder = QFileDialog::getExistingDirectory(mainWindow(), tr("Change Recording Directory"),
                                                             settings_ ? settings_->recordingDirectory() : QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty() && settings_)
        settings_->setAudioRecordingDirectory(folder);
}

void ServiceManager::onRequestRecordingDirectoryOpen()
{
    if (!settings_)
        return;
    const QString folder = QDir::toNativeSeparators(settings_->recordingDirectory());
    if (QDir(folder).exists())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void ServiceManager::doRescan()
{
    const QString title = tr("Update Service List");
    const QString text = tr("Scanning for currently available radio services will take a few minutes.");
    // Without a display nobody can answer the box, which would wait for ever: the pages ask instead.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        requestConfirmation(QStringLiteral("<b>") + title + QStringLiteral("</b><br/>") + text +
                                QStringLiteral("<br/>") + tr("Continue?"),
                            this, QByteArrayLiteral("1rescanConfirmed()"));
        return;
    }
    QMessageBox box(QMessageBox::Question, title,
                    text + QStringLiteral("\n\n") + tr("Continue?") + QStringLiteral("\n"), QMessageBox::NoButton,
                    mainWindow());
    QPushButton* yes = box.addButton(tr("Yes"), QMessageBox::YesRole);
    box.addButton(tr("No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    auto* keep = new QCheckBox(tr("Keep previously scanned services"));
    auto* lBand = new QCheckBox(tr("Scan additional Frequencies (L-Band)"));
    auto* column = new QVBoxLayout;
    for (QCheckBox* check : {keep, lBand}) {
        check->setChecked(true);
        check->setContentsMargins(10, 10, 10, 10);
        column->addWidget(check);
    }
    // Below the text, in its column: the box's first columns hold the icon and a narrow indent.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addLayout(column, 1, grid->columnCount() - 1);
    box.exec();
    if (box.clickedButton() != static_cast<QAbstractButton*>(yes))
        return;
    if (Receiver* receiver = currentReceiver())
        receiver->rescan(keep->isChecked(), lBand->isChecked());
}

void ServiceManager::rescanConfirmed()
{
    // The pages have no check boxes: the services are kept and L-Band is left out, as in the first scan
    // without a window.
    if (Receiver* receiver = currentReceiver())
        receiver->rescan(true, false);
}

} // namespace ZTV
