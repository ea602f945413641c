#include "common/http/http_client.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include "common/http/http_content_type.h"
#include "common/http/http_log.h"
#include "common/http/http_request.h"
#include "common/http/http_request_handler.h"
#include "common/http/http_request_reader.h"
#include "common/http/http_server.h"

namespace ZTV {

namespace {

using namespace HttpLog;

constexpr int kIdleTimeoutMs = 5000;
// A request whose head and body are not complete by then is dropped with its connection.
constexpr int kRequestTimeoutMs = 10000;
// Waits are cut into slices, so that a closing server or client is seen quickly.
constexpr int kWaitSliceMs = 100;
constexpr int kWriteTimeoutMs = 5000;
constexpr int kStreamHeaderTimeoutMs = 3000;
constexpr int kStreamDataTimeoutMs = 10000;
constexpr int kStreamPollMs = 20;
constexpr int kAnnouncedKeepAliveTimeout = 10;
constexpr int kAnnouncedKeepAliveMax = 30;

const QByteArray kAjaxFailure = "{\"success\":false}";

std::atomic<int> clientNumbers{0};

} // namespace

HttpClient::HttpClient(HttpServer* server, qintptr socketDescriptor)
    : QThread(server), server_(server), socketDescriptor_(socketDescriptor), number_(++clientNumbers)
{
}

HttpClient::~HttpClient()
{
    running_.store(false);
    wait();
}

QString HttpClient::tag() const
{
    return QStringLiteral("[") + QString::number(number_) + QLatin1Char('|') + QString::number(socketDescriptor_) +
           QStringLiteral("]");
}

bool HttpClient::keepRunning() const
{
    return running_.load() && server_->isRunning();
}

void HttpClient::run()
{
    if (!server_ || socketDescriptor_ <= 0) {
        ZTV_HTTP_LOG(kConnection | kError, QStringLiteral("HttpClient::run()[") + QString::number(number_) +
                                               QStringLiteral("] -> error: wronge usage of parameters (mHttp[") +
                                               QString::number(reinterpret_cast<quintptr>(server_), 16) +
                                               QStringLiteral("], mSocketDescriptor[") +
                                               QString::number(socketDescriptor_) + QStringLiteral("])"));
        return;
    }
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(socketDescriptor_)) {
        if (socket.error() != QAbstractSocket::RemoteHostClosedError)
            ZTV_HTTP_LOG(kConnection | kError,
                         QStringLiteral("HttpClient::onError() -> '") + socket.errorString() + QStringLiteral("'"));
        return;
    }

    HttpRequestReader reader;
    while (keepRunning()) {
        HttpRequestHead head;
        const HttpRequestReader::Result result = reader.next(head);
        if (result == HttpRequestReader::Result::Bad) {
            ZTV_HTTP_LOG(kConnection | kWarning, QStringLiteral("HttpClient::run()") + tag() +
                                                     QStringLiteral(" -> warning: malformed or oversized request"));
            HttpResponse response;
            response.body = server_->badRequestBody();
            writeReply(socket, response, true, false);
            break;
        }
        if (result == HttpRequestReader::Result::Request) {
            if (serve(socket, head) == Next::Close)
                break;
            continue;
        }
        if (!waitForData(socket, reader.hasPendingData()))
            break;
        reader.append(socket.readAll());
    }
    socket.close();
}

bool HttpClient::waitForData(QTcpSocket& socket, bool requestPending)
{
    QElapsedTimer idle;
    idle.start();
    if (!requestPending)
        requestTimer_.invalidate();
    else if (!requestTimer_.isValid())
        requestTimer_.start();
    while (keepRunning()) {
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(kWaitSliceMs))
            return keepRunning();
        if (socket.state() != QAbstractSocket::ConnectedState)
            return false;
        if (idle.elapsed() >= kIdleTimeoutMs)
            return false;
        if (requestTimer_.isValid() && requestTimer_.elapsed() >= kRequestTimeoutMs)
            return false;
    }
    return false;
}

HttpClient::Next HttpClient::serve(QTcpSocket& socket, const HttpRequestHead& head)
{
    HttpRequest request;
    request.remote = socket.peerAddress() != QHostAddress(QHostAddress::LocalHost);
    request.raw = head.raw;
    request.method = head.method;
    splitRequestTarget(head.target, request);
    if (request.remote)
        ZTV_HTTP_LOG(kConnection | kDetail, QStringLiteral("HttpClient::run()") + tag() +
                                                QStringLiteral(" -> new remote request:\n") + request.raw);

    HttpResponse response;
    response.body = server_->badRequestBody();
    if (!server_->isRunning())
        return Next::Close;
    ZTV_HTTP_LOG(kConnection, QStringLiteral("HttpClient::run()") + tag() + QStringLiteral(" -> new request (uri: '") +
                                  request.uri + QStringLiteral("',path: '") + request.path + QStringLiteral("')"));

    const bool withBody = request.method != HttpRequest::Head;
    const bool ajax = request.name == QLatin1String("ajax");
    if (ajax) {
        response.contentType = HttpContent::Json;
        response.body = kAjaxFailure;
    }

    // Pages of other sites must not reach the interface through the user's browser, nor must the pages of a
    // Broadcast Website, which run in an opaque origin inside our own pages.
    if (!isLocalHostHeader(head) ||
        (ajax && (hasForeignOrigin(head, socket.localPort()) || server_->isBroadcastPagePath(refererPath(head))))) {
        ZTV_HTTP_LOG(kConnection | kWarning, QStringLiteral("HttpClient::run()") + tag() +
                                                 QStringLiteral(" -> warning: refused request from another host or "
                                                                "origin (url: '") +
                                                 request.uri + QStringLiteral("')"));
        return writeReply(socket, response, withBody, false) ? Next::KeepOpen : Next::Close;
    }

    if (request.name.startsWith(QLatin1String("audiostream")))
        return serveStream(socket, request, response, !withBody);

    if (ajax) {
        if (!server_->dispatchAjaxRequest(request, response) && !server_->defaultAjaxRequest(request, response)) {
            ZTV_HTTP_LOG(kConnection | kWarning,
                         QStringLiteral("HttpClient::run()") + tag() +
                             QStringLiteral(" -> warning: bad ajax request / no request handler felt responsible "
                                            "(url: '") +
                             request.uri + QStringLiteral("')"));
        }
    } else if (!server_->dispatchFileRequest(request, response) && !server_->defaultFileRequest(request, response)) {
        ZTV_HTTP_LOG(kConnection | kWarning,
                     QStringLiteral("HttpClient::run()") + tag() +
                         QStringLiteral(" -> warning: bad file request / no request handler felt responsible (url: '") +
                         request.uri + QStringLiteral("')"));
        response = HttpResponse();
        response.body = server_->badRequestBody();
    }
    return writeReply(socket, response, withBody, false) ? Next::KeepOpen : Next::Close;
}

HttpClient::Next HttpClient::serveStream(QTcpSocket& socket, const HttpRequest& request, HttpResponse& response,
                                         bool headOnly)
{
    const bool stereo = request.name.contains(QLatin1String("Stereo"));
    if (!request.name.endsWith(QLatin1String(".wav"))) {
        ZTV_HTTP_LOG(kConnection | kError, QStringLiteral("HttpClient::run()") + tag() +
                                               QStringLiteral(" -> error on new audiostream request: unsupported "
                                                              "type '") +
                                               request.uri + QStringLiteral("'"));
        return Next::Close;
    }
    HttpRequestHandler* handler = server_->findStreamHandler(request);
    if (!handler) {
        ZTV_HTTP_LOG(kConnection | kWarning,
                     QStringLiteral("HttpClient::run()") + tag() +
                         QStringLiteral(" -> warning: no request handler streams this audio (url: '") + request.uri +
                         QStringLiteral("')"));
        return writeReply(socket, response, !headOnly, false) ? Next::KeepOpen : Next::Close;
    }
    ZTV_HTTP_LOG(kConnection, QStringLiteral("HttpClient::run()") + tag() +
                                  QStringLiteral(" -> new audiostream request [WAV]: '") + request.uri +
                                  QStringLiteral("'"));
    response.status = 200;
    response.contentType = HttpContent::Wav;
    Next next = Next::Close;
    if (writeReply(socket, response, false, true) && !headOnly)
        next = stream(socket, *handler, stereo);
    handler->release(1);
    return next;
}

HttpClient::Next HttpClient::stream(QTcpSocket& socket, HttpRequestHandler& handler, bool stereo)
{
    QElapsedTimer watch;
    watch.start();
    QByteArray header;
    while (header.isEmpty()) {
        if (handler.isStopped() || !keepRunning() || watch.elapsed() > kStreamHeaderTimeoutMs)
            return Next::Close;
        header = handler.streamHeader(stereo);
        if (header.isEmpty())
            msleep(kStreamPollMs);
    }
    socket.write(header);
    if (handler.isStopped() || !keepRunning())
        return Next::Close;

    int index = handler.streamStart3();
    watch.restart();
    while (running_.load() && socket.state() == QAbstractSocket::ConnectedState && socket.isValid()) {
        if (handler.isStopped() || !server_->isRunning() || watch.elapsed() > kStreamDataTimeoutMs)
            return Next::Close;
        const QByteArray chunk = handler.streamData3(index, stereo);
        if (!chunk.isEmpty()) {
            watch.restart();
            socket.write(chunk);
            socket.flush();
            ++index;
        }
        msleep(kStreamPollMs);
    }
    return Next::KeepOpen;
}

bool HttpClient::writeReply(QTcpSocket& socket, const HttpResponse& response, bool withBody, bool isStream)
{
    QByteArray reply;
    reply.reserve(256 + (withBody ? response.body.size() : 0));
    reply += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + httpStatusText(response.status).toUtf8() + '\n';
    reply += "Server: Zentavio HttpService\n";
    if (!isStream)
        reply += "Content-Length: " + QByteArray::number(response.body.size()) + '\n';
    reply += "Content-Type: " + httpContentTypeName(response.contentType).toUtf8() + "; charset=utf-8\n";
    if (response.sandboxed)
        reply += "Content-Security-Policy: sandbox allow-scripts\n";
    reply += "Connection: Keep-Alive\n";
    reply += "Keep-Alive: timeout=" + QByteArray::number(kAnnouncedKeepAliveTimeout) +
             ", max=" + QByteArray::number(kAnnouncedKeepAliveMax) + "\n\n";
    if (withBody && !isStream)
        reply += response.body;
    if (socket.write(reply) < 0)
        return false;
    QElapsedTimer watch;
    watch.start();
    while (socket.bytesToWrite() > 0) {
        if (!running_.load() || watch.elapsed() > kWriteTimeoutMs || !socket.waitForBytesWritten(kWaitSliceMs)) {
            if (socket.state() != QAbstractSocket::ConnectedState || !running_.load() ||
                watch.elapsed() > kWriteTimeoutMs)
                return false;
        }
    }
    return true;
}

} // namespace ZTV
