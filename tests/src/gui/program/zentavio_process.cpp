#include "zentavio_process.h"

#include "support/files.h"
#include "support/sandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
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

VirtualDisplay::VirtualDisplay()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return;
    // The server picks a free display and writes its number to standard output.
    process_.start(server,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    QElapsedTimer watch;
    watch.start();
    // A loaded machine may take a while to start it: only its end or the time limit stops the wait.
    while (!number.contains('\n') && watch.elapsed() < 10000 && process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(200);
        number += process_.readAllStandardOutput();
    }
    if (!number.trimmed().isEmpty())
        name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

VirtualDisplay::~VirtualDisplay()
{
    process_.terminate();
    process_.waitForFinished(3000);
}

QByteArray VirtualDisplay::run(const QString& tool, const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    process.waitForFinished(15000);
    return process.readAllStandardOutput().trimmed();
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
