#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <gmock/gmock.h>
#include <unistd.h>

#include "common/storage/dab_ensemble_cache.h"
#include "platform/media_keys.h"
#include "program.h"
#include "receiver/channel_grid.h"
#include "receiver/dab_model.h"
#include "support/virtual_display.h"

namespace {

using namespace e2e;
using testing::HasSubstr;

using test::VirtualDisplay;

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

/// The main window's title: the program's own, or the one of the theme that a stick chose.
const QString kWindowTitles = QStringLiteral("DAB Zentavio Desktop Edition|DAB Sonavell");

/// The program with its window on a virtual display.
class WindowedProgram {
public:
    /// `arguments` come after those that switch the stick off, so "-o USB_RECEPTION ON" switches it on;
    /// `environment` holds extra entries.
    explicit WindowedProgram(const VirtualDisplay& display, const QStringList& arguments = {},
                             const QStringList& extraEnvironment = {})
        : display_(display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : extraEnvironment)
            environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        if (geteuid() == 0)
            environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
#ifdef ZTV_SANITIZED
        // The graphics and desktop libraries the engine loads are not built with the sanitizers.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("new_delete_type_mismatch=0:detect_leaks=0"));
#endif
        port_ = freePort();
        program_ = std::make_unique<Program>(QStringList{QStringLiteral("-hp"), QString::number(port_)} + arguments,
                                             QString(), environment);
        if (!program_->waitForPort(port_))
            return;
        QElapsedTimer watch;
        watch.start();
        while (window_.isEmpty() && watch.elapsed() < 20000) {
            window_ =
                display
                    .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), kWindowTitles})
                    .split('\n')
                    .first();
            QThread::msleep(100);
        }
    }

    QString window() const
    {
        return QString::fromLatin1(window_);
    }
    Program& program()
    {
        return *program_;
    }
    quint16 port() const
    {
        return port_;
    }
    void key(const QString& keys) const
    {
        display_.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), window()});
        display_.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    }

private:
    const VirtualDisplay& display_;
    quint16 port_ = 0;
    std::unique_ptr<Program> program_;
    QByteArray window_;
};

QSettings storedSettings()
{
    return QSettings(home() + QStringLiteral("/.config/Quorvane PTX/Zentavio.conf"), QSettings::IniFormat);
}

TEST(WindowEndToEnd, OpensTheInterfaceAndAnswersItsKeys)
{
    const VirtualDisplay display;
    if (display.name().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    writeText(home() + QStringLiteral("/.ztv/log.it"), "gui\nhttp\n");
    WindowedProgram windowed(display);
    ASSERT_FALSE(windowed.window().isEmpty()) << windowed.program().output().toStdString();
    EXPECT_THAT(
        display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), windowed.window()}).toStdString(),
        HasSubstr("Geometry: 860x720"));
    EXPECT_TRUE(waitForLog("new request (uri: '/?selection'"));

    // With a window, the settings page offers the sound device and lists the window's keys and the media keys.
    const std::string settings = body(windowed.port(), "/?settings").toStdString();
    for (const char* text :
         {"Audio Output Device",
          "Simply chose another and the application will automatically "
          "switch to that device.",
          "Zoom In", "Open up interface in default browser", "The following hotkeys are predefined globally",
          "<div class='button'>Media Key: <div class='mprevtrack'>&nbsp;</div></div>"})
        EXPECT_THAT(settings, HasSubstr(text));
    EXPECT_TRUE(QJsonDocument::fromJson(body(windowed.port(), "/ajax?getSettingsUpdate"))
                    .object()[QStringLiteral("devices")]
                    .isArray());

    windowed.key(QStringLiteral("F7"));
    EXPECT_TRUE(waitForLog("WebView::showSettings()", 10000));
    windowed.key(QStringLiteral("ctrl+plus"));
    EXPECT_TRUE(waitForLog("WebView::eventFilter() -> KeyPress"));
    QThread::msleep(300);
    windowed.key(QStringLiteral("ctrl+q"));
    EXPECT_EQ(windowed.program().waitForExit(), 0) << windowed.program().output().right(3000).toStdString();

    const QSettings store = storedSettings();
    EXPECT_EQ(store.value(QStringLiteral("MainWindow/zoom")).toInt(), 110);
    EXPECT_FALSE(store.value(QStringLiteral("MainWindow/geometry")).toByteArray().isEmpty());
}

QJsonObject ajax(quint16 port, const QByteArray& command)
{
    return QJsonDocument::fromJson(body(port, "/ajax?" + command)).object();
}

TEST(WindowEndToEnd, AsksBeforeClosingWhileRecordingsAreScheduled)
{
    const VirtualDisplay display;
    if (display.name().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    WindowedProgram windowed(display);
    ASSERT_FALSE(windowed.window().isEmpty());
    const quint16 port = windowed.port();
    const QByteArray start = QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600);
    ajax(port, "schedule=5&eID=4096&sID=8192&start=" + start + "&duration=60&add");
    ASSERT_EQ(ajax(port, "getSchedulerInfo")[QStringLiteral("scheduleItems")].toArray().size(), 1);

    // The window stays open and the page is asked; declining keeps it running.
    const QString question = QStringLiteral("<b>There are still scheduled recordings!</b><br/>Scheduled recordings "
                                            "can only be started when application is running.<br/>Really quit the "
                                            "application?");
    windowed.key(QStringLiteral("ctrl+q"));
    QElapsedTimer watch;
    watch.start();
    while (!ajax(port, "getServerInfo").contains(QStringLiteral("confirm")) && watch.elapsed() < 10000)
        QThread::msleep(100);
    EXPECT_EQ(ajax(port, "getServerInfo")[QStringLiteral("confirm")].toString(), question);
    ajax(port, "clearConfirm");
    EXPECT_EQ(windowed.program().waitForExit(1000), -1000);
    EXPECT_FALSE(ajax(port, "getServerInfo").contains(QStringLiteral("confirm")));

    // Asked again, the page's yes closes it.
    windowed.key(QStringLiteral("ctrl+q"));
    watch.restart();
    while (!ajax(port, "getServerInfo").contains(QStringLiteral("confirm")) && watch.elapsed() < 10000)
        QThread::msleep(100);
    ajax(port, "confirmed=__UTF8__" + QUrl::toPercentEncoding(question));
    EXPECT_EQ(windowed.program().waitForExit(), 0);
}

TEST(WindowEndToEnd, KeepsTheZoomWithinTheEnginesRange)
{
    const VirtualDisplay display;
    if (display.name().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    storedSettings().setValue(QStringLiteral("MainWindow/zoom"), 0);
    WindowedProgram windowed(display);
    ASSERT_FALSE(windowed.window().isEmpty());
    windowed.key(QStringLiteral("ctrl+minus"));
    QThread::msleep(300);
    windowed.key(QStringLiteral("ctrl+q"));
    EXPECT_EQ(windowed.program().waitForExit(), 0);
    EXPECT_EQ(storedSettings().value(QStringLiteral("MainWindow/zoom")).toInt(), 25);
}

/// The visible windows of the display whose title matches `title`.
QStringList visibleWindows(const VirtualDisplay& display, const QString& title)
{
    const QByteArray found =
        display.run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
    return found.isEmpty() ? QStringList() : QString::fromLatin1(found).split(QLatin1Char('\n'));
}

/// Waits for a box with the title and answers it with the key, as a user would.
bool answerBox(const VirtualDisplay& display, const QString& title, const QString& key)
{
    QElapsedTimer watch;
    watch.start();
    QStringList boxes;
    while ((boxes = visibleWindows(display, title)).isEmpty() && watch.elapsed() < 30000)
        QThread::msleep(100);
    if (boxes.isEmpty())
        return false;
    display.run(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), boxes.first(), QStringLiteral("key"), key});
    return true;
}

/// When ZTV_SHOTS names a folder: the whole display as a picture there.
void screenshot(const VirtualDisplay& display, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZTV_SHOTS");
    if (folder.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        return;
    display.run(QStringLiteral("ffmpeg"),
                {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("x11grab"), QStringLiteral("-video_size"), QStringLiteral("1280x1024"),
                 QStringLiteral("-i"), display.name(), QStringLiteral("-frames:v"), QStringLiteral("1"),
                 folder + QLatin1Char('/') + name + QStringLiteral(".png")});
}

/// A home whose ensemble database holds 5C, the ensemble of the last run, as far as the grid knows it.
void seedEnsembleDatabase()
{
    ZTV::initChannelGrids();
    constexpr int k5C = 0;
    const QString folder = home() + QStringLiteral("/.ztv/");
    QDir().mkpath(folder);
    auto ensemble = std::make_unique<ZTV::Ensemble>(ZTV::channelGridIndex(k5C));
    ensemble->frequency = ZTV::channelAt(k5C).frequency;
    ensemble->assignChannel();
    const QMap<int, ZTV::Ensemble*> ensembles{{k5C, ensemble.get()}};
    ZTV::DABEnsembleCacheT<ZTV::Ensemble, ZTV::ServiceKey>(folder, QStringLiteral("DAB.default.ztv"))
        .write(QStringLiteral("default"), {}, ensembles);
    storedSettings().setValue(QStringLiteral("DAB/lastEnsemble"), k5C);
}

TEST(WindowEndToEnd, AStickPulledDuringARescanLeavesNoScanDialogBehind)
{
    const VirtualDisplay display;
    if (display.name().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    seedEnsembleDatabase();
    writeText(home() + QStringLiteral("/.ztv/log.it"), "receiver\n");
    const QString marker = home() + QStringLiteral("/stick-pulled-out");
    WindowedProgram windowed(
        display, {QStringLiteral("-o"), QStringLiteral("USB_RECEPTION"), QStringLiteral("ON")},
        {QStringLiteral("ZTV_ENSEMBLES=") + QString::fromStdString(test::binPath("ensembles").string()),
         QStringLiteral("ZTV_STICK_REMOVED=") + marker});
    ASSERT_FALSE(windowed.window().isEmpty()) << windowed.program().output().toStdString();
    const QString progress = QStringLiteral("Scanning through ensembles");

    // The rescan of the context menu, with its default answers; the stick goes once 5C is scanned.
    ajax(windowed.port(), "requestRescan=1");
    ASSERT_TRUE(answerBox(display, QStringLiteral("Update Service List"), QStringLiteral("Return")));
    ASSERT_TRUE(waitForLog("SCANNING ensembleID: 1", 30000)) << windowed.program().output().toStdString();
    EXPECT_EQ(visibleWindows(display, progress).size(), 1);
    writeText(marker, "");
    ASSERT_TRUE(answerBox(display, QStringLiteral("Zentavio - Device Error"), QStringLiteral("Escape")));
    ASSERT_TRUE(answerBox(display, QStringLiteral("Zentavio - Scan aborted"), QStringLiteral("Return")));
    QThread::msleep(1500);
    screenshot(display, QStringLiteral("scan-aborted"));
    EXPECT_THAT(visibleWindows(display, progress), testing::IsEmpty());
    EXPECT_THAT(visibleWindows(display, QStringLiteral("Zentavio - ")), testing::IsEmpty());

    // The window takes the keys again.
    QFile::remove(marker);
    windowed.key(QStringLiteral("ctrl+q"));
    EXPECT_EQ(windowed.program().waitForExit(), 0) << windowed.program().output().right(3000).toStdString();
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
