#include "zentavio_process.h"

#include "support/files.h"
#include "support/sandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTcpServer>
#include <QThread>

namespace test {

ZentavioProcess::ZentavioProcess()
{
    QDir().mkpath(dataFolder());
    QFile logIt(dataFolder() + QStringLiteral("/log.it"));
    logIt.open(QIODevice::WriteOnly | QIODevice::Append);
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

ZentavioProcess::~ZentavioProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString ZentavioProcess::program()
{
    return QString::fromStdString(binPath("zentavio").string());
}

QString ZentavioProcess::dataFolder()
{
    return QString::fromStdString(homePath().string()) + QStringLiteral("/.ztv");
}

QString ZentavioProcess::newestLog()
{
    const QDir logs(dataFolder() + QStringLiteral("/logs"));
    const QStringList files = logs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return {};
    QFile file(logs.filePath(files.back()));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void ZentavioProcess::start(const QStringList& arguments)
{
    logAtStart_ = newestLog();
    process_.start(program(), arguments);
    process_.waitForStarted(5000);
}

bool ZentavioProcess::waitForLog(const QString& text, int timeoutMs)
{
    // Runs in the same minute append to one file: only what this run wrote counts.
    return waitUntil(
        [&] {
            const QString log = newestLog();
            return (log.startsWith(logAtStart_) ? log.mid(logAtStart_.size()) : log).contains(text);
        },
        timeoutMs);
}

bool ZentavioProcess::waitForExit(int timeoutMs)
{
    return waitUntil([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
}

QByteArray ZentavioProcess::output()
{
    output_ += process_.readAll();
    return output_;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool sendInstanceMessage(const QByteArray& message)
{
    QLocalSocket socket;
    socket.connectToServer(QStringLiteral("RIRUZI-DUDADODA"));
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(message);
    const bool written = socket.flush() || socket.bytesToWrite() == 0 || socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return written;
}

} // namespace test
