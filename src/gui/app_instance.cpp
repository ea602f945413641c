// The single-instance guard and its channel.
#include "common/log/logger.h"
#include "gui/app.h"
#include "gui/user_notice.h"
#include "platform/instance_segment.h"
#include "platform/processes.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

namespace ZTV {

namespace {

constexpr char kInstanceKey[] = "RIRUZI-DUDADODA";
constexpr int kExitWaitMs = 2000;
constexpr int kExitSendPauseMs = 100;
constexpr int kTerminateGraceMs = 1500;

} // namespace

bool App::runSingleInstanceGuard()
{
    instanceKey_ = QString::fromLatin1(kInstanceKey);
    sharedMemory_.setKey(instanceKey_);
    bool attached = sharedMemory_.attach(QSharedMemory::ReadWrite);
    if (attached) {
        // A segment outlives a killed process here; detaching the last attachment removes such a stale one.
        sharedMemory_.detach();
        attached = sharedMemory_.attach(QSharedMemory::ReadWrite);
    }
    if (attached) {
        const QSharedMemory::SharedMemoryError error = sharedMemory_.error();
        if (error != QSharedMemory::NoError && error != QSharedMemory::AlreadyExists) {
            ZTV_LOG(LogError, LogCrash,
                    QStringLiteral("Process::startup() -> fatal error: unexpected problem with shared memory! %1")
                        .arg(int(error)));
            ZTV_LOG(LogFatal, LogCrash,
                    tr("Fatal Error: Could not start process due to an unexpected problem with shared memory! "
                       "error: %1")
                        .arg(int(error)));
            startupExitCode_ = StartupFailed;
            return false;
        }
        const auto answer = askUser(QMessageBox::Question, tr("Already running"),
                                    tr("The same application is already running.<br/>Would you like to stop the "
                                       "already running application and start new?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;

        QElapsedTimer stopWatch;
        stopWatch.start();
        for (;;) {
            sharedMemory_.detach();
            sendMessage(instanceKey_, QByteArrayLiteral("exit"), nullptr);
            if (stopWatch.elapsed() > kExitWaitMs) {
                if (killZTV())
                    break;
                askUser(QMessageBox::Critical, tr("Already running"),
                        tr("The already running application could not be stopped or killed.<br/>Please use your "
                           "taskmanager to manually end the process."),
                        QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
                startupExitCode_ = StartupFailed;
                return false;
            }
            if (!sharedMemory_.attach(QSharedMemory::ReadWrite))
                break;
            QThread::msleep(kExitSendPauseMs);
        }
        killZTV();
    }

    if (!Platform::createInstanceSegment(sharedMemory_, 1))
        ZTV_LOG(LogError, LogApp,
                QStringLiteral("App::runSingleInstanceGuard() -> error: could not create the shared memory: %1")
                    .arg(sharedMemory_.errorString()));
    connect(&localServer_, &QLocalServer::newConnection, this, &App::newMessage, Qt::UniqueConnection);
    // Only this user may send "exit" or notifications.
    localServer_.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(instanceKey_);
    localServer_.listen(instanceKey_);
    return true;
}

void App::sendMessage(const QString& serverName, const QByteArray& data, QByteArray* answer)
{
    if (serverName.isEmpty())
        return;
    QLocalSocket socket;
    socket.connectToServer(serverName, QIODevice::ReadWrite);
    if (!socket.waitForConnected(2000)) {
        ZTV_LOG(LogError, LogApp,
                QStringLiteral("App::sendMessage() -> error: could not connect to local server '%1' (own key: %2)")
                    .arg(serverName, instanceKey_));
        return;
    }
    socket.write(data);
    if (!socket.waitForBytesWritten(2000)) {
        ZTV_LOG(LogError, LogApp,
                QStringLiteral("App::sendMessage() -> error: could not write to local server '%1' (own key: %2)")
                    .arg(serverName, instanceKey_));
    } else if (answer != nullptr) {
        socket.flush();
        if (socket.waitForReadyRead(6000))
            *answer = socket.readAll();
        else
            ZTV_LOG(LogError, LogApp,
                    QStringLiteral("App::sendMessage() -> error: could not read back requested answer from local "
                                   "server '%1' (own key: %2)")
                        .arg(serverName, instanceKey_));
    }
    socket.disconnectFromServer();
}

void App::newMessage()
{
    QLocalSocket* socket = localServer_.nextPendingConnection();
    if (socket == nullptr)
        return;
    if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(2000)) {
        socket->flush();
        socket->write("error");
        socket->waitForBytesWritten(1000);
    } else {
        const QString text = QString::fromUtf8(socket->readAll());
        ZTV_LOG(LogDetail, LogApp, QStringLiteral("App::newMessage() -> message: '%1'").arg(text));
        if (text == QLatin1String("exit")) {
            closeApp();
        } else if (text.startsWith(QLatin1String("info"))) {
            postNotification(QStringLiteral("info"), text.mid(5));
        } else if (text.startsWith(QLatin1String("warning"))) {
            postNotification(QStringLiteral("warning"), text.mid(8));
        }
    }
    socket->disconnectFromServer();
    socket->deleteLater();
}

bool App::killZTV()
{
    ZTV_LOG(LogNone, LogApp, QStringLiteral("App::killZTV() -> user requested to kill running ZTV applications"));
    // Found by the process list, not by the channel: an instance that no longer answers on it still holds
    // the segment.
    const auto processes = Platform::programProcesses();
    if (!processes) {
        ZTV_LOG(LogError, LogApp, QStringLiteral("App::killZTV() -> error: could not query process IDs"));
        return false;
    }
    bool allEnded = true;
    for (const Platform::ProgramProcess& process : *processes) {
        ZTV_LOG(LogDetail, LogApp,
                QStringLiteral("App::killZTV() -> found Zentavio process: terminating (PID: %1, Name: %2)")
                    .arg(process.pid)
                    .arg(process.name));
        if (!Platform::terminateProcess(process.pid, kTerminateGraceMs))
            allEnded = false;
    }
    return allEnded;
}

} // namespace ZTV
