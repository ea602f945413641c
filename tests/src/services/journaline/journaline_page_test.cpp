// What the Journaline service adds to the renderer's replies: the reply types, and the application's
// values on every page.

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "../service_manager_fixture.h"
#include "journaline/ruz_renderer_html.h"
#include "services/journaline/journaline_content_type.h"
#include "services/journaline/journaline_page_values.h"
#include "support/journaline_writer.h"

namespace {

using testing::HasSubstr;
using testing::Not;

TEST(JournalineContentType, RendererTypesAndBroadcastImages)
{
    struct Case {
        const char* rendererType;
        HttpContentType expected;
        bool known;
    };
    const Case cases[] = {
        {"text/html", HttpContent::Html, true},
        {"application/json", HttpContent::Json, true},
        {"text/css", HttpContent::Css, true},
        {"text/javascript", HttpContent::JavaScript, true},
        {"image/png", HttpContent::Png, true},
        {"application/vnd.google-earth.kml+xml", HttpContent::Kml, true},
        {"image/jpeg", HttpContent::Jpeg, true},
        {"image/jpg", HttpContent::Jpeg, true},
        {"image/JPEG", HttpContent::Jpeg, true},
        {"image/gif", HttpContent::Gif, true},
        {"image/bmp", HttpContent::Bmp, true},
        // Whatever else a broadcast names is only ever downloaded.
        {"image/html", HttpContent::Pdf, true},
        {"image/svg+xml", HttpContent::Pdf, true},
        {"image/", HttpContent::Pdf, true},
        {"application/octet-stream", HttpContent::Pdf, true},
        {"404", HttpContent::Html, false},
        {"", HttpContent::Html, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rendererType);
        bool known = !c.known;
        EXPECT_EQ(ZTV::journalineContentType(QString::fromLatin1(c.rendererType), &known), c.expected);
        EXPECT_EQ(known, c.known);
    }
    EXPECT_EQ(httpContentTypeName(HttpContent::Pdf), QStringLiteral("application/octet-stream"));
}

TEST(JournalinePageValues, BroadcastTextIsEscapedExactlyOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.path() + QStringLiteral("/page.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[{ZTV_APP_NAME_FULL}][{LANGUAGE}][{PAGE-REFRESH}][{ENABLE_settings}][{ENABLE_homecall}]"
               "[{SERVICE:label}][{SERVICE:ensemble}][{SERVICE:ensembleShortName}][{SERVICE:requestPath}]"
               "<!-- begin:SERVICE:SUB -->({SERVICE:SUB:label})<!-- end:SERVICE:SUB -->");
    file.close();

    ZTV::TemplateEnvironment environment;
    environment.language = QStringLiteral("de");
    environment.refreshTime = 2500;
    environment.options = {{QStringLiteral("settings"), true}, {QStringLiteral("homecall"), false}};
    TemplateRecord child{TemplateVariable::outsideText(QStringLiteral("label"), QStringLiteral("<i>"))};
    const TemplateRecord service{
        TemplateVariable(QStringLiteral("label"), QStringLiteral("Up\"&'<script>{SERVICE:requestPath}")),
        TemplateVariable::outsideText(QStringLiteral("ensemble"), QStringLiteral("A&B")),
        TemplateVariable(QStringLiteral("ensembleShortName"), QStringLiteral("<b> 1 kHz")),
        TemplateVariable(QStringLiteral("requestPath"), QStringLiteral("/journaline-1/")),
        TemplateVariable(QStringLiteral("SUB"), TemplateList{child}),
    };

    HtmlTemplate page(QString(), dir.path(), QString());
    ASSERT_TRUE(page.load(QStringLiteral("/page.html")));
    ZTV::fillJournalinePage(&page, environment, service);
    EXPECT_EQ(page.render(false).toStdString(),
              "[DAB Zentavio Desktop Edition][de][2500][true][false]"
              "[Up&quot;&amp;&#39;&lt;script&gt;&#123;SERVICE:requestPath}][A&amp;B][&lt;b&gt; 1 kHz]"
              "[/journaline-1/](&lt;i&gt;)");
}

/// A news renderer on an empty store, writing pages without their HTTP header.
class JournalineLinkTips : public test::ServiceManagerTest {
protected:
    void SetUp() override
    {
        test::ServiceManagerTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        renderer_ = std::make_unique<RUZRendererHTML>(false, false, dir_.path().toStdString(), "");
        renderer_->pageRoot = QStringLiteral("/journaline-1/");
        renderer_->addHttpHeader = false;
        ASSERT_EQ(renderer_->initRenderer(true, 0), 0);
    }

    QTemporaryDir dir_;
    std::unique_ptr<RUZRendererHTML> renderer_;
};

// Each kind of link carries the key of its tooltip, and the interface's text table, which the page script
// reads in the interface language, holds every one of them.
TEST_F(JournalineLinkTips, EveryLinkKindNamesItsTooltipInTheTextTable)
{
    auto link = [](int kind, const std::string& target) {
        jtest::Bytes data{static_cast<std::uint8_t>(kind)};
        jtest::append(data, target);
        data.push_back(0);
        jtest::append(data, std::string("label"));
        return jtest::section(0x03, data);
    };
    jtest::Bytes body = jtest::plainBody(jtest::bytes({'T'}), jtest::bytes({'x'}));
    jtest::append(body, link(0, std::string("\x00\x07", 2)));
    jtest::append(body, link(1, "dab:e1.c1a1"));
    jtest::append(body, link(2, "https://news.example/"));
    jtest::append(body, link(2, "mailto:desk@news.example"));
    jtest::append(body, link(3, "+49301234"));
    jtest::append(body, link(4, "+49301234+Hi"));
    const jtest::Bytes group = jtest::objectGroup(jtest::object(40, jtest::kPlain, body));
    renderer_->processDataGroup(group.data(), static_cast<int>(group.size()));
    QByteArray reply;
    ASSERT_GT(renderer_->handleRequest(QStringLiteral("GET /40.html HTTP/1.1\r\n\r\n"), reply), 0);
    const QString page = QString::fromUtf8(reply);

    const QJsonObject tips =
        QJsonDocument::fromJson(manager_->stringTable().toUtf8()).object()[QStringLiteral("TOOLTIPS")].toObject();
    // The browser's own tooltip, the title, is translated from the same key; a web or mail link's title is
    // the broadcast's description of it.
    const struct {
        const char* suffix;
        const char* key;
        const char* english;
        bool titled;
    } kinds[] = {
        {"journaline", "JOURNALINE_LINK_OBJECT", "Click here to jump to the indicated Journaline page", true},
        {"service", "JOURNALINE_LINK_DABDRMURI", "Click here to tune to the indicated broadcast service", true},
        {"url", "JOURNALINE_LINK_BLANK", "Will open up in default browser", false},
        {"mail", "JOURNALINE_LINK_MAIL", "Click here to send an e-mail", false},
        {"phone", "JOURNALINE_LINK_PHONE", "Click here to initiate the phone call", true},
        {"sms", "JOURNALINE_LINK_SMS", "Click here to send an SMS text message", true},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.suffix);
        const QRegularExpression entry(QStringLiteral("<div class=\"nj_content_infobox_content_link "
                                                      "nj_content_infobox_content_link_%1\"[^>]*>")
                                           .arg(QLatin1String(kind.suffix)));
        const QRegularExpressionMatch m = entry.match(page);
        ASSERT_TRUE(m.hasMatch()) << page.toStdString();
        const std::string tag = m.captured(0).toStdString();
        EXPECT_THAT(tag, HasSubstr(std::string("data-label=\"TOOLTIPS.") + kind.key + "\""));
        if (kind.titled)
            EXPECT_THAT(tag, HasSubstr(std::string("data-title=\"TOOLTIPS.") + kind.key + "\""));
        else
            EXPECT_THAT(tag, Not(HasSubstr("data-title=")));
        EXPECT_EQ(tips[QLatin1String(kind.key)].toString().toStdString(), kind.english);
    }
    const QRegularExpressionMatch callto =
        QRegularExpression(QStringLiteral("<a class=\"nj_callto\"[^>]*>")).match(page);
    ASSERT_TRUE(callto.hasMatch());
    EXPECT_THAT(callto.captured(0).toStdString(), HasSubstr("data-title=\"TOOLTIPS.JOURNALINE_LINK_CALLTO\""));
}

// An error box names the key of its texts, and the table holds the same English texts under it, so that the
// page shows them in the interface language.
TEST_F(JournalineLinkTips, EveryErrorBoxNamesItsTextsInTheTextTable)
{
    const QJsonObject errors = QJsonDocument::fromJson(manager_->stringTable().toUtf8())
                                   .object()[QStringLiteral("JOURNALINE")]
                                   .toObject()[QStringLiteral("ERRORS")]
                                   .toObject();
    auto check = [&](const char* request, const char* key) {
        SCOPED_TRACE(request);
        QByteArray reply;
        ASSERT_GT(renderer_->handleRequest(QString::fromLatin1(request), reply), 0);
        const QString page = QString::fromUtf8(reply);
        const QJsonObject texts = errors[QLatin1String(key)].toObject();
        for (const char* part : {"TITLE", "TEXT"}) {
            const QRegularExpression box(QStringLiteral("data-text=\"JOURNALINE\\.ERRORS\\.%1\\.%2\">([^<]*)<")
                                             .arg(QLatin1String(key), QLatin1String(part)));
            const QRegularExpressionMatch m = box.match(page);
            ASSERT_TRUE(m.hasMatch()) << page.toStdString();
            EXPECT_EQ(m.captured(1), texts[QLatin1String(part)].toString());
        }
    };
    check("GET /5.html HTTP/1.1\r\n\r\n", "WAITING_CONFIGURATION");
    const jtest::Bytes group = jtest::objectGroup(
        jtest::object(40, jtest::kPlain, jtest::plainBody(jtest::bytes({'T'}), jtest::bytes({'x'}))));
    renderer_->processDataGroup(group.data(), static_cast<int>(group.size()));
    check("GET /0.html HTTP/1.1\r\n\r\n", "WAITING_MENU");
    check("GET /5.html HTTP/1.1\r\n\r\n", "NOT_AVAILABLE");
}

// Every title and error box the renderer can give names a key under which the text table holds the same
// English texts: a key missing from the table would show in English in every language.
TEST_F(JournalineLinkTips, EveryFailureTextOfTheRendererIsInTheTextTable)
{
    const QJsonObject journaline =
        QJsonDocument::fromJson(manager_->stringTable().toUtf8()).object()[QStringLiteral("JOURNALINE")].toObject();
    const QJsonObject titles = journaline[QStringLiteral("TITLES")].toObject();
    const QJsonObject errors = journaline[QStringLiteral("ERRORS")].toObject();
    for (const RUZFailureTitle& title : ruzFailureTitles()) {
        SCOPED_TRACE(title.key);
        EXPECT_EQ(titles[QLatin1String(title.key)].toString().toStdString(), title.text);
    }
    for (const RUZErrorBox& box : ruzErrorBoxes()) {
        SCOPED_TRACE(box.key);
        const QJsonObject texts = errors[QLatin1String(box.key)].toObject();
        EXPECT_EQ(texts[QStringLiteral("TITLE")].toString().toStdString(), box.title);
        EXPECT_EQ(texts[QStringLiteral("TEXT")].toString().toStdString(), box.text);
    }
}

} // namespace
