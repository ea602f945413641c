#include <atomic>
#include <regex>
#include <thread>
#include <unistd.h>

#include "renderer_fixture.h"

using namespace jtest;

namespace {

bool fullyResolved(const std::string& page)
{
    static const std::regex placeholder("\\{[A-Z_][A-Z0-9_:+-]*\\}");
    return !std::regex_search(page, placeholder) && page.find("<if ") == std::string::npos &&
           page.find("<ifnot ") == std::string::npos && page.find("<!-- begin:") == std::string::npos;
}

} // namespace

TEST_F(RendererTest, MenuPageShowsItemsWithHistoryLinks)
{
    feedDemo();
    for (const QString& path : {QString("/"), QString("/0.html")}) {
        const Reply page = get(path);
        ASSERT_GT(page.result, 0);
        EXPECT_EQ(page.type, "text/html");
        const std::string text = page.text();
        EXPECT_NE(text.find("<title>News</title>"), std::string::npos);
        for (const char* item : {">One<", ">Two<", ">Tab<"})
            EXPECT_NE(text.find(item), std::string::npos) << item;
        EXPECT_NE(text.find("/journaline-1/1.html?hist=0,1"), std::string::npos);
        EXPECT_NE(text.find("/journaline-1/css/journaline.css"), std::string::npos);
        EXPECT_TRUE(fullyResolved(text)) << text;
    }
}

TEST_F(RendererTest, MessagePagesConvertTheirText)
{
    feedDemo();
    const std::string plain = get("/1.html?hist=0,1").text();
    EXPECT_NE(plain.find("a&#60;b<br /><b>&#233;</b>"), std::string::npos);
    EXPECT_NE(plain.find("href=\"/journaline-1/0.html\">News</a>"), std::string::npos);
    EXPECT_TRUE(fullyResolved(plain));
    EXPECT_NE(get("/3.html").text().find("<table><tr><td>a</td><td>b</td></tr>"), std::string::npos);
    const std::string zip = get("/4.html").text();
    const auto body = zip.find("ruz_text_body");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(countOf(zip.substr(body, zip.find("</div>", body) - body), "ab"), 10);
    EXPECT_NE(get("/2.html").text().find("nj_title_only\">Two<"), std::string::npos);
}

TEST_F(RendererTest, NavigationMovesThroughTheMenu)
{
    feedDemo();
    get("/1.html?hist=0,1");
    struct Step {
        const char* path;
        const char* title;
    } steps[] = {{"/nav_next", "<title>Two</title>"},
                 {"/nav_prev", "<title>One</title>"},
                 {"/nav_prev", "<title>Tab</title>"},
                 {"/nav_up", "<title>News</title>"}};
    for (const Step& step : steps)
        EXPECT_NE(get(step.path).text().find(step.title), std::string::npos) << step.path;
    const std::string unknown = get("/missing.png").text();
    EXPECT_NE(unknown.find("<title>News</title>"), std::string::npos);
    EXPECT_NE(unknown.find(">Tab<"), std::string::npos);
    EXPECT_NE(get("/12x.kml").text().find("<title>News</title>"), std::string::npos);
}

TEST_F(RendererTest, UnavailableObjectsSayWhy)
{
    const std::string waiting = get("/0.html").text();
    EXPECT_NE(waiting.find("Waiting for a Journaline configuration"), std::string::npos);
    feed(demoObjects()[1]);
    const std::string menu = get("/0.html").text();
    EXPECT_NE(menu.find("<title>Object currently not available ...</title>"), std::string::npos);
    EXPECT_NE(menu.find("Waiting for main menu"), std::string::npos);
    EXPECT_NE(menu.find("The main menu was not received so far"), std::string::npos);
    feedDemo();
    const std::string missing = get("/9.html").text();
    EXPECT_NE(missing.find("Object currently not available"), std::string::npos);
    EXPECT_NE(get("/70000.html").text().find("Object currently not available"), std::string::npos);
    EXPECT_NE(get("/abc.html").text().find("<title>News</title>"), std::string::npos);
}

TEST_F(RendererTest, VersionsFollowNotifications)
{
    feedDemo();
    for (int i = 0; i < 3; ++i)
        feedDemo();
    EXPECT_EQ(get("/ajax?getVersion=2").text(), "{\"success\":true,\"version\":1}");
    EXPECT_EQ(get("/ajax?getVersion=2").type, "application/json");
    feed(demoUpdateOf2());
    EXPECT_EQ(get("/ajax?getVersion=2").text(), "{\"success\":true,\"version\":3}");
    EXPECT_NE(get("/2.html").text().find(">New<"), std::string::npos);
    EXPECT_EQ(get("/ajax?getVersion=999").text(), "{\"success\":false}");

    // A menu page changes version when a missing item arrives.
    auto fresh = makeRenderer();
    feed(demoObjects()[0], fresh.get());
    get("/0.html", fresh.get());
    EXPECT_EQ(get("/ajax?getVersion=0", fresh.get()).text(), "{\"success\":true,\"version\":1}");
    feed(demoObjects()[3], fresh.get());
    EXPECT_EQ(get("/ajax?getVersion=0", fresh.get()).text(), "{\"success\":true,\"version\":2}");
}

TEST_F(RendererTest, KmlOfPositions)
{
    feedDemo();
    const Reply kml = get("/5.kml");
    ASSERT_GT(kml.result, 0);
    EXPECT_EQ(kml.type, "application/vnd.google-earth.kml+xml");
    const std::string text = kml.text();
    EXPECT_NE(text.find("<name>Geo - Position 1</name>"), std::string::npos);
    EXPECT_NE(text.find("<coordinates>11.52173913,48.5</coordinates>"), std::string::npos);
    EXPECT_NE(text.find("http://www.opengis.net/kml/2.2"), std::string::npos);
    EXPECT_EQ(get("/1.kml").result, -1);
    EXPECT_EQ(get("/99.kml").result, -1);

    // Regions: 18 bytes repeat the third point; a list after a bad length stops.
    Bytes body = plainBody(bytes({'R', 0x13, 0x15, 0xC3}), bytes({'x', 0x04, 0x05}));
    Bytes region18;
    for (int p = 0; p < 3; ++p)
        append(region18, bytes({0x44, 0x15, 0xB0 + p, 0x08, 0x16, 0x50}));
    append(body, section(0xB1, region18));
    append(body, section(0xB1, Bytes(7, 1)));
    append(body, section(0xB1, Bytes(12, 1)));
    feed(objectGroup(object(20, kPlain, body)));
    const std::string regions = get("/20.kml").text();
    EXPECT_EQ(countOf(regions, "<Polygon>"), 1);
    EXPECT_EQ(countOf(regions, "\t\t\t\t\t\t\t"), 4);
    EXPECT_EQ(regions.find("<Point>"), std::string::npos);
    // Control bytes and broken UTF-8 never make the XML ill-formed.
    EXPECT_EQ(regions.find('\x15'), std::string::npos);
    EXPECT_EQ(regions.find("&#65535;"), std::string::npos);
    EXPECT_NE(regions.find("R &#65533; - Region 1"), std::string::npos);
}

TEST_F(RendererTest, StatisticsShowTheDecoderFigures)
{
    feedDemo();
    Bytes bad = demoObjects()[2];
    bad.back() ^= 1;
    feed(bad);
    Bytes badToc = demoContents01();
    badToc.back() ^= 1;
    feed(badToc);
    const Reply stats = get("/statistics");
    EXPECT_EQ(stats.type, "text/html");
    const std::string text = stats.text();
    auto row = [&](const std::string& name, const std::string& value) {
        return text.find(name + "</td><td class=\"nj_statistics_value\">" + value + "<") != std::string::npos;
    };
    EXPECT_TRUE(row("Stored", "6"));
    EXPECT_TRUE(row("Size", "256"));
    EXPECT_TRUE(row("Management Overhead", "330"));
    EXPECT_TRUE(row("Storage", "8448"));
    EXPECT_TRUE(row("Used", "1536"));
    EXPECT_TRUE(row("Total", "9000"));
    EXPECT_TRUE(row("Invalid", "2"));
    EXPECT_NE(get("/2.html").text().find("<title>Two</title>"), std::string::npos);
}

TEST_F(RendererTest, FilesFromStyleFolderAndCompiledIn)
{
    const Reply css = get("/css/journaline.css");
    const Reply jourc = get("/jourc/css/journaline.css");
    EXPECT_EQ(css.type, "text/css");
    EXPECT_GT(css.result, 1000);
    EXPECT_EQ(css.body, jourc.body);
    const Reply missing = get("/jourc/img/missing.png");
    EXPECT_EQ(missing.result, 0);
    EXPECT_EQ(missing.type, "image/png");
    EXPECT_EQ(get("/img/next-16.png").body.left(4), QByteArray("\x89PNG"));

    writeText(root / "style" / "css" / "journaline.css", "/* own */");
    EXPECT_EQ(get("/css/journaline.css").text(), "/* own */");
    EXPECT_EQ(get("/jourc/css/journaline.css").text(), "/* own */");
}

TEST_F(RendererTest, RequestsNeverLeaveTheStyleFolder)
{
    writeText(root / "secret.txt", "SECRET");
    writeText(root / "style" / "inner.txt", "INNER");
    EXPECT_EQ(get("/inner.txt").text(), "INNER");
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/.jourc/./secret.txt", "/..%2fsecret.txt",
                             "/x/..%5c..%5csecret.txt", "/%2E%2E/secret.txt", "/inner.txt%00/../../secret.txt"})
        EXPECT_EQ(get(path).text().find("SECRET"), std::string::npos) << path;

    // With an empty style root a request must not become an absolute path.
    renderer->setStyleRoot("");
    EXPECT_EQ(get("/etc/hostname").result, get("/no-such-file").result);
}

TEST_F(RendererTest, TableOfContentsPrunesAndSplitPiecesRestore)
{
    feedDemo();
    feed(demoContents01());
    EXPECT_NE(get("/2.html").text().find("Object currently not available"), std::string::npos);
    EXPECT_NE(get("/1.html").text().find("a&#60;b"), std::string::npos);
    for (const Bytes& piece : demoSplit2())
        feed(piece);
    EXPECT_NE(get("/2.html").text().find("<title>Two</title>"), std::string::npos);
}

TEST_F(RendererTest, UnreadNotificationsStayBoundedAndStillRefreshThePage)
{
    feedDemo();
    get("/0.html");
    const std::string before = get("/ajax?getVersion=0").text();
    for (int round = 0; round < 6000; ++round)
        feed(objectGroup(object(static_cast<std::uint16_t>(100 + round % 50), kTitleOnly,
                                bytes({1, 'v', round & 0xFF, round >> 8}), round & 7)));
    EXPECT_NE(get("/ajax?getVersion=0").text(), before);
    EXPECT_GT(get("/0.html").result, 0);
}

TEST_F(RendererTest, DataGroupsAndPageRequestsRunSideBySide)
{
    feedDemo();
    std::atomic<bool> done{false};
    std::thread broadcast([&] {
        for (int round = 0; round < 2000; ++round) {
            const auto id = static_cast<std::uint16_t>(1 + round % 3);
            feed(objectGroup(object(id, kTitleOnly, bytes({1, 'r', round & 0xFF, round >> 8}), round & 7)));
        }
        done = true;
    });
    int pages = 0;
    while (!done || pages < 50) {
        for (const char* path : {"/0.html", "/1.html?hist=0,1", "/nav_next", "/ajax?getVersion=1", "/statistics"})
            EXPECT_GT(get(path).result, 0) << path;
        ++pages;
    }
    broadcast.join();
    EXPECT_NE(get("/0.html").text().find("<title>News</title>"), std::string::npos);
}
