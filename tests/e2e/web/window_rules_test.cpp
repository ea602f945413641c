#include <QNetworkCookie>
#include <QSettings>
#include <gmock/gmock.h>

#include "gui/window/cookie_jar.h"
#include "gui/window/web_page.h"

namespace {

using Route = ZTV::WebPage::Route;

TEST(WebPageRoutes, LaunchesProgramsOnlyForClickedLinksOfKnownSchemes)
{
    constexpr auto clicked = QWebEnginePage::NavigationTypeLinkClicked;
    constexpr auto scripted = QWebEnginePage::NavigationTypeOther;
    constexpr auto typed = QWebEnginePage::NavigationTypeTyped;
    const struct {
        const char* url;
        QWebEnginePage::NavigationType type;
        Route route;
    } cases[] = {
        {"http://127.0.0.1:38080/?selection", clicked, Route::Load},
        {"http://127.0.0.1:38080/?selection", scripted, Route::Load},
        {"http://127.0.0.1:38080/", typed, Route::Load},
        {"tel:+493012345", clicked, Route::Telephony},
        {"callto:someone", clicked, Route::Telephony},
        {"tel:+493012345", scripted, Route::Refuse},
        {"http://127.0.0.1:38080/BWS-1/a.pdf", clicked, Route::Desktop},
        {"http://127.0.0.1:38080/BWS-1/a.pdf", scripted, Route::Refuse},
        {"http://127.0.0.1:38080/BWS-1/a.PDF", clicked, Route::Load},
        {"http://127.0.0.1:38080/BWS-1/a.pdf?x=1", clicked, Route::Load},
        {"file:///tmp/a.pdf", clicked, Route::Refuse},
        {"http://example.com/map.kml", clicked, Route::GlobeViewer},
        {"http://localhost:38080/?selection", clicked, Route::Desktop},
        {"https://example.com/", clicked, Route::Desktop},
        {"https://example.com/", scripted, Route::Refuse},
        {"mailto:a@example.com", clicked, Route::Desktop},
        {"sms:+4930", clicked, Route::Desktop},
        {"mailto:a@example.com", scripted, Route::Refuse},
        {"file:///etc/passwd", clicked, Route::Refuse},
        {"ftp://example.com/x", clicked, Route::Refuse},
        {"data:text/html,<b>x</b>", scripted, Route::Refuse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZTV::WebPage::route(QUrl(QString::fromLatin1(c.url)), c.type), c.route) << c.url << " " << c.type;
}

TEST(CookieJar, KeepsEveryCookieAcrossRuns)
{
    const QByteArray stored = "session=1; domain=127.0.0.1; path=/\n"
                              "lasting=2; expires=Fri, 01-Jan-2100 00:00:00 GMT; domain=127.0.0.1; path=/BWS-1/\n";
    QSettings().setValue(ZTV::CookieJar::kSettingsKey, stored);
    {
        const ZTV::CookieJar jar(nullptr);
        const QList<QNetworkCookie> cookies = jar.allCookies();
        ASSERT_EQ(cookies.size(), 2);
        EXPECT_EQ(cookies[0].name(), "session");
        EXPECT_TRUE(cookies[0].isSessionCookie());
        EXPECT_EQ(cookies[1].path(), QStringLiteral("/BWS-1/"));
        QSettings().remove(ZTV::CookieJar::kSettingsKey);
    }
    const QByteArray saved = QSettings().value(ZTV::CookieJar::kSettingsKey).toByteArray();
    EXPECT_EQ(saved.count('\n'), 2);
    EXPECT_TRUE(saved.endsWith('\n'));
    EXPECT_EQ(ZTV::CookieJar::serialize(ZTV::CookieJar::parse(saved)), saved);
    EXPECT_TRUE(ZTV::CookieJar::parse("").isEmpty());
    EXPECT_EQ(ZTV::CookieJar::serialize({}), QByteArray());
}

} // namespace
