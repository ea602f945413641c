#pragma once

#include "common/session/session_file.h"
#include "common/settings/settings.h"

#include <QApplication>
#include <QDateTime>
#include <QLocalServer>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QSharedMemory>
#include <QTimer>
#include <QTranslator>
#include <QVector>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace Platform {
class TerminationSignals;
}

namespace ZTV {

class AudioSystem;
class HttpRemote;
class Scheduler;
class SchedulerBinding;
class ServiceManager;

/// One bit per edition theme; 0 is the default look.
using Theme = quint32;

/// One call queued for the main thread: receiver, slot in Qt's connection-string form ("1" + signature), delay.
struct DelayedInvocation {
    DelayedInvocation(QObject* object, const QByteArray& slot, const int& milliseconds)
        : receiver(object), member(slot), delay(milliseconds)
    {
    }
    QPointer<QObject> receiver; // not owned; a receiver deleted before the tick is skipped
    QByteArray member;
    int delay;
};

/// The application object: start-up, the 100 ms housekeeping tick, calls handed to the main thread, language and
/// theme, single instance, usage sessions, crash handling, and the ordered shut-down.
class App : public QApplication, public Settings::Listener {
    Q_OBJECT

public:
    /// Exit codes of a start-up that ended early.
    enum StartupResult : int { StartupEnded = 0, StartupFailed = 1 };

    App(bool& gui, int& argc, char** argv);
    ~App() override;

    /// The start-up; false means that the program ends at once with startupExitCode().
    bool init();
    int startupExitCode() const { return startupExitCode_; }

    /// Queues a call for the main thread's next housekeeping tick. Any thread.
    void invokeLater(const DelayedInvocation& invocation);
    void connectServiceManager();

    static QString languageCode(QLocale::Language language);
    void applyTheme(Theme theme);
    void settingsChanged(const QVector<int>& changeIds) override;

    /// Sends one message over the single-instance channel; with an answer pointer, waits for the answer.
    void sendMessage(const QString& serverName, const QByteArray& data, QByteArray* answer);
    bool killZTV();

    static bool readSessionFile(const QString& fileName, SessionInfo& info);
    void startSessionFile();
    void sendClosedSessions();

    /// Raw-deflates the dump in place and renames it to path + ".zlib"; false leaves it as it was.
    static bool compressDumpFile(QString& path);
    bool showCrashReporter(const QString& sessionFile, const QString& dumpFile);

    /// The main window while it exists; "exit" and closeApp() close it.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    /// True once SIGTERM or SIGINT asked for the shut-down: no question is asked then.
    bool isTerminating() const { return terminating_; }
    /// Without any display the program runs offscreen and windowless.
    bool isHeadless() const { return headless_; }

    static qint64 buildFlags() { return kBuildFlags; }
    QString buildFlagsText() const { return buildFlagsText_; }
    QString language() const;
    QString applicationNameText() const;
    QString fullApplicationTitle() const;
    Theme currentTheme() const { return currentTheme_; }
    quint32 themeMask() const { return themeMask_; }
    QString sessionFileName() const { return sessionFileName_; }

signals:
    void retranslate();

public slots:
    void flushEvents();
    void createFileAssociations();
    void closeApp();
    void startNewLogFile();
    void openServiceSelection();
    void switchLanguage();
    void switchLanguage(QLocale::Language lang);
    void switchLanguage(const QString& language);
    void switchTheme(const QString& theme);
    void switchTheme(ZTV::Theme theme);

protected slots:
    void newMessage();
    void onHttpRemoteFinished();
    void showCrashDetails();
    void updateSessionFile(bool shutdown);
    void updateSessionFile();
    void updateSendStatus(int state);
    void updateEmailEdit(int state);

private:
    static constexpr qint64 kBuildFlags = qint64(0xA890000000000000ull);

    void startupLanguage();
    bool runCrashReportMode();
    bool runCrashRestartMode();
    void takeCrashArguments();
    void takeCrashedDump();
    void pruneDataFolder();
    bool runSingleInstanceGuard();
    void installCrashHandler();
    void logVersion();
    void postNotification(const QString& type, const QString& text);
    bool fail(const QString& logText, const QString& userText);
    void sendNextSession();
    /// Deletes the reported session file when the server accepted it and keeps the id it sent.
    bool takeSessionResult();
    void sendRemainingSessions();

    QTranslator translator_;
    Settings* settings_ = nullptr;
    ServiceManager* serviceManager_ = nullptr;
    /// Notifications posted before the service manager exists, as type and text (main thread only).
    QVector<QPair<QString, QString>> pendingNotifications_;
    AudioSystem* audioSystem_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    std::unique_ptr<SchedulerBinding> schedulerBinding_;
    HttpRemote* reportSender_ = nullptr;
    QString dataFolder_;
    Theme currentTheme_ = 0x80000000u;
    quint32 themeMask_ = 0xFFFFFFFFu;
    QDateTime sessionStart_;
    QString sessionFileName_;
    QString dumpFileName_;
    QString crashSessionFile_; // the crashed run's session file and dump, in crash-restart mode
    QString crashDumpFile_;
    QPlainTextEdit* commentEdit_ = nullptr;
    QCheckBox* contactCheck_ = nullptr;
    QLineEdit* emailEdit_ = nullptr;
    QStringList sentSessionFiles_;                // every session file queued in this run, each once
    QVector<SessionFile::Report> pendingReports_; // reports not yet handed to the report sender
    QString reportedSession_;                     // the session file of the report under way
    bool reportingInline_ = false;                // the shut-down pass runs in the main thread
    QTimer housekeepingTimer_;
    QTimer logRotationTimer_;
    QTimer* sessionTimer_ = nullptr;
    QStringList arguments_;
    QString buildFlagsText_;
    mutable QMutex textsMutex_; // guards language_, applicationName_ and fullTitle_, read by HTTP threads
    QString language_;
    QString applicationName_;
    QString fullTitle_;
    QString instanceKey_;
    QLocalServer localServer_;
    QSharedMemory sharedMemory_;
    QMutex queueMutex_; // guards invocations_
    QVector<DelayedInvocation> invocations_;

    QPointer<QWidget> mainWindow_;
    Platform::TerminationSignals* terminationSignals_ = nullptr;
    int startupExitCode_ = StartupEnded;
    bool headless_ = false;
    bool terminating_ = false;
    bool sessionStarted_ = false;
    bool crashedBefore_ = false;
};

/// The application object, or null.
App* app();

} // namespace ZTV
