#pragma once

#include <QElapsedTimer>
#include <QThread>
#include <atomic>

class QTcpSocket;
struct HttpRequest;
struct HttpRequestHead;
struct HttpResponse;

namespace ZTV {

class HttpServer;
class HttpRequestHandler;

/// One accepted connection, served in its own thread: requests are read, handed to the server's
/// handlers and answered with keep-alive until the peer goes quiet for 5 s or the server closes.
class HttpClient : public QThread {
public:
    HttpClient(HttpServer* server, qintptr socketDescriptor);
    /// Stops the thread and waits for it.
    ~HttpClient() override;

protected:
    void run() override;

private:
    enum class Next { KeepOpen, Close };

    bool waitForData(QTcpSocket& socket, bool requestPending);
    Next serve(QTcpSocket& socket, const HttpRequestHead& head);
    Next serveStream(QTcpSocket& socket, const HttpRequest& request, HttpResponse& response, bool headOnly);
    Next stream(QTcpSocket& socket, HttpRequestHandler& handler, bool stereo);
    bool writeReply(QTcpSocket& socket, const HttpResponse& response, bool withBody, bool isStream);
    bool keepRunning() const;
    QString tag() const;

    HttpServer* server_;
    qintptr socketDescriptor_;
    int number_;
    std::atomic<bool> running_{true};
    QElapsedTimer requestTimer_; // since the first byte of an unfinished request
};

} // namespace ZTV
