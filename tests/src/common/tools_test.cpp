#include "common/tools/error_texts.h"
#include "common/tools/format_duration.h"
#include "common/tools/plain_text.h"
#include "common/tools/resource_path.h"
#include "common/tools/timer.h"

#include "support/files.h"
#include "support/sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Common::Tools;

namespace {

TEST(Timer, ReadsTheInjectedClockAndSaturates)
{
    qint64 now = 5'000'000'000;
    Timer timer([&] { return now; });
    EXPECT_EQ(timer.elapsedMs(), 0);
    EXPECT_EQ(timer.elapsedUs(), 0);
    timer.start();
    now += 1'234'567'891;
    EXPECT_EQ(timer.elapsedMs(), 1234);
    EXPECT_EQ(timer.elapsedUs(), 1'234'567);
    EXPECT_EQ(timer.restart(), 1234);
    EXPECT_EQ(timer.elapsedMs(), 0);
    now += qint64(40) * 60 * 1'000'000'000; // 40 minutes: beyond 32-bit microseconds
    EXPECT_EQ(timer.elapsedUs(), 2147483647);
    EXPECT_EQ(timer.elapsedMs(), 2'400'000);
}

TEST(Timer, RealClockAdvances)
{
    Timer timer;
    timer.start();
    EXPECT_GE(timer.elapsedUs(), 0);
}

TEST(ResolveResourcePath, PrefersStyleRootThemeThenBuiltIn)
{
    const QString root = QString::fromStdString((test::homePath() / "style").string()) + QLatin1Char('/');
    const QString theme = QStringLiteral("_themes/KV/");
    EXPECT_EQ(resolveResourcePath(root, theme, QStringLiteral("/css/a.css")), QStringLiteral(":css/a.css"));

    test::writeFile(test::homePath() / "style/css/a.css", test::Bytes{'a'});
    EXPECT_EQ(resolveResourcePath(root, theme, QStringLiteral("/css/a.css")), root + QStringLiteral("css/a.css"));

    test::writeFile(test::homePath() / "style/_themes/KV/css/a.css", test::Bytes{'b'});
    EXPECT_EQ(resolveResourcePath(root, theme, QStringLiteral("/css/a.css")),
              root + QStringLiteral("_themes/KV/css/a.css"));
}

TEST(ResolveResourcePath, EmptyRootNeverReachesTheWorkingFolderAndDotDotIsRefused)
{
    QDir::setCurrent(QString::fromStdString(test::homePath().string()));
    test::writeFile(test::homePath() / "templates/index.html", test::Bytes{'x'});
    EXPECT_EQ(resolveResourcePath(QString(), QString(), QStringLiteral("/templates/index.html")),
              QStringLiteral(":templates/index.html"));
    const QString root = QString::fromStdString(test::homePath().string()) + QStringLiteral("/templates/");
    EXPECT_TRUE(resolveResourcePath(root, QString(), QStringLiteral("/../templates/index.html")).isEmpty());
    EXPECT_TRUE(resolveResourcePath(root, QString(), QStringLiteral("a/..\\..\\x")).isEmpty());
    EXPECT_TRUE(resolveResourcePath(root, QStringLiteral("_themes/../"), QStringLiteral("x")).isEmpty());
}

TEST(FormatDuration, Examples)
{
    const std::pair<int, const char*> cases[] = {{3725, "1h 2m 5s"}, {3600, "1h"}, {120, "2m"}, {65, "1m 5s"},
                                                 {0, "0s"},          {59, "59s"},  {60, "1m"},  {-5, "-5s"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatDuration(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(HtmlToPlainText, LineBreaksAndTags)
{
    EXPECT_EQ(htmlToPlainText(QStringLiteral("a<br>b<br/>c<BR>d <i>e</i> &amp;")),
              QStringLiteral("a\r\nb\r\ncd e &amp;"));
}

// Each reference is decoded once, as a browser would: the window's own key caps, a description that was
// escaped for the page, numeric references, and what names no character.
TEST(HtmlToPlainText, ABalloonDecodesEveryReferenceOnce)
{
    const struct {
        const char* html;
        const char* shown;
    } kCases[] = {
        {"<b>Window mode</b><br/>Hit <div class='button'>Alt</div> + <div class='button'>&crarr;</div> to switch",
         "Window mode\r\nHit Alt + \u21B5 to switch"},
        {"Die &quot;Nacht&quot; &amp; &lt;Tag&gt; &amp;lt;x&amp;gt;", "Die \"Nacht\" & <Tag> &lt;x&gt;"},
        {"&#123;&#x7D;&#39;&nbsp;&middot;&#X1F4FB;", "{}'\u00A0\u00B7\U0001F4FB"},
        {"R&D &unknown; &#xZZ; &#0; &#x110000; & ; &amp", "R&D &unknown; &#xZZ; \uFFFD \uFFFD & ; &amp"},
        {"&&amp;;&averyveryverylongname;", "&&;&averyveryverylongname;"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(balloonText(QString::fromUtf8(c.html)), QString::fromUtf8(c.shown)) << c.html;
}

TEST(ErrorTexts, TablesAndFallbacks)
{
    EXPECT_STREQ(motDecoderErrorText(12), "crc error");
    EXPECT_STREQ(motDecoderErrorText(0), "no error");
    EXPECT_STREQ(motDecoderErrorText(14), "no error");
    EXPECT_STREQ(zlibErrorText(-3), "ZLIB: invalid or incomplete deflate data");
    EXPECT_STREQ(zlibErrorText(-1), "ZLIB: unknown error");
    EXPECT_STREQ(zlibErrorText(7), "ZLIB: unknown error");
}

} // namespace
