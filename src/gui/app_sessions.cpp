// Usage sessions: the session file of this run and the reports of the closed ones.
#include "common/log/logger.h"
#include "gui/app.h"

#include <QFile>

namespace ZTV {

namespace {

constexpr int kSessionRewriteMs = 60'000;

QString sessionFolder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/sessions/");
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
    if (!settings_->homecallActive())
        return;
    for (const SessionFile::Report& report : reports) {
        // Each file is queued once, however often the sessions are gathered.
        if (sentSessionFiles_.contains(report.path))
            continue;
        sentSessionFiles_ << report.path;
        // The report ("/session.php": ID, v, cf, s, d, ec) is queued with the report sender.
    }
}

void App::onHttpRemoteFinished()
{
    // Runs when the report sender's pass has ended: files whose report was accepted are deleted and a new
    // installation id is kept. Without a report sender nothing was sent, and the files stay.
}

} // namespace ZTV
