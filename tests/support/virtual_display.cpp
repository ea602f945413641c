#include "support/virtual_display.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace test {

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

} // namespace test
