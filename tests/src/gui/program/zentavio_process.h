#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/ports.h"
#include "support/virtual_display.h"

namespace test {

/// The real program, started in the test's own HOME with an empty log.it, so that its log can be read.
class ZentavioProcess {
public:
    ZentavioProcess();
    ~ZentavioProcess();

    void start(const QStringList& arguments);
    /// Waits, running the test's event loop, until the newest log file holds text.
    bool waitForLog(const QString& text, int timeoutMs = 20000);
    bool waitForExit(int timeoutMs = 60000); // generous: a loaded machine starts Qt slowly
    int exitCode() const { return process_.exitCode(); }
    qint64 pid() const { return process_.processId(); }
    QByteArray output();
    QProcess& process() { return process_; }

    static QString dataFolder();
    static QString newestLog();
    static QString program();

private:
    QProcess process_;
    QByteArray output_;
    QString logAtStart_;
};

/// Runs the event loop until condition holds or timeoutMs passed.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

/// Sends one message over the single-instance channel.
bool sendInstanceMessage(const QByteArray& message);

} // namespace test
