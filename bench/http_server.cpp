// The local HTTP server under load: small ajax requests over one keep-alive connection, and connections
// opened and closed one after another, with the memory and the threads they leave behind.

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <benchmark/benchmark.h>

#include "common/http/http_request_handler.h"
#include "common/http/http_server.h"
#include "common/settings/settings.h"

namespace {

/// Answers every ajax request with a small JSON text.
class EchoHandler : public ZTV::HttpRequestHandler {
public:
    bool httpAjaxRequest(const HttpRequest&, HttpResponse& response) override
    {
        response.status = 200;
        response.body = "{\"success\":true}";
        return true;
    }
};

/// The server in a thread with its own event loop, as the main thread runs it in the program.
class ServerThread : public QThread {
public:
    ServerThread()
    {
        start();
        ready_.acquire();
    }
    ~ServerThread() override
    {
        quit();
        wait();
    }
    quint16 port() const { return port_; }
    int clients() const
    {
        int count = 0;
        QMetaObject::invokeMethod(
            server_, [&] { count = server_->clientCount(); }, Qt::BlockingQueuedConnection);
        return count;
    }

protected:
    void run() override
    {
        EchoHandler handler;
        ZTV::HttpServer server(nullptr, &handler);
        server.open();
        server_ = &server;
        port_ = static_cast<quint16>(server.serverPort());
        ready_.release();
        exec();
        server_ = nullptr;
    }

private:
    QSemaphore ready_;
    ZTV::HttpServer* server_ = nullptr;
    quint16 port_ = 0;
};

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_http_server";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static ZTV::Settings* settings = ZTV::Settings::instance();
    (void)settings;
    return app;
}

ServerThread& server()
{
    application();
    static ServerThread thread;
    return thread;
}

const QByteArray kRequest = "GET /ajax?getServerInfo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

/// Reads one reply: its head, then Content-Length bytes.
bool readReply(QTcpSocket& socket, QByteArray& buffer)
{
    for (;;) {
        const qsizetype end = buffer.indexOf("\n\n");
        if (end >= 0) {
            const qsizetype field = buffer.indexOf("Content-Length: ");
            const qsizetype length = buffer.mid(field + 16, buffer.indexOf('\n', field) - field - 16).toLongLong();
            if (buffer.size() >= end + 2 + length) {
                buffer.remove(0, end + 2 + length);
                return true;
            }
        }
        if (!socket.waitForReadyRead(5000))
            return false;
        buffer += socket.readAll();
    }
}

long statusValue(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void AjaxOverKeepAlive(benchmark::State& state)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server().port());
    if (!socket.waitForConnected(5000)) {
        state.SkipWithError("no connection");
        return;
    }
    QByteArray buffer;
    for (auto _ : state) {
        socket.write(kRequest);
        if (!readReply(socket, buffer)) {
            state.SkipWithError("no reply");
            return;
        }
    }
    state.counters["requests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(AjaxOverKeepAlive)->UseRealTime()->MinTime(2.0);

void ConnectionsOneAfterAnother(benchmark::State& state)
{
    ServerThread& thread = server();
    const long threadsBefore = statusValue("Threads:");
    const long memoryBefore = statusValue("VmRSS:");
    for (auto _ : state) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), thread.port());
        if (!socket.waitForConnected(5000)) {
            state.SkipWithError("no connection");
            return;
        }
        QByteArray buffer;
        socket.write(kRequest);
        if (!readReply(socket, buffer)) {
            state.SkipWithError("no reply");
            return;
        }
        socket.disconnectFromHost();
    }
    // The finished connections are freed by the server's event loop.
    for (int i = 0; i < 100 && thread.clients() > 0; ++i)
        QThread::msleep(50);
    state.counters["clients left"] = thread.clients();
    state.counters["threads added"] = static_cast<double>(statusValue("Threads:") - threadsBefore);
    state.counters["RSS added kB"] = static_cast<double>(statusValue("VmRSS:") - memoryBefore);
    state.counters["connections/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ConnectionsOneAfterAnother)->UseRealTime()->Iterations(10000);

} // namespace
