#include <gmock/gmock.h>

#include "common/http/http_content_type.h"
#include "common/http/http_request.h"
#include "common/http/http_request_reader.h"

namespace {

using testing::ElementsAre;
using testing::Pair;

HttpRequest split(const QString& target)
{
    HttpRequest request;
    splitRequestTarget(target, request);
    return request;
}

TEST(HttpRequestTarget, SplitsPathNameAndQuery)
{
    struct Case {
        const char* target;
        const char* uri;
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"//x//y.html", "/x/y.html", "/x/", "y.html"},
        {"/ajax?getServerInfo", "/ajax?getServerInfo", "/", "ajax"},
        {"/?selection", "/?selection", "/", ""},
        // A "/" inside the query belongs to the value.
        {"/ajax?x=a/b", "/ajax?x=a/b", "/", "ajax"},
        {"/BWS-1/index.html?preview", "/BWS-1/index.html?preview", "/BWS-1/", "index.html"},
        {"http://127.0.0.1:38080/css/a.css", "http:/127.0.0.1:38080/css/a.css", "/css/", "a.css"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const HttpRequest request = split(QString::fromLatin1(c.target));
        EXPECT_EQ(request.uri, QString::fromLatin1(c.uri)) << c.target;
        EXPECT_EQ(request.path, QString::fromLatin1(c.path)) << c.target;
        EXPECT_EQ(request.name, QString::fromLatin1(c.name)) << c.target;
    }
    EXPECT_THAT(split(QStringLiteral("/ajax?x=a/b")).parameters.toStdMap(),
                ElementsAre(Pair(QStringLiteral("x"), QStringLiteral("a/b"))));
}

TEST(HttpRequestTarget, ParametersKeepKeysAndDecodeMarkedValues)
{
    const HttpRequest request =
        split(QStringLiteral("/ajax?getServerInfo&%41=1&v=%20a%20&w=__UTF8__a%20b&v=2&&=x&t= __UTF8__%u00E4 "));
    EXPECT_THAT(request.parameters.toStdMap(), ElementsAre(Pair(QStringLiteral("%41"), QStringLiteral("1")),
                                                           Pair(QStringLiteral("getServerInfo"), QString()),
                                                           Pair(QStringLiteral("t"), QStringLiteral("ä")),
                                                           Pair(QStringLiteral("v"), QStringLiteral("2")),
                                                           Pair(QStringLiteral("w"), QStringLiteral("a b"))));
}

TEST(DecodeUrlValue, DecodesOnceFromLeftToRight)
{
    const std::pair<const char*, QString> cases[] = {
        {"a%20b", QStringLiteral("a%20b")},
        {"__UTF8__a%20b", QStringLiteral("a b")},
        {"__UTF8__%u00E4", QStringLiteral("ä")},
        {"__UTF8__%u20ac%x41%41", QStringLiteral("€AA")},
        // The output is not decoded again.
        {"__UTF8__%2541", QStringLiteral("%41")},
        {"__UTF8__%u00", QStringLiteral("%u00")},
        {"__UTF8__%G1%", QStringLiteral("%G1%")},
        {"__utf8__%41", QStringLiteral("__utf8__%41")},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(decodeUrlValue(QString::fromLatin1(input)), expected) << input;
}

TEST(HttpRequestReader, CutsPipelinedSplitAndBodyRequests)
{
    HttpRequestReader reader;
    reader.append(
        "GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nHEAD /b HTTP/1.1\n\nPOST /c HTTP/1.1\r\nContent-Length: 4\r\n\r\n");
    HttpRequestHead head;
    ASSERT_EQ(reader.next(head), HttpRequestReader::Result::Request);
    EXPECT_EQ(head.method, HttpRequest::Get);
    EXPECT_EQ(head.target, QStringLiteral("/a"));
    EXPECT_EQ(head.raw, QStringLiteral("GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(head.headers.value("host"), "127.0.0.1");
    ASSERT_EQ(reader.next(head), HttpRequestReader::Result::Request);
    EXPECT_EQ(head.method, HttpRequest::Head);
    EXPECT_EQ(head.target, QStringLiteral("/b"));
    // The body has not come yet.
    EXPECT_EQ(reader.next(head), HttpRequestReader::Result::NeedMore);
    reader.append("bodyGE");
    ASSERT_EQ(reader.next(head), HttpRequestReader::Result::Request);
    EXPECT_EQ(head.method, HttpRequest::Post);
    // The body is skipped; what follows starts the next request.
    EXPECT_EQ(reader.next(head), HttpRequestReader::Result::NeedMore);
    reader.append("T /d?x=1 HTTP/1.0\r\n");
    EXPECT_EQ(reader.next(head), HttpRequestReader::Result::NeedMore);
    reader.append("\r\n");
    ASSERT_EQ(reader.next(head), HttpRequestReader::Result::Request);
    EXPECT_EQ(head.target, QStringLiteral("/d?x=1"));
    EXPECT_TRUE(head.raw.startsWith(QStringLiteral("GET ")));
    EXPECT_FALSE(reader.hasPendingData());
}

TEST(HttpRequestReader, RefusesWhatIsNoRequest)
{
    const struct {
        QByteArray data;
        HttpRequestReader::Result result;
        int method;
    } cases[] = {
        {"get / HTTP/1.0\r\n\r\n", HttpRequestReader::Result::Request, HttpRequest::OtherMethod},
        {"\r\n\r\nGET / HTTP/1.1\r\n\r\n", HttpRequestReader::Result::Request, HttpRequest::Get},
        {"PUT / HTTP/1.1\r\n\r\n", HttpRequestReader::Result::Bad, 0},
        {"hello\r\n\r\n", HttpRequestReader::Result::Bad, 0},
        {"x GET / HTTP/1.1\r\n\r\n", HttpRequestReader::Result::Bad, 0},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", HttpRequestReader::Result::Bad, 0},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n", HttpRequestReader::Result::Bad, 0},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", HttpRequestReader::Result::Bad, 0},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(HttpRequestReader::kMaxHeadBytes, 'a'), HttpRequestReader::Result::Bad,
         0},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(100, 'a'), HttpRequestReader::Result::NeedMore, 0},
    };
    for (const auto& c : cases) {
        HttpRequestReader reader;
        reader.append(c.data);
        HttpRequestHead head;
        EXPECT_EQ(reader.next(head), c.result) << c.data.left(60).toStdString();
        if (c.result == HttpRequestReader::Result::Request) {
            EXPECT_EQ(head.method, c.method);
        }
    }
}

HttpRequestHead headWith(std::initializer_list<std::pair<QByteArray, QByteArray>> headers)
{
    HttpRequestHead head;
    for (const auto& [name, value] : headers)
        head.headers.insert(name, value);
    return head;
}

TEST(HttpRequestReader, AcceptsOnlyLocalHostsAndOrigins)
{
    EXPECT_TRUE(isLocalHostHeader(headWith({})));
    EXPECT_TRUE(isLocalHostHeader(headWith({{"host", "127.0.0.1:38080"}})));
    EXPECT_TRUE(isLocalHostHeader(headWith({{"host", "LocalHost"}})));
    EXPECT_FALSE(isLocalHostHeader(headWith({{"host", "evil.example:38080"}})));
    EXPECT_FALSE(isLocalHostHeader(headWith({{"host", "127.0.0.1.evil.example"}})));
    EXPECT_FALSE(isLocalHostHeader(headWith({{"host", "127.0.0.1:x"}})));
    EXPECT_FALSE(isLocalHostHeader(headWith({{"host", ""}})));

    EXPECT_FALSE(hasForeignOrigin(headWith({}), 38080));
    EXPECT_FALSE(
        hasForeignOrigin(headWith({{"origin", "http://127.0.0.1:38080"}, {"sec-fetch-site", "same-origin"}}), 38080));
    EXPECT_FALSE(hasForeignOrigin(headWith({{"origin", "http://localhost:38080"}}), 38080));
    EXPECT_FALSE(hasForeignOrigin(headWith({{"sec-fetch-site", "none"}}), 38080));
    EXPECT_TRUE(hasForeignOrigin(headWith({{"origin", "http://127.0.0.1:38081"}}), 38080));
    EXPECT_TRUE(hasForeignOrigin(headWith({{"origin", "null"}}), 38080));
    EXPECT_TRUE(hasForeignOrigin(headWith({{"origin", "https://evil.example"}}), 38080));
    EXPECT_TRUE(hasForeignOrigin(headWith({{"sec-fetch-site", "cross-site"}}), 38080));
    EXPECT_TRUE(hasForeignOrigin(headWith({{"sec-fetch-site", "same-site"}}), 38080));
}

TEST(HttpContentType, NamesTypesByEndingAndMime)
{
    EXPECT_EQ(httpContentTypeForFile(QStringLiteral("a.PNG")), HttpContent::Png);
    EXPECT_EQ(httpContentTypeForFile(QStringLiteral("a.htm")), HttpContent::Html);
    EXPECT_EQ(httpContentTypeForFile(QStringLiteral("a.json")), HttpContent::Json);
    EXPECT_EQ(httpContentTypeForFile(QStringLiteral("a.js")), HttpContent::JavaScript);
    EXPECT_EQ(httpContentTypeForFile(QStringLiteral("x.jpeg")), HttpContent::Jpeg);
    EXPECT_EQ(httpContentTypeForFile(QStringLiteral("x.ehb")), HttpContent::Binary);
    EXPECT_EQ(httpContentTypeForFile(QStringLiteral("doc.pdf")), HttpContent::Pdf);
    EXPECT_EQ(httpContentTypeName(HttpContent::Pdf), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(httpContentTypeFromMime(QStringLiteral("image/jpg")), HttpContent::Jpeg);
    EXPECT_EQ(httpContentTypeFromMime(QStringLiteral("image/jpeg")), HttpContent::Jpeg);
    EXPECT_EQ(httpContentTypeFromMime(QStringLiteral("image/PNG")), HttpContent::Html);
    EXPECT_EQ(httpContentTypeFromMime(QStringLiteral("text/xml")), HttpContent::Xml);
    for (int type = 0; type <= 16; ++type)
        EXPECT_EQ(httpContentTypeFromMime(httpContentTypeName(type)),
                  type == HttpContent::Pdf ? HttpContent::Pdf : type);
    EXPECT_EQ(httpContentTypeName(17), QStringLiteral("text/html"));
    EXPECT_EQ(httpContentTypeName(-1), QStringLiteral("text/html"));
    EXPECT_EQ(httpStatusText(200), QStringLiteral("OK"));
    EXPECT_EQ(httpStatusText(404), QStringLiteral("Not Found"));
    EXPECT_EQ(httpStatusText(500), QStringLiteral("unknown"));
}

} // namespace
