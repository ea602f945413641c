// The program itself: command line, single instance, sessions, crash restart and reports.
#include "ksv/system.h"
#include "report_stub.h"
#include "zentavio_process.h"

#include "support/files.h"
#include "support/log_source.h"
#include "support/sandbox.h"

#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <gmock/gmock.h>
#include <zlib.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>

using test::ZentavioProcess;
using testing::HasSubstr;

namespace {

using test::freePort;

const QStringList kNoStick = {QStringLiteral("-o"), QStringLiteral("USB_RECEPTION"), QStringLiteral("OFF")};

/// The environment of a program shown on the display. The web engine's sandbox cannot start for root; in
/// sanitizer builds the web engine and the desktop libraries keep memory to the end (the windowless tests
/// check the program's own).
QProcessEnvironment displayEnvironment(const test::VirtualDisplay& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    if (::geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("new_delete_type_mismatch=0:detect_leaks=0"));
    return environment;
}

/// The id of the first window whose name holds name, waited for up to 20 s; empty when none came.
QString waitForWindow(const test::VirtualDisplay& display, const QString& name)
{
    QByteArray found;
    test::waitUntil(
        [&] {
            found = display.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), name});
            return !found.isEmpty();
        },
        20000);
    return QString::fromLatin1(found.split('\n')[0]);
}

/// Focuses the window and presses Return in it: the default button answers.
void pressReturn(const test::VirtualDisplay& display, const QString& window)
{
    display.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), window});
    display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

QStringList sessionFiles()
{
    return QDir(ZentavioProcess::dataFolder() + QStringLiteral("/sessions"))
        .entryList({QStringLiteral("*.session")}, QDir::Files, QDir::Name);
}

QByteArray sessionBytes()
{
    const QStringList files = sessionFiles();
    if (files.isEmpty())
        return {};
    QFile file(ZentavioProcess::dataFolder() + QStringLiteral("/sessions/") + files.back());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeSession(const QString& name, quint32 start, qint32 duration, bool clean)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_8);
    out << QStringLiteral("ZTV-SESSION-v1.0") << QStringLiteral("4.1.0") << qint64(0xA890000000000000ull) << start
        << duration << clean;
    test::writeFile((ZentavioProcess::dataFolder() + QStringLiteral("/sessions/") + name).toStdString(),
                    test::Bytes(bytes.begin(), bytes.end()));
}

/// The JSON body of a GET to the program's server on the port.
QJsonObject getJson(quint16 port, const QByteArray& target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray data;
    while (socket.waitForReadyRead(2000))
        data += socket.readAll();
    return QJsonDocument::fromJson(data.mid(data.indexOf("\n\n") + 2)).object();
}

void useReportServer(quint16 port)
{
    QSettings store;
    store.setValue(QStringLiteral("Settings/App/reportServerHost"), QStringLiteral("127.0.0.1"));
    store.setValue(QStringLiteral("Settings/App/reportServerPort"), port);
    store.sync();
}

QByteArray rawInflate(const QByteArray& input)
{
    QByteArray output(64 * 1024 * 1024, Qt::Uninitialized);
    z_stream stream{};
    inflateInit2(&stream, -15);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&stream, Z_FINISH);
    output.truncate(static_cast<qsizetype>(stream.total_out));
    inflateEnd(&stream);
    return result == Z_STREAM_END ? output : QByteArray();
}

/// A running process of the program in this test's HOME whose command line holds word; -1 when there is none.
qint64 programProcess(const QByteArray& word)
{
    const QByteArray home = "HOME=" + QByteArray(test::homePath().c_str()) + '\0';
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QString folder = QStringLiteral("/proc/") + entry;
        QFile cmdline(folder + QStringLiteral("/cmdline"));
        QFile environment(folder + QStringLiteral("/environ"));
        if (!cmdline.open(QIODevice::ReadOnly) || !environment.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = cmdline.readAll();
        if (line.startsWith(ZentavioProcess::program().toUtf8()) && line.contains(word) &&
            environment.readAll().contains(home))
            return entry.toLongLong();
    }
    return -1;
}

/// Ends the processes that the crash handler started in this test's HOME, whatever the test's outcome.
struct RestartedProcesses {
    ~RestartedProcesses()
    {
        for (qint64 pid = programProcess({}); pid > 0; pid = programProcess({})) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            test::waitUntil(
                [pid] {
                    return !QFile::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)) ||
                           QFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).size() == 0;
                },
                2000);
        }
    }
};

/// Every log file of the data folder, oldest first.
QString allLogs()
{
    const QDir logs(ZentavioProcess::dataFolder() + QStringLiteral("/logs"));
    QString text;
    for (const QString& name : logs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        file.open(QIODevice::ReadOnly);
        text += QString::fromUtf8(file.readAll());
    }
    return text;
}

TEST(Program, VersionAndHelpWriteNoSession)
{
    ZentavioProcess version;
    version.start({QStringLiteral("-v")});
    ASSERT_TRUE(version.waitForExit());
    EXPECT_EQ(version.exitCode(), 0);
    const QByteArray text = version.output();
    EXPECT_THAT(text.toStdString(), HasSubstr("DAB Zentavio Desktop Edition (Version: 4.1.0 Date: "));
    EXPECT_THAT(text.toStdString(), HasSubstr("  DAB-USB     : enabled"));
    // The codec line is the tool library's own record, as the library fills it into a 29-record array.
    KsvLibInfo records[kKsvLibInfoRecords] = {};
    ASSERT_EQ(KsvTools_GetLibInfo(records), 0);
    EXPECT_THAT(text.toStdString(),
                HasSubstr(std::string("\n  Audio       : ") + records[0].title + " v" + records[0].versionText + "\n"));

    ZentavioProcess help;
    help.start({QStringLiteral("-h")});
    ASSERT_TRUE(help.waitForExit());
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_THAT(help.output().toStdString(), HasSubstr(" -hp | --http-port"));
    EXPECT_THAT(help.output().toStdString(), HasSubstr("Please create a 'log.it' file"));
    EXPECT_TRUE(sessionFiles().isEmpty());
    EXPECT_THAT(ZentavioProcess::newestLog().toStdString(), HasSubstr("version wanted in commandline, aborting init"));
}

TEST(Program, StartUpPrunesDumpsAndLogs)
{
    const QString crash = ZentavioProcess::dataFolder() + QStringLiteral("/crash/");
    for (int day = 1; day <= 7; ++day) {
        const QString name = crash + QStringLiteral("2012-07-0%1_12-00-00.dmp").arg(day);
        test::writeFile(((day % 2) != 0 ? name + QStringLiteral(".zlib") : name).toStdString(), test::Bytes{1});
        test::writeFile((crash + QStringLiteral("2012-07-0%1_12-00-00.txt").arg(day)).toStdString(), test::Bytes{1});
    }
    for (int i = 10; i < 22; ++i)
        test::writeFile(
            (ZentavioProcess::dataFolder() + QStringLiteral("/logs/log-2012-07-02_12_%1h.txt").arg(i)).toStdString(),
            test::Bytes{1});
    ZentavioProcess program;
    program.start({QStringLiteral("-v")});
    ASSERT_TRUE(program.waitForExit());
    const QStringList dumps = QDir(crash).entryList({QStringLiteral("*.dmp*")}, QDir::Files, QDir::Name);
    EXPECT_EQ(dumps.size(), 5);
    EXPECT_TRUE(dumps.front().startsWith(QStringLiteral("2012-07-03")));
    // The companion of a ".dmp.zlib" is looked up with "lib" replaced, so only the ".dmp" one is found.
    EXPECT_FALSE(QFile::exists(crash + QStringLiteral("2012-07-02_12-00-00.txt")));
    EXPECT_TRUE(QFile::exists(crash + QStringLiteral("2012-07-01_12-00-00.txt")));
    const QStringList logs = QDir(ZentavioProcess::dataFolder() + QStringLiteral("/logs"))
                                 .entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    ASSERT_EQ(logs.size(), 11);
    EXPECT_EQ(logs.front(), QStringLiteral("log-2012-07-02_12_12h.txt"));
}

TEST(Program, RunsOneInstanceAndEndsOnExitMessage)
{
    ZentavioProcess first;
    first.start(kNoStick);
    ASSERT_TRUE(first.waitForLog(QStringLiteral("finished initialising process.")));
    const QByteArray running = sessionBytes();
    ASSERT_EQ(running.size(), 67);
    EXPECT_TRUE(running.startsWith(QByteArray("\x00\x00\x00\x20\x00\x5A", 6)));
    EXPECT_EQ(running.back(), '\x00');

    // Without a display nobody answers the question, so the second start declines and leaves the first alone.
    ZentavioProcess second;
    second.start(kNoStick);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_THAT(second.output().toStdString(), HasSubstr("The same application is already running."));
    EXPECT_EQ(first.process().state(), QProcess::Running);

    ASSERT_TRUE(test::sendInstanceMessage("exit"));
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(sessionBytes().back(), '\x01');
    EXPECT_TRUE(ZentavioProcess::newestLog().trimmed().endsWith(QStringLiteral("finished shutdown process.")));
}

TEST(Program, LanguageComesFromTheSystemOnceAndOnlyKnownCodesAreKept)
{
    QSettings().setValue(QStringLiteral("language"), QStringLiteral("../../x"));
    QSettings().sync();
    ZentavioProcess german;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    german.process().setProcessEnvironment(environment);
    german.start({QStringLiteral("-v")});
    ASSERT_TRUE(german.waitForExit());
    QSettings store;
    store.sync();
    EXPECT_EQ(store.value(QStringLiteral("language")).toString(), QStringLiteral("de"));

    ZentavioProcess first;
    first.start(kNoStick);
    ASSERT_TRUE(first.waitForLog(QStringLiteral("finished initialising process.")));
    ZentavioProcess second;
    second.start(kNoStick);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_THAT(second.output().toStdString(), HasSubstr("Das Programm läuft bereits."));
    ZentavioProcess english;
    english.start(kNoStick + QStringList{QStringLiteral("-l"), QStringLiteral("en")});
    ASSERT_TRUE(english.waitForExit());
    EXPECT_THAT(english.output().toStdString(), HasSubstr("The same application is already running."));
    store.sync();
    EXPECT_EQ(store.value(QStringLiteral("language")).toString(), QStringLiteral("en"));
    ASSERT_TRUE(test::sendInstanceMessage("exit"));
    ASSERT_TRUE(first.waitForExit());
}

// A hang-up (its terminal closed) ends the program as SIGTERM and SIGINT do: cleanly, with exit code 0.
TEST(Program, StartsAfterAKilledInstanceAndEndsCleanlyOnSigtermSigintAndSighup)
{
    ZentavioProcess killed;
    killed.start(kNoStick);
    ASSERT_TRUE(killed.waitForLog(QStringLiteral("finished initialising process.")));
    ::kill(static_cast<pid_t>(killed.pid()), SIGKILL);
    ASSERT_TRUE(killed.waitForExit());

    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ZentavioProcess next;
        next.start(kNoStick);
        ASSERT_TRUE(test::waitUntil([] { return test::sendInstanceMessage("info x"); }, 20000));
        EXPECT_EQ(next.process().state(), QProcess::Running);
        ::kill(static_cast<pid_t>(next.pid()), signal);
        ASSERT_TRUE(next.waitForExit());
        EXPECT_EQ(next.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(next.exitCode(), 0);
        EXPECT_EQ(sessionBytes().back(), '\x01');
    }
}

// Started to outlive its terminal, as nohup starts it, the program keeps a hang-up ignored: the kernel drops
// it, and the program runs on until it is ended otherwise.
TEST(Program, AHangUpInheritedAsIgnoredStaysIgnored)
{
    ZentavioProcess program;
    program.process().setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
    program.start(kNoStick);
    ASSERT_TRUE(test::waitUntil([] { return test::sendInstanceMessage("info x"); }, 20000));
    // The masks of /proc/<pid>/status, in hex, bit n - 1 for signal n.
    const auto signalMask = [&](const char* field) {
        QFile status(QStringLiteral("/proc/%1/status").arg(program.pid()));
        if (!status.open(QIODevice::ReadOnly))
            return std::uint64_t{0};
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return std::uint64_t{
                    line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().toULongLong(nullptr, 16)};
        return std::uint64_t{0};
    };
    const std::uint64_t hangUp = std::uint64_t{1} << (SIGHUP - 1);
    EXPECT_EQ(signalMask("SigIgn:") & hangUp, hangUp);
    EXPECT_EQ(signalMask("SigCgt:") & hangUp, 0U);
    ::kill(static_cast<pid_t>(program.pid()), SIGHUP);
    EXPECT_TRUE(test::sendInstanceMessage("info y"));
    EXPECT_EQ(program.process().state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.pid()), SIGTERM);
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(Program, NotificationsOverTheInstanceChannelReachThePages)
{
    const quint16 port = freePort();
    ZentavioProcess program;
    program.start(kNoStick + QStringList{QStringLiteral("-hp"), QString::number(port)});
    ASSERT_TRUE(program.waitForLog(QStringLiteral("finished initialising process.")));
    const QString sent = QStringLiteral("<b>Crash Reporter</b><br/>Crash Report successfully sent");
    ASSERT_TRUE(test::sendInstanceMessage("info " + sent.toUtf8()));
    ASSERT_TRUE(test::sendInstanceMessage("warning w"));
    QJsonArray notify;
    test::waitUntil(
        [&] {
            notify = getJson(port, "/ajax?getServerInfo")[QStringLiteral("notify")].toArray();
            return notify.size() >= 2;
        },
        10000);
    ASSERT_EQ(notify.size(), 2);
    EXPECT_EQ(notify[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("info"));
    EXPECT_EQ(notify[0].toObject()[QStringLiteral("message")].toString(), sent);
    EXPECT_EQ(notify[1].toObject()[QStringLiteral("type")].toString(), QStringLiteral("warning"));
    EXPECT_EQ(notify[1].toObject()[QStringLiteral("message")].toString(), QStringLiteral("w"));
    EXPECT_EQ(notify[1].toObject()[QStringLiteral("duration")].toInt(), -1);
    ASSERT_TRUE(test::sendInstanceMessage("exit"));
    ASSERT_TRUE(program.waitForExit());
}

TEST(Program, SecondStartOnADisplayEndsAHangingInstanceByItsProcessAndStarts)
{
    const test::VirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    ZentavioProcess hanging;
    hanging.start(kNoStick);
    ASSERT_TRUE(hanging.waitForLog(QStringLiteral("finished initialising process.")));
    const qint64 hangingPid = hanging.pid();
    ::kill(static_cast<pid_t>(hangingPid), SIGSTOP);

    ZentavioProcess second;
    second.process().setProcessEnvironment(displayEnvironment(display));
    second.start(kNoStick);
    const QString question = waitForWindow(display, QStringLiteral("Already running"));
    ASSERT_FALSE(question.isEmpty());
    pressReturn(display, question);

    // "exit" cannot reach a stopped process: after two seconds it is ended by its process id.
    ASSERT_TRUE(hanging.waitForExit(20000));
    EXPECT_EQ(hanging.process().exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(second.waitForLog(QStringLiteral("finished initialising process.")));
    EXPECT_THAT(ZentavioProcess::newestLog().toStdString(),
                HasSubstr("found Zentavio process: terminating (PID: " + std::to_string(hangingPid)));
    ASSERT_TRUE(test::sendInstanceMessage("exit"));
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 0) << second.output().right(3000).toStdString();
}

TEST(Program, LogEntriesNameTheLineThatWroteThem)
{
    const test::VirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    ZentavioProcess program;
    program.process().setProcessEnvironment(displayEnvironment(display));
    program.start(kNoStick);
    ASSERT_TRUE(program.waitForLog(QStringLiteral("WebView::readSettings()"), 60000));
    const QString log = ZentavioProcess::newestLog();
    // Entries of the application, the template engine and the window, each written through its own helper.
    const std::pair<const char*, const char*> entries[] = {
        {"installing exception handler..", "QStringLiteral(\"installing exception handler..\")"},
        {"finished initialising process.", "QStringLiteral(\"finished initialising process.\")"},
        {"HtmlTemplate::load() (templateName: '/templates/index.html')", "QStringLiteral(\"HtmlTemplate::load()"},
        {"WebView::WebView()", "logWindow(QStringLiteral(\"WebView::WebView()\"))"},
        {"WebView::readSettings()", "logWindow(QStringLiteral(\"WebView::readSettings()\"))"},
    };
    for (const auto& [text, call] : entries)
        EXPECT_THAT(test::loggedSourceLine(log, QString::fromLatin1(text)), HasSubstr(call)) << text;
    ASSERT_TRUE(test::sendInstanceMessage("exit"));
    ASSERT_TRUE(program.waitForExit());
}

TEST(Program, SecondStartOnADisplayEndsAnInstanceThatLostItsChannelAndNoOther)
{
    const test::VirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    ZentavioProcess deaf;
    deaf.start(kNoStick);
    const qint64 deafPid = deaf.pid();
    ASSERT_TRUE(deaf.waitForLog(QStringLiteral("finished initialising process.")));
    // It still holds the segment, but nobody reaches it over the channel any more.
    ASSERT_TRUE(QFile::remove(QDir::tempPath() + QStringLiteral("/RIRUZI-DUDADODA")));
    ASSERT_FALSE(test::sendInstanceMessage("info x"));

    // An instance of the program with a guard of its own, in another temporary folder and home.
    const QString elsewhere = QString::fromStdString((test::homePath() / "elsewhere").string());
    QDir().mkpath(elsewhere + QStringLiteral("/tmp"));
    QProcess other;
    QProcessEnvironment otherEnvironment = QProcessEnvironment::systemEnvironment();
    otherEnvironment.insert(QStringLiteral("HOME"), elsewhere);
    otherEnvironment.insert(QStringLiteral("TMPDIR"), elsewhere + QStringLiteral("/tmp"));
    other.setProcessEnvironment(otherEnvironment);
    other.start(ZentavioProcess::program(), kNoStick);
    ASSERT_TRUE(other.waitForStarted(5000));
    ASSERT_TRUE(
        test::waitUntil([&] { return QFile::exists(elsewhere + QStringLiteral("/tmp/RIRUZI-DUDADODA")); }, 20000));

    const QString before = ZentavioProcess::newestLog();
    ZentavioProcess second;
    second.process().setProcessEnvironment(displayEnvironment(display));
    second.start(kNoStick);
    const QString question = waitForWindow(display, QStringLiteral("Already running"));
    ASSERT_FALSE(question.isEmpty());
    pressReturn(display, question);

    ASSERT_TRUE(deaf.waitForExit(20000));
    ASSERT_TRUE(second.waitForLog(QStringLiteral("finished initialising process.")));
    // Runs in the same minute share one log file: only what this run wrote counts.
    QString log = ZentavioProcess::newestLog();
    if (log.startsWith(before))
        log.remove(0, before.size());
    EXPECT_THAT(log.toStdString(), HasSubstr("found Zentavio process: terminating (PID: " + std::to_string(deafPid) +
                                             ", Name: zentavio)"));
    EXPECT_EQ(log.count(QStringLiteral("found Zentavio process")), 1);
    EXPECT_EQ(other.state(), QProcess::Running);
    ASSERT_TRUE(test::sendInstanceMessage("exit"));
    ASSERT_TRUE(second.waitForExit());
    other.terminate();
    EXPECT_TRUE(other.waitForFinished(20000));
}

TEST(Program, VersionWindowOnADisplayCarriesTheThemesApplicationName)
{
    const test::VirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    ZentavioProcess program;
    program.process().setProcessEnvironment(displayEnvironment(display));
    program.start({QStringLiteral("-t"), QStringLiteral("KV"), QStringLiteral("-v")});
    const QString box = waitForWindow(display, QStringLiteral("KV DAB Sonavell - "));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), box}).trimmed(),
              QByteArray("KV DAB Sonavell - Version"));
    pressReturn(display, box);
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(Program, ShutDownUnloadsTheStickLibraryAfterTheServices)
{
    // Runs in the same minute share one log file: only what this run writes counts.
    const QString before = ZentavioProcess::newestLog();
    ZentavioProcess program;
    program.start({});
    ASSERT_TRUE(program.waitForLog(QStringLiteral("successfully loaded RTK modules"), 60000));
    ASSERT_TRUE(program.waitForLog(QStringLiteral("finished initialising process."), 60000));
    ::kill(static_cast<pid_t>(program.pid()), SIGTERM);
    ASSERT_TRUE(program.waitForExit(60000));
    EXPECT_EQ(program.exitCode(), 0);
    QString log = ZentavioProcess::newestLog();
    if (log.startsWith(before))
        log.remove(0, before.size());
    const qsizetype manager = log.lastIndexOf(QStringLiteral("stopping service manager.."));
    const qsizetype stick = log.lastIndexOf(QStringLiteral("stopping RTK system.."));
    ASSERT_GE(manager, 0);
    EXPECT_GT(stick, manager);
    EXPECT_GT(log.lastIndexOf(QStringLiteral("finished shutdown process.")), stick);
}

TEST(Program, FailedStartUpEndsWithNonZero)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    ZentavioProcess program;
    program.start(kNoStick + QStringList{QStringLiteral("-hp"), QString::number(taken.serverPort())});
    ASSERT_TRUE(program.waitForExit());
    EXPECT_NE(program.exitCode(), 0);
}

TEST(Program, CrashRestartsWithAMinidumpAndStopsWhenItCrashesAgainTooFast)
{
    const RestartedProcesses cleanup;
    const quint16 port = test::freePort();
    ZentavioProcess program;
    program.start(kNoStick + QStringList{QStringLiteral("-hp"), QString::number(port)});
    ASSERT_TRUE(program.waitForLog(QStringLiteral("finished initialising process.")));
    ::kill(static_cast<pid_t>(program.pid()), SIGSEGV);
    ASSERT_TRUE(program.waitForExit());

    // The restarted program comes up on the same port.
    QTcpSocket probe;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            probe.abort();
            probe.connectToHost(QStringLiteral("127.0.0.1"), port);
            return probe.waitForConnected(200);
        },
        20000));
    probe.abort();
    const QString crash = ZentavioProcess::dataFolder() + QStringLiteral("/crash/");
    const QStringList dumps = QDir(crash).entryList({QStringLiteral("*.dmp.zlib")}, QDir::Files);
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.dmp\\.zlib$"))
                    .match(dumps[0])
                    .hasMatch());
    QFile compressed(crash + dumps[0]);
    ASSERT_TRUE(compressed.open(QIODevice::ReadOnly));
    const QByteArray dump = rawInflate(compressed.readAll());
    ASSERT_TRUE(dump.startsWith("MDMP"));
    const QString dumpPath = QString::fromStdString((test::homePath() / "crash.dmp").string());
    test::writeFile(dumpPath.toStdString(), test::Bytes(dump.begin(), dump.end()));
    EXPECT_THAT(ZentavioProcess::newestLog().toStdString(),
                HasSubstr("ExceptionHandler: a first hand exception is being ignored!"));
    EXPECT_THAT(ZentavioProcess::newestLog().toStdString(), HasSubstr("ExceptionHandler: application has crashed!"));

    // A debugger reads the dump and finds the crashing thread in the program's main function.
    QProcess lldb;
    lldb.setProcessChannelMode(QProcess::MergedChannels);
    lldb.start(QStringLiteral("lldb"),
               {QStringLiteral("--batch"), QStringLiteral("-o"), QStringLiteral("target create --core ") + dumpPath,
                QStringLiteral("-o"), QStringLiteral("bt")});
    ASSERT_TRUE(lldb.waitForFinished(120000));
    const std::string trace = lldb.readAll().toStdString();
    EXPECT_THAT(trace, HasSubstr("stop reason = signal SIGSEGV"));
    EXPECT_THAT(trace, HasSubstr("zentavio`main"));

    // The restarted program crashes again within a minute: it says so and nothing stays running.
    const qint64 restarted = programProcess(QByteArrayLiteral("__CRASH_RESTART__"));
    ASSERT_GT(restarted, 0);
    // Its crash handler is in place once its start-up has finished.
    ASSERT_TRUE(
        test::waitUntil([] { return allLogs().count(QStringLiteral("finished initialising process.")) >= 2; }, 20000));
    ASSERT_TRUE(test::waitUntil([] { return test::sendInstanceMessage("info ready"); }, 20000));
    // Dumps are named by the second of the crash.
    const QString first = dumps[0];
    // File times come from a coarse clock that may lag by some milliseconds: keep clear of the second's start.
    test::waitUntil(
        [&] {
            const QDateTime now = QDateTime::currentDateTime();
            return now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")) != first.left(19) && now.time().msec() > 100;
        },
        2000);
    ::kill(static_cast<pid_t>(restarted), SIGSEGV);
    ASSERT_TRUE(test::waitUntil(
        [&] { return QDir(crash).entryList({QStringLiteral("*.dmp.zlib")}, QDir::Files).size() == 2; }, 30000));
    ASSERT_TRUE(test::waitUntil([] { return programProcess({}) < 0; }, 30000));
    EXPECT_FALSE(test::sendInstanceMessage("info x"));
}

TEST(Program, ReportsClosedSessionsAndKeepsTheIdTheServerGives)
{
    test::ReportStub server(test::httpReply(200, R"({"success":true,"ID":"A1"})"));
    useReportServer(server.port());
    const quint32 old = quint32(QDateTime::currentSecsSinceEpoch() - 3600);
    writeSession(QStringLiteral("2012-07-02T12.42.41.session"), old, 60, false);

    ZentavioProcess program;
    program.start(kNoStick);
    ASSERT_TRUE(test::waitUntil([&] { return !server.requests.isEmpty(); }, 20000));
    const QByteArray request = server.requests[0];
    EXPECT_TRUE(request.startsWith("POST /session.php HTTP/1.1"));
    EXPECT_EQ(test::formField(request, "v"), QByteArray("4.1.0"));
    EXPECT_EQ(test::formField(request, "cf"), QByteArray("-6300535878691323904"));
    EXPECT_EQ(test::formField(request, "ec"), QByteArray("1"));
    EXPECT_EQ(test::formField(request, "d"), QByteArray("60"));
    ASSERT_TRUE(test::waitUntil([] { return sessionFiles().size() == 1; }, 20000)) << "the reported file is gone";
    ASSERT_TRUE(test::sendInstanceMessage("exit"));
    ASSERT_TRUE(program.waitForExit());
    // At the end the run's own session is reported as ended cleanly, with the id the server gave.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(test::formField(server.requests[1], "ec"), QByteArray("0"));
    EXPECT_EQ(test::formField(server.requests[1], "ID"), QByteArray("A1"));
    EXPECT_TRUE(sessionFiles().isEmpty());
    EXPECT_EQ(QSettings().value(QStringLiteral("Settings/App/homecallID")).toString(), QStringLiteral("A1"));
}

TEST(Program, SessionsStayWhenTheServerFailsOrReportsAreOff)
{
    test::ReportStub server(test::httpReply(500, "{}"));
    useReportServer(server.port());
    writeSession(QStringLiteral("2012-07-02T12.42.41.session"), 1341225761, 60, true);
    {
        ZentavioProcess program;
        program.start(kNoStick);
        ASSERT_TRUE(test::waitUntil([&] { return !server.requests.isEmpty(); }, 20000));
        ASSERT_TRUE(test::sendInstanceMessage("exit"));
        ASSERT_TRUE(program.waitForExit());
    }
    EXPECT_EQ(sessionFiles().size(), 2) << "the reported file and the run's own stay";
    const auto sent = server.requests.size();

    QSettings().setValue(QStringLiteral("Settings/App/homecallActive"), false);
    QSettings().sync();
    ZentavioProcess quiet;
    quiet.start(kNoStick);
    ASSERT_TRUE(quiet.waitForLog(QStringLiteral("finished initialising process.")));
    ASSERT_TRUE(test::sendInstanceMessage("exit"));
    ASSERT_TRUE(quiet.waitForExit());
    EXPECT_EQ(server.requests.size(), sent);
    EXPECT_TRUE(sessionFiles().contains(QStringLiteral("2012-07-02T12.42.41.session")));
}

TEST(Program, CrashReportModePostsTheDumpAndTellsTheRunningInstance)
{
    test::ReportStub server(test::httpReply(200, R"({"success":true})"));
    useReportServer(server.port());
    // The running instance reports no sessions of its own; the crash report goes out all the same.
    QSettings().setValue(QStringLiteral("Settings/App/homecallActive"), false);
    QSettings().sync();
    writeSession(QStringLiteral("2012-07-02T12.42.41.session"), 1341225761, 60, false);
    const QString session = ZentavioProcess::dataFolder() + QStringLiteral("/sessions/2012-07-02T12.42.41.session");
    const QString dump = ZentavioProcess::dataFolder() + QStringLiteral("/crash/2012-07-02_12-43-00.dmp.zlib");
    test::writeFile(dump.toStdString(), test::Bytes{'D', 'M', 'P'});

    ZentavioProcess running;
    running.start(kNoStick);
    ASSERT_TRUE(running.waitForLog(QStringLiteral("finished initialising process.")));
    ZentavioProcess reporter;
    reporter.start({QStringLiteral("__CRASH_REPORT__"), session, dump});
    ASSERT_TRUE(reporter.waitForExit());
    EXPECT_EQ(reporter.exitCode(), 0);
    ASSERT_GE(server.requests.size(), 1);
    const QByteArray request = server.requests.back();
    EXPECT_TRUE(request.startsWith("POST /crash.php HTTP/1.1"));
    EXPECT_EQ(test::formField(request, "exitCode"), QByteArray("2"));
    EXPECT_EQ(test::formField(request, "dumpfile"), QByteArray("DMP"));
    EXPECT_THAT(request.toStdString(), HasSubstr("filename=\"2012-07-02_12-43-00.dmp.zlib\""));
    EXPECT_FALSE(QFile::exists(session));
    EXPECT_TRUE(
        running.waitForLog(QStringLiteral("message: 'info <b>Crash Reporter</b><br/>Crash Report successfully sent'")));

    ZentavioProcess bare;
    bare.start({QStringLiteral("__CRASH_REPORT__")});
    ASSERT_TRUE(bare.waitForExit());
    EXPECT_EQ(bare.exitCode(), 0);
}

} // namespace
