#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "support/files.h"
#include "support/ports.h"
#include "support/sandbox.h"

namespace e2e {

using test::freePort;

inline QString home()
{
    return QString::fromStdString(test::homePath().string());
}

/// Writes a file, creating its folders.
inline void writeText(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

/// What one connection received within the wait: the bytes, and whether the program closed it.
struct Received {
    QByteArray data;
    bool closed = false;
};

/// Sends bytes over a new connection and reads until the program closes it, `until` was received,
/// or `waitMs` passed.
inline Received send(quint16 port, const QByteArray& bytes, const QByteArray& until = QByteArray(), int waitMs = 3000)
{
    Received received;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(2000))
        return received;
    socket.write(bytes);
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < waitMs) {
        socket.waitForReadyRead(50);
        received.data += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState) {
            received.closed = true;
            break;
        }
        if (!until.isEmpty() && received.data.count(until) > 0 && received.data.endsWith(until.right(1)))
            break;
    }
    return received;
}

inline QByteArray get(const QByteArray& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

/// The body of the one reply of a request.
inline QByteArray body(quint16 port, const QByteArray& target)
{
    const QByteArray data = send(port, get(target), QByteArray(), 1500).data;
    const qsizetype end = data.indexOf("\n\n");
    return end < 0 ? QByteArray() : data.mid(end + 2);
}

/// Under the sanitizers: the web engine, a library built without them, keeps some memory to the end and
/// frees some objects with the wrong size.
inline QProcessEnvironment sanitizerEnvironment(QProcessEnvironment environment)
{
#ifdef ZTV_SANITIZED
    const QString suppressions = home() + QStringLiteral("/lsan.supp");
    writeText(suppressions, "leak:libQt6WebEngineCore\n");
    if (!environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
    if (!environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("new_delete_type_mismatch=0"));
#endif
    return environment;
}

/// The real program, started with an empty home and no display, "USB_RECEPTION OFF" and the arguments.
class Program {
public:
    explicit Program(const QStringList& arguments, const QString& workingDirectory = QString(),
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        if (!workingDirectory.isEmpty())
            process_.setWorkingDirectory(workingDirectory);
        process_.setProgram(QString::fromStdString(test::binPath("zentavio").string()));
        process_.setArguments(
            QStringList{QStringLiteral("-o"), QStringLiteral("USB_RECEPTION"), QStringLiteral("OFF")} + arguments);
        process_.setProcessEnvironment(sanitizerEnvironment(environment));
        process_.start();
        process_.waitForStarted(5000);
    }
    ~Program()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000))
                process_.kill();
            process_.waitForFinished(2000);
        }
    }

    /// Waits until the program accepts connections on the port.
    bool waitForPort(quint16 port, int waitMs = 20000)
    {
        QElapsedTimer watch;
        watch.start();
        while (watch.elapsed() < waitMs && process_.state() != QProcess::NotRunning) {
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    /// The exit code once the program ended, or -1000 when it runs on.
    int waitForExit(int waitMs = 20000)
    {
        if (!process_.waitForFinished(waitMs))
            return -1000;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -999;
    }
    QByteArray output() { return process_.readAllStandardOutput() + process_.readAllStandardError(); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

/// The text of every log file of the run.
inline QByteArray logText()
{
    QByteArray text;
    const QDir logs(home() + QStringLiteral("/.ztv/logs"));
    for (const QString& name : logs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        file.open(QIODevice::ReadOnly);
        text += file.readAll();
    }
    return text;
}

} // namespace e2e
