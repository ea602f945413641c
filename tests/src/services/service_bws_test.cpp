// A Broadcast Website carousel built here from MOT directory and body data groups (ETSI EN 301 234,
// EN 300 401 5.3.3).
#include <gmock/gmock.h>

#include "common/http/http_request.h"
#include "mot_groups.h"
#include "services/bws/service_bws.h"
#include "ztv_resources.h"

namespace {

using Bytes = QByteArray;
using test::dataGroup;
using test::motHeaderCore;
using test::put16;
using test::putParameter;

struct Object {
    quint16 transportId;
    QByteArray name;
    QByteArray mime;
    QByteArray body;
    quint32 announcedSize = 0; ///< 0: the body's size
};

Bytes motHeader(const Object& object)
{
    Bytes extension;
    putParameter(extension, 12, QByteArray(1, '\0') + object.name); // ContentName, character set 0
    if (!object.mime.isEmpty())
        putParameter(extension, 16, object.mime); // MimeType
    const quint32 bodySize = object.announcedSize ? object.announcedSize : static_cast<quint32>(object.body.size());
    return motHeaderCore(bodySize, extension, 1, 0);
}

Bytes directory(const QVector<Object>& objects, const QByteArray& index)
{
    Bytes extension;
    putParameter(extension, 34, QByteArray(1, '\0') + index); // DirectoryIndex with its profile byte
    Bytes entries;
    for (const Object& object : objects) {
        put16(entries, object.transportId);
        entries += motHeader(object);
    }
    const quint32 size = static_cast<quint32>(13 + extension.size() + entries.size());
    Bytes out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((size >> shift) & (shift == 24 ? 0x3F : 0xFF));
    put16(out, static_cast<unsigned>(objects.size()));
    out += QByteArray(3, '\0'); // DataCarouselPeriod
    put16(out, 0);              // SegmentSize
    put16(out, static_cast<unsigned>(extension.size()));
    return out + extension + entries;
}

class BwsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ztvInitResources(); }
    void SetUp() override
    {
        ZTV::ServiceInfo info;
        info.kind = ZTV::kKindDab;
        service_ = new ZTV::ServiceBWS(info);
        service_->addRef();
    }
    void TearDown() override { service_->release(); }

    void send(const Bytes& group)
    {
        service_->handlePacket(reinterpret_cast<const unsigned char*>(group.constData()),
                               static_cast<int>(group.size()));
    }
    void carousel(quint16 directoryId, const QVector<Object>& objects)
    {
        send(dataGroup(6, directoryId, directory(objects, "/index.html")));
        for (const Object& object : objects)
            if (!object.body.isEmpty())
                send(dataGroup(4, object.transportId, object.body));
    }
    HttpResponse get(const QString& name)
    {
        HttpRequest request;
        splitRequestTarget(service_->requestPath() + name, request);
        HttpResponse response;
        service_->handle(request, response);
        return response;
    }

    ZTV::ServiceBWS* service_ = nullptr;
};

TEST_F(BwsTest, ServesTheCarouselWithLinksBelowItsPathAndDataUntouched)
{
    const QByteArray binary("\x00\x01href=\"/x\"\xFF\xFE", 14);
    carousel(100, {{1, "index.html", "text/html", "<a href=\"/a-b.html\">\xE9t\xE9</a>"},
                   {2, "a-b.html", "text/html", "first"},
                   {3, "data.bin", "application/octet-stream", binary},
                   {4, "empty.txt", "", ""},
                   {5, "huge.bin", "", "x", 200 * 1024 * 1024}});
    ASSERT_TRUE(service_->indexReceived());
    EXPECT_EQ(service_->indexFileName(), QStringLiteral("index.html"));

    const HttpResponse index = get(QStringLiteral("index.html"));
    EXPECT_EQ(index.body, QByteArray("<a href=\"") + service_->requestPath().toLatin1() + "a-b.html\">\xE9t\xE9</a>");
    EXPECT_TRUE(index.sandboxed);
    EXPECT_EQ(get(QStringLiteral("a-b.html")).body, QByteArray("first"));
    EXPECT_EQ(get(QStringLiteral("a%2Db.html")).body, QByteArray("first"));
    EXPECT_EQ(get(QStringLiteral("data.bin")).body, binary);
    EXPECT_EQ(get(QString()).status, 200);
    // Objects that never arrive, or cannot, get the "not received" page.
    const HttpResponse missing = get(QStringLiteral("huge.bin"));
    EXPECT_EQ(missing.status, 200);
    EXPECT_FALSE(missing.sandboxed);
    EXPECT_THAT(missing.body.toStdString(), testing::HasSubstr("http-equiv=\"refresh\""));
    EXPECT_EQ(get(QStringLiteral("../../data.bin")).body, binary);

    // Repeated directories keep one record per object.
    send(dataGroup(6, 100, directory({}, "/index.html")));
    service_->updateObjectList();
    QStringList names;
    for (const TemplateRecord& row : service_->objectList())
        names << row[1].value;
    names.removeAll(QStringLiteral("huge.bin"));
    EXPECT_EQ(names, (QStringList{"index.html", "a_b.html", "data.bin", "empty.txt"}));
}

TEST_F(BwsTest, LinksAreRewrittenInEveryObjectServedAsHtml)
{
    const QByteArray page = "<a href='/news/x.php'><img src=\"/logo.png\">";
    const QByteArray below = "<a href='" + service_->requestPath().toLatin1() + "news/x.php'><img src=\"" +
                             service_->requestPath().toLatin1() + "logo.png\">";
    const struct {
        const char* name;
        const char* mime;
        HttpContentType served;
    } cases[] = {
        {"index.html", "", HttpContent::Html},     {"page.php", "", HttpContent::Html},
        {"index.shtml", "", HttpContent::Html},    {"news", "", HttpContent::Html},
        {"a.dat", "text/html", HttpContent::Html}, {"style.css", "", HttpContent::Css},
        {"app.js", "", HttpContent::JavaScript},   {"b.html", "text/css", HttpContent::Css},
        {"feed.xml", "", HttpContent::Xml},
    };
    QVector<Object> objects;
    quint16 transportId = 1;
    for (const auto& c : cases)
        objects.append({transportId++, c.name, c.mime, page});
    carousel(100, objects);
    for (const auto& c : cases) {
        const HttpResponse response = get(QString::fromLatin1(c.name));
        EXPECT_EQ(response.contentType, c.served) << c.name;
        EXPECT_EQ(response.body, c.served == HttpContent::Html ? below : page) << c.name;
    }
}

TEST_F(BwsTest, TheNewestVersionOfANameReplacesTheOlder)
{
    carousel(100, {{1, "index.html", "text/html", "i"}, {2, "page.html", "text/html", "old"}});
    EXPECT_EQ(get(QStringLiteral("page.html")).body, QByteArray("old"));
    carousel(101, {{1, "index.html", "text/html", "i"}, {7, "page.html", "text/html", "new"}});
    EXPECT_EQ(get(QStringLiteral("page.html")).body, QByteArray("new"));
    service_->updateObjectList();
    EXPECT_EQ(service_->objectList().size(), 2);
}

TEST_F(BwsTest, ObjectsBeyondTheDecoderSlotsAreRequestedWhenSlotsFree)
{
    QVector<Object> objects{{1, "index.html", "text/html", "i"}};
    for (quint16 id = 10; id < 10 + 120; ++id)
        objects.append({id, "f" + QByteArray::number(id) + ".txt", "text/plain", "body " + QByteArray::number(id)});
    carousel(100, objects);
    // Slots free as bodies complete; the later ones come with the next turn of the carousel.
    for (const Object& object : objects)
        send(dataGroup(4, object.transportId, object.body));
    for (quint16 id = 10; id < 10 + 120; ++id)
        EXPECT_EQ(get(QStringLiteral("f%1.txt").arg(id)).body, "body " + QByteArray::number(id)) << id;
}

} // namespace
