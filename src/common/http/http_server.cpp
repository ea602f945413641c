#include "common/http/http_server.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QReadLocker>
#include <QTimer>
#include <QWriteLocker>

#include "common/http/http_client.h"
#include "common/http/http_log.h"
#include "common/http/http_request_handler.h"

namespace ZTV {

namespace {

using namespace HttpLog;

constexpr int kRandomPortTries = 30;
constexpr int kRandomPortFirst = 30000;
constexpr int kRandomPortLast = 60000;
constexpr int kMaxPort = 65535;
constexpr int kTemplateRefreshMs = 4000;
constexpr int kServerPortChanged = 2;

const QString kBadRequestTemplate = QStringLiteral("/templates/error/400.html");

const QByteArray kBuiltInBadRequestBody = "<html>\n\t<head><title>Bad Request</title></head>\n\t<body>\n\t\t400 Bad "
                                          "Request\n\t</body>\n</html>\n";

} // namespace

HttpServer::HttpServer(QObject* parent, HttpRequestHandler* defaultHandler)
    : QTcpServer(parent), settings_(Settings::global()), defaultHandler_(defaultHandler),
      badRequestBody_(kBuiltInBadRequestBody)
{
    ZTV_HTTP_LOG(kServer, QStringLiteral("HttpServer::HttpServer()"));
    if (settings_)
        settings_->addListener(this);
    if (!badRequestTemplate_.load(kBadRequestTemplate)) {
        ZTV_HTTP_LOG(kServer | kWarning, QStringLiteral("HttpServer() -> warning: could not open template '") +
                                             kBadRequestTemplate + QStringLiteral("'"));
    }
    refreshTemplates();
    if (settings_ && settings_->noTemplateCache()) {
        connect(&templateTimer_, &QTimer::timeout, this, &HttpServer::refreshTemplates);
        templateTimer_.start(kTemplateRefreshMs);
    }
}

HttpServer::~HttpServer()
{
    ZTV_HTTP_LOG(kServer, QStringLiteral("HttpServer::~HttpServer()"));
    if (settings_)
        settings_->removeListener(this);
    close();
    defaultHandler_.store(nullptr);
    QVector<HttpRequestHandler*> released;
    {
        const QWriteLocker lock(&listLock_);
        released.swap(handlers_);
    }
    // The connections end first: none of them may still use a handler that goes now.
    const QList<HttpClient*> clients = findChildren<HttpClient*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(clients);
    for (HttpRequestHandler* handler : released)
        handler->release(1);
}

bool HttpServer::open()
{
    const int port = settings_ ? settings_->serverPort() : -1;
    const bool ok = port == -1 ? listenOnRandomPort() : listenOnConfiguredPort(port);
    if (ok)
        running_.store(true);
    return ok;
}

bool HttpServer::listenOnConfiguredPort(int port)
{
    if (port >= 0 && port <= kMaxPort && listen(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port))) {
        if (settings_)
            settings_->setServerPort(serverPort());
        ZTV_HTTP_LOG(kServer, QStringLiteral("HttpServer::open() -> HTTP service listening on custom port ") +
                                  QString::number(serverPort()));
        return true;
    }
    ZTV_HTTP_LOG(kServer | kError,
                 QStringLiteral("HttpServer::open() -> fatal error: could not listen/open port (custom: ") +
                     QString::number(port) + QStringLiteral(")"));
    ZTV_HTTP_LOG(kServer | kFatal, tr("Fatal Error: Could not open/listen on local http port %1").arg(port));
    return false;
}

bool HttpServer::listenOnRandomPort()
{
    for (int attempt = 1; attempt <= kRandomPortTries; ++attempt) {
        const auto port =
            static_cast<quint16>(QRandomGenerator::global()->bounded(kRandomPortFirst, kRandomPortLast + 1));
        if (!listen(QHostAddress(QHostAddress::LocalHost), port))
            continue;
        if (settings_)
            settings_->setServerPort(serverPort());
        ZTV_HTTP_LOG(kServer, QStringLiteral("HttpServer::open() -> HTTP service listening on random port ") +
                                  QString::number(serverPort()) + QStringLiteral(" (tries: ") +
                                  QString::number(attempt) + QStringLiteral(")"));
        return true;
    }
    ZTV_HTTP_LOG(kServer | kError,
                 QStringLiteral("HttpServer::open() -> fatal error: could not listen/open random port "
                                "in the range of 30000 - 60000"));
    ZTV_HTTP_LOG(kServer | kFatal,
                 tr("Fatal Error: Could not open/listen on random local http port in the range of 30000 - 60000"));
    return false;
}

bool HttpServer::close()
{
    ZTV_HTTP_LOG(kServer, QStringLiteral("HttpServer::close()"));
    running_.store(false);
    if (isListening()) {
        QTcpServer::close();
        ZTV_HTTP_LOG(kServer, QStringLiteral("HttpServer::close() -> closed server socket"));
    }
    return true;
}

void HttpServer::reopen()
{
    const int wanted = settings_ ? settings_->serverPort() : -1;
    const bool listening = isListening();
    if (listening && (wanted == -1 || wanted == serverPort())) {
        if (settings_)
            settings_->setServerPort(serverPort());
        return;
    }
    if (listening) {
        // Try the new port before giving up the old one.
        QTcpServer probe;
        if (wanted < 0 || wanted > kMaxPort ||
            !probe.listen(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(wanted))) {
            ZTV_HTTP_LOG(kServer | kError,
                         QStringLiteral("HttpServer::reopen() -> error: could not listen/open port (custom: ") +
                             QString::number(wanted) + QStringLiteral("), staying on port ") +
                             QString::number(serverPort()));
            if (settings_)
                settings_->setServerPort(serverPort());
            return;
        }
        probe.close();
    }
    close();
    if (open())
        emit portChanged(serverPort());
}

void HttpServer::settingsChanged(const QVector<int>& changeIds)
{
    if (changeIds.contains(kServerPortChanged))
        QTimer::singleShot(0, this, &HttpServer::reopen);
}

void HttpServer::refreshTemplates()
{
    badRequestTemplate_.refresh();
    const QByteArray body = badRequestTemplate_.content();
    if (body.isEmpty())
        return;
    const QMutexLocker lock(&bodyMutex_);
    badRequestBody_ = body;
}

QByteArray HttpServer::badRequestBody() const
{
    const QMutexLocker lock(&bodyMutex_);
    return badRequestBody_;
}

void HttpServer::setDefaultRequestHandler(HttpRequestHandler* handler)
{
    if (defaultHandler_.load() == handler)
        return;
    defaultHandler_.store(handler);
    ZTV_HTTP_LOG(kServer, handler
                              ? QStringLiteral("HttpServer::setDefaultRequestHandler() -> new default requestHandler")
                              : QStringLiteral("HttpServer::setDefaultRequestHandler() -> removed default "
                                               "requestHandler"));
}

void HttpServer::registerRequestHandler(HttpRequestHandler* handler)
{
    if (!handler)
        return;
    const QWriteLocker lock(&listLock_);
    if (handlers_.contains(handler))
        return;
    handlers_.append(handler);
    handler->addRef();
}

void HttpServer::unregisterRequestHandler(HttpRequestHandler* handler)
{
    if (!handler)
        return;
    const QWriteLocker lock(&listLock_);
    if (handlers_.removeOne(handler))
        handler->release(1);
}

HttpRequestHandler* HttpServer::findStreamHandler(const HttpRequest& request)
{
    if (!isRunning())
        return nullptr;
    const QReadLocker lock(&listLock_);
    for (HttpRequestHandler* handler : std::as_const(handlers_)) {
        if (handler->matchesPath(request) && handler->isAudioStreamRequest(request)) {
            handler->addRef();
            return handler;
        }
    }
    return nullptr;
}

bool HttpServer::dispatchAjaxRequest(const HttpRequest& request, HttpResponse& response)
{
    if (!isRunning())
        return false;
    const QReadLocker lock(&listLock_);
    for (HttpRequestHandler* handler : std::as_const(handlers_)) {
        if (handler->handleAjax(request, response))
            return true;
    }
    return false;
}

bool HttpServer::dispatchFileRequest(const HttpRequest& request, HttpResponse& response)
{
    if (!isRunning())
        return false;
    const QReadLocker lock(&listLock_);
    for (HttpRequestHandler* handler : std::as_const(handlers_)) {
        if (handler->handleFile(request, response))
            return true;
    }
    return false;
}

bool HttpServer::isBroadcastPagePath(const QString& path) const
{
    const QReadLocker lock(&listLock_);
    for (HttpRequestHandler* handler : std::as_const(handlers_)) {
        if (!handler->servesBroadcastPages())
            continue;
        const QString root = handler->requestPath();
        if (!root.isEmpty() && path.size() > root.size() && path.startsWith(root))
            return true;
    }
    return false;
}

bool HttpServer::defaultAjaxRequest(const HttpRequest& request, HttpResponse& response)
{
    HttpRequestHandler* handler = defaultHandler_.load();
    return isRunning() && handler && handler->handleAjax(request, response);
}

bool HttpServer::defaultFileRequest(const HttpRequest& request, HttpResponse& response)
{
    HttpRequestHandler* handler = defaultHandler_.load();
    return isRunning() && handler && handler->handleFile(request, response);
}

int HttpServer::clientCount() const
{
    return static_cast<int>(findChildren<HttpClient*>(Qt::FindDirectChildrenOnly).size());
}

void HttpServer::incomingConnection(qintptr socketDescriptor)
{
    ZTV_HTTP_LOG(kServer, QStringLiteral("HttpServer::incomingConnection() -> new client connection"));
    auto* client = new HttpClient(this, socketDescriptor);
    // A finished connection is freed at once, not kept until the server goes.
    connect(client, &QThread::finished, client, &QObject::deleteLater);
    client->start(QThread::InheritPriority);
}

} // namespace ZTV
