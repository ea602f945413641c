#include <QNetworkCookie>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <gmock/gmock.h>
#include <memory>

#include "gui/window/cookie_jar.h"
#include "gui/window/touch_scroll.h"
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

/// A widget that keeps the wheel events it receives: vertical delta and position.
class WheelTarget : public QWidget {
public:
    std::vector<std::pair<int, QPoint>> wheels;

protected:
    // Like the engine's widget, it takes the touches, so that a touch's updates come to it.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchUpdate ||
            event->type() == QEvent::TouchEnd) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        wheels.emplace_back(event->angleDelta().y(), event->position().toPoint());
        EXPECT_EQ(event->angleDelta().x(), 0);
        EXPECT_EQ(event->buttons(), Qt::NoButton);
        EXPECT_EQ(event->modifiers(), Qt::NoModifier);
    }
};

TEST(TouchScroll, AFingerDragBecomesWheelStepsOfTwoAndAHalfTimesItsVerticalMovement)
{
    WheelTarget target;
    target.setAttribute(Qt::WA_AcceptTouchEvents);
    target.resize(400, 400);
    ZTV::TouchScroll scroll;
    target.installEventFilter(&scroll);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    // The test's own device, given back at the end.
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QPointingDevice* screen = device.get();
    const auto delivered = [&] {
        QCoreApplication::processEvents();
        auto wheels = target.wheels;
        target.wheels.clear();
        return wheels;
    };

    QTest::touchEvent(&target, screen).press(0, QPoint(100, 100));
    EXPECT_TRUE(delivered().empty());
    QTest::touchEvent(&target, screen).move(0, QPoint(100, 140));
    EXPECT_EQ(delivered(), (std::vector<std::pair<int, QPoint>>{{100, QPoint(100, 140)}}));
    // A horizontal move, and one of a pixel upwards: -2.5 is truncated to -2.
    QTest::touchEvent(&target, screen).move(0, QPoint(180, 140));
    EXPECT_TRUE(delivered().empty());
    QTest::touchEvent(&target, screen).move(0, QPoint(180, 139));
    EXPECT_EQ(delivered(), (std::vector<std::pair<int, QPoint>>{{-2, QPoint(180, 139)}}));
    // Every point that is not stationary counts from wherever a point last moved, a second finger too.
    QTest::touchEvent(&target, screen).stationary(0).press(1, QPoint(300, 300));
    EXPECT_EQ(delivered(), (std::vector<std::pair<int, QPoint>>{{402, QPoint(300, 300)}}));
    QTest::touchEvent(&target, screen).stationary(0).move(1, QPoint(300, 310));
    EXPECT_EQ(delivered(), (std::vector<std::pair<int, QPoint>>{{25, QPoint(300, 310)}}));
    QTest::touchEvent(&target, screen).release(0, QPoint(180, 139)).release(1, QPoint(300, 310));
    delivered();

    // After the end nothing scrolls until the next begin.
    QTest::touchEvent(&target, screen).press(0, QPoint(50, 50));
    QTest::touchEvent(&target, screen).move(0, QPoint(50, 30));
    EXPECT_EQ(delivered(), (std::vector<std::pair<int, QPoint>>{{-50, QPoint(50, 30)}}));
    QTest::touchEvent(&target, screen).release(0, QPoint(50, 30));
    delivered();
}

} // namespace
