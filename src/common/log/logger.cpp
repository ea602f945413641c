#include "common/log/logger.h"

#include "common/settings/settings.h"

#include <QDir>
#include <QMutexLocker>

#include <cstdio>

std::atomic<Logger*> Logger::global_{nullptr};
std::atomic<Logger::UserNotice> Logger::notice_{nullptr};

namespace {

struct TagIds {
    const char* tag;
    std::initializer_list<int> ids;
};

const TagIds kTags[] = {
    {"app", {LogApp, LogCrash, LogStorage}},
    {"util", {LogUtil, LogSettings, LogSingleton}},
    {"http", {LogHttpServer, LogHttpClient}},
    {"receiver", {LogReceiver, LogStick, LogStreamDetach, LogReceiverOther}},
    {"services", {12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
    {"templates", {LogTemplates, LogTemplatesOther}},
    {"gui", {LogGuiOther, LogMainWindow}},
    {"gui-audio", {LogGuiAudio}},
};

constexpr int kLineWidth = 70;
constexpr int kMaxLogItLine = 1023;

QString framed(const QString& inner, int width)
{
    return (inner.leftJustified(width - 1, QLatin1Char(' ')) + QLatin1Char('*'));
}

QByteArray banner()
{
    const QString version =
        QStringLiteral("4.1.0 ") + QLatin1String(__TIME__) + QLatin1Char(' ') + QLatin1String(__DATE__);
    const std::pair<const char*, QString> rows[] = {
        {"Version", version},
        {"Receiver", QStringLiteral("DAB")},
        {"Statistics", QStringLiteral("disabled")},
        {"Gui", QStringLiteral("enabled")},
        {"Remote Access", QStringLiteral("disabled")},
        {"Audio", QStringLiteral("supported")},
    };
    QStringList lines;
    lines << QStringLiteral("/") + QString(kLineWidth - 1, QLatin1Char('*'));
    lines << framed(QStringLiteral("* Quorvane Zentavio Desktop Edition"), kLineWidth);
    lines << QStringLiteral("*") + QString(kLineWidth - 2, QLatin1Char('-')) + QStringLiteral("*");
    bool first = true;
    for (const auto& [label, value] : rows) {
        const QString row = QStringLiteral("*  ") + QString::fromLatin1(label).leftJustified(14, QLatin1Char(' ')) +
                            QStringLiteral(": ") + value;
        lines << framed(row, first ? kLineWidth - 2 : kLineWidth);
        first = false;
    }
    lines << QString(kLineWidth - 1, QLatin1Char('*')) + QStringLiteral("/");
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")).toUtf8();
}

} // namespace

QVector<int> logCategoryIds(const QString& tag)
{
    for (const TagIds& entry : kTags)
        if (tag == QLatin1String(entry.tag))
            return QVector<int>(entry.ids.begin(), entry.ids.end());
    return {};
}

QString logHelpText()
{
    return QStringLiteral("Please create a 'log.it' file in your home .ztv directory, e.g: '~/.ztv/log.it'\n"
                          "to enable the logging feature (on Windows: 'C:\\Users\\%USERNAME%\\.ztv\\log.it').\n"
                          "By default, all information is logged into a text file at\n"
                          "'.ztv/logs/log-TIMESTAMP.txt' and every 2 hours a new log file will be started.\n"
                          "You can filter log information by adding one or more of the following tags in a\n"
                          "line-separated fashion into the 'log.it' file:\n"
                          "\n"
                          "  app         Main application relevant logs\n"
                          "  util        Commandline parsing and other utils\n"
                          "  http        Http server and client relevant logs\n"
                          "  receiver    Receiver related log entries\n"
                          "  services    Service manager, services and scheduler\n"
                          "  templates   Template system (html/json)\n"
                          "  gui         Graphical user interface related logs\n"
                          "  gui-audio   Local audio playback related logs\n");
}

Logger::Logger(const QString& dataFolder) : dataFolder_(dataFolder)
{
    QFile logIt(dataFolder + QStringLiteral("/log.it"));
    if (!logIt.exists())
        return;
    if (logIt.open(QIODevice::ReadOnly) && logIt.size() > 0) {
        while (!logIt.atEnd()) {
            const QByteArray line = logIt.readLine(kMaxLogItLine + 1);
            categories_ += logCategoryIds(QString::fromUtf8(line).trimmed());
        }
        logIt.close();
    }
    enabled_ = true;
    openLogFile();
}

Logger::~Logger()
{
    const QMutexLocker locker(&lock_);
    file_.reset();
}

QString Logger::fileName() const
{
    const QMutexLocker locker(&lock_);
    return file_ ? file_->fileName() : QString();
}

void Logger::openLogFile()
{
    const QMutexLocker locker(&lock_);
    file_.reset();
    if (!enabled_)
        return;
    QDir().mkpath(dataFolder_ + QStringLiteral("/logs"));
    const QString name = dataFolder_ + QStringLiteral("/logs/log-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh_mm")) +
                         QStringLiteral("h.txt");
    file_ = std::make_unique<QFile>(name);
    // A start within the same minute (crash restart, second instance, --help) appends to the file just written.
    const bool existed = file_->exists() && file_->size() > 0;
    if (file_->open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (!existed)
            file_->write(banner());
        file_->flush();
    }
}

QByteArray Logger::formatEntry(const QDateTime& when, const char* sourceFile, int line, const QString& text)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const QString entry = QLatin1Char('[') + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) +
                          QLatin1Char('-') + two(date.month()) + QLatin1Char('-') + two(date.day()) + QLatin1Char(' ') +
                          two(time.hour()) + QLatin1Char(':') + two(time.minute()) + QLatin1Char(':') +
                          two(time.second()) + QLatin1Char(':') + two(time.msec()) + QStringLiteral("](") +
                          QString::fromUtf8(sourceFile) + QLatin1Char(':') + QString::number(line) +
                          QStringLiteral("):\r\n --- ") + text + QStringLiteral("\r\n\r\n");
    return entry.toUtf8();
}

void Logger::tellUser(int flags, const QString& text)
{
    const ZTV::Settings* settings = ZTV::Settings::global();
    const UserNotice notice = notice_.load();
    // The box is shown without the write lock, so that other threads keep logging while it is open.
    if (settings != nullptr && settings->hasGraphicalUI() && notice != nullptr && notice(flags, text))
        return;
    const QMutexLocker locker(&lock_);
    std::fprintf(stderr, "\n%s", text.toUtf8().constData());
    std::fflush(stderr);
}

void Logger::log(const char* sourceFile, const int& line, int flags, const QString& text)
{
    if (text.isEmpty())
        return;
    const auto level = static_cast<unsigned>(flags);
    if ((level & (LogFatal | LogInformation)) != 0)
        tellUser(flags, text);

    const QMutexLocker locker(&lock_);
    if (!file_ || !file_->isOpen())
        return;
    if (!categories_.isEmpty() && !categories_.contains(flags & 0xFFFFFF))
        return;
    file_->write(formatEntry(QDateTime::currentDateTime(), sourceFile, line, text));
    file_->flush();
}
