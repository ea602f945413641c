// Usage sessions: the session file of this run and the reports of the closed ones.
#include "common/http/http_remote.h"
#include "common/log/logger.h"
#include "gui/app.h"

#include <QElapsedTimer>
#include <QFile>

namespace ZTV {

namespace {

constexpr int kSessionRewriteMs = 60'000;
constexpr int kRunningPassWaitMs = 5000;
constexpr int kExitPassBudgetMs = 15'000;

QString sessionFolder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/sessions/");
}

RemoteRequestPart plain(const QString& text)
{
    return RemoteRequestPart(HttpContent::Html, text.toUtf8());
}

RemoteRequest sessionRequest(const SessionFile::Report& report)
{
    RemoteRequest request;
    request.path = QStringLiteral("/session.php");
    request.isGet = false;
    request.files.insert(QStringLiteral("ID"), plain(Settings::homecallID()));
    request.files.insert(QStringLiteral("v"), plain(report.info.version));
    request.files.insert(QStringLiteral("cf"), plain(QString::number(report.info.buildFlags)));
    request.files.insert(QStringLiteral("s"), plain(QString::number(report.info.start)));
    request.files.insert(QStringLiteral("d"), plain(QString::number(report.info.duration)));
    request.files.insert(QStringLiteral("ec"), plain(QString::number(report.exitCode)));
    return request;
}

bool accepted(const HttpRemote& sender)
{
    return sender.status() == HttpRemote::Answered && sender.responseCode() >= 200 && sender.responseCode() < 300;
}

} // namespace

bool App::readSessionFile(const QString& fileName, SessionInfo& info)
{
    return SessionFile::read(fileName, info);
}

void App::startSessionFile()
{
    sessionStart_ = QDateTime::currentDateTime();
    sessionFileName_ = SessionFile::fileName(sessionFolder(dataFolder_), sessionStart_);
    sessionStarted_ = true;
    updateSessionFile(false);
    sessionTimer_ = new QTimer(this);
    connect(sessionTimer_, &QTimer::timeout, this, qOverload<>(&App::updateSessionFile));
    sessionTimer_->start(kSessionRewriteMs);
}

void App::updateSessionFile()
{
    updateSessionFile(false);
}

void App::updateSessionFile(bool shutdown)
{
    if (sessionFileName_.isEmpty())
        return;
    SessionInfo info;
    info.version = QCoreApplication::applicationVersion();
    info.buildFlags = kBuildFlags;
    info.start = static_cast<quint32>(sessionStart_.toSecsSinceEpoch());
    info.duration = static_cast<qint32>(sessionStart_.secsTo(QDateTime::currentDateTime()));
    info.cleanExit = shutdown;
    if (!SessionFile::write(sessionFileName_, info))
        ZTV_LOG(
            LogDetail, LogApp,
            QStringLiteral("App::startSessionFile() -> error: could not open session file %1").arg(sessionFileName_));
}

void App::sendClosedSessions()
{
    if (settings_ == nullptr)
        return;
    const QVector<SessionFile::Report> reports =
        SessionFile::closedSessions(sessionFolder(dataFolder_), QDateTime::currentDateTime());
    // Without a report server address nothing leaves the machine and the files stay.
    if (!settings_->homecallActive() || RemoteRequest().host.isEmpty())
        return;
    for (const SessionFile::Report& report : reports) {
        // Each file is queued once, however often the sessions are gathered.
        if (sentSessionFiles_.contains(report.path))
            continue;
        sentSessionFiles_ << report.path;
        pendingReports_.append(report);
    }
}

/// One report per pass, so that each file is deleted only when the server accepted its own report.
void App::sendNextSession()
{
    if (reportSender_ == nullptr || !reportedSession_.isEmpty() || pendingReports_.isEmpty() ||
        reportSender_->isRunning())
        return;
    const SessionFile::Report report = pendingReports_.takeFirst();
    reportedSession_ = report.path;
    reportSender_->addRequest(sessionRequest(report));
    if (reportingInline_)
        reportSender_->runInCurrentThread();
    else
        reportSender_->start();
}

bool App::takeSessionResult()
{
    const QString path = reportedSession_;
    reportedSession_.clear();
    if (path.isEmpty() || reportSender_ == nullptr)
        return false;
    if (!accepted(*reportSender_)) {
        // Not sent: this file and the ones behind it stay for a later start.
        pendingReports_.clear();
        return false;
    }
    QFile::remove(path);
    const QString id = SessionFile::replyId(QString::fromUtf8(reportSender_->response()));
    if (!id.isEmpty() && settings_ != nullptr)
        settings_->setHomecallID(id);
    return true;
}

void App::onHttpRemoteFinished()
{
    takeSessionResult();
    if (!reportingInline_)
        sendNextSession();
}

void App::sendRemainingSessions()
{
    if (reportSender_ == nullptr)
        return;
    // The start-up pass ends first; it is asked to stop only when it takes too long.
    if (reportSender_->isRunning() && !reportSender_->wait(kRunningPassWaitMs)) {
        reportSender_->abort();
        reportSender_->wait(kRunningPassWaitMs);
        return;
    }
    takeSessionResult();
    reportingInline_ = true;
    sendClosedSessions();
    QElapsedTimer budget;
    budget.start();
    while (!pendingReports_.isEmpty() && budget.elapsed() < kExitPassBudgetMs) {
        sendNextSession();
        takeSessionResult();
    }
}

} // namespace ZTV
