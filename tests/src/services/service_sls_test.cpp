// The slideshow service fed with header-mode MOT objects: which slide is on show, and when.
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimeZone>
#include <gmock/gmock.h>

#include "common/http/http_request.h"
#include "mot_groups.h"
#include "services/sls/service_sls.h"
#include "ztv_resources.h"

namespace {

using test::dataGroup;
using test::putParameter;

constexpr int kImage = 2; // MOT content type of images
constexpr int kText = 1;

/// A MOT time (EN 301 234, 6.2.4.1) in the long form, with seconds.
QByteArray motTime(const QDateTime& when)
{
    const QDateTime utc = when.toUTC();
    const auto mjd = static_cast<quint32>(utc.date().toJulianDay() - 2400001);
    const int hours = utc.time().hour();
    QByteArray out;
    out += static_cast<char>(0x80 | ((mjd >> 10) & 0x7F));
    out += static_cast<char>((mjd >> 2) & 0xFF);
    out += static_cast<char>(((mjd & 3) << 6) | 0x08 | (hours >> 2));
    out += static_cast<char>(((hours & 3) << 6) | utc.time().minute());
    out += static_cast<char>(utc.time().second() << 2);
    out += '\0';
    return out;
}

struct Picture {
    quint16 transportId;
    QByteArray name;
    QByteArray body;
    QDateTime trigger = {};
    QDateTime expiry = {};
    int contentType = kImage;
};

class SlsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ztvInitResources(); }
    void SetUp() override
    {
        ZTV::ServiceInfo info;
        info.kind = ZTV::kKindDab;
        service_ = new ZTV::ServiceSLS(info);
        service_->addRef();
    }
    void TearDown() override { service_->release(); }

    void send(const Picture& picture)
    {
        QByteArray extension;
        putParameter(extension, 12, QByteArray(1, '\0') + picture.name); // ContentName, character set 0
        if (picture.trigger.isValid())
            putParameter(extension, 5, motTime(picture.trigger));
        if (picture.expiry.isValid())
            putParameter(extension, 9, motTime(picture.expiry));
        const QByteArray header =
            test::motHeaderCore(static_cast<quint32>(picture.body.size()), extension, picture.contentType, 1);
        for (const QByteArray& group :
             {dataGroup(3, picture.transportId, header), dataGroup(4, picture.transportId, picture.body)})
            service_->handlePacket(reinterpret_cast<const unsigned char*>(group.constData()),
                                   static_cast<int>(group.size()));
    }
    /// The slide's name under the service's path, as the page asks for it; empty before a slide.
    QString shown()
    {
        HttpRequest request;
        splitRequestTarget(service_->requestPath() + QStringLiteral("ajax?getImageUrl"), request);
        HttpResponse response;
        EXPECT_TRUE(service_->httpAjaxRequest(request, response));
        const QString url = QJsonDocument::fromJson(response.body).object()[QStringLiteral("imageUrl")].toString();
        return url.isEmpty() ? url : url.mid(service_->requestPath().size());
    }
    HttpResponse get(const QString& name)
    {
        HttpRequest request;
        splitRequestTarget(service_->requestPath() + name, request);
        HttpResponse response;
        service_->handle(request, response);
        return response;
    }

    ZTV::ServiceSLS* service_ = nullptr;
};

TEST_F(SlsTest, ASlideOfTheSameNameGetsAnotherUrlAndARepetitionChangesNothing)
{
    EXPECT_EQ(shown(), QString());
    send({1, "news.jpg", "first"});
    EXPECT_EQ(shown(), QStringLiteral("news.jpg"));
    send({2, "news.jpg", "second"});
    EXPECT_EQ(shown(), QStringLiteral("bfnews.jpg"));
    const HttpResponse image = get(QStringLiteral("bfnews.jpg"));
    EXPECT_EQ(image.body, QByteArray("second"));
    EXPECT_EQ(image.contentType, HttpContent::Jpeg);
    send({3, "news.jpg", "third"});
    EXPECT_EQ(shown(), QStringLiteral("news.jpg"));

    // The same object again: two data groups, two cycles, and no new slide.
    const int cycle = service_->httpRefreshCycle();
    send({3, "news.jpg", "third"});
    EXPECT_EQ(service_->httpRefreshCycle(), cycle + 2);
    EXPECT_EQ(shown(), QStringLiteral("news.jpg"));
    // Objects that are no images never show.
    send({4, "note.txt", "text", {}, {}, kText});
    EXPECT_EQ(shown(), QStringLiteral("news.jpg"));
}

TEST_F(SlsTest, ExpiredSlidesNeverShowAndTriggeredOnesWaitForTheirTime)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    send({1, "a.png", "a"});
    send({2, "old.png", "old", {}, now.addSecs(-60)});
    EXPECT_EQ(shown(), QStringLiteral("a.png"));
    send({3, "later.png", "later", now.addSecs(2)});
    EXPECT_EQ(shown(), QStringLiteral("a.png"));
    QThread::msleep(2100);
    EXPECT_EQ(shown(), QStringLiteral("later.png"));
    EXPECT_EQ(get(QStringLiteral("later.png")).contentType, HttpContent::Png);
    // A stale slide URL gets the page, not an image.
    EXPECT_EQ(get(QStringLiteral("a.png")).contentType, HttpContent::Html);
}

/// A picture of the format as Qt writes it.
QByteArray encoded(const char* format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST_F(SlsTest, APreviewIsAnsweredWithTheTypeOfItsOwnBytes)
{
    // One white pixel (GIF89a); Qt reads GIF but writes none, so its preview is made as PNG.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                         "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                         43);
    const struct {
        const char* name;
        QByteArray body;
        HttpContentType image;
        HttpContentType preview;
        QByteArray previewStart;
    } cases[] = {
        {"a.gif", gif, HttpContent::Gif, HttpContent::Png, "\x89PNG"},
        {"b.png", encoded("png"), HttpContent::Png, HttpContent::Png, "\x89PNG"},
        {"c.jpg", encoded("jpeg"), HttpContent::Jpeg, HttpContent::Jpeg, "\xFF\xD8\xFF"},
    };
    quint16 transportId = 1;
    for (const auto& c : cases) {
        send({transportId++, c.name, c.body});
        ASSERT_EQ(shown(), QString::fromLatin1(c.name));
        const HttpResponse image = get(QString::fromLatin1(c.name));
        EXPECT_EQ(image.contentType, c.image) << c.name;
        EXPECT_EQ(image.body, c.body) << c.name;
        const HttpResponse preview = get(QStringLiteral("?preview"));
        EXPECT_EQ(preview.contentType, c.preview) << c.name;
        EXPECT_TRUE(preview.body.startsWith(c.previewStart)) << c.name;
        EXPECT_EQ(QImage::fromData(preview.body).size(), QSize(160, 120)) << c.name;
    }
}

} // namespace
