#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

#include "journaline/profiling.h"
#include "journaline/string_tools.h"
#include "journaline/system_tools.h"
#include "renderer_fixture.h"

TEST(JournalineStringTools, NumbersAndTexts)
{
    EXPECT_EQ(intToString(-7, 3, '0'), "-07");
    EXPECT_EQ(intToString(-42, 5, '0'), "-0042");
    EXPECT_EQ(uintToString(0, 3, '0'), "000");
    EXPECT_EQ(uintToString(12345, 2, '0'), "12345");
    EXPECT_EQ(doubleToString(1.5, 2, ','), "1,50");
    EXPECT_EQ(toHexString(0xFFF, "", "", ":"), "F:FF");
    EXPECT_EQ(toHexString(0xFFF, "", "", ":", 0, true), "0F:FF");
    EXPECT_EQ(toHexString(255, "0x", "", "", 4), "0x00FF");
    EXPECT_EQ(hexDump("\x01\xAB", " ", true), "01 ab");
    EXPECT_EQ(uintToBytes(0x0102, 3), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(stringToUInt("x1F"), 31u);
    EXPECT_EQ(stringToUInt("0x1F"), 31u);
    EXPECT_EQ(stringToUInt(""), 0u);
    EXPECT_EQ(stringToUInt8("300"), 255);
    EXPECT_EQ(stringToInt("0x10"), 16);
    int v = 0;
    EXPECT_TRUE(bytesToSigned24("\xFF\xFF\xFE", &v));
    EXPECT_EQ(v, -2);
    EXPECT_TRUE(bytesToSigned24("\x7F\xFF\xFF", &v));
    EXPECT_EQ(v, 8388607);
    EXPECT_FALSE(bytesToSigned24("ab", &v));
    double d = 1;
    EXPECT_TRUE(isNumber("0.0", &d));
    EXPECT_FALSE(isNumber("-0", &d));
    EXPECT_FALSE(isNumber("0.0.0", &d));
    std::vector<std::string> parts;
    EXPECT_TRUE(split("a; b;;d ;", parts, ";", " "));
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_FALSE(split("a", parts, ""));
    EXPECT_TRUE(extractBetween("[a] [ ] [b]", parts, "[", "]", " "));
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(extractDigits("ab123cd", 2, false), "123");
    EXPECT_EQ(extractDigits("ab123", 0, true), "123");
    std::string joined;
    EXPECT_FALSE(joinStrings({}, joined, ","));
    EXPECT_TRUE(joinIntegers(std::vector<int>{1, -2}, joined, ","));
    EXPECT_EQ(joined, "1,-2");
    EXPECT_EQ(trim("  a  ", " "), "a");
    EXPECT_EQ(toHexQString("Az", " "), "41 7a");
}

TEST(JournalineStringTools, GeoPositions)
{
    std::string text;
    formatGeoPosition(4462000, 530000, text, " ", false);
    EXPECT_EQ(text, "48&#176; 30' 0.000\" N, 11&#176; 31' 18.260\" E");
    formatGeoPosition(4462000, 530000, text, "", true);
    EXPECT_EQ(text, "48.500000,11.521739");
    formatGeoPosition(-4462000, 0, text, " ", false);
    EXPECT_EQ(text, "48&#176; 30' 0.000\" S, 00&#176; 00' 0.000\" E");
    EXPECT_FALSE(parseGeoPosition("12345", text, " ", false));
}

TEST(JournalineSystemTools, TimeStampsAndMutexes)
{
    EXPECT_EQ(getIsoTimestamp(false, true, 946688400, 0), "2000-01-01T01:00:00Z");
    EXPECT_EQ(getIsoTimestamp(false, false, 946688400, 3), "20000101T010000Z");
    EXPECT_EQ(getIsoTimestamp(false, true, 0, 9).size(), 30u);
    EXPECT_EQ(toAscTime(false, 315626635), "Wed Jan 02 02:03:55 1980");
    EXPECT_EQ(toAscTime(false, 946684799), "Fri Dec 31 23:59:59 1999");
    EXPECT_EQ(wrapDiff(1, 2), 0xFFFFFFFEu);
    const float r = randomFloat();
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);

    RecursiveMutex mutex(true);
    mutex.P();
    mutex.P();
    mutex.P();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        MutexLocker lock(&mutex);
        taken = true;
    });
    mutex.V();
    mutex.V();
    sleepMs(20);
    EXPECT_FALSE(taken);
    mutex.V();
    other.join();
    EXPECT_TRUE(taken);
    MutexLocker none(nullptr);
    none.unlock();
    none.relock();
}

TEST(JournalineSystemToolsDeathTest, ReleasingAMutexNotHeldEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RecursiveMutex mutex(true);
            mutex.V();
        },
        testing::ExitedWithCode(1), "unable to V\\(\\) mutex [0-9a-f]{8}, [0-9]+");
    EXPECT_EXIT(
        {
            Mutex mutex;
            mutex.V();
        },
        testing::ExitedWithCode(1), "unable to V\\(\\) mutex");
    EXPECT_EXIT(
        {
            Mutex mutex;
            std::thread([&mutex] { mutex.P(); }).join();
            mutex.V();
        },
        testing::ExitedWithCode(1), "unable to V\\(\\) mutex");
    EXPECT_EXIT(
        {
            RecursiveMutex mutex(true);
            mutex.P();
            std::thread([&mutex] { mutex.V(); }).join();
        },
        testing::ExitedWithCode(1), "trying to unlock a mutex which is locked in another thread!");
}

TEST(JournalineSystemTools, APlainMutexIsTakenAgainByItsHolderAndReleasedPerTaking)
{
    Mutex mutex;
    mutex.P();
    mutex.P();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        mutex.P();
        taken = true;
        mutex.V();
    });
    mutex.V();
    sleepMs(20);
    EXPECT_FALSE(taken);
    mutex.V();
    other.join();
    EXPECT_TRUE(taken);
}

TEST(JournalineProfiling, StatisticsAndEmbeddedFiles)
{
    ProfilingStats stats;
    for (unsigned value : {5u, 3u, 9u})
        updateProfilingStats(stats, value);
    EXPECT_EQ(stats.last, 9u);
    EXPECT_EQ(stats.min, 3u);
    EXPECT_EQ(stats.max, 9u);
    ProfilingStats table[kProfiledFunctions] = {};
    std::ostringstream out;
    writeProfilingTable(out, table);
    EXPECT_NE(out.str().find("RUZ_GetObject                : 0 min(0) max(0)\n"), std::string::npos);
    {
        ProfilingScope scope(table, 4, true, nullptr);
    }
    ProfilingScope off(table, 4, false, nullptr);
    EXPECT_EQ(off.stop(), 0u);

    EXPECT_GT(getEmbeddedFileSize("jourc/js/journaline.js"), 100u);
    EXPECT_EQ(getEmbeddedFileSize("jourc/JS/journaline.js"), 0u);
    EXPECT_EQ(getEmbeddedFileData("jourc/none"), nullptr);
    const char* css = getEmbeddedFileData("jourc/css/journaline.css");
    EXPECT_EQ(css + getEmbeddedFileSize("jourc/css/journaline.css"),
              getEmbeddedFileData("jourc/img/button-gray-32.png"));
}

TEST(JournalineRequest, ParsingAndDecoding)
{
    EXPECT_EQ(RUZRenderer::urlDecode("a+b%41%zz"), "a bA%zz");
    EXPECT_EQ(RUZRenderer::urlDecode("%2541"), "%41");
    EXPECT_EQ(decodeUtf8(QByteArray("\xE2\x82\xAC")), (std::vector<std::uint32_t>{0x20AC}));
    EXPECT_EQ(decodeUtf8(QByteArray("\xC3\x41")), (std::vector<std::uint32_t>{0xFFFF, 0x41}));
    EXPECT_EQ(decodeUtf8(QByteArray("\x80\x80\x41")), (std::vector<std::uint32_t>{0xFFFF, 0x41}));
    EXPECT_EQ(RUZRenderer::stripControlCodes(QByteArray("\x41\x10\x1C\x05\x42\x1A\x01\x03\x61\x43")), "ABC");

    RUZRendererHTML r(false, false, "style", "");
    RUZRequest request;
    EXPECT_EQ(r.parseRequest("GET /0.html HTTP/1.1\r\n", request), "");
    EXPECT_EQ(request.path, "/0.html");
    EXPECT_EQ(request.dir, "/");
    EXPECT_EQ(request.file, "0.html");
    EXPECT_EQ(r.parseRequest("GET /12.html?hist=0,5,12&debug HTTP/1.1\r\n", request), "");
    EXPECT_EQ(request.file, "12.html");
    EXPECT_EQ(r.parameters.value("hist"), "0,5,12");
    EXPECT_TRUE(r.parameters.contains("debug"));
    EXPECT_TRUE(r.debug);
    EXPECT_EQ(r.parseRequest("GET /0.html HTTP/1.1", request), "Unable to parse http request 'GET /0.html HTTP/1.1'");
    EXPECT_TRUE(r.parseRequest("POST / HTTP/1.1\r\n", request).startsWith("Invalid http request '"));

    QByteArray reply = "body";
    r.addHttpHeader = true;
    const int framed = r.buildHttpResponse(reply, "404", 4);
    EXPECT_EQ(framed, reply.size());
    EXPECT_TRUE(reply.startsWith("HTTP/1.0 404 Not found\nServer: Pelgrane/2012-06-19_v1.5.5\nContent-Length: 4\n"));
    EXPECT_EQ(RUZRendererHTML::mimeTypeForFile("a.PNG"), "text/html");
    EXPECT_EQ(RUZRendererHTML::mimeTypeForFile("a.jpeg"), "image/jpeg");
}

TEST_F(RendererTest, HistoryParameterSetsThePath)
{
    feedDemo();
    get("/12.html?hist=0,5,12");
    RUZHistoryPath path;
    renderer->getHistoryPath(&path);
    EXPECT_EQ(path.lastIndex, 2);
    EXPECT_EQ(path.ids[1], 5);
    QString twenty = "0", twentyOne;
    for (int i = 1; i < 20; ++i)
        twenty += "," + QString::number(i);
    twentyOne = twenty + ",20";
    get("/ajax?hist=" + twenty);
    renderer->getHistoryPath(&path);
    EXPECT_EQ(path.lastIndex, 19);
    get("/ajax?hist=0");
    get("/ajax?hist=" + twentyOne);
    renderer->getHistoryPath(&path);
    EXPECT_EQ(path.lastIndex, 0);

    // History levels whose object is missing are labelled by number.
    get("/9.html?hist=0,7,9");
    const std::string page = get("/9.html?hist=0,7,9").text();
    EXPECT_NE(page.find("href=\"/journaline-1/0.html\">News</a>"), std::string::npos);
    EXPECT_NE(page.find("href=\"/journaline-1/7.html\">History Item 2</a>"), std::string::npos);
}

TEST_F(RendererTest, DebugViewShowsCodesAndManagement)
{
    jtest::Bytes body = jtest::plainBody(jtest::bytes({'T'}), jtest::bytes({'a', '<', 'b', 0x10}));
    jtest::append(body, jtest::section(0x02, jtest::bytes({0x00, 0x1E})));
    jtest::append(body, jtest::section(0x01, jtest::bytes({0x30, 0x00, 0x00})));
    jtest::append(body, jtest::section(0xA0, jtest::bytes({'g', 'e', 'r'})));
    feed(jtest::objectGroup(jtest::object(12, jtest::kPlain, body)));
    const std::string page = get("/12.html?debug").text();
    EXPECT_NE(page.find("<title>T [12]</title>"), std::string::npos);
    EXPECT_NE(page.find("a&#60;b<span class=\"nj_debug_nml_code\">0x10</span>"), std::string::npos);
    EXPECT_NE(page.find("Relative Timeout: 30minutes"), std::string::npos);
    // Quarter hours count from 1999-12-31 23:00 UTC, also past the 32-bit seconds.
    EXPECT_NE(page.find("Absolute Timeout: 2089-09-17T23:00:00 (signalled: 0x30 0x0 0x0)"), std::string::npos);
    EXPECT_NE(page.find("Default Language: German"), std::string::npos);
    EXPECT_EQ(get("/12.html").text().find("Relative Timeout"), std::string::npos);
    // An object whose timeout has passed is not shown, so the earliest time is checked on the record.
    renderer->debug = true;
    RUZStringTable strings;
    const HtmlTemplate::Record info = renderer->additionalInfo(nullptr, 12, {{0x01, QByteArray("\0\0\4", 3)}}, strings);
    const auto absolute = std::find_if(
        info.begin(), info.end(), [](const HtmlTemplate::Field& f) { return f.name == "MANAGEMENT:absoluteTimeout"; });
    ASSERT_NE(absolute, info.end());
    EXPECT_EQ(absolute->value.toStdString(), "2000-01-01T00:00:00 (signalled: 0x0 0x0 0x4)");
}

TEST(JournalineNmlHtml, Conversions)
{
    EXPECT_EQ(RUZRendererHTML::escapeHtml(QByteArray("a<b&")), "a&#60;b&#38;");
    EXPECT_EQ(RUZRendererHTML::escapeHtml(QByteArray("\xC3\xA9")), "&#233;");
    EXPECT_EQ(RUZRendererHTML::escapeHtml(QByteArray("\xF0\x9F\x98\x80")), "&#65533;");
    EXPECT_EQ(RUZRendererHTML::escapeHtml(QByteArray("\xE2\x80\xAB")), "&#8235;&#8236;");
    EXPECT_EQ(RUZRendererHTML::escapeHtml(QByteArray("\xE2\x80\xAC")), "&#8236;");
    EXPECT_EQ(RUZRendererHTML::percentEncode(QByteArray("A b\xC3\xA9")), "%41%20%62");

    RUZRendererHTML r(false, false, "style", "");
    RUZStringTable strings;
    QString out;
    auto convert = [&](const jtest::Bytes& bytes) {
        return r.nmlToHtml(out, 7, QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()), strings);
    };
    EXPECT_EQ(convert(jtest::bytes({0x04, 'a', 0x05, 'b', 0x04, 'c'})),
              "<table><tr><td>a</td><td>b</td></tr>\n<tr><td>c</td></tr>\n</table>");
    jtest::Bytes defined = jtest::section(0x21, jtest::bytes({0x41, 'X'}));
    jtest::append(defined, jtest::section(0x22, jtest::bytes({0x41})));
    EXPECT_EQ(convert(defined), "X");
    EXPECT_EQ(convert(jtest::section(0x21, jtest::bytes({0x41, 'Y'}))), "");
    EXPECT_EQ(convert(jtest::section(0x22, jtest::bytes({0x41}))), "X");
    EXPECT_EQ(convert(jtest::bytes({'a', 0, 'b'})), "a");
    jtest::Bytes kind1{0x01, 0x00, 0x13};
    jtest::append(kind1, std::string("http://img.example/"));
    kind1.push_back(0);
    // Kind 1 turns "://" into "/", which leaves a name on this server that is no image of the store.
    EXPECT_EQ(convert(jtest::section(0xC0, kind1)), "<div class='ruz_image_box'></div>");
    jtest::Bytes local{0x00, 0x00, 0x11};
    jtest::append(local, std::string("http://127.0.0.1/"));
    EXPECT_EQ(convert(jtest::section(0xC0, local)), "<div class='ruz_image_box'></div>");
    jtest::Bytes relative{0x01, 0x00, 0x0E};
    jtest::append(relative, std::string("pics://one.png"));
    EXPECT_EQ(convert(jtest::section(0xC0, relative)), "<div class='ruz_image_box'></div>");
    jtest::Bytes split = jtest::section(0x21, jtest::bytes({0x42, 'p'}));
    jtest::append(split, jtest::bytes({0x1B, 0x00, 'q'}));
    jtest::append(split, jtest::section(0x22, jtest::bytes({0x42})));
    EXPECT_EQ(convert(split), "pq");
}

TEST_F(RendererTest, ProviderGrowsAndKeepsItsCache)
{
    feedDemo();
    renderer->getObject(0, nullptr, true);
    get("/1.html?hist=0,1");
    EXPECT_EQ(renderer->setMemorySize(100), "");
    EXPECT_EQ(renderer->memorySize(), 9000u);
    EXPECT_EQ(renderer->setMemorySize(20000), "");
    EXPECT_EQ(renderer->memorySize(), 36000u);
    EXPECT_TRUE(renderer->hasReceivedData());
    EXPECT_NE(get("/nav_next").text().find("<title>Two</title>"), std::string::npos);

    // 1,000 further small objects: all survive the cache round trip.
    for (int id = 1000; id < 2000; ++id) {
        jtest::Bytes body{1};
        jtest::append(body, std::string(56, static_cast<char>('a' + id % 26)));
        feed(jtest::objectGroup(jtest::object(static_cast<std::uint16_t>(id), jtest::kTitleOnly, body)));
    }
    RUZStatistics before;
    renderer->getStatistics(before);
    EXPECT_EQ(before.objectsStored, 1006u);
    QByteArray image;
    ASSERT_TRUE(renderer->getObjectCache(image));
    auto restored = makeRenderer();
    EXPECT_TRUE(restored->setObjectCache(image));
    RUZStatistics after;
    restored->getStatistics(after);
    EXPECT_EQ(after.objectsStored, 1006u);
    EXPECT_TRUE(restored->isMainMenuAvailable());
    EXPECT_NE(get("/0.html", restored.get()).text().find(">Tab<"), std::string::npos);
    EXPECT_TRUE(NSJAPIProvider::notifyCallback(nullptr, 0, 2));

    // Damaged images never break the decoder.
    std::uint32_t seed = 7;
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = image.left(static_cast<int>((seed = seed * 1103515245u + 12345u) % 3000));
        for (int k = 0; k < 8 && !damaged.isEmpty(); ++k) {
            seed = seed * 1103515245u + 12345u;
            damaged[seed % damaged.size()] = static_cast<char>(seed >> 16);
        }
        auto fresh = makeRenderer();
        fresh->setObjectCache(damaged);
        EXPECT_GT(get("/0.html", fresh.get()).result, 0);
    }
}
