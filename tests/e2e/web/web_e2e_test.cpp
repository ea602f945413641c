#include <QRegularExpression>
#include <gmock/gmock.h>

#include "program.h"

namespace {

using namespace e2e;
using testing::HasSubstr;
using testing::StartsWith;

const QByteArray kBadAjax = "HTTP/1.1 400 Bad Request\nServer: Zentavio HttpService\nContent-Length: 17\n"
                            "Content-Type: application/json; charset=utf-8\nConnection: Keep-Alive\n"
                            "Keep-Alive: timeout=10, max=30\n\n{\"success\":false}";

TEST(WebEndToEnd, ServesOnARandomLoopbackPortAndAnswersAjax)
{
    writeText(home() + QStringLiteral("/.ztv/log.it"), "");
    Program program({});
    QRegularExpressionMatch match;
    QElapsedTimer watch;
    watch.start();
    const QRegularExpression listening(
        QStringLiteral("HTTP service listening on random port (\\d+) \\(tries: \\d+\\)"));
    while (watch.elapsed() < 20000 && !(match = listening.match(QString::fromUtf8(logText()))).hasMatch())
        QThread::msleep(100);
    ASSERT_TRUE(match.hasMatch()) << logText().toStdString();
    const auto port = static_cast<quint16>(match.captured(1).toInt());
    EXPECT_GE(port, 30000);
    EXPECT_LE(port, 60000);
    ASSERT_TRUE(program.waitForPort(port));

    EXPECT_EQ(send(port, get("/ajax?nothing"), "{\"success\":false}").data, kBadAjax);

    // Two requests in one write, a "/" in a value; the idle connection closes after about 5 s.
    watch.restart();
    const Received two =
        send(port, get("/ajax?getHttpRefreshCycle&x=a/b") + get("/ajax?getHttpRefreshCycle&y=1"), QByteArray(), 9000);
    EXPECT_EQ(two.data.count("{\"success\":true,\"httpRefreshCycle\":0}"), 2) << two.data.toStdString();
    EXPECT_TRUE(two.closed);
    EXPECT_GE(watch.elapsed(), 4500);
    EXPECT_THAT(logText().toStdString(), HasSubstr("new request (uri: '/ajax?getHttpRefreshCycle&x=a/b',path: '/')"));

    // The interface's shut-down command ends the program in order.
    EXPECT_EQ(body(port, "/ajax?shutDownApplication"), "{\"success\":true}");
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_THAT(logText().toStdString(), HasSubstr("finished shutdown process."));
}

TEST(WebEndToEnd, APortInUseEndsTheStartWithAFatalError)
{
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    Program program({QStringLiteral("-hp"), QString::number(blocker.serverPort())});
    const int code = program.waitForExit();
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1000);
    EXPECT_THAT(program.output().toStdString(), HasSubstr("Fatal Error: Could not open/listen on local http port " +
                                                          std::to_string(blocker.serverPort())));
}

TEST(WebEndToEnd, ServesFilesFromTheStyleRootTheThemeAndTheResources)
{
    const QString root = home() + QStringLiteral("/style");
    writeText(root + QStringLiteral("/templates/error/400.html"),
              "<!-- #replace \"T\":\"x\" --><!-- #include \"/inc.html\" -->{LANGUAGE}|<ifnot ENABLE_SCHEDULER>off"
              "</ifnot ENABLE_SCHEDULER>|{PAGE-REFRESH}|<!-- c -->\xFC");
    writeText(root + QStringLiteral("/inc.html"), "[{T}]");
    writeText(root + QStringLiteral("/_themes/KV/templates/error/400.html"), "{ZTV_APP_NAME_FULL}");
    const quint16 port = freePort();
    {
        Program program({QStringLiteral("-hp"), QString::number(port), QStringLiteral("-sr"), root,
                         QStringLiteral("-l"), QStringLiteral("de"), QStringLiteral("-o"), QStringLiteral("SCHEDULER"),
                         QStringLiteral("OFF")});
        ASSERT_TRUE(program.waitForPort(port));
        const QByteArray page = send(port, get("/nope.txt"), "\xC3\xBC").data;
        EXPECT_THAT(page.toStdString(), StartsWith("HTTP/1.1 400 Bad Request\n"));
        EXPECT_THAT(page.toStdString(), HasSubstr("\n\n[x]de|off|1000|\xC3\xBC"));

        const QByteArray css = send(port, get("/css/ztv-common.min.css"), "}").data;
        EXPECT_THAT(css.toStdString(), StartsWith("HTTP/1.1 200 OK\n"));
        EXPECT_THAT(css.toStdString(), HasSubstr("Content-Type: text/css; charset=utf-8\n"));
        EXPECT_THAT(send(port, get("/css/../inc.html"), "\n\n").data.toStdString(), StartsWith("HTTP/1.1 400"));
    }
    {
        Program themed({QStringLiteral("-hp"), QString::number(port), QStringLiteral("-sr"), root, QStringLiteral("-t"),
                        QStringLiteral("KV")});
        ASSERT_TRUE(themed.waitForPort(port));
        EXPECT_THAT(send(port, get("/nope.txt"), "Sonavell").data.toStdString(), HasSubstr("\n\nKV DAB Sonavell"));
    }
}

TEST(WebEndToEnd, AnEmptyStyleRootServesNothingOfTheWorkingFolder)
{
    const QString folder = home() + QStringLiteral("/work");
    writeText(folder + QStringLiteral("/secret.txt"), "secret");
    const quint16 port = freePort();
    Program program({QStringLiteral("-hp"), QString::number(port), QStringLiteral("-sr"), QString()}, folder);
    ASSERT_TRUE(program.waitForPort(port));
    const QByteArray reply = send(port, get("/secret.txt"), "</html>\n").data;
    EXPECT_THAT(reply.toStdString(), StartsWith("HTTP/1.1 400"));
    EXPECT_THAT(reply.toStdString(), testing::Not(HasSubstr("secret")));
}

TEST(WebEndToEnd, FillsTheSettingsPage)
{
    const quint16 port = freePort();
    Program program({QStringLiteral("-hp"), QString::number(port), QStringLiteral("-t"), QStringLiteral("KV"),
                     QStringLiteral("-o"), QStringLiteral("THEMES_RUNTIME"), QStringLiteral("ON"), QStringLiteral("-o"),
                     QStringLiteral("SHOW_HTTP_CONFIG"), QStringLiteral("ON")});
    ASSERT_TRUE(program.waitForPort(port));
    body(port, "/ajax?setNotifyMode=2");
    body(port, "/ajax?setCrashHandlingType=1");
    const std::string page = body(port, "/?settings").toStdString();
    EXPECT_THAT(page, testing::Not(testing::ContainsRegex("\\{[A-Z_0-9:]+\\}")));
    for (const char* text :
         {"Tooltip Settings",
          "You can select wether to show them in a delayed fashion or at all.",
          "value=\"0\"> Off</label>",
          "Delayed",
          "Instant",
          "Theme Settings",
          "the changes take effect immediately.",
          "Notification Settings",
          "Only report errors",
          "Report errors and warnings",
          "Forward all notifies",
          "value=\"2\" data-current=\"2\"",
          "Crash Handling",
          "Please select the default behaviour:",
          "Quit the application",
          "Restart the application without asking<br/>(will prevent the crash report dialog from appearing)",
          "Ask the user what to do<br/>(will open the crash report dialog)",
          "value=\"1\" data-current=\"1\"",
          "HTTP Settings",
          "the internal HTTP server settings.",
          "Mute/Unmute Audio",
          "Select next service"}) {
        EXPECT_THAT(page, HasSubstr(text));
    }
    // Every theme, in order, with the one in use chosen.
    std::string themes;
    const QRegularExpression row(QStringLiteral("name=\"theme\" value=\"(\\d+)\"( checked)?> ([^<]+)</label>"));
    for (auto match = row.globalMatch(QString::fromStdString(page)); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        themes += found.captured(1).toStdString() + (found.captured(2).isEmpty() ? "" : "*") + " " +
                  found.captured(3).toStdString() + ";";
    }
    EXPECT_EQ(themes, "0 default;16777216 default dark;1* KV;2 SQV;4 LUMERA;8 WLD;16 JQ;32 ORLIX;64 PZX;128 GHN;");
    EXPECT_THAT(page, HasSubstr("127.0.0.1:" + std::to_string(port)));
    // Without a window: no device choice and only the keys of the page.
    EXPECT_THAT(page, testing::Not(HasSubstr("Audio Output Device")));
    EXPECT_THAT(page, testing::Not(HasSubstr("Zoom In")));
}

TEST(WebEndToEnd, TheSettingsPageTranslatesTheRawRecordingFormats)
{
    const struct {
        const char* language;
        const char* layer2;
        const char* subchannel;
    } cases[] = {
        {"de", "MPEG-Audio Layer II (.mp2)", "DAB+-Subkanal (.dab)"},
        // Last, so that the language stored for later starts is English again.
        {"en", "MPEG Audio Layer II (.mp2)", "DAB+ Subchannel (.dab)"},
    };
    for (const auto& c : cases) {
        const quint16 port = freePort();
        Program program(
            {QStringLiteral("-hp"), QString::number(port), QStringLiteral("-l"), QString::fromLatin1(c.language)});
        ASSERT_TRUE(program.waitForPort(port)) << c.language;
        const std::string page = body(port, "/?settings").toStdString();
        EXPECT_THAT(page, HasSubstr(std::string("> <span>") + c.layer2 + "</span></label>")) << c.language;
        EXPECT_THAT(page, HasSubstr(std::string("> <span>") + c.subchannel + "</span></label>")) << c.language;
    }
}

TEST(WebEndToEnd, FollowsAPortChangeInTheConfigurationFile)
{
    const quint16 first = freePort();
    quint16 second = freePort();
    while (second == first)
        second = freePort();
    const QString config = home() + QStringLiteral("/c.xml");
    writeText(config, "<ztv><serverPort>0x" + QByteArray::number(first, 16).toUpper() + "</serverPort></ztv>");
    Program program({QStringLiteral("-cfg"), config});
    ASSERT_TRUE(program.waitForPort(first));
    QThread::msleep(1100); // a new modification time
    writeText(config, "<ztv><serverPort>" + QByteArray::number(second) + "</serverPort></ztv>");
    ASSERT_TRUE(program.waitForPort(second, 5000));
    QTcpSocket old;
    old.connectToHost(QStringLiteral("127.0.0.1"), first);
    EXPECT_FALSE(old.waitForConnected(500));
    EXPECT_EQ(body(second, "/ajax?getHttpRefreshCycle"), "{\"success\":true,\"httpRefreshCycle\":0}");
}

} // namespace
