#include <gmock/gmock.h>

#include "services/mot/mot_names.h"
#include "services/sls/service_sls.h"

namespace {

TEST(MotNamesTest, StoredAndRequestedNamesMeet)
{
    const struct {
        const char* contentName;
        const char* fileName;
    } cases[] = {
        {"/images/Logo (1).png", "images/Logo_1_.png"},
        {"a-b.html", "a_b.html"},
        {"my site.htm", "my_site.htm"},
        {"/index.html", "index.html"},
        {"../../etc/passwd", "etc/passwd"},
        {"news/./../x.html", "news/x.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZTV::motFileName(QString::fromUtf8(c.contentName)), QString::fromUtf8(c.fileName)) << c.contentName;
    // A link to a name with "-" or a blank reaches the stored object.
    EXPECT_EQ(ZTV::motRequestedName(QStringLiteral("a-b.html")), QStringLiteral("a_b.html"));
    EXPECT_EQ(ZTV::motRequestedName(QStringLiteral("my%20site.htm")), QStringLiteral("my_site.htm"));
    EXPECT_EQ(ZTV::motRequestedName(QStringLiteral("%2e%2e/secret")), QStringLiteral("secret"));
}

TEST(MotNamesTest, SlideNamesKeepDashesAndLoseBackslashesAndDotSegments)
{
    EXPECT_EQ(ZTV::slideFileName(QStringLiteral("slides\\img 1.png")), QStringLiteral("slides/img_1.png"));
    EXPECT_EQ(ZTV::slideFileName(QStringLiteral("news-1.jpg")), QStringLiteral("news-1.jpg"));
    EXPECT_EQ(ZTV::slideFileName(QStringLiteral("..\\..\\x.jpg")), QStringLiteral("x.jpg"));
}

TEST(MotNamesTest, AbsoluteLinksAreRewrittenByteForByte)
{
    const QByteArray page = "<a href=\"/news/index.html\">\xE9t\xE9</a><img src='pic.png'>"
                            "<a href = '/a-b.html'><b href=\"//other/x\">";
    EXPECT_EQ(ZTV::rewriteLinks(page, QStringLiteral("/bws-3/")),
              QByteArray("<a href=\"/bws-3/news/index.html\">\xE9t\xE9</a><img src='pic.png'>"
                         "<a href='/bws-3/a-b.html'><b href=\"//other/x\">"));
}

TEST(SlideTest, MotTimesAndImageTypes)
{
    const std::uint8_t shortForm[] = {0xB6, 0xC7, 0x43, 0x1E};
    EXPECT_EQ(ZTV::mjdToDateTime(shortForm, 4), QDateTime(QDate(2012, 6, 15), QTime(12, 30), Qt::UTC));
    const std::uint8_t invalid[] = {0x36, 0xC7, 0x43, 0x1E};
    EXPECT_FALSE(ZTV::mjdToDateTime(invalid, 4).isValid());
    EXPECT_FALSE(ZTV::mjdToDateTime(shortForm, 3).isValid());
    EXPECT_FALSE(ZTV::mjdToDateTime(nullptr, 4).isValid());

    // A slide is never served as HTML, whatever its MIME text says.
    EXPECT_EQ(ZTV::slideContentType(QStringLiteral("text/html"), QStringLiteral("0001"), "\x89PNG\r\n"),
              HttpContent::Png);
    EXPECT_EQ(ZTV::slideContentType(QStringLiteral("text/html"), QStringLiteral("x.gif"), "x"), HttpContent::Gif);
    EXPECT_EQ(ZTV::slideContentType(QString(), QStringLiteral("noext"), "\xFF\xD8"), HttpContent::Jpeg);
    EXPECT_EQ(ZTV::slideContentType(QStringLiteral("image/png"), QStringLiteral("a.jpg"), "x"), HttpContent::Png);
}

} // namespace
