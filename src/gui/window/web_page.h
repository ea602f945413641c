#pragma once

#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

namespace ZTV {

class CookieJar;

/// The main window's page: keeps the user inside the local interface and hands a link the user clicked to
/// the program that opens it. Navigations a page script starts never launch a program. Main thread.
class WebPage : public QWebEnginePage {
    Q_OBJECT

public:
    WebPage(QWebEngineProfile* profile, QObject* parent);
    ~WebPage() override;

    /// What a navigation does.
    enum class Route { Load, Refuse, Desktop, Telephony, GlobeViewer };
    static Route route(const QUrl& url, NavigationType type);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void onNewWindowRequested(QWebEngineNewWindowRequest& request);

    CookieJar* cookieJar_;
};

} // namespace ZTV
