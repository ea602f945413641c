#pragma once

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

/// Level bits of a log entry's flags word (high 8 bits).
enum LogLevel : unsigned {
    LogNone = 0,
    LogFatal = 0x80000000u,
    LogError = 0x40000000u,
    LogWarning = 0x20000000u,
    LogDetail = 0x08000000u,
    LogInformation = 0x04000000u,
};

/// Category ids of a log entry's flags word (low 24 bits); "log.it" selects them by tag.
enum LogCategory : int {
    LogApp = 0,             // app: application object, start-up, shut-down, single instance, sessions
    LogGuiAudio = 1,        // gui-audio: audio output system
    LogUtil = 2,            // util
    LogTemplates = 3,       // templates: template engine
    LogHttpServer = 4,      // http: HTTP server
    LogHttpClient = 5,      // http: HTTP connections and outgoing report requests
    LogTemplatesOther = 6,  // templates
    LogReceiver = 7,        // receiver: construction, destruction, start, attaching stream handlers
    LogStick = 8,           // receiver: stick binding, scanning, FIC and sub-channel parsing
    LogStreamDetach = 9,    // receiver: detaching stream handlers
    LogReceiverOther = 10,  // receiver
    LogCrash = 11,          // app: crash handling
    LogScheduler = 12,      // services: the scheduler
    LogAudioServices = 13,  // services: settings setters, audio services, recording
    LogBws = 14,            // services: Broadcast Website service, packet-mode container
    LogServicesOther = 15,  // services
    LogJournaline = 16,     // services: Journaline service
    LogServiceManager = 17, // services: service manager
    LogMot = 18,            // services: MOT service
    LogServiceBase = 19,    // services: service base class
    LogSlideshow = 20,      // services: slideshow service
    LogServicesOther2 = 21, // services
    LogSettings = 22,       // util: command line, configuration file, help, version
    LogStorage = 23,        // app: cache files
    LogSingleton = 24,      // util: creating and destroying singletons, failed allocations
    LogGuiOther = 25,       // gui
    LogMainWindow = 26,     // gui: main window
};

/// The flags word of an entry: level bits | category id.
constexpr int logFlags(LogLevel level, LogCategory category)
{
    return static_cast<int>(static_cast<unsigned>(level) | static_cast<unsigned>(category));
}

/// The category ids that one "log.it" tag selects; empty for an unknown tag.
QVector<int> logCategoryIds(const QString& tag);

/// The help text about "log.it" that the usage text ends with.
QString logHelpText();

/// The program's one diagnostic channel. Any thread may log; the file is replaced under the write lock.
class Logger {
public:
    explicit Logger(const QString& dataFolder);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    /// Writes one entry. Fatal and information entries also reach the user (box or standard error).
    void log(const char* sourceFile, const int& line, int flags, const QString& text);

    /// Starts a new log file when file logging is on. Main thread.
    void openLogFile();

    bool writesFiles() const { return enabled_; }
    QString fileName() const;

    /// The text of one file entry, as written between the lock.
    static QByteArray formatEntry(const QDateTime& when, const char* sourceFile, int line, const QString& text);

    /// The process-wide logger, or null.
    static Logger* global() { return global_.load(); }
    static void setGlobal(Logger* logger) { global_.store(logger); }

    /// Shows fatal and information boxes; the application installs one that shows them in the main thread.
    /// Without one, or when it returns false, the text goes to standard error.
    using UserNotice = bool (*)(int flags, const QString& text);
    static void setUserNotice(UserNotice notice) { notice_.store(notice); }

private:
    void tellUser(int flags, const QString& text);

    bool enabled_ = false;
    QString dataFolder_;
    QVector<int> categories_;
    mutable QMutex lock_; // guards file_ and every write to it and to standard error
    std::unique_ptr<QFile> file_;

    static std::atomic<Logger*> global_;
    static std::atomic<UserNotice> notice_;
};

/// Logs through the process-wide logger when there is one, naming the given place of the source. A module's
/// log helper takes __builtin_FILE() and __builtin_LINE() as default arguments and passes them on, so that
/// its entries name the line that called it.
inline void logAt(const char* sourceFile, int line, LogLevel level, LogCategory category, const QString& text)
{
    if (Logger* logger = Logger::global())
        logger->log(sourceFile, line, logFlags(level, category), text);
}

/// Logs through the process-wide logger when there is one.
#define ZTV_LOG(level, category, text)                                                                                 \
    do {                                                                                                               \
        if (Logger* ztvLogger_ = Logger::global())                                                                     \
            ztvLogger_->log(__FILE__, __LINE__, logFlags((level), (category)), (text));                                \
    } while (false)
