#include <QElapsedTimer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <gmock/gmock.h>
#include <mutex>
#include <thread>

#include "common/http/http_remote.h"

void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

namespace {

/// Counts the two signals of a pass and remembers the error statuses.
struct Signals {
    explicit Signals(ZTV::HttpRemote& remote)
    {
        QObject::connect(&remote, &ZTV::HttpRemote::remoteFinished, [this] { ++finished; });
        QObject::connect(&remote, &ZTV::HttpRemote::remoteError, [this](int status) { errors.push_back(status); });
    }
    int finished = 0;
    std::vector<int> errors;
};

using testing::HasSubstr;
using ZTV::HttpRemote;

/// A report server on 127.0.0.1 in a thread of its own: it answers every request with the next reply
/// of its script (each reply given in pieces) and records what each connection sent.
class StubServer {
public:
    explicit StubServer(std::vector<std::vector<QByteArray>> replies) : replies_(std::move(replies))
    {
        std::atomic<int> port{0};
        thread_ = std::thread([this, &port] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            port = server.serverPort();
            while (!stop_) {
                if (!server.waitForNewConnection(50))
                    continue;
                serve(server.nextPendingConnection());
            }
        });
        while (port == 0)
            QThread::msleep(1);
        port_ = static_cast<quint16>(port.load());
    }
    ~StubServer()
    {
        stop_ = true;
        thread_.join();
    }

    quint16 port() const { return port_; }
    std::vector<QByteArray> connections()
    {
        const std::lock_guard lock(mutex_);
        return connections_;
    }

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray received;
        QByteArray all;
        std::size_t index = 0;
        {
            const std::lock_guard lock(mutex_);
            connections_.emplace_back();
            index = connections_.size() - 1;
        }
        while (!stop_ && socket->state() == QAbstractSocket::ConnectedState) {
            if (!socket->waitForReadyRead(50))
                continue;
            const QByteArray data = socket->readAll();
            received += data;
            all += data;
            {
                const std::lock_guard lock(mutex_);
                connections_[index] = all;
            }
            const qsizetype end = received.indexOf("\n\n");
            if (end < 0)
                continue;
            const qsizetype field = received.indexOf("Content-Length: ");
            const qsizetype length =
                field < 0 ? 0 : received.mid(field + 16, received.indexOf('\n', field) - field - 16).toLongLong();
            if (received.size() < end + 2 + length)
                continue;
            received.remove(0, end + 2 + length);
            if (next_ >= replies_.size())
                break;
            for (const QByteArray& piece : replies_[next_]) {
                socket->write(piece);
                socket->waitForBytesWritten(1000);
                QThread::msleep(30);
            }
            ++next_;
        }
        socket->waitForReadyRead(100);
        delete socket;
    }

    std::vector<std::vector<QByteArray>> replies_;
    std::size_t next_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    quint16 port_ = 0;
    std::mutex mutex_;
    std::vector<QByteArray> connections_;
};

RemoteRequest requestTo(quint16 port, const QString& path)
{
    RemoteRequest request;
    request.host = QStringLiteral("127.0.0.1");
    request.port = port;
    request.path = path;
    return request;
}

const QByteArray kOk = "HTTP/1.1 200 OK\r\nContent-Length: 28\r\n\r\n";

TEST(HttpRemote, PostsFormPartsAndReadsTheWholeAnswer)
{
    StubServer server({{kOk, "{\"success\":true,", "\"ID\":\"A1\"}.."}});
    RemoteRequest request = requestTo(server.port(), QStringLiteral("/session.php"));
    request.files.insert(QStringLiteral("ID"), RemoteRequestPart(HttpContent::Html, "A0"));
    request.files.insert(QStringLiteral("sessionfile"),
                         RemoteRequestPart(HttpContent::Png, QByteArray("\x00\x01", 2), QStringLiteral("a/b/c.png")));
    HttpRemote remote;
    const Signals seen(remote);
    remote.addRequest(request);
    remote.runInCurrentThread();

    EXPECT_EQ(remote.status(), HttpRemote::Answered);
    EXPECT_EQ(remote.responseCode(), 200);
    EXPECT_EQ(remote.response(), kOk + "{\"success\":true,\"ID\":\"A1\"}..");
    EXPECT_EQ(seen.finished, 1);
    EXPECT_TRUE(seen.errors.empty());

    const QByteArray body = "-----------BOUNDARY-X235152316134---------\n"
                            "content-disposition: form-data; name=\"ID\"\n\nA0\n"
                            "-----------BOUNDARY-X235152316134---------\n"
                            "Content-Disposition: form-data; name=\"sessionfile\"; filename=\"c.png\"\n"
                            "Content-Type: image/png\nContent-Transfer-Encoding: binary\n\n" +
                            QByteArray("\x00\x01", 2) + "\n\n-----------BOUNDARY-X235152316134-----------\n";
    const QByteArray head = "POST /session.php HTTP/1.1\nHost: 127.0.0.1:" + QByteArray::number(server.port()) +
                            "\nUser-Agent: Zentavio HttpRemote\n"
                            "Accept: text/html,application/xhtml+xml,application/xml,application/json;q=0.9,*/*;q=0.8\n"
                            "Accept-Language: de-de,de;q=0.8,en-us;q=0.5,en;q=0.3\nConnection: keep-alive\n"
                            "Content-Type: multipart/form-data, boundary=\"---------BOUNDARY-X235152316134---------\"\n"
                            "Content-Length: " +
                            QByteArray::number(body.size()) + "\n\n";
    ASSERT_EQ(server.connections().size(), 1u);
    EXPECT_EQ(server.connections()[0], head + body);
}

TEST(HttpRemote, EncodesTheQueryAndKeepsOneConnectionWhenAsked)
{
    const QByteArray chunked = "HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n";
    StubServer server({{kOk, "{\"success\":true,\"ID\":\"A1\"}.."}, {chunked, "5\r\nhello\r\n", "0\r\n\r\n"}, {kOk}});
    RemoteRequest first = requestTo(server.port(), QStringLiteral("/user 1.php"));
    first.isGet = true;
    first.parameters.insert(QStringLiteral("b"), QStringLiteral("2"));
    first.parameters.insert(QStringLiteral("a"), QStringLiteral("x&y=z\r\nHost: evil"));
    RemoteRequest second = first;
    second.parameters = {{QStringLiteral("k"), QStringLiteral("ä")}};
    HttpRemote remote;
    remote.addRequest(first);
    remote.addRequest(second);
    remote.runInCurrentThread();
    EXPECT_EQ(remote.status(), HttpRemote::Answered);
    EXPECT_EQ(remote.responseCode(), 500);
    EXPECT_EQ(remote.response(), chunked + "hello");
    const std::vector<QByteArray> connections = server.connections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_THAT(connections[0].toStdString(),
                testing::StartsWith("GET /user%201.php?a=x%26y%3Dz%0D%0AHost%3A%20evil&b=2 "
                                    "HTTP/1.1\nHost: 127.0.0.1:"));
    EXPECT_THAT(connections[0].toStdString(), HasSubstr("\n\nGET /user%201.php?k=%C3%A4 HTTP/1.1\n"));
}

TEST(HttpRemote, ReconnectsForEachRequestWithoutKeepAlive)
{
    StubServer server({{kOk, "{\"success\":true,\"ID\":\"A1\"}.."}, {kOk, "{\"success\":true,\"ID\":\"A2\"}.."}});
    RemoteRequest request = requestTo(server.port(), QStringLiteral("/feedback.php"));
    request.keepAlive = false;
    request.files.insert(QStringLiteral("content"), RemoteRequestPart(HttpContent::Html, "hi"));
    HttpRemote remote;
    remote.addRequest(request);
    remote.addRequest(request);
    remote.runInCurrentThread();
    EXPECT_EQ(remote.status(), HttpRemote::Answered);
    EXPECT_THAT(remote.response().toStdString(), HasSubstr("A2"));
    const std::vector<QByteArray> connections = server.connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_THAT(connections[0].toStdString(), testing::Not(HasSubstr("Connection: keep-alive")));
}

TEST(HttpRemote, ReportsFailuresAndKeepsTheRestQueued)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    RemoteRequest request = requestTo(closedPort, QStringLiteral("/session.php"));
    request.files.insert(QStringLiteral("ID"), RemoteRequestPart(HttpContent::Html, "A0"));
    HttpRemote remote;
    const Signals seen(remote);
    remote.addRequest(request);
    remote.addRequest(request);
    remote.runInCurrentThread();
    EXPECT_EQ(remote.status(), HttpRemote::NoConnection);
    EXPECT_EQ(seen.errors, std::vector<int>{HttpRemote::NoConnection});
    EXPECT_EQ(seen.finished, 1);
    EXPECT_EQ(remote.queuedCount(), 1);

    HttpRemote empty;
    const Signals emptySeen(empty);
    empty.runInCurrentThread();
    EXPECT_EQ(empty.status(), HttpRemote::EmptyQueue);
    EXPECT_EQ(emptySeen.errors, std::vector<int>{HttpRemote::EmptyQueue});
    EXPECT_EQ(emptySeen.finished, 1);

    // Not queued: no fields, no host, or a field name that would break the form.
    RemoteRequest unsafe = request;
    unsafe.files.insert(QStringLiteral("a\"\r\nX"), RemoteRequestPart(HttpContent::Html, "x"));
    RemoteRequest bare = requestTo(closedPort, QStringLiteral("/x"));
    RemoteRequest noHost = request;
    noHost.host.clear();
    empty.addRequest(unsafe);
    empty.addRequest(bare);
    empty.addRequest(noHost);
    EXPECT_EQ(empty.queuedCount(), 0);
}

TEST(HttpRemote, TakesTheReportServerFromTheSettingsStore)
{
    EXPECT_TRUE(RemoteRequest().host.isEmpty());
    QSettings store;
    store.setValue(HttpRemote::kHostKey, QStringLiteral("reports.invalid"));
    store.setValue(HttpRemote::kPortKey, 8081);
    const RemoteRequest request;
    EXPECT_EQ(request.host, QStringLiteral("reports.invalid"));
    EXPECT_EQ(request.port, 8081);
    store.remove(HttpRemote::kHostKey);
    store.remove(HttpRemote::kPortKey);
}

TEST(HttpRemote, AStoppedPassEndsQuickly)
{
    // A server that accepts and never answers.
    StubServer server({});
    RemoteRequest request = requestTo(server.port(), QStringLiteral("/session.php"));
    request.files.insert(QStringLiteral("ID"), RemoteRequestPart(HttpContent::Html, "A0"));
    QElapsedTimer watch;
    watch.start();
    {
        HttpRemote remote;
        remote.addRequest(request);
        remote.start();
        QThread::msleep(300);
    }
    EXPECT_LT(watch.elapsed(), 2000);
}

} // namespace
