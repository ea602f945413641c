#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/media_keys.h"
#include "program.h"

namespace {

using namespace e2e;
using testing::HasSubstr;

/// A virtual X server on a display number of its own, for as long as the object lives.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty())
            return;
        // The server picks a free display and writes its number to standard output.
        process_.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp")});
        QByteArray number;
        QElapsedTimer watch;
        watch.start();
        while (!number.contains('\n') && watch.elapsed() < 10000 && process_.waitForReadyRead(200))
            number += process_.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay()
    {
        process_.terminate();
        process_.waitForFinished(3000);
    }
    QString name() const { return name_; }

    /// Runs an X tool on this display and gives its output.
    QByteArray run(const QString& tool, const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name_);
        process.setProcessEnvironment(environment);
        process.start(tool, arguments);
        process.waitForFinished(15000);
        return process.readAllStandardOutput().trimmed();
    }

private:
    QString name_;
    QProcess process_;
};

bool waitForLog(const std::string& text, int waitMs = 20000)
{
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < waitMs) {
        if (logText().toStdString().find(text) != std::string::npos)
            return true;
        QThread::msleep(100);
    }
    return false;
}

TEST(WindowEndToEnd, OpensTheInterfaceAndAnswersItsKeys)
{
    const VirtualDisplay display;
    if (display.name().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool (display: '" << display.name().toStdString() << "')";
    writeText(home() + QStringLiteral("/.ztv/log.it"), "gui\nhttp\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    if (geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
#ifdef ZTV_SANITIZED
    // The graphics and desktop libraries the engine loads are not built with the sanitizers.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("new_delete_type_mismatch=0:detect_leaks=0"));
#endif
    const quint16 port = freePort();
    Program program({QStringLiteral("-hp"), QString::number(port)}, QString(), environment);
    ASSERT_TRUE(program.waitForPort(port)) << program.output().toStdString();

    const QString title = QStringLiteral("DAB Zentavio Desktop Edition");
    QByteArray window;
    QElapsedTimer watch;
    watch.start();
    while (window.isEmpty() && watch.elapsed() < 20000) {
        window = display.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), title})
                     .split('\n')
                     .first();
        QThread::msleep(100);
    }
    ASSERT_FALSE(window.isEmpty());
    EXPECT_THAT(
        display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::fromLatin1(window)})
            .toStdString(),
        HasSubstr("Geometry: 860x720"));
    EXPECT_TRUE(waitForLog("new request (uri: '/?selection'"));

    const auto key = [&](const QString& keys) {
        display.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QString::fromLatin1(window)});
        display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    };
    key(QStringLiteral("F7"));
    EXPECT_TRUE(waitForLog("WebView::showSettings()", 10000));
    key(QStringLiteral("ctrl+plus"));
    EXPECT_TRUE(waitForLog("WebView::eventFilter() -> KeyPress"));
    QThread::msleep(300);
    key(QStringLiteral("ctrl+q"));
    EXPECT_EQ(program.waitForExit(), 0) << program.output().right(3000).toStdString();

    const QSettings store(home() + QStringLiteral("/.config/Quorvane PTX/Zentavio.conf"), QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("MainWindow/zoom")).toInt(), 110);
    EXPECT_FALSE(store.value(QStringLiteral("MainWindow/geometry")).toByteArray().isEmpty());
}

TEST(MediaKeysEndToEnd, SeesTheMediaKeysOfTheWholeDisplay)
{
    const VirtualDisplay display;
    if (display.name().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    qputenv("DISPLAY", display.name().toLatin1());
    ZTV::MediaKeys keys;
    qunsetenv("DISPLAY");
    ASSERT_TRUE(keys.isActive());
    std::vector<std::string> seen;
    QObject::connect(&keys, &ZTV::MediaKeys::previousPressed, [&] { seen.emplace_back("previous"); });
    QObject::connect(&keys, &ZTV::MediaKeys::nextPressed, [&] { seen.emplace_back("next"); });
    QObject::connect(&keys, &ZTV::MediaKeys::playPausePressed, [&] { seen.emplace_back("play"); });
    // No window of this program has the focus.
    display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("XF86AudioNext"), QStringLiteral("a"),
                                            QStringLiteral("XF86AudioPrev"), QStringLiteral("XF86AudioPlay")});
    QElapsedTimer watch;
    watch.start();
    while (seen.size() < 3 && watch.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(seen, (std::vector<std::string>{"next", "previous", "play"}));
}

} // namespace
