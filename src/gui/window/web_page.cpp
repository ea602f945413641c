#include "gui/window/web_page.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>

#include "common/log/logger.h"
#include "gui/window/cookie_jar.h"

namespace ZTV {

namespace {

// Schemes that a clicked link may hand to another program.
const QStringList kLaunchSchemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                    QStringLiteral("sms"),  QStringLiteral("tel"),   QStringLiteral("callto")};

/// Starts the first installed program of the list, detached, with the arguments.
void startProgram(const QStringList& candidates, const QStringList& arguments)
{
    for (const QString& name : candidates) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty() && QProcess::startDetached(program, arguments))
            return;
    }
    ZTV_LOG(LogWarning, LogMainWindow,
            QStringLiteral("WebPage::acceptNavigationRequest() -> warning: no program found among '") +
                candidates.join(QStringLiteral("', '")) + QStringLiteral("'"));
}

} // namespace

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), cookieJar_(new CookieJar(profile->cookieStore(), this))
{
    connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::onNewWindowRequested);
}

WebPage::~WebPage() = default;

WebPage::Route WebPage::route(const QUrl& url, NavigationType type)
{
    const QString scheme = url.scheme().toLower();
    const QString text = url.toString();
    const bool clicked = type == NavigationTypeLinkClicked;
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (scheme == QLatin1String("callto") || scheme == QLatin1String("tel"))
        return clicked ? Route::Telephony : Route::Refuse;
    if (text.endsWith(QLatin1String(".pdf")))
        return clicked && web ? Route::Desktop : Route::Refuse;
    if (text.endsWith(QLatin1String(".kml")))
        return clicked && web ? Route::GlobeViewer : Route::Refuse;
    if (url.host() != QLatin1String("127.0.0.1") || scheme == QLatin1String("mailto") ||
        scheme == QLatin1String("sms") || !web)
        return clicked && kLaunchSchemes.contains(scheme) ? Route::Desktop : Route::Refuse;
    return Route::Load;
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    switch (route(url, type)) {
    case Route::Load:
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    case Route::Telephony:
        startProgram({QStringLiteral("skypeforlinux"), QStringLiteral("skype")},
                     {QStringLiteral("/callto:") + url.path()});
        return false;
    case Route::GlobeViewer:
        startProgram({QStringLiteral("google-earth-pro"), QStringLiteral("google-earth")}, {url.toString()});
        return false;
    case Route::Desktop:
        QDesktopServices::openUrl(url);
        return false;
    case Route::Refuse:
        ZTV_LOG(LogWarning, LogMainWindow,
                QStringLiteral("WebPage::acceptNavigationRequest() -> warning: refused navigation to '") +
                    url.toString() + QStringLiteral("'"));
        return false;
    }
    return false;
}

void WebPage::onNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    // A new window loads into this page, through the same rules.
    const NavigationType type = request.isUserInitiated() ? NavigationTypeLinkClicked : NavigationTypeOther;
    const QUrl url = request.requestedUrl();
    if (route(url, type) == Route::Load)
        load(url);
    else
        acceptNavigationRequest(url, type, true);
}

} // namespace ZTV
