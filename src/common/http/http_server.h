#pragma once

#include <QByteArray>
#include <QMutex>
#include <QReadWriteLock>
#include <QTcpServer>
#include <QTimer>
#include <QVector>
#include <atomic>

#include "common/http/http_request.h"
#include "common/settings/settings.h"
#include "common/templates/html_template.h"

namespace ZTV {

class HttpRequestHandler;

/// The local web server on 127.0.0.1. Lives in the main thread; each accepted connection is served by
/// an HttpClient thread, which asks the server which handler answers.
class HttpServer : public QTcpServer, public Settings::Listener {
    Q_OBJECT

public:
    explicit HttpServer(QObject* parent = nullptr, HttpRequestHandler* defaultHandler = nullptr);
    ~HttpServer() override;

    /// Listens on the configured port, or on a random one from 30000 to 60000, and stores the port
    /// really bound in the settings.
    bool open();
    bool close();

    void setDefaultRequestHandler(HttpRequestHandler* handler);
    /// Takes one reference; a handler is listed once.
    void registerRequestHandler(HttpRequestHandler* handler);
    void unregisterRequestHandler(HttpRequestHandler* handler);

    // Called by the connections' threads.
    /// The first registered handler that streams this request, with one reference for the caller.
    HttpRequestHandler* findStreamHandler(const HttpRequest& request);
    bool dispatchAjaxRequest(const HttpRequest& request, HttpResponse& response);
    bool dispatchFileRequest(const HttpRequest& request, HttpResponse& response);
    bool defaultAjaxRequest(const HttpRequest& request, HttpResponse& response);
    bool defaultFileRequest(const HttpRequest& request, HttpResponse& response);
    /// The path lies below the request path of a handler whose files come from a broadcast (a page of a
    /// Broadcast Website, not the service's own page at the request path itself).
    bool isBroadcastPagePath(const QString& path) const;
    bool isRunning() const { return running_.load(); }
    /// The body of every reply that no handler answered.
    QByteArray badRequestBody() const;

    /// Connections whose threads have not been freed yet.
    int clientCount() const;

    void settingsChanged(const QVector<int>& changeIds) override;

public slots:
    /// Listens on the newly configured port; the old listener stays when the new port cannot be had.
    void reopen();
    void refreshTemplates();

signals:
    /// The server listens on a new port (after a configuration change).
    void portChanged(quint16 port);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    bool listenOnConfiguredPort(int port);
    bool listenOnRandomPort();

    Settings* settings_;
    std::atomic<HttpRequestHandler*> defaultHandler_;
    HtmlTemplate badRequestTemplate_;
    QTimer templateTimer_;
    mutable QReadWriteLock listLock_{QReadWriteLock::Recursive};
    QVector<HttpRequestHandler*> handlers_; // guarded by listLock_
    std::atomic<bool> running_{false};
    mutable QMutex bodyMutex_;
    QByteArray badRequestBody_; // guarded by bodyMutex_
};

} // namespace ZTV
