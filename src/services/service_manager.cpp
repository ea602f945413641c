#include "services/service_manager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <new>

#include "common/http/http_server.h"
#include "common/log/logger.h"
#include "common/templates/template_environment.h"
#include "common/tools/codec_library_text.h"
#include "common/tools/resource_path.h"
#include "receiver/receiver.h"
#include "services/service_provider.h"

namespace ZTV {

std::atomic<ServiceManager*> ServiceManager::global_{nullptr};

namespace {

constexpr int kServerIdLength = 16;
constexpr int kRecheckDelayMs = 500;

const QString kIndexTemplate = QStringLiteral("/templates/index.html");
const QString kSelectionTemplate = QStringLiteral("/templates/services/selection.html");
const QString kSettingsTemplate = QStringLiteral("/templates/settings.html");
const QString kCopyrightTemplate = QStringLiteral("/templates/copyright.html");

// 127 letters and digits; some stand twice, so the characters are not equally likely.
constexpr char kRandomAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                   "aeiouAEIOU0123456789bcdfghjklmnpqrstvwxyzBCDFGHJKLMNPQRSTVWXYZ012";
static_assert(sizeof(kRandomAlphabet) - 1 == 127);

QString keyCap(const QString& label)
{
    return QStringLiteral("<div class='button'>") + label + QStringLiteral("</div>");
}

QString keyCaps(std::initializer_list<QString> labels)
{
    QStringList caps;
    for (const QString& label : labels)
        caps.append(keyCap(label));
    return caps.join(QStringLiteral(" + "));
}

bool hasParentSegment(const QString& path)
{
    return path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

void ServiceManager::logOutOfMemory(std::size_t bytes)
{
    const QString size = QString::number(bytes);
    ZTV_LOG(LogError, LogSingleton,
            QStringLiteral("ServiceManager::instance() -> fatal error: out of memory - could not request %1 bytes")
                .arg(size));
    ZTV_LOG(LogFatal, LogSingleton, tr("Fatal Error: Out of memory - could not request %1 bytes").arg(size));
    QCoreApplication::exit(-1);
}

ServiceManager* ServiceManager::instance()
{
    if (ServiceManager* existing = global_.load()) {
        ZTV_LOG(LogError, LogSingleton, QStringLiteral("ServiceManager::instance() -> already instantiated!"));
        return existing;
    }
    auto* manager = new (std::nothrow) ServiceManager();
    if (manager == nullptr) {
        logOutOfMemory(sizeof(ServiceManager));
        return nullptr;
    }
    global_.store(manager);
    return manager;
}

void ServiceManager::destroyInstance()
{
    ServiceManager* manager = global_.load();
    if (!manager) {
        ZTV_LOG(LogError, LogSingleton, QStringLiteral("trying to destroy non-existing object!"));
        return;
    }
    delete manager;
    global_.store(nullptr);
}

ServiceManager::ServiceManager()
    : settings_(Settings::global()), serverId_(randomString(kServerIdLength)),
      sortedIdList_(QStringLiteral("services"), JsonValue::Array), sortedIdText_("[]"),
      serviceListJson_(QString(), JsonValue::Array), audioInfoJson_(QStringLiteral("audioChannels"), JsonValue::Array),
      audioInfoText_("[]")
{
    ZTV_LOG(LogNone, LogServiceManager, QStringLiteral("ServiceManager::ServiceManager()"));
    qRegisterMetaType<QVector<ZTV::USBActivationInfo>>("QVector<USBActivationInfo>");
    qRegisterMetaType<QVector<ZTV::USBActivationInfo>>();
    if (settings_)
        settings_->addListener(this);
    server_ = new (std::nothrow) HttpServer(this, nullptr);
    if (server_ == nullptr) {
        logOutOfMemory(sizeof(HttpServer));
        return;
    }
    server_->setDefaultRequestHandler(this);
    // The application announces language and theme changes and switches the language.
    if (qApp && qApp->metaObject()->indexOfSignal("retranslate()") >= 0)
        connect(qApp, SIGNAL(retranslate()), this, SLOT(retranslate()));
    if (qApp && qApp->metaObject()->indexOfSlot("switchLanguage(QString)") >= 0)
        connect(this, SIGNAL(requestLanguageChange(QString)), qApp, SLOT(switchLanguage(QString)));
    connect(this, &ServiceManager::requestRecordingDirectoryChange, this,
            &ServiceManager::onRequestRecordingDirectoryChange);
    connect(this, &ServiceManager::requestRecordingDirectoryOpen, this,
            &ServiceManager::onRequestRecordingDirectoryOpen);
    connect(this, &ServiceManager::requestRescan, this, &ServiceManager::doRescan);
    checkTimer_.setSingleShot(true);
    connect(&checkTimer_, &QTimer::timeout, this, &ServiceManager::doCheckDabData);
}

ServiceManager::~ServiceManager()
{
    ZTV_LOG(LogNone, LogServiceManager, QStringLiteral("ServiceManager::~ServiceManager()"));
    if (settings_)
        settings_->removeListener(this);
    initialised_.store(false);
    if (server_) {
        server_->setDefaultRequestHandler(nullptr);
        delete server_;
        server_ = nullptr;
    }
    stopReceiver();
    cleanUpServiceList();
    {
        const QMutexLocker lock(&autoServiceMutex_);
        if (autoService_) {
            autoService_->stop();
            autoService_->release();
            autoService_ = nullptr;
        }
    }
    selectService(nullptr, false);
}

bool ServiceManager::init()
{
    ZTV_LOG(LogDetail, LogServiceManager, QStringLiteral("ServiceManager::init()"));
    const std::pair<HtmlTemplate*, QString> templates[] = {
        {&indexTemplate_, kIndexTemplate},
        {&selectionTemplate_, kSelectionTemplate},
        {&settingsTemplate_, kSettingsTemplate},
        {&copyrightTemplate_, kCopyrightTemplate},
    };
    for (const auto& [page, name] : templates) {
        if (!page->load(name)) {
            ZTV_LOG(LogError, LogServiceManager,
                    QStringLiteral("ServiceManager::init() -> error: could not open template '") + name +
                        QStringLiteral("'"));
            ZTV_LOG(LogFatal, LogServiceManager, tr("Fatal Error: ServiceManager could not load required templates!"));
            return false;
        }
    }

    const std::pair<QString, QString> modules[] = {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion())},
        {QStringLiteral("RUZ Decoder"), QStringLiteral("2012-06-19_v1.5.5")},
        {QStringLiteral("DAB Decoder"), QStringLiteral("2012-05-15_v1.0.4")},
    };
    TemplateList rows;
    for (const auto& [key, value] : modules)
        rows.append({TemplateVariable(QStringLiteral("key"), key), TemplateVariable(QStringLiteral("value"), value)});
    rows.append({TemplateVariable(QStringLiteral("key"), QStringLiteral("Audio")),
                 TemplateVariable(QStringLiteral("value"), codecLibraryText())});
    appInfoRecord_ = {TemplateVariable(QStringLiteral("CONTENT"), rows)};

    if (!server_ || !server_->open())
        return false;
    const bool reception = !settings_ || settings_->isOptionEnabled(OptionUsbReception) != 0;
    if (reception && !startReceiver()) {
        ZTV_LOG(LogError, LogServiceManager,
                QStringLiteral("ServiceManager::init() -> error: could not startup receiver"));
        return false;
    }

    QSettings store;
    bool isInt = false;
    const int storedSort = store.value(QStringLiteral("sortType")).toInt(&isInt);
    if (isInt)
        sortType_.store(storedSort);
    sortFavouritesOnly_.store(store.value(QStringLiteral("sortFavouritesOnly"), false).toBool());
    notifyBubbleMode_.store(store.value(QStringLiteral("notifyBubbleMode"), 0).toInt());
    bool e = false, s = false, c = false;
    const int ensembleId = store.value(QStringLiteral("lastEnsembleIdentifier")).toInt(&e);
    const int serviceId = store.value(QStringLiteral("lastServiceIdentifier")).toInt(&s);
    const int componentId = store.value(QStringLiteral("lastServiceComponentIdentifier")).toInt(&c);
    {
        const QMutexLocker lock(&autoServiceMutex_);
        if (e && s && c) {
            lastEnsembleId_ = ensembleId;
            lastServiceId_ = serviceId;
            lastComponentId_ = componentId;
        }
        if (settings_ && settings_->autoServiceId() != -1) {
            lastEnsembleId_ = settings_->autoEnsembleId();
            lastServiceId_ = settings_->autoServiceId();
            lastComponentId_ = settings_->autoComponentId();
        }
    }
    initialised_.store(true);
    return true;
}

bool ServiceManager::startReceiver()
{
    cleanUpServiceList();
    stopReceiver();
    ZTV_LOG(LogDetail, LogServiceManager, QStringLiteral("starting receiver.."));
    Receiver* receiver = Receiver::instance();
    if (!receiver)
        return false;
    connect(receiver, &Receiver::dataReady, this, &ServiceManager::onCheckDabData);
    connect(receiver, &Receiver::rtkSignalScanMode, this, &ServiceManager::onSignalScanMode);
    connect(this, &ServiceManager::requestEnableServiceComponents, receiver, &Receiver::rtkEnableServiceComponents);
    // Not under receiverMutex_: a first start may begin a scan, which tells the manager at once, and the
    // manager then writes the service map (the map's lock comes before the receiver's). receiver_ is still
    // unset here, so no other thread reaches the receiver yet.
    if (!receiver->init(settings_)) {
        Receiver::destroyInstance();
        return false;
    }
    const QMutexLocker lock(&receiverMutex_);
    receiver_ = receiver;
    receiver_->start(QThread::HighPriority);
    return true;
}

Receiver* ServiceManager::currentReceiver() const
{
    const QMutexLocker lock(&receiverMutex_);
    return receiver_;
}

void ServiceManager::stopReceiver()
{
    const QMutexLocker lock(&receiverMutex_);
    if (!receiver_)
        return;
    ZTV_LOG(LogDetail, LogServiceManager, QStringLiteral("shutting down receiver.."));
    Receiver::destroyInstance();
    receiver_ = nullptr;
}

QWidget* ServiceManager::mainWindow()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->metaObject()->indexOfSlot("showTrayMessage(QString,int,int)") >= 0)
            return widget;
    return nullptr;
}

void ServiceManager::connectTrayMessages()
{
    if (QWidget* window = mainWindow())
        connect(this, SIGNAL(requestBubbleMessage(QString, int, int)), window, SLOT(showTrayMessage(QString, int, int)),
                Qt::UniqueConnection);
}

QString ServiceManager::randomString(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(
            kRandomAlphabet[QRandomGenerator::global()->bounded(static_cast<int>(sizeof(kRandomAlphabet) - 1))]);
    return text;
}

QString ServiceManager::serverId() const
{
    const QMutexLocker lock(&serverIdMutex_);
    return serverId_;
}

void ServiceManager::settingsChanged(const QVector<int>& changeIds)
{
    for (auto i = changeIds.size() - 1; i >= 0; --i) {
        if (changeIds[i] != 1)
            continue;
        if (!settings_ || settings_->autoServiceId() == -1)
            break;
        {
            const QMutexLocker lock(&autoServiceMutex_);
            if (autoService_) {
                autoService_->release();
                autoService_ = nullptr;
            }
            lastEnsembleId_ = settings_->autoEnsembleId();
            lastServiceId_ = settings_->autoServiceId();
            lastComponentId_ = settings_->autoComponentId();
        }
        QTimer::singleShot(kRecheckDelayMs, this, &ServiceManager::recheckAutoService);
        break;
    }
    const QMutexLocker lock(&serverIdMutex_);
    serverId_ = randomString(kServerIdLength);
}

void ServiceManager::retranslate()
{
    {
        const QReadLocker lock(&serviceMapLock_);
        for (const auto& services : std::as_const(serviceMap_))
            for (ServiceProvider* service : services)
                service->retranslate();
    }
    {
        const QMutexLocker lock(&pagesMutex_);
        for (HtmlTemplate* page : {&selectionTemplate_, &indexTemplate_, &settingsTemplate_, &copyrightTemplate_})
            page->forceReload();
    }
    copyrightDirty_.store(true);
    serviceListDirty_.store(true);
    audioInfoDirty_.store(true);
    pagesDirty_.store(true);
    increaseRefreshCycle();
    refreshCounter_.fetch_add(1);
    const QMutexLocker lock(&selectionMutex_);
    if (currentService_)
        emit announceTrayToolTip(tr("Current Service: ") + currentService_->label());
}

void ServiceManager::setDirty(const bool& full)
{
    serviceListDirty_.store(true);
    audioInfoDirty_.store(true);
    increaseRefreshCycle();
    if (full) {
        refreshCounter_.fetch_add(1);
        pagesDirty_.store(true);
    }
}

bool ServiceManager::handle(const HttpRequest& request, HttpResponse& response)
{
    if (!request.name.isEmpty())
        return serveFile(request, response);

    const QMutexLocker lock(&pagesMutex_);
    if (request.parameters.contains(QStringLiteral("copyright"))) {
        if (copyrightDirty_.exchange(false) || (settings_ && settings_->noTemplateCache()))
            fillCopyrightPage();
        response.status = 200;
        response.body = copyrightTemplate_.content();
        return true;
    }
    if (request.parameters.contains(QStringLiteral("settings"))) {
        settingsTemplate_.refresh();
        fillSettingsPage(request);
        response.status = 200;
        response.body = settingsTemplate_.content();
        return true;
    }
    checkDirties();
    if (request.parameters.contains(QStringLiteral("selection"))) {
        response.status = 200;
        response.body = selectionTemplate_.content();
        return true;
    }
    if (request.remote)
        return false;
    response.status = 200;
    response.body = indexTemplate_.content();
    return true;
}

QByteArray ServiceManager::indexPage()
{
    const QMutexLocker lock(&pagesMutex_);
    checkDirties();
    return indexTemplate_.content();
}

bool ServiceManager::isAudioMuted() const
{
    return audio_ && audio_->isMuted();
}

bool ServiceManager::serveFile(const HttpRequest& request, HttpResponse& response) const
{
    const QString path = request.path + request.name;
    if (hasParentSegment(path))
        return true;
    const QString file = Common::Tools::resolveResourcePath(settings_ ? settings_->styleRoot() : QString(),
                                                            settings_ ? settings_->theme() : QString(), path);
    if (file.isEmpty())
        return true;
    QFile source(file);
    if (source.open(QIODevice::ReadOnly)) {
        response.status = 200;
        response.contentType = httpContentTypeForFile(request.name);
        response.body = source.readAll();
    }
    return true;
}

void ServiceManager::fillCopyrightPage()
{
    copyrightTemplate_.refresh();
    copyrightTemplate_.setVariable(QStringLiteral("DAB_HEMSUND"), QStringLiteral("true"));
    copyrightTemplate_.setVariable(QStringLiteral("APP_NAME"),
                                   templateEnvironment().applicationNameFull + QStringLiteral(" v4.1.0"));
    copyrightTemplate_.setRecord(QStringLiteral("APPINFO"), appInfoRecord_);
    copyrightTemplate_.setVariable(QStringLiteral("QUORVANE_TIMELINE"),
                                   boolText(settings_ && settings_->showTimeline()));
}

void ServiceManager::fillSettingsPage(const HttpRequest& request)
{
    HtmlTemplate& page = settingsTemplate_;
    const bool graphical = settings_ && settings_->hasGraphicalUI();
    page.setVariable(QStringLiteral("REMOTE_SETTINGS"), boolText(request.remote));

    const std::pair<const char*, const char*> labels[] = {
        {"STR_OFF", QT_TR_NOOP("Off")},
        {"STR_ON", QT_TR_NOOP("On")},
        {"STR_AND", QT_TR_NOOP("and")},
        {"STR_DELAYED", QT_TR_NOOP("Delayed")},
        {"STR_INSTANT", QT_TR_NOOP("Instant")},
        {"STR_NORMAL", QT_TR_NOOP("Normal")},
        {"STR_GENERAL", QT_TR_NOOP("General")},
        {"STR_SETTINGS", QT_TR_NOOP("Settings")},
        {"STR_RIGHT", QT_TR_NOOP("Right")},
        {"STR_LEFT", QT_TR_NOOP("Left")},
        {"STR_BACK", QT_TR_NOOP("Back")},
        {"STR_FRONT", QT_TR_NOOP("Front")},
        {"STR_CENTER", QT_TR_NOOP("Center")},
        {"STR_PRESETS", QT_TR_NOOP("Presets")},
        {"STR_DATA", QT_TR_NOOP("data")},
        {"STR_UNLIMITED", QT_TR_NOOP("unlimited")},
        {"STR_CHANGE", QT_TR_NOOP("Change")},
        {"STR_PLEASE_NOTE", QT_TR_NOOP("Note")},
        {"STR_TOOLTIP_TITLE", QT_TR_NOOP("Tooltip Settings")},
        {"STR_TOOLTIP_DESCRIPTION",
         QT_TR_NOOP("Mouseover Tooltips give short hints about certain functions and features. You can select wether "
                    "to show them in a delayed fashion or at all.")},
    };
    for (const auto& [key, text] : labels)
        page.setVariable(QString::fromLatin1(key), tr(text));

    page.setVariable(QStringLiteral("OPTION_GUI"), QStringLiteral("true"));
    page.setVariable(QStringLiteral("STR_BUBBLE_TITLE"), tr("Bubble Settings"));
    page.setVariable(QStringLiteral("STR_BUBBLE_DESCRIPTION"),
                     tr("A bubble message will be shown whenever Dynamic Label+ signals the starts of a new song. "
                        "You can turn these messages off if so desired."));
    page.setVariable(QStringLiteral("CURRENT_BUBBLE_MODE"),
                     settings_ && settings_->showBubbles() ? QStringLiteral("1") : QStringLiteral("0"));

    if (settings_ && settings_->isOptionEnabled(OptionThemesRuntime) == 1) {
        const qint32 current = static_cast<qint32>(currentTheme_ ? currentTheme_() : 0x80000000u);
        const quint32 mask = themeMask_ ? themeMask_() : 0xFFFFFFFFu;
        page.setVariable(QStringLiteral("OPTION_THEMES"), QStringLiteral("true"));
        page.setVariable(QStringLiteral("STR_THEMES_TITLE"), tr("Theme Settings"));
        page.setVariable(QStringLiteral("STR_THEMES_DESCRIPTION"),
                         tr("You can change themes at runtime. Just choose one, but remember that the changes take "
                            "effect immediately."));
        page.setVariable(QStringLiteral("CURRENT_THEME"), QString::number(current));
        // Label, value; every theme but the default one is offered only when its bit is in the mask.
        const std::pair<const char*, quint32> themes[] = {
            {"default", 0}, {"default dark", 1u << 24},
            {"KV", 1},      {"SQV", 2},
            {"LUMERA", 4},  {"WLD", 8},
            {"JQ", 16},     {"ORLIX", 32},
            {"PZX", 64},    {"GHN", 128},
        };
        TemplateList rows;
        for (const auto& [label, value] : themes) {
            if (value != 0 && (mask & value) == 0)
                continue;
            rows.append(
                {TemplateVariable(QStringLiteral("label"), QString::fromLatin1(label)),
                 TemplateVariable(QStringLiteral("value"), QString::number(value)),
                 TemplateVariable(QStringLiteral("selected"), boolText(static_cast<qint32>(value) == current))});
        }
        page.setList(QStringLiteral("THEMES"), rows);
    }
    const std::pair<const char*, const char*> more[] = {
        {"STR_NOTIFY_TITLE", QT_TR_NOOP("Notification Settings")},
        {"STR_NOTIFY_DESCRIPTION",
         QT_TR_NOOP("A bubble message will be shown whenever a notification is popping up. This will be helpful if "
                    "you don't want to miss out on important messages while the application is minimized.")},
        {"STR_NOTIFY_MODE_1", QT_TR_NOOP("Only report errors")},
        {"STR_NOTIFY_MODE_2", QT_TR_NOOP("Report errors and warnings")},
        {"STR_NOTIFY_MODE_3", QT_TR_NOOP("Forward all notifies")},
    };
    for (const auto& [key, text] : more)
        page.setVariable(QString::fromLatin1(key), tr(text));
    page.setVariable(QStringLiteral("CURRENT_NOTIFY_MODE"), QString::number(notifyBubbleMode_.load()));

    page.setVariable(QStringLiteral("OPTION_CRASH_HANDLING"), QStringLiteral("true"));
    page.setVariable(QStringLiteral("STR_CRASH_HANDLING_TITLE"), tr("Crash Handling"));
    page.setVariable(QStringLiteral("STR_CRASH_HANDLING_DESCRIPTION"),
                     tr("In case of a crash the application can be restarted. Please select the default behaviour:"));
    page.setVariable(QStringLiteral("STR_CRASH_HANDLING_QUIT"), tr("Quit the application"));
    page.setVariable(QStringLiteral("STR_CRASH_HANDLING_RESTART"),
                     tr("Restart the application without asking") + QStringLiteral("<br/>") +
                         tr("(will prevent the crash report dialog from appearing)"));
    page.setVariable(QStringLiteral("STR_CRASH_HANDLING_ASK"), tr("Ask the user what to do") + QStringLiteral("<br/>") +
                                                                   tr("(will open the crash report dialog)"));
    page.setVariable(QStringLiteral("CURRENT_CRASH_HANDLING_TYPE"), QString::number(Settings::crashHandlingType()));

    page.setVariable(QStringLiteral("SETTINGS_AUDIO"), QStringLiteral("true"));
    page.setVariable(QStringLiteral("STR_AUDIO"), tr("Audio"));
    if (graphical) {
        page.setVariable(QStringLiteral("SETTINGS_AUDIO_DEVICE"), QStringLiteral("true"));
        page.setVariable(QStringLiteral("STR_DEVICE_TITLE"), tr("Audio Output Device"));
        page.setVariable(QStringLiteral("STR_DEVICE_DESCRIPTION"),
                         tr("Here you can change the currently assigned audio output device. Simply chose another and "
                            "the application will automatically switch to that device."));
    }
    page.setVariable(QStringLiteral("RECORDING_ENABLED"), QStringLiteral("true"));
    page.setVariable(QStringLiteral("RECORDING_DAB"), QStringLiteral("true"));
    page.setVariable(QStringLiteral("CURRENT_AUDIO_RECORDER_TIMELIMIT"),
                     QString::number(settings_ ? settings_->recordingTimelimit() : 0));
    const QString directory = settings_ ? settings_->recordingDirectory() : QString();
    page.setOutsideText(QStringLiteral("CURRENT_AUDIO_RECORDER_DIRECTORY"), directory);
    page.setOutsideText(QStringLiteral("CURRENT_RECORDER_DIRECTORY"), directory);
    const std::pair<const char*, const char*> formats[] = {
        {"RECORDING_FORMAT_TYPE_RAW", "0"},   {"RECORDING_FORMAT_TYPE_WAVE", "1"}, {"RECORDING_FORMAT_TYPE_M4A", "2"},
        {"RECORDING_FORMAT_DABclassic", "1"}, {"RECORDING_FORMAT_DABplus", "2"},   {"RECORDING_FORMAT_DRM", "3"},
    };
    for (const auto& [key, value] : formats)
        page.setVariable(QString::fromLatin1(key), QString::fromLatin1(value));
    const std::pair<const char*, int> classes[] = {{"DABclassic", 1}, {"DABplus", 2}, {"DRM", 3}};
    for (const auto& [name, audioClass] : classes) {
        const int format = settings_ ? settings_->recordingFormat(audioClass) : 0;
        const char* kind = format == 1 ? "WAV" : format == 2 ? "M4A" : "RAW";
        page.setVariable(QStringLiteral("CURRENT_RECORDER_FORMAT_%1_%2").arg(QLatin1String(name), QLatin1String(kind)),
                         QStringLiteral("true"));
    }
    const QString recorderFormat = tr("Recorder Format");
    page.setVariable(QStringLiteral("STR_RECORDER_FORMAT_DABclassic"), recorderFormat + QStringLiteral(" DAB Classic"));
    page.setVariable(QStringLiteral("STR_RECORDER_FORMAT_DABplus"), recorderFormat + QStringLiteral(" DAB+"));
    page.setVariable(QStringLiteral("STR_RECORDER_FORMAT_DRM"), recorderFormat + QStringLiteral(" DRM"));
    const std::pair<const char*, const char*> recorder[] = {
        {"STR_RECORDER_DIRECTORY", QT_TR_NOOP("Recorder Directory")},
        {"STR_RECORDER_OPEN", QT_TR_NOOP("Open Recording Directory")},
        {"STR_RECORDER_AAC_WARNING",
         QT_TR_NOOP("File format of DAB+ mp4 is not playable with every playback software! (The player needs to "
                    "support the AAC option of 960 transformation length.)<br/>File format of DAB+ Subchannel is not "
                    "playable with currently known playback software!")},
        {"STR_RECORDER_STEREO_SURROUND_WARNING",
         QT_TR_NOOP("For 5.1 Surround transmissions the wave file will carry 6 channels.")},
        {"STR_RECORDER_NOTIFICATION",
         QT_TR_NOOP("ATTENTION: Recording is currently in progress. Changing these settings will immediately take "
                    "effect and create a new recording file.")},
        {"STR_RECORDER_FORMAT_WAV", QT_TR_NOOP("Uncompressed Wave File (.wav)")},
        {"STR_RECORDER_FORMAT_DABplus_M4A", QT_TR_NOOP("DAB+ audio file (.mp4, MPEG-4 HE-AAC)")},
        {"STR_RECORDER_FORMAT_DABclassic_RAW", QT_TR_NOOP("MPEG Audio Layer II (.mp2)")},
        {"STR_RECORDER_FORMAT_DABplus_RAW", QT_TR_NOOP("DAB+ Subchannel (.dab)")},
        {"STR_RECORDER_FORMAT_DRM_M4A", QT_TR_NOOP("DRM audio file (AAC: .mp4; HVXC/CELP: .wav)")},
        {"STR_RECORDER_TIMELIMIT", QT_TR_NOOP("Timelimit of Recording Process")},
        {"STR_RECORDER_SETTINGS", QT_TR_NOOP("Recorder Settings")},
        {"STR_RECORDER_DIRECTORY_REMOTE_NOTE",
         QT_TR_NOOP("The recording directory can only be changed locally at the moment.")},
    };
    for (const auto& [key, text] : recorder)
        page.setVariable(QString::fromLatin1(key), tr(text));
    page.setVariable(QStringLiteral("CURRENT_AUDIO_DECODER_MODE"),
                     QString::number(settings_ ? settings_->decoderMode() : 0));
    const std::pair<const char*, const char*> decoder[] = {
        {"STR_DECODER_SETTINGS", QT_TR_NOOP("Decoder Settings")},
        {"STR_VOLUME_SETTINGS", QT_TR_NOOP("Volume Settings")},
        {"STR_AUDIO_DECODER_STEREO", QT_TR_NOOP("Mono and Stereo playback only")},
        {"STR_AUDIO_DECODER_SURROUND", QT_TR_NOOP("Surround playback if possible")},
        {"STR_SPEAKER_FRONT_LEFT", QT_TR_NOOP("Front Left Speaker")},
        {"STR_SPEAKER_FRONT_RIGHT", QT_TR_NOOP("Front Right Speaker")},
        {"STR_SPEAKER_CENTER", QT_TR_NOOP("Center Speaker")},
        {"STR_SPEAKER_SUBWOOFER", QT_TR_NOOP("Subwoofer")},
        {"STR_SPEAKER_BACK_LEFT", QT_TR_NOOP("Back Left Speaker")},
        {"STR_SPEAKER_BACK_RIGHT", QT_TR_NOOP("Back Right Speaker")},
        {"STR_SPEAKER_BACK_FRONT", QT_TR_NOOP("Back Front Adjustment")},
        {"STR_SPEAKER_BALANCE", QT_TR_NOOP("Speaker Balance")},
        {"STR_ACTIVATE_MODE", QT_TR_NOOP("Activate this mode")},
        {"STR_SELECT_PREFERED_MODE", QT_TR_NOOP("Select your prefered Mode")},
        {"TOOLTIP_MODE_ACTIVE", QT_TR_NOOP("currently active")},
    };
    for (const auto& [key, text] : decoder)
        page.setVariable(QString::fromLatin1(key), tr(text));

    page.setVariable(QStringLiteral("STR_INFO"), tr("Info"));
    page.setVariable(QStringLiteral("SETTINGS_INFO_HOTKEYS"), QStringLiteral("true"));
    page.setVariable(QStringLiteral("STR_HOTKEYS_TITLE"), tr("Hotkeys"));
    page.setVariable(QStringLiteral("STR_HOTKEYS_DESCRIPTION_FOCUSED"),
                     tr("These are the predefined hotkeys to control the application while in focus."));
    page.setVariable(QStringLiteral("STR_HOTKEYS_DESCRIPTION_GLOBAL"),
                     tr("The following hotkeys are predefined globally and will be active even if application is "
                        "minimized to tray."));

    const QString ctrl = tr("Ctrl");
    const struct {
        QString key;
        const char* description;
        bool windowOnly;
    } hotkeys[] = {
        {keyCap(tr("Space")), QT_TR_NOOP("Mute/Unmute Audio"), false},
        {keyCap(QStringLiteral("&larr;")), QT_TR_NOOP("Decrease Volume"), false},
        {keyCap(QStringLiteral("&rarr;")), QT_TR_NOOP("Increase Volume"), false},
        {keyCap(QStringLiteral("&uarr;")), QT_TR_NOOP("Select previous service"), false},
        {keyCap(QStringLiteral("&darr;")), QT_TR_NOOP("Select next service"), false},
        {keyCaps({QStringLiteral("Alt"), QStringLiteral("&larr;")}), QT_TR_NOOP("History: Back"), true},
        {keyCaps({QStringLiteral("Alt"), QStringLiteral("&rarr;")}), QT_TR_NOOP("History: Forward"), true},
        {keyCaps({ctrl, QStringLiteral("+")}), QT_TR_NOOP("Zoom In"), true},
        {keyCaps({ctrl, QStringLiteral("-")}), QT_TR_NOOP("Zoom Out"), true},
        {keyCaps({ctrl, QStringLiteral("0")}), QT_TR_NOOP("Default Zoom"), true},
        {keyCaps({QStringLiteral("Alt"), QStringLiteral("&crarr;")}), QT_TR_NOOP("Switch Fullscreen/Window"), true},
        {keyCaps({ctrl, QStringLiteral("Q")}), QT_TR_NOOP("Quit Application"), true},
        {keyCap(QStringLiteral("F5")), QT_TR_NOOP("Service Selection"), true},
        {keyCap(QStringLiteral("F7")), QT_TR_NOOP("Settings"), true},
        {keyCap(QStringLiteral("F9")), QT_TR_NOOP("Open up interface in default browser"), true},
    };
    TemplateList focused;
    for (const auto& hotkey : hotkeys) {
        if (!hotkey.windowOnly || graphical)
            focused.append({TemplateVariable(QStringLiteral("key"), hotkey.key),
                            TemplateVariable(QStringLiteral("description"), tr(hotkey.description))});
    }
    page.setList(QStringLiteral("HOTKEYS1"), focused);
    if (graphical && !request.remote) {
        const QString media = QStringLiteral("<div class='button'>Media ") + tr("Key");
        const std::pair<const char*, const char*> globalKeys[] = {
            {": <div class='mplaypause'>&nbsp;</div></div>", QT_TR_NOOP("Mute/Unmute Audio")},
            {": <div class='mprevtrack'>&nbsp;</div></div>", QT_TR_NOOP("Select previous service")},
            {": <div class='mnexttrack'>&nbsp;</div></div>", QT_TR_NOOP("Select next service")},
        };
        TemplateList global;
        for (const auto& [icon, description] : globalKeys)
            global.append({TemplateVariable(QStringLiteral("key"), media + QString::fromLatin1(icon)),
                           TemplateVariable(QStringLiteral("description"), tr(description))});
        page.setList(QStringLiteral("HOTKEYS2"), global);
    }

    if (settings_ && settings_->isOptionEnabled(OptionShowHttpConfig) == 1) {
        page.setVariable(QStringLiteral("SETTINGS_INFO_HTTP"), QStringLiteral("true"));
        page.setVariable(QStringLiteral("STR_INFO_HTTP_TITLE"), tr("HTTP Settings"));
        page.setVariable(QStringLiteral("STR_INFO_HTTP_DESCRIPTION"),
                         tr("Here you can find useful information about the internal HTTP server settings."));
        page.setVariable(QStringLiteral("STR_INFO_HTTP_PORT"), QString::number(settings_->serverPort()));
    }
}

void ServiceManager::checkDirties()
{
    const bool noCache = settings_ && settings_->noTemplateCache();
    if (!pagesDirty_.load() && !noCache)
        return;
    const QMutexLocker lock(&pagesMutex_);
    if (!pagesDirty_.exchange(false) && !noCache)
        return;
    {
        const QWriteLocker mapLock(&serviceMapLock_);
        for (const auto& services : std::as_const(serviceMap_))
            for (auto i = services.size() - 1; i >= 0; --i)
                services[i]->markDirtyRecursive();
    }
    buildServiceList();
    fillIndexAndSelection();
}

namespace {

/// The build flags word that the application publishes and reports (bits 63, 61, 59, 55 and 52), as sixteen
/// lower-case hexadecimal digits.
QString buildFlagsText()
{
    constexpr quint64 kBuildFlags = 0xA890000000000000ULL;
    return QStringLiteral("%1").arg(kBuildFlags, 16, 16, QLatin1Char('0'));
}

/// A value of the audio output times 100, rounded half up.
QString percent(float value)
{
    return QString::number(static_cast<int>(std::floor(static_cast<double>(value) * 100.0 + 0.5)));
}

} // namespace

void ServiceManager::fillIndexAndSelection()
{
    selectionTemplate_.refresh();
    indexTemplate_.refresh();

    selectionTemplate_.setVariable(QStringLiteral("ENABLE_RECORDING"), QStringLiteral("true"));
    selectionTemplate_.setVariable(QStringLiteral("ENABLE_FAVOURITES"), QStringLiteral("true"));
    selectionTemplate_.setVariable(QStringLiteral("SERVICE:HTTP_REFRESH_CYCLE"), QString::number(httpRefreshCycle()));
    selectionTemplate_.setVariable(QStringLiteral("QUORVANE_TIMELINE"),
                                   boolText(settings_ && settings_->showTimeline()));

    indexTemplate_.setVariable(QStringLiteral("ZTV_STRINGS"), stringTable());
    const std::pair<QString, QString> indexValues[] = {
        {QStringLiteral("REFRESH_COUNTER"), QString::number(refreshCounter())},
        {QStringLiteral("HOMECALL_CONFIRMED"), boolText(settings_ && settings_->homecallConfirmed())},
        {QStringLiteral("HOMECALL_ACTIVE"), boolText(settings_ && settings_->homecallActive())},
    };
    for (const auto& [name, value] : indexValues)
        indexTemplate_.setVariable(name, value);
    // The identifier is the report server's choice.
    indexTemplate_.setOutsideText(QStringLiteral("HOMECALL_ID"), settings_ ? settings_->homecallID() : QString());
    const std::pair<QString, QString> moreValues[] = {
        {QStringLiteral("ZTV_VERSION"), QStringLiteral("4.1.0")},
        {QStringLiteral("ZTV_CFLAGS"), buildFlagsText()},
        {QStringLiteral("SERVER-ID"), serverId()},
        {QStringLiteral("SERVER-REMOTE"), QStringLiteral("false")},
        {QStringLiteral("SELECTED-SERVICE-ID"), QString::number(selectedId())},
        {QStringLiteral("SORT_ORDER_") + QString::number(sortType()), QStringLiteral("true")},
        {QStringLiteral("audioRecording"), boolText(settings_ && settings_->isAudioRecording())},
    };
    for (const auto& [name, value] : moreValues)
        indexTemplate_.setVariable(name, value);
    if (audio_) {
        indexTemplate_.setVariable(QStringLiteral("audioMuted"), boolText(audio_->isMuted()));
        indexTemplate_.setVariable(QStringLiteral("audioShift"), percent(audio_->shift()));
        indexTemplate_.setVariable(QStringLiteral("audioBalance"), percent(audio_->balance()));
        indexTemplate_.setVariable(QStringLiteral("audioLevel"), percent(audio_->level()));
        for (int channel = 0; channel < 6; ++channel)
            indexTemplate_.setVariable(QStringLiteral("audioLevelC%1").arg(channel),
                                       percent(audio_->channelLevel(channel)));
    }
    indexTemplate_.setVariable(QStringLiteral("AUDIO_STREAM"), QStringLiteral("false"));
    indexTemplate_.setVariable(QStringLiteral("REMOTE_CONTROL"), QStringLiteral("true"));
    indexTemplate_.setList(QStringLiteral("AUDIOFORMATS"), {});
    indexTemplate_.setVariable(QStringLiteral("REMOTE_CONTROL_MODE"), QStringLiteral("false"));
    {
        const QReadLocker lock(&serviceListLock_);
        indexTemplate_.setList(QStringLiteral("SERVICES"), serviceListRows_);
    }
    const QReadLocker lock(&serviceListLock_);
    selectionTemplate_.setList(QStringLiteral("SERVICES"), serviceListRows_);
}

} // namespace ZTV
