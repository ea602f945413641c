#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <gmock/gmock.h>

#include "common/http/http_request_handler.h"
#include "common/http/http_server.h"
#include "common/settings/settings.h"
#include "services/service_manager.h"
#include "ztv_resources.h"

void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

namespace {

using testing::HasSubstr;
using testing::StartsWith;

/// One reply as the connection wrote it.
struct Reply {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

/// What a connection received: whole replies, and whether the server closed it.
struct Exchange {
    QByteArray raw;
    std::vector<Reply> replies;
    bool closed = false;
};

/// Cuts replies out of the received bytes by their Content-Length.
std::vector<Reply> cutReplies(QByteArray data, bool headOnly)
{
    std::vector<Reply> replies;
    for (;;) {
        const qsizetype end = data.indexOf("\n\n");
        if (end < 0)
            return replies;
        Reply reply;
        reply.head = data.left(end + 2);
        reply.status = reply.head.mid(9, 3).toInt();
        qsizetype length = 0;
        const qsizetype field = reply.head.indexOf("Content-Length: ");
        if (field >= 0 && !headOnly)
            length = reply.head.mid(field + 16, reply.head.indexOf('\n', field) - field - 16).toLongLong();
        if (data.size() < end + 2 + length)
            return replies;
        reply.body = data.mid(end + 2, length);
        data.remove(0, end + 2 + length);
        replies.push_back(reply);
    }
}

/// Sends bytes over a new connection from another thread, while this one runs the server's events, and
/// collects replies until `count` came, the server closed, or `waitMs` passed.
Exchange exchange(quint16 port, const QByteArray& request, std::size_t count = 1, int waitMs = 3000,
                  bool headOnly = false)
{
    auto done = std::async(std::launch::async, [=] {
        Exchange result;
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(3000))
            return result;
        socket.write(request);
        socket.waitForBytesWritten(3000);
        QByteArray data;
        QElapsedTimer watch;
        watch.start();
        while (watch.elapsed() < waitMs) {
            if (socket.waitForReadyRead(50))
                data += socket.readAll();
            if (socket.state() != QAbstractSocket::ConnectedState) {
                data += socket.readAll();
                result.closed = true;
                break;
            }
            if (cutReplies(data, headOnly).size() >= count)
                break;
        }
        result.raw = data;
        result.replies = cutReplies(data, headOnly);
        return result;
    });
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done.get();
}

QByteArray get(const QByteArray& target, const QByteArray& headers = QByteArray())
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

/// Answers requests under its path with its name; streams when asked to.
class NamedHandler : public ZTV::HttpRequestHandler {
public:
    NamedHandler(const QString& path, QByteArray answer, bool streams = false)
        : answer_(std::move(answer)), streams_(streams)
    {
        setRequestPath(path);
    }
    bool isAudioStreamRequest(const HttpRequest&) override { return streams_; }
    bool handle(const HttpRequest&, HttpResponse& response) override
    {
        response.status = 200;
        response.body = answer_;
        return true;
    }

private:
    QByteArray answer_;
    bool streams_;
};

/// Serves broadcast pages below its path, as a Broadcast Website does.
class SiteHandler : public NamedHandler {
public:
    SiteHandler() : NamedHandler(QStringLiteral("/bws-9/"), "site") {}
    bool servesBroadcastPages() const override { return true; }
    bool httpAjaxRequest(const HttpRequest&, HttpResponse& response) override
    {
        response.status = 200;
        response.body = "{\"success\":true}";
        return true;
    }
};

class ServerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ztvInitResources(); }

    void SetUp() override
    {
        settings_ = ZTV::Settings::instance();
        settings_->parseCommandLine({QStringLiteral("zentavio"), QStringLiteral("-sr"), QString(), QStringLiteral("-o"),
                                     QStringLiteral("USB_RECEPTION"), QStringLiteral("OFF")});
        manager_ = ZTV::ServiceManager::instance();
        ASSERT_TRUE(manager_->init());
        port_ = static_cast<quint16>(settings_->serverPort());
    }
    void TearDown() override
    {
        ZTV::ServiceManager::destroyInstance();
        ZTV::Settings::destroyInstance();
    }

    ZTV::Settings* settings_ = nullptr;
    ZTV::ServiceManager* manager_ = nullptr;
    quint16 port_ = 0;
};

TEST_F(ServerTest, ListensOnARandomPortAndNamesItInTheRootUrl)
{
    EXPECT_GE(port_, 30000);
    EXPECT_LE(port_, 60000);
    EXPECT_EQ(settings_->httpRootUrl(), QStringLiteral("http://127.0.0.1:") + QString::number(port_));
}

TEST_F(ServerTest, AnswersAjaxCommandsOverOneConnection)
{
    const Exchange bad = exchange(port_, get("/ajax?nothing"));
    ASSERT_EQ(bad.replies.size(), 1u);
    EXPECT_EQ(bad.replies[0].head, "HTTP/1.1 400 Bad Request\nServer: Zentavio HttpService\nContent-Length: 17\n"
                                   "Content-Type: application/json; charset=utf-8\nConnection: Keep-Alive\n"
                                   "Keep-Alive: timeout=10, max=30\n\n");
    EXPECT_EQ(bad.replies[0].body, "{\"success\":false}");

    // Two requests in one write, and a "/" in a value.
    const Exchange two = exchange(port_, get("/ajax?getHttpRefreshCycle&x=a/b") + get("/ajax?getHttpRefreshCycle"), 2);
    ASSERT_EQ(two.replies.size(), 2u);
    EXPECT_EQ(two.replies[0].body, "{\"success\":true,\"httpRefreshCycle\":0}");
    EXPECT_EQ(two.replies[1].body, "{\"success\":true,\"httpRefreshCycle\":0}");

    // HEAD gets the length of the body it would have had, but no body.
    const Exchange head = exchange(port_, "HEAD /ajax?nothing HTTP/1.1\r\n\r\n" + get("/ajax?nothing"), 2);
    EXPECT_EQ(head.raw, bad.replies[0].head + bad.replies[0].head + bad.replies[0].body);
    EXPECT_FALSE(two.closed);
    EXPECT_FALSE(head.closed);
}

TEST_F(ServerTest, ServesThePagesAndFilesFromTheResources)
{
    struct Case {
        QByteArray target;
        int status;
        const char* type;
        const char* content;
    };
    const Case cases[] = {
        {"/", 200, "text/html", "<frame name=\"ztvContentFrame\" src=\"/?selection\""},
        {"/?selection", 200, "text/html", "var servicesData = [];"},
        {"/?settings&selection", 200, "text/html", "<title>Settings</title>"},
        {"/?copyright&settings", 200, "text/html", "<th>RUZ Decoder</th><td>2012-06-19_v1.5.5</td>"},
        {"/css/ztv-common.min.css", 200, "text/css", "body {"},
        {"/img/preview/na.png", 200, "image/png", "PNG"},
        {"/nope.txt", 400, "text/html", "400 Bad Request"},
        {"/css/../templates/index.html", 400, "text/html", "400 Bad Request"},
        {"/audiostream.wav", 400, "text/html", "400 Bad Request"},
    };
    for (const Case& c : cases) {
        const Exchange result = exchange(port_, get(c.target));
        ASSERT_EQ(result.replies.size(), 1u) << c.target.toStdString();
        EXPECT_EQ(result.replies[0].status, c.status) << c.target.toStdString();
        EXPECT_THAT(result.replies[0].head.toStdString(),
                    HasSubstr(std::string("Content-Type: ") + c.type + "; charset=utf-8\n"))
            << c.target.toStdString();
        EXPECT_THAT(result.replies[0].body.toStdString(), HasSubstr(c.content)) << c.target.toStdString();
    }
}

TEST_F(ServerTest, RefusesOtherHostsOriginsAndBrokenRequests)
{
    const QByteArray sameOrigin = "Origin: http://127.0.0.1:" + QByteArray::number(port_) + "\r\n";
    const std::pair<QByteArray, int> cases[] = {
        {get("/ajax?getHttpRefreshCycle", sameOrigin + "Sec-Fetch-Site: same-origin\r\n"), 200},
        {get("/ajax?shutDownApplication", "Origin: http://evil.example\r\n"), 400},
        {get("/ajax?getHttpRefreshCycle", "Sec-Fetch-Site: cross-site\r\n"), 400},
        {"GET /?selection HTTP/1.1\r\nHost: evil.example:80\r\n\r\n", 400},
        // A page request from another site is harmless and stays answered.
        {get("/?selection", "Sec-Fetch-Site: cross-site\r\n"), 200},
    };
    for (const auto& [request, status] : cases) {
        const Exchange result = exchange(port_, request);
        ASSERT_EQ(result.replies.size(), 1u) << request.toStdString();
        EXPECT_EQ(result.replies[0].status, status) << request.toStdString();
    }
    for (const QByteArray& broken :
         {QByteArray("BREW /pot HTTP/1.1\r\n\r\n"), "GET / HTTP/1.1\r\nX: " + QByteArray(20000, 'x') + "\r\n\r\n",
          QByteArray("GET /audiostream.mp3 HTTP/1.1\r\n\r\n")}) {
        const Exchange result = exchange(port_, broken, 2);
        EXPECT_TRUE(result.closed) << broken.left(40).toStdString();
        EXPECT_LE(result.replies.size(), 1u);
    }
}

TEST_F(ServerTest, RefusesCommandsThatAPageOfABroadcastWebsiteCanTrigger)
{
    auto* site = new SiteHandler;
    manager_->httpServer()->registerRequestHandler(site);
    const QByteArray root = "http://127.0.0.1:" + QByteArray::number(port_);
    const QByteArray ours = "Sec-Fetch-Site: same-origin\r\nReferer: " + root;
    const std::pair<QByteArray, int> cases[] = {
        // Our own pages, the site's own service page among them, and clients that send no such headers.
        {get("/ajax?getHttpRefreshCycle", ours + "/?selection\r\n"), 200},
        {get("/bws-9/ajax?getObjectList", ours + "/bws-9/\r\n"), 200},
        {get("/ajax?getHttpRefreshCycle", ours + "/bws-9/?x=1\r\n"), 200},
        {get("/ajax?getHttpRefreshCycle", "Sec-Fetch-Site: none\r\n"), 200},
        {get("/ajax?getHttpRefreshCycle"), 200},
        // What an image, link or script of a site's page in its sandboxed frame sends.
        {get("/ajax?shutDownApplication", "Sec-Fetch-Site: cross-site\r\n"), 400},
        {get("/ajax?shutDownApplication", "Sec-Fetch-Site: same-site\r\n"), 400},
        {get("/ajax?shutDownApplication", "Origin: null\r\n"), 400},
        {get("/ajax?shutDownApplication", "Referer: " + root + "/bws-9/index.html\r\n"), 400},
        {get("/ajax?shutDownApplication", "Referer: " + root + "//bws-9//news/a.html?b\r\n"), 400},
        {get("/bws-9/ajax?getObjectList", ours + "/bws-9/index.html\r\n"), 400},
        {"POST /ajax?shutDownApplication HTTP/1.1\r\nHost: 127.0.0.1\r\nReferer: " + root +
             "/bws-9/form.html\r\nContent-Length: 0\r\n\r\n",
         400},
        // The site's own files and our pages stay reachable from its frame.
        {get("/bws-9/images/a.png", "Sec-Fetch-Site: cross-site\r\nReferer: " + root + "/bws-9/index.html\r\n"), 200},
        {get("/?selection", "Origin: null\r\n"), 200},
    };
    for (const auto& [request, status] : cases) {
        const Exchange result = exchange(port_, request);
        ASSERT_EQ(result.replies.size(), 1u) << request.toStdString();
        EXPECT_EQ(result.replies[0].status, status) << request.toStdString();
    }
    manager_->httpServer()->unregisterRequestHandler(site);
    // Without the site, a path like its own is nobody's broadcast page.
    EXPECT_EQ(exchange(port_, get("/ajax?getHttpRefreshCycle", "Referer: " + root + "/bws-9/index.html\r\n"))
                  .replies.at(0)
                  .status,
              200);
}

TEST_F(ServerTest, AsksRegisteredHandlersInOrderBeforeTheDefault)
{
    auto* first = new NamedHandler(QStringLiteral("/svc-1/"), "first", true);
    auto* second = new NamedHandler(QStringLiteral("/svc-1/"), "second");
    ZTV::HttpServer* server = manager_->httpServer();
    server->registerRequestHandler(first);
    server->registerRequestHandler(second);
    server->registerRequestHandler(first);
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(exchange(port_, get("/svc-1/page.html")).replies.at(0).body, "first");
    EXPECT_EQ(exchange(port_, get("/other/page.html")).replies.at(0).status, 400);

    // A handler that accepts a stream gets the header; it sends nothing, so the stream ends.
    QElapsedTimer watch;
    watch.start();
    const Exchange stream = exchange(port_, get("/svc-1/audiostreamStereo.wav"), 2, 6000, true);
    EXPECT_TRUE(stream.closed);
    ASSERT_EQ(stream.replies.size(), 1u);
    EXPECT_EQ(stream.replies[0].status, 200);
    EXPECT_THAT(stream.replies[0].head.toStdString(), HasSubstr("Content-Type: audio/x-wav; charset=utf-8\n"));
    EXPECT_THAT(stream.replies[0].head.toStdString(), testing::Not(HasSubstr("Content-Length")));
    EXPECT_GE(watch.elapsed(), 2900);
    EXPECT_EQ(first->referenceCount(), 1);

    server->unregisterRequestHandler(first);
    EXPECT_EQ(exchange(port_, get("/svc-1/page.html")).replies.at(0).body, "second");
    server->unregisterRequestHandler(second);
}

TEST_F(ServerTest, FreesFinishedConnectionsAndClosesIdleOnes)
{
    for (int i = 0; i < 20; ++i)
        exchange(port_, get("/ajax?getHttpRefreshCycle"), 1, 100);
    QElapsedTimer watch;
    watch.start();
    ZTV::HttpServer* server = manager_->httpServer();
    while (server->clientCount() > 0 && watch.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(server->clientCount(), 0);

    watch.restart();
    const Exchange idle = exchange(port_, get("/ajax?getHttpRefreshCycle"), 2, 8000);
    EXPECT_TRUE(idle.closed);
    EXPECT_EQ(idle.replies.size(), 1u);
    EXPECT_GE(watch.elapsed(), 4500);
    EXPECT_LE(watch.elapsed(), 7000);
}

TEST_F(ServerTest, StaysOnItsPortWhenTheNewOneIsTaken)
{
    ZTV::HttpServer* server = manager_->httpServer();
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    settings_->setServerPort(blocker.serverPort());
    server->reopen();
    EXPECT_EQ(server->serverPort(), port_);
    EXPECT_EQ(settings_->serverPort(), port_);
    EXPECT_EQ(exchange(port_, get("/ajax?getHttpRefreshCycle")).replies.size(), 1u);

    for (const int impossible : {70000, -5}) {
        settings_->setServerPort(impossible);
        server->reopen();
        EXPECT_EQ(server->serverPort(), port_);
        EXPECT_EQ(settings_->serverPort(), port_);
    }

    const quint16 moved = blocker.serverPort();
    blocker.close();
    settings_->setServerPort(moved);
    server->reopen();
    EXPECT_EQ(server->serverPort(), moved);
    EXPECT_EQ(exchange(moved, get("/ajax?getHttpRefreshCycle")).replies.size(), 1u);
}

} // namespace
