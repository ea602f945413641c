#pragma once

#include <QByteArray>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QUrl>
#include <QVector>
#include <atomic>

#include "common/http/http_request_handler.h"
#include "common/settings/settings.h"
#include "common/templates/html_template.h"

namespace ZTV {

class HttpServer;

/// The hub of the service layer and the HTTP server's default request handler: it owns the server,
/// serves the four pages of the interface and its static files, and answers the ajax commands that no
/// service took. Lives in the main thread; pages and commands are answered in the connections' threads.
class ServiceManager : public QObject, public HttpRequestHandler, public Settings::Listener {
    Q_OBJECT

public:
    static ServiceManager* instance();
    static void destroyInstance();
    /// The singleton or null.
    static ServiceManager* global() { return global_.load(); }

    ~ServiceManager() override;

    /// Loads the page templates and opens the HTTP server; false makes the start-up fail.
    bool init();
    /// The page the main window shows first.
    QByteArray indexPage();
    HttpServer* httpServer() const { return server_; }

    void settingsChanged(const QVector<int>& changeIds) override;
    bool httpAjaxRequest(const HttpRequest& request, HttpResponse& response) override;
    bool handle(const HttpRequest& request, HttpResponse& response) override;

    /// Connects the tray bubbles to the main window, when there is one.
    void connectTrayMessages();

    /// That many characters of a fixed alphabet, chosen by the pseudo-random generator.
    static QString randomString(int length);

    /// The refresh counter raised when every open page must reload.
    int refreshCounter() const { return refreshCounter_.load(); }

signals:
    void requestUrl(QUrl url);
    void announceTrayToolTip(QString toolTip);
    void requestBubbleMessage(QString message, int icon, int timeout);
    void requestBubbleMessage(QString message, int icon);
    void requestBubbleMessage(QString message);

public slots:
    void retranslate();

protected slots:
    void checkDirties();

private:
    ServiceManager();

    bool serveFile(const HttpRequest& request, HttpResponse& response) const;
    void fillCopyrightPage();
    void fillSettingsPage(const HttpRequest& request);
    void fillIndexAndSelection();
    QString serverId() const;

    static std::atomic<ServiceManager*> global_;

    Settings* settings_;
    HttpServer* server_ = nullptr;
    std::atomic<bool> initialised_{false};
    std::atomic<bool> pagesDirty_{true};
    std::atomic<bool> copyrightDirty_{true};
    std::atomic<int> refreshCounter_{0};
    mutable QMutex serverIdMutex_;
    QString serverId_; // guarded by serverIdMutex_

    QRecursiveMutex pagesMutex_; // guards filling the four templates below
    HtmlTemplate indexTemplate_;
    HtmlTemplate selectionTemplate_;
    HtmlTemplate settingsTemplate_;
    HtmlTemplate copyrightTemplate_;
    TemplateRecord appInfoRecord_;
};

} // namespace ZTV
