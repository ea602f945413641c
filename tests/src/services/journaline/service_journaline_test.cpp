// The Journaline service as the service layer creates it: data groups of the demo recording 11D in,
// pages under its request path out, and its objects kept in its cache file across runs.

#include <gmock/gmock.h>

#include <QFile>
#include <atomic>
#include <thread>

#include "common/settings/settings.h"
#include "services/journaline/service_journaline.h"
#include "support/journaline_writer.h"
#include "support/sandbox.h"
#include "upland_news.h"
#include "ztv_resources.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using ZTV::ServiceJournaline;

/// A service that releases its reference when the test is done with it.
struct Held {
    ServiceJournaline* service;
    ~Held()
    {
        if (service)
            service->release(1);
    }
    ServiceJournaline* operator->() const { return service; }
};

class ServiceJournalineTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ztvInitResources(); }
    // The settings take the data folder from the test's own HOME.
    void SetUp() override { ZTV::Settings::instance(); }
    void TearDown() override { ZTV::Settings::destroyInstance(); }

    static Held create(const QString& label = QStringLiteral("Upland News"))
    {
        ZTV::ServiceInfo info;
        info.kind = ZTV::kKindDab;
        info.serviceId = ZTV::makeServiceId(3, 1, 0, 1);
        info.ensembleId = 0x11D;
        info.serviceIdentifier = 0xC1A1;
        info.countryId = 0xE0;
        info.streamId = 31;
        info.shortId = 2;
        info.packetId = 1000;
        info.packetMode = true;
        info.applicationType = ZTV::kAppJournaline;
        info.label = label;
        auto* service = new ServiceJournaline(info);
        service->addRef();
        return {service};
    }

    static void feed(ServiceJournaline* service, const std::vector<jservice::Bytes>& groups)
    {
        for (const jservice::Bytes& group : groups)
            service->newPacket(group.data(), static_cast<int>(group.size()));
    }

    struct Answer {
        bool handled = false;
        HttpResponse response;
        std::string text() const { return response.body.toStdString(); }
    };

    static Answer get(ServiceJournaline* service, const QString& name, bool ajax = false)
    {
        HttpRequest request;
        const QString target = service->requestPath() + name;
        request.raw = QStringLiteral("GET ") + target + QStringLiteral(" HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n");
        request.method = HttpRequest::Get;
        splitRequestTarget(target, request);
        Answer answer;
        answer.handled =
            ajax ? service->httpAjaxRequest(request, answer.response) : service->handle(request, answer.response);
        return answer;
    }

    static QString cacheFile()
    {
        return test::homePath().string().c_str() + QStringLiteral("/.ztv/cache/journaline/e0.c1a1/last.ztv");
    }
};

TEST_F(ServiceJournalineTest, AnswersItsPagesUnderItsRequestPath)
{
    QFile::remove(cacheFile());
    const Held service = create();
    EXPECT_THAT(service->requestPath().toStdString(), testing::MatchesRegex("/journaline-[0-9]+/"));
    EXPECT_FALSE(service->isReceiving());
    EXPECT_THAT(get(service.service, QStringLiteral("0.html")).text(),
                HasSubstr("Waiting for a Journaline configuration"));

    const int cycle = service->httpRefreshCycle();
    const jservice::Broadcast& broadcast = jservice::journalineBroadcast("Upland News");
    feed(service.service, broadcast.groups);
    EXPECT_TRUE(service->isReceiving());
    EXPECT_EQ(service->httpRefreshCycle(), cycle + static_cast<int>(broadcast.groups.size()));

    std::vector<int> calls;
    QObject::connect(service.service, &ZTV::ServiceProvider::serviceCall,
                     [&calls](unsigned char shortId) { calls.push_back(shortId); });
    const Answer menu = get(service.service, QStringLiteral("0.html"));
    ASSERT_TRUE(menu.handled);
    EXPECT_EQ(menu.response.status, 200);
    EXPECT_EQ(menu.response.contentType, HttpContent::Html);
    EXPECT_THAT(menu.text(), HasSubstr("Footbridge reopens"));
    EXPECT_THAT(menu.text(), HasSubstr((service->requestPath() + QStringLiteral("257.html")).toStdString()));
    EXPECT_EQ(calls, std::vector<int>{2});

    for (const nlohmann::json& object : broadcast.objects) {
        const Answer page = get(service.service, QString::number(object["id"].get<int>()) + QStringLiteral(".html"));
        EXPECT_THAT(page.text(), HasSubstr(jservice::pageText(object["title"].get<std::string>())));
    }

    // The ajax path answers JSON whatever the renderer says; so does the version query of a page.
    const Answer version = get(service.service, QStringLiteral("ajax?getVersion=999"), true);
    ASSERT_TRUE(version.handled);
    EXPECT_EQ(version.response.contentType, HttpContent::Json);
    EXPECT_EQ(version.text(), "{\"success\":false}");
    const Answer css = get(service.service, QStringLiteral("jourc/css/journaline.css"), true);
    ASSERT_TRUE(css.handled);
    EXPECT_EQ(css.response.contentType, HttpContent::Json);
    EXPECT_EQ(get(service.service, QStringLiteral("css/journaline.css")).response.contentType, HttpContent::Css);
    EXPECT_EQ(calls.size(), broadcast.objects.size() + 1);

    // The preview never reaches the renderer.
    const Answer preview = get(service.service, QStringLiteral("?preview"));
    ASSERT_TRUE(preview.handled);
    EXPECT_EQ(preview.response.contentType, HttpContent::Png);
    EXPECT_TRUE(preview.response.body.startsWith("\x89PNG"));
    EXPECT_FALSE(get(service.service, QStringLiteral("jourc/img/missing.png")).handled);
}

TEST_F(ServiceJournalineTest, ARestartHasTheNewsFromItsCacheWithoutNewData)
{
    const jservice::Broadcast& broadcast = jservice::journalineBroadcast("Upland News");
    {
        const Held first = create();
        feed(first.service, broadcast.groups);
    }
    ASSERT_TRUE(QFile::exists(cacheFile()));

    const Held second = create();
    EXPECT_TRUE(second->isReceiving());
    for (const nlohmann::json& object : broadcast.objects) {
        const Answer page = get(second.service, QString::number(object["id"].get<int>()) + QStringLiteral(".html"));
        EXPECT_THAT(page.text(), HasSubstr(jservice::pageText(object["title"].get<std::string>())));
        EXPECT_THAT(page.text(), Not(HasSubstr("Object currently not available")));
    }
}

TEST_F(ServiceJournalineTest, ImagesOfObjectsKeepOnlyImageTypes)
{
    using namespace jtest;
    const Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0xFF, 0xD9};
    Bytes picture{0x03, 0x00, static_cast<std::uint8_t>(jpeg.size()), 4, 'j', 'p', 'e', 'g'};
    append(picture, jpeg);
    const Bytes script{0x03, 0x00, 6, 3, 's', 'v', 'g', '<', 's', 'v', 'g', '>', '!'};
    Bytes body = plainBody(bytes({'P', 'i', 'c'}), bytes({'x'}));
    append(body, section(0xC0, picture));
    append(body, section(0xC0, script));
    const Held service = create();
    feed(service.service, {objectGroup(object(6, 2, body))});
    EXPECT_THAT(get(service.service, QStringLiteral("6.html")).text(), HasSubstr("6-1.jpeg"));

    const Answer image = get(service.service, QStringLiteral("6-1.jpeg"));
    ASSERT_TRUE(image.handled);
    EXPECT_EQ(image.response.contentType, HttpContent::Jpeg);
    EXPECT_EQ(image.response.body,
              QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<int>(jpeg.size())));
    const Answer foreign = get(service.service, QStringLiteral("6-2.svg"));
    ASSERT_TRUE(foreign.handled);
    EXPECT_EQ(foreign.response.contentType, HttpContent::Pdf);
    EXPECT_EQ(foreign.response.body, "<svg>!");
}

TEST_F(ServiceJournalineTest, TwoServicesFedAndAskedAtOnceEachKeepTheirOwnPages)
{
    QFile::remove(cacheFile());
    const Held news = create(QStringLiteral("Upland News"));
    const Held wire = create(QStringLiteral("Upland Wire"));
    const jservice::Broadcast& newsGroups = jservice::journalineBroadcast("Upland News");
    const jservice::Broadcast& wireGroups = jservice::journalineBroadcast("Upland Wire");
    feed(news.service, newsGroups.groups);
    feed(wire.service, wireGroups.groups);

    // The stick thread keeps feeding while two HTTP threads ask both services for their menus.
    std::atomic<bool> running{true};
    std::atomic<int> wrong{0};
    std::thread stick([&] {
        while (running) {
            feed(news.service, {newsGroups.groups.front()});
            feed(wire.service, {wireGroups.groups.front()});
        }
    });
    std::vector<std::thread> clients;
    for (int i = 0; i < 2; ++i)
        clients.emplace_back([&] {
            for (int n = 0; n < 40; ++n) {
                if (get(news.service, QStringLiteral("0.html")).text().find("Footbridge reopens") == std::string::npos)
                    ++wrong;
                if (get(wire.service, QStringLiteral("0.html")).text().find("Road report") == std::string::npos)
                    ++wrong;
            }
        });
    for (std::thread& client : clients)
        client.join();
    running = false;
    stick.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
