#pragma once

// Drives the real program on the demo ensembles over its HTTP interface.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>

#include "support/files.h"
#include "support/http_get.h"
#include "support/ports.h"

namespace driver {

using Reply = test::HttpReply;

using test::freePort;

inline Reply get(quint16 port, const QString& target, const QByteArray& headers = QByteArray())
{
    return test::httpGet(port, target, headers);
}

inline QJsonObject ajax(quint16 port, const QString& target)
{
    return QJsonDocument::fromJson(get(port, target).body).object();
}

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(250);
    }
    return condition();
}

/// The program in the test's HOME on its own port.
class Program {
public:
    explicit Program(quint16 port) : port_(port)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The crash handler keeps its alternate stack for the whole run, on purpose.
        const QString suppressions = QDir::tempPath() + QStringLiteral("/lsan-services.supp");
        QFile file(suppressions);
        if (file.open(QIODevice::WriteOnly))
            file.write("leak:installCrashHandler\n");
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QString::fromStdString(test::binPath("zentavio").string()),
                       {QStringLiteral("-hp"), QString::number(port), QStringLiteral("-l"), QStringLiteral("en")});
        process_.waitForStarted(5000);
    }
    ~Program()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool shutDown()
    {
        ajax(port_, QStringLiteral("/ajax?shutDownApplication"));
        return process_.waitForFinished(20000) && process_.exitCode() == 0;
    }

private:
    quint16 port_;
    QProcess process_;
};

inline QJsonObject rowOf(const QJsonArray& rows, const QString& label)
{
    for (const auto& value : rows)
        if (value.toObject()[QStringLiteral("label")].toString() == label)
            return value.toObject();
    return {};
}

} // namespace driver
