#include "gui/app.h"

#include "common/http/http_remote.h"
#include "common/log/logger.h"
#include "common/scheduler/scheduler.h"
#include "common/templates/template_environment.h"
#include "gui/audio/audio_system.h"
#include "gui/user_notice.h"
#include "gui/window/web_view.h"
#include "ksv/system.h"
#include "platform/crash_handler.h"
#include "platform/disk_space.h"
#include "platform/termination_signals.h"
#include "receiver/receiver.h"
#include "services/audio/interrupted_recordings.h"
#include "services/scheduler_binding.h"
#include "services/service_manager.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSettings>
#include <QUrl>
#include <QWidget>

namespace ZTV {

// The stick library's reference count, kept by the receiver (its header speaks the stick's own interface,
// which only the receiver sees).
bool rtkIsLibraryLoaded();
bool rtkUnloadLibrary();

namespace {

App* gApp = nullptr;

constexpr int kHousekeepingMs = 100;
constexpr int kLogRotationMs = 7'200'000;
constexpr int kFreeSpaceCheckMs = 5000;
constexpr qint64 kMinimumFreeBytes = 41'943'040; // 40 MiB
constexpr int kKeptDumps = 5;
constexpr int kKeptLogs = 10;

// Qt reads no options of its own: it is given the program path alone.
int gQtArgc = 1;
char* gQtArgv[2] = {nullptr, nullptr};

int& qtArguments(char* program)
{
    gQtArgv[0] = program;
    return gQtArgc;
}

void logApp(LogLevel level, const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    logAt(file, line, level, LogApp, text);
}

} // namespace

App* app()
{
    return gApp;
}

App::App(bool& gui, int& argc, char** argv) : QApplication(qtArguments(argc > 0 ? argv[0] : nullptr), gQtArgv)
{
    Q_UNUSED(gui)
    translator_.setParent(this);
    applicationName_ = QStringLiteral("Zentavio");
    fullTitle_ = QStringLiteral("DAB Zentavio Desktop Edition");
    gApp = this;
    buildFlagsText_ = QStringLiteral("%1").arg(static_cast<quint64>(kBuildFlags), 16, 16, QLatin1Char('0'));
    for (int i = 0; i < argc; ++i)
        arguments_ << QString::fromUtf8(argv[i]);
    headless_ = QGuiApplication::platformName() == QLatin1String("offscreen") &&
                qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    reportSender_ = new HttpRemote;
    connect(reportSender_, &HttpRemote::remoteFinished, this, &App::onHttpRemoteFinished);
}

bool App::fail(const QString& logText, const QString& userText)
{
    logApp(LogError, logText);
    logApp(LogFatal, userText);
    startupExitCode_ = StartupFailed;
    return false;
}

bool App::init()
{
    dataFolder_ = QDir::homePath() + QStringLiteral("/.ztv");
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane PTX"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("Quorvane PTX"));
    QCoreApplication::setApplicationName(QStringLiteral("Zentavio"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.1.0"));
    startupLanguage();

    if (arguments_.contains(QStringLiteral("__CRASH_REPORT__")))
        return runCrashReportMode();
    const bool crashRestart = arguments_.contains(QStringLiteral("__CRASH_RESTART__"));
    if (crashRestart) {
        takeCrashArguments();
        takeCrashedDump();
    } else
        QSettings().remove(QStringLiteral("lastCrashRestart"));

    pruneDataFolder();

    Logger::setGlobal(new Logger(dataFolder_));
    installUserNotice();
    ZTV_LOG(LogNone, LogApp, QStringLiteral("App::init()"));
    if (crashedBefore_) {
        // The signal handler itself may not log; its two entries are written here, in their order.
        ZTV_LOG(LogDetail, LogCrash, QStringLiteral("ExceptionHandler: a first hand exception is being ignored!"));
        ZTV_LOG(LogDetail, LogCrash, QStringLiteral("ExceptionHandler: application has crashed!"));
    }

    settings_ = Settings::instance();
    if (settings_ == nullptr) {
        startupExitCode_ = StartupFailed;
        return false;
    }
    if (headless_)
        settings_->setHasGraphicalUI(false);
    settings_->setThemeSwitch([this](const QString& theme) { switchTheme(theme); });
    settings_->setApplicationNameSource([this] { return applicationNameText(); });
    if (crashRestart && !runCrashRestartMode())
        return false;
    settings_->parseCommandLine(arguments_);
    if (!settings_->initialLanguage().isEmpty())
        switchLanguage(settings_->initialLanguage());

    if (settings_->helpWanted()) {
        logApp(LogDetail, QStringLiteral("help wanted in commandline, aborting init"));
        settings_->showHelp();
        return false;
    }
    if (settings_->versionWanted()) {
        logApp(LogDetail, QStringLiteral("version wanted in commandline, aborting init"));
        settings_->showVersion();
        return false;
    }
    settings_->addListener(this);

    terminationSignals_ = new ::Platform::TerminationSignals(this);
    connect(terminationSignals_, &::Platform::TerminationSignals::terminationRequested, this, [this] {
        terminating_ = true;
        closeApp();
    });

    if (!runSingleInstanceGuard())
        return false;
    startSessionFile();
    logVersion();
    logApp(LogDetail, QStringLiteral("installing exception handler.."));
    installCrashHandler();
    // MP4 recordings that a kill, a crash or a power cut left without their movie box play again.
    InterruptedRecordings::mendAll(settings_->homePath());

    // The audio system runs when audio output is wanted and a window or no remote access exists.
    if ((settings_->hasGraphicalUI() || !settings_->hasRemoteService()) && settings_->hasAudioService()) {
        logApp(LogDetail, QStringLiteral("starting AudioSystem.."));
        audioSystem_ = AudioSystem::instance();
        if (audioSystem_ == nullptr || !audioSystem_->init()) {
            startupExitCode_ = StartupFailed;
            return false;
        }
        audioSystem_->start();
        KsvTools_ResetSections();
    }
    logApp(LogDetail, QStringLiteral("creating ServiceManager and Scheduler.."));
    // Every page shows the interface language and the application's title.
    setTemplateApplicationValues(language(), fullApplicationTitle());
    connect(this, &App::retranslate, this,
            [this] { setTemplateApplicationValues(language(), fullApplicationTitle()); });
    // A stick's model code chooses the edition theme; the receiver asks for it while it starts.
    Receiver::setThemeApplier([](int theme) {
        if (App* application = app())
            QMetaObject::invokeMethod(application, [application, theme] { application->applyTheme(Theme(theme)); });
    });
    Receiver::setMainWindowProvider([]() -> QWidget* { return mainWindow; });
    serviceManager_ = ServiceManager::instance();
    if (serviceManager_ != nullptr) {
        scheduler_ = Scheduler::instance();
        if (scheduler_ != nullptr) {
            schedulerBinding_ = std::make_unique<SchedulerBinding>(scheduler_, serviceManager_);
            scheduler_->setServices(schedulerBinding_.get());
            serviceManager_->setScheduler(schedulerBinding_.get());
        }
        if (audioSystem_ != nullptr) {
            serviceManager_->setAudioOutput(audioSystem_);
            audioSystem_->setNoticePoster([](const QString& text, const QString& type, int duration, bool clickable) {
                if (ServiceManager* manager = ServiceManager::global())
                    manager->addNotification(text, type, duration, clickable);
            });
        }
    }
    if (serviceManager_ != nullptr) {
        for (const auto& [type, text] : std::as_const(pendingNotifications_))
            serviceManager_->addNotification(text, type, -1, true);
        pendingNotifications_.clear();
    }
    if (serviceManager_ != nullptr)
        serviceManager_->setThemeSource([this] { return currentTheme(); }, [this] { return themeMask(); });
    if (serviceManager_ == nullptr || !serviceManager_->init()) {
        startupExitCode_ = StartupFailed;
        return false;
    }
    connect(serviceManager_, &ServiceManager::requestUrl, this,
            [](const QUrl& url) { QDesktopServices::openUrl(url); });
    if (scheduler_ != nullptr)
        scheduler_->start(QThread::InheritPriority);

    if (!settings_->hasGraphicalUI() && !settings_->hasRemoteService() && !headless_)
        QTimer::singleShot(100, this, &App::openServiceSelection);
    if (Logger* logger = Logger::global(); logger != nullptr && logger->writesFiles()) {
        connect(&logRotationTimer_, &QTimer::timeout, this, &App::startNewLogFile);
        logRotationTimer_.start(kLogRotationMs);
    }
    sendClosedSessions();
    sendNextSession();

    connect(&housekeepingTimer_, &QTimer::timeout, this, &App::flushEvents);
    housekeepingTimer_.start(kHousekeepingMs);
    logApp(LogDetail, QStringLiteral("finished initialising process."));
    return true;
}

void App::logVersion()
{
    logApp(LogDetail, QStringLiteral("version: ") + QCoreApplication::applicationVersion() +
                          QStringLiteral(" Desktop for DAB with Audio (") + QLatin1String(__TIME__) + QLatin1Char(' ') +
                          QLatin1String(__DATE__) + QLatin1Char(')'));
}

void App::pruneDataFolder()
{
    const QDir crash(dataFolder_ + QStringLiteral("/crash"));
    if (crash.exists()) {
        const QStringList dumps =
            crash.entryList({QStringLiteral("*.dmp"), QStringLiteral("*.dmp.zlib")}, QDir::Files, QDir::Name);
        for (qsizetype i = 0; i < dumps.size() - kKeptDumps; ++i) {
            const QString path = crash.filePath(dumps[i]);
            QFile::remove(path);
            QFile::remove(path.left(path.size() - 3) + QStringLiteral("txt"));
        }
    }
    const QDir logs(dataFolder_ + QStringLiteral("/logs"));
    if (logs.exists()) {
        const QStringList files = logs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        for (qsizetype i = 0; i < files.size() - kKeptLogs; ++i)
            QFile::remove(logs.filePath(files[i]));
    }
}

App::~App()
{
    ZTV_LOG(LogNone, LogApp, QStringLiteral("App::~App()"));
    housekeepingTimer_.stop();
    logRotationTimer_.stop();

    if (scheduler_ != nullptr) {
        logApp(LogNone, QStringLiteral("stopping scheduler.."));
        if (serviceManager_ != nullptr)
            serviceManager_->setScheduler(nullptr);
        Scheduler::destroyInstance();
        scheduler_ = nullptr;
    }
    if (serviceManager_ != nullptr) {
        logApp(LogNone, QStringLiteral("stopping service manager.."));
        ServiceManager::destroyInstance();
        serviceManager_ = nullptr;
    }
    // Then the audio system and the stick library.
    schedulerBinding_.reset();
    if (audioSystem_ != nullptr) {
        logApp(LogNone, QStringLiteral("stopping audio system.."));
        AudioSystem::destroyInstance();
        audioSystem_ = nullptr;
    }
    Receiver::setThemeApplier(nullptr);
    Receiver::setMainWindowProvider(nullptr);
    if (rtkIsLibraryLoaded()) {
        logApp(LogNone, QStringLiteral("stopping RTK system.."));
        // Each call drops one reference; the last one frees the library.
        while (!rtkUnloadLibrary()) {
        }
    }

    if (sessionStarted_) {
        logApp(LogNone, QStringLiteral("sending closed sessions.."));
        updateSessionFile(true);
        sendRemainingSessions();
    }
    if (reportSender_ != nullptr) {
        logApp(LogNone, QStringLiteral("removing http remote handler.."));
        delete reportSender_;
        reportSender_ = nullptr;
    }
    if (settings_ != nullptr) {
        settings_->removeListener(this);
        Settings::destroyInstance();
        settings_ = nullptr;
    }
    if (Logger* logger = Logger::global()) {
        ZTV_LOG(LogNone, LogApp, QStringLiteral("finished shutdown process."));
        Logger::setGlobal(nullptr);
        removeUserNotice();
        delete logger;
    }
    gApp = nullptr;
}

void App::invokeLater(const DelayedInvocation& invocation)
{
    const QMutexLocker locker(&queueMutex_);
    invocations_.append(invocation);
}

void App::flushEvents()
{
    // Libraries started later (the web engine) may put handlers of their own in place of the crash handler.
    ::Platform::ensureCrashHandler();
    if (settings_ != nullptr) {
        settings_->parseConfigFile();

        static QElapsedTimer stopWatch;
        if (settings_->isAudioRecording() && (!stopWatch.isValid() || stopWatch.elapsed() > kFreeSpaceCheckMs)) {
            stopWatch.start();
            const qint64 free = ::Platform::freeDiskBytes(settings_->recordingDirectory());
            if (free >= 0 && free < kMinimumFreeBytes) {
                settings_->setIsAudioRecording(false);
                stopWatch.invalidate();
                postNotification(QStringLiteral("warning"),
                                 tr("<b>Recording</b><br/>Recording has been stopped due to lack of free space/write "
                                    "error"));
            }
        }
    }

    QVector<DelayedInvocation> due;
    {
        const QMutexLocker locker(&queueMutex_);
        due.swap(invocations_);
    }
    for (const DelayedInvocation& call : due)
        if (call.receiver != nullptr && !call.member.isEmpty())
            QTimer::singleShot(call.delay, call.receiver.data(), call.member.constData());
}

void App::postNotification(const QString& type, const QString& text)
{
    // Notifications are shown by the service manager; until it exists they wait.
    if (serviceManager_ != nullptr) {
        serviceManager_->addNotification(text, type, -1, true);
        return;
    }
    logApp(LogDetail, QStringLiteral("App::postNotification() -> %1: %2").arg(type, text));
    pendingNotifications_.append({type, text});
}

void App::connectServiceManager()
{
    if (ServiceManager* serviceManager = ServiceManager::global())
        serviceManager->connectTrayMessages();
}

void App::createFileAssociations()
{
    postNotification(QStringLiteral("info"), tr("<b>File Associations</b><br/>File Associations successfully created"));
}

void App::closeApp()
{
    if (mainWindow_ != nullptr)
        mainWindow_->close();
    else
        QCoreApplication::exit(0);
}

void App::startNewLogFile()
{
    if (Logger* logger = Logger::global())
        logger->openLogFile();
}

void App::openServiceSelection()
{
    if (settings_ != nullptr)
        QDesktopServices::openUrl(QUrl(settings_->httpRootUrl()));
}

QString App::language() const
{
    const QMutexLocker locker(&textsMutex_);
    return language_;
}

QString App::applicationNameText() const
{
    const QMutexLocker locker(&textsMutex_);
    return applicationName_;
}

QString App::fullApplicationTitle() const
{
    const QMutexLocker locker(&textsMutex_);
    return fullTitle_;
}

} // namespace ZTV
