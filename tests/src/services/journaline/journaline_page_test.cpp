// What the Journaline service adds to the renderer's replies: the reply types, and the application's
// values on every page.

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/journaline/journaline_content_type.h"
#include "services/journaline/journaline_page_values.h"

namespace {

using testing::HasSubstr;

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

} // namespace
