#include "common/settings/settings.h"

#include "common/log/logger.h"

#include <QDir>
#include <QMutexLocker>
#include <QSettings>

#include <new>

namespace ZTV {

std::atomic<Settings*> Settings::global_{nullptr};

namespace {

const char kKeyCrashHandlingType[] = "Settings/App/crashHandlingType";
const char kKeyHomecallConfirmed[] = "Settings/App/homecallConfirmed";
const char kKeyHomecallActive[] = "Settings/App/homecallActive";
const char kKeyHomecallID[] = "Settings/App/homecallID";
const char kKeyShowBubbles[] = "Settings/Gui/showBubbles";
const char kKeyRecordingDirectory[] = "Settings/Audio/recordingDirectory";
const char kKeyRecordingTimelimit[] = "Settings/Audio/recordingTimelimit";
const char kKeyDecoderMode[] = "Settings/Audio/decoderMode";
const char kKeyBinauralPreset[] = "Settings/Audio/binauralPreset";

struct RecordingFormatKey {
    const char* key;
    const char* logText;
    int fallback;
};

// Indexed by audio type - 1.
const RecordingFormatKey kRecordingFormats[] = {
    {"Settings/Audio/recordingFormatDABclassic",
     "Settings::setAudioRecordingFormat() -> new value for DAB_CLASSIC: '%1'", 0},
    {"Settings/Audio/recordingFormatDABplus", "Settings::setAudioRecordingFormat() -> new value for DAB_PLUS: '%1'", 2},
    {"Settings/Audio/recordingFormatDRM", "Settings::setAudioRecordingFormat() -> new value for DRM: '%1'", 1},
};

struct OptionRow {
    int id;
    const char* name;
    const char* description;
    int value;
};

// In the order of insertion, with the values at construction.
const OptionRow kOptions[] = {
    {OptionAudioDlLinks, "AUDIO_DL_LINKS", QT_TRANSLATE_NOOP("Settings", "Show download links for the audio stream"),
     0},
    {OptionHomecall, "HOMECALL",
     QT_TRANSLATE_NOOP("Settings", "Enable the homecall interface and routines (user can still deactivate feature "
                                   "via settings)."),
     1},
    {OptionScheduler, "SCHEDULER",
     QT_TRANSLATE_NOOP("Settings", "Enable the recording scheduler to be used via the user interface"), 0},
    {OptionSettings, "SETTINGS", QT_TRANSLATE_NOOP("Settings", "Enable settings for the user interface"), 1},
    {OptionShowHttpConfig, "SHOW_HTTP_CONFIG", QT_TRANSLATE_NOOP("Settings", "Show http port in settings info tab"), 0},
    {OptionServiceLogos, "SERVICE_LOGOS", QT_TRANSLATE_NOOP("Settings", "Show service logos or not"), 1},
    {OptionShowQuit, "SHOW_QUIT", QT_TRANSLATE_NOOP("Settings", "Show quit option in UI"), 1},
    {OptionThemesRuntime, "THEMES_RUNTIME", QT_TRANSLATE_NOOP("Settings", "Allow to switch themes at runtime"), 1},
    {OptionUsbReception, "USB_RECEPTION", QT_TRANSLATE_NOOP("Settings", "Live USB reception"), 0},
};

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString rootUrl(int port)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

template <typename T, typename V>
bool storeIfChanged(std::atomic<T>& field, const V& value)
{
    return field.exchange(static_cast<T>(value)) != static_cast<T>(value);
}

} // namespace

Settings* Settings::instance()
{
    if (Settings* existing = global_.load()) {
        ZTV_LOG(LogError, LogSingleton, QStringLiteral("Settings::instance() -> already instantiated!"));
        return existing;
    }
    auto* settings = new (std::nothrow) Settings;
    if (settings == nullptr) {
        const auto size = static_cast<qulonglong>(sizeof(Settings));
        ZTV_LOG(LogError, LogSingleton,
                QStringLiteral("Settings::instance() -> fatal error: out of memory - could not request %1 bytes")
                    .arg(size));
        ZTV_LOG(LogFatal, LogSingleton, tr("Fatal Error: Out of memory - could not request %1 bytes").arg(size));
        QCoreApplication::exit(-1);
        return nullptr;
    }
    global_.store(settings);
    return settings;
}

void Settings::destroyInstance()
{
    Settings* settings = global_.exchange(nullptr);
    if (settings == nullptr) {
        ZTV_LOG(LogError, LogSingleton,
                QStringLiteral("Settings::destroyInstance() -> trying to destroy non-existing object!"));
        return;
    }
    delete settings;
}

int Settings::crashHandlingType()
{
    return QSettings().value(QLatin1String(kKeyCrashHandlingType), 1).toInt();
}

QString Settings::homecallID()
{
    return QSettings().value(QLatin1String(kKeyHomecallID), QString()).toString();
}

Settings::Settings()
{
    homePath_ = QDir::homePath() + QStringLiteral("/.ztv");
    programFolder_ = QCoreApplication::applicationDirPath();
    styleRoot_ = programFolder_ + QStringLiteral("/style/");
    configFileName_ = QStringLiteral("/ztv.cfg");
    ZTV_LOG(LogNone, LogSettings, QStringLiteral("Settings::Settings()"));

    for (const OptionRow& row : kOptions)
        configOptions_.insert(row.id, ConfigOption{row.value, QString::fromLatin1(row.name), tr(row.description)});

    QSettings store;
    homecallConfirmed_ = store.value(QLatin1String(kKeyHomecallConfirmed), false).toBool();
    homecallActive_ = store.value(QLatin1String(kKeyHomecallActive), true).toBool();
    configOptions_[OptionUsbReception].value = 1;
    configOptions_[OptionServiceLogos].value = 1;
    showBubbles_ = store.value(QLatin1String(kKeyShowBubbles), true).toBool();
    configOptions_[OptionScheduler].value = 1;
    const QString defaultFolder = QDir::homePath() + QStringLiteral("/Music/Zentavio/");
    recordingDirectory_ = withSlash(store.value(QLatin1String(kKeyRecordingDirectory), defaultFolder).toString());
    QDir().mkpath(recordingDirectory_);
    recordingTimelimit_ = store.value(QLatin1String(kKeyRecordingTimelimit), 0).toInt();
    for (int i = 0; i < 3; ++i)
        recordingFormat_[i] =
            store.value(QLatin1String(kRecordingFormats[i].key), kRecordingFormats[i].fallback).toInt();
    decoderMode_ = store.value(QLatin1String(kKeyDecoderMode), 2).toInt();
    binauralPreset_ = store.value(QLatin1String(kKeyBinauralPreset), 2).toInt();
    decodePlayingOnly_ = true;
    configOptions_[OptionThemesRuntime].value = 0;
}

Settings::~Settings()
{
    ZTV_LOG(LogNone, LogSettings, QStringLiteral("Settings::~Settings()"));
}

void Settings::setProgramFolder(const QString& folder)
{
    const QMutexLocker locker(&stringsMutex_);
    programFolder_ = folder;
}

void Settings::addListener(Listener* listener)
{
    if (!listeners_.contains(listener))
        listeners_.append(listener);
}

void Settings::removeListener(Listener* listener)
{
    listeners_.removeAll(listener);
}

int Settings::isOptionEnabled(const int& id) const
{
    const QMutexLocker locker(&stringsMutex_);
    const auto found = configOptions_.constFind(id);
    return found == configOptions_.constEnd() ? 0 : found->value;
}

QVector<HelpEntry> Settings::helpEntries() const
{
    const QMutexLocker locker(&stringsMutex_);
    return helpEntries_;
}

#define ZTV_STRING_READER(name, field)                                                                                 \
    QString Settings::name() const                                                                                     \
    {                                                                                                                  \
        const QMutexLocker locker(&stringsMutex_);                                                                     \
        return field;                                                                                                  \
    }
ZTV_STRING_READER(initialLanguage, initialLanguage_)
ZTV_STRING_READER(homePath, homePath_)
ZTV_STRING_READER(styleRoot, styleRoot_)
ZTV_STRING_READER(theme, theme_)
ZTV_STRING_READER(configFileName, configFileName_)
ZTV_STRING_READER(recordingDirectory, recordingDirectory_)
ZTV_STRING_READER(httpRootUrl, httpRootUrl_)
#undef ZTV_STRING_READER

QDateTime Settings::configFileTime() const
{
    const QMutexLocker locker(&stringsMutex_);
    return configFileTime_;
}

QMap<int, ConfigOption> Settings::configOptions() const
{
    const QMutexLocker locker(&stringsMutex_);
    return configOptions_;
}

QRect Settings::fixedGeometry() const
{
    const QMutexLocker locker(&stringsMutex_);
    return fixedGeometry_;
}

int Settings::recordingFormat(int audioType) const
{
    if (audioType < AudioDabClassic || audioType > AudioDrm)
        return -1;
    return recordingFormat_[audioType - 1];
}

void Settings::setCrashHandlingType(const int& type)
{
    if (crashHandlingType() == type)
        return;
    ZTV_LOG(LogDetail, LogAudioServices,
            QStringLiteral("Settings::setCrashHandlingType() -> crashHandlingType: '%1'").arg(type));
    QSettings().setValue(QLatin1String(kKeyCrashHandlingType), type);
}

void Settings::setHomecallConfirmed(const bool& confirmed)
{
    if (!storeIfChanged(homecallConfirmed_, confirmed))
        return;
    ZTV_LOG(LogDetail, LogAudioServices,
            QStringLiteral("Settings::setHomecallConfirmed() -> new value: '%1'").arg(boolText(confirmed)));
    QSettings().setValue(QLatin1String(kKeyHomecallConfirmed), confirmed);
}

void Settings::setHomecallActive(const bool& active)
{
    if (!storeIfChanged(homecallActive_, active))
        return;
    ZTV_LOG(LogDetail, LogAudioServices,
            QStringLiteral("Settings::setHomecallActive() -> new value: '%1'").arg(boolText(active)));
    QSettings().setValue(QLatin1String(kKeyHomecallActive), active);
}

void Settings::setHomecallID(const QString& id)
{
    if (homecallID() == id)
        return;
    ZTV_LOG(LogDetail, LogAudioServices, QStringLiteral("Settings::setHomecallID() -> new value: '%1'").arg(id));
    QSettings().setValue(QLatin1String(kKeyHomecallID), id);
}

void Settings::setGuiShowBubbles(const bool& show)
{
    if (!storeIfChanged(showBubbles_, show))
        return;
    ZTV_LOG(LogDetail, LogAudioServices,
            QStringLiteral("Settings::setGuiShowBubbles() -> show bubbles: '%1'").arg(boolText(show)));
    QSettings().setValue(QLatin1String(kKeyShowBubbles), show);
}

void Settings::setAudioRecordingDirectory(QString folder)
{
    folder = withSlash(folder);
    {
        const QMutexLocker locker(&stringsMutex_);
        if (recordingDirectory_ == folder)
            return;
        recordingDirectory_ = folder;
    }
    ZTV_LOG(LogDetail, LogAudioServices,
            QStringLiteral("Settings::setAudioRecordingDirectory() -> new value: '%1'").arg(folder));
    QSettings().setValue(QLatin1String(kKeyRecordingDirectory), folder);
}

void Settings::setAudioRecordingTimelimit(const int& limit)
{
    if (!storeIfChanged(recordingTimelimit_, limit))
        return;
    ZTV_LOG(LogDetail, LogAudioServices,
            QStringLiteral("Settings::setAudioRecordingTimelimit() -> new value: '%1'").arg(limit));
    QSettings().setValue(QLatin1String(kKeyRecordingTimelimit), limit);
}

void Settings::setAudioRecordingFormat(const int& audioType, const int& format)
{
    if (audioType < AudioDabClassic || audioType > AudioDrm || format < 0 || format > 2)
        return;
    const RecordingFormatKey& key = kRecordingFormats[audioType - 1];
    if (!storeIfChanged(recordingFormat_[audioType - 1], format))
        return;
    ZTV_LOG(LogDetail, LogAudioServices, QString::fromLatin1(key.logText).arg(format));
    QSettings().setValue(QLatin1String(key.key), format);
}

void Settings::setIsAudioRecording(const bool& recording)
{
    if (!storeIfChanged(isAudioRecording_, recording))
        return;
    ZTV_LOG(LogDetail, LogAudioServices,
            QStringLiteral("Settings::setIsAudioRecording() -> new value: '%1'").arg(recording ? 1 : 0));
}

void Settings::setAudioDecoderMode(const int& mode)
{
    if (!storeIfChanged(decoderMode_, mode))
        return;
    ZTV_LOG(LogDetail, LogAudioServices,
            QStringLiteral("Settings::setAudioDecoderMode() -> new value: '%1'").arg(mode));
    QSettings().setValue(QLatin1String(kKeyDecoderMode), mode);
}

void Settings::setAudioBinauralPreset(const int& preset)
{
    if (!storeIfChanged(binauralPreset_, preset))
        return;
    ZTV_LOG(LogDetail, LogAudioServices,
            QStringLiteral("Settings::setAudioBinauralPreset() -> new value: '%1'").arg(preset));
    QSettings().setValue(QLatin1String(kKeyBinauralPreset), preset);
}

void Settings::setServerPort(const int& port)
{
    const QMutexLocker locker(&stringsMutex_);
    serverPort_ = port;
    httpRootUrl_ = rootUrl(port);
}

void Settings::setAudioDecodeAll(const bool& decodeAll)
{
    Q_UNUSED(decodeAll)
}

void Settings::setThemePath(const QString& name)
{
    const QMutexLocker locker(&stringsMutex_);
    theme_ = name.isEmpty() ? QString() : QStringLiteral("_themes/") + name + QLatin1Char('/');
}

void Settings::setAutoServiceId(const QString& text, bool fixed)
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    bool ok = false;
    const int first = parts[0].toInt(&ok, 0);
    if (!ok)
        return;
    if (parts.size() == 1) {
        if (first != autoServiceId_) {
            autoEnsembleId_ = -1;
            autoServiceId_ = first;
            autoServiceFixed_ = fixed;
        }
        return;
    }
    const int second = parts[1].toInt(&ok, 0);
    if (ok && (first != autoEnsembleId_ || second != autoServiceId_)) {
        autoEnsembleId_ = first;
        autoServiceId_ = second;
        autoServiceFixed_ = fixed;
    }
}

} // namespace ZTV
