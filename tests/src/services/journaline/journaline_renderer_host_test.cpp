// The Journaline service's renderer and cache, fed with the data groups of the demo recording 11D.

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/storage/journaline_cache.h"
#include "services/journaline/journaline_renderer_host.h"
#include "support/journaline_writer.h"
#include "upland_news.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using ZTV::JournalineRendererHost;

class JournalineHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("style"));
        folder = JournalineRendererHost::cacheFolder(dir.path(), QStringLiteral("e0.c0de"));
    }

    JournalineRendererHost::Setup setup() const
    {
        JournalineRendererHost::Setup s;
        s.pageRoot = QStringLiteral("/journaline-1/");
        s.styleRoot = dir.path() + QStringLiteral("/style");
        return s;
    }

    void start(JournalineRendererHost& host) const
    {
        ASSERT_EQ(host.start(setup()), JournalineRendererHost::Start::Ready);
    }

    static void feed(JournalineRendererHost& host, const std::vector<jservice::Bytes>& groups)
    {
        for (const jservice::Bytes& group : groups) {
            QString text;
            EXPECT_EQ(host.processDataGroup(group.data(), static_cast<int>(group.size()), &text),
                      JournalineRendererHost::Intake::Accepted)
                << text.toStdString();
        }
    }

    static std::string page(JournalineRendererHost& host, const QString& path, QString* type = nullptr)
    {
        const JournalineRendererHost::Reply reply =
            host.request(QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        if (type)
            *type = reply.type;
        return reply.result > 0 ? reply.body.toStdString() : std::string();
    }

    // Every object of the service, with its title, texts, cells and menu links, is on its page.
    static void expectEveryObject(JournalineRendererHost& host, const nlohmann::json& objects)
    {
        for (const nlohmann::json& object : objects) {
            const int id = object["id"].get<int>();
            SCOPED_TRACE(id);
            QString type;
            const std::string body = page(host, QStringLiteral("/%1.html").arg(id), &type);
            EXPECT_EQ(type, QStringLiteral("text/html"));
            EXPECT_THAT(body, HasSubstr(jservice::pageText(object["title"].get<std::string>())));
            EXPECT_THAT(body, Not(HasSubstr("Object currently not available")));
            if (object.contains("text")) {
                EXPECT_THAT(body, HasSubstr(jservice::pageText(object["text"].get<std::string>())));
            }
            for (const auto& row : object.value("rows", nlohmann::json::array()))
                for (const auto& cell : row)
                    EXPECT_THAT(body, HasSubstr(jservice::pageText(cell.get<std::string>())));
            for (const auto& link : object.value("links", nlohmann::json::array())) {
                EXPECT_THAT(body, HasSubstr(jservice::pageText(link["text"].get<std::string>())));
                EXPECT_THAT(body, HasSubstr("/journaline-1/" + std::to_string(link["id"].get<int>()) + ".html"));
            }
        }
    }

    QByteArray cacheBytes() const
    {
        QFile file(folder + QStringLiteral("last.ztv"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(JournalineHostTest, BothServicesOfTheRecordingShowEveryObject)
{
    for (const char* label : {"Upland News", "Upland Wire"}) {
        SCOPED_TRACE(label);
        const jservice::Broadcast& broadcast = jservice::journalineBroadcast(label);
        ASSERT_GT(broadcast.groups.size(), 0U);
        JournalineRendererHost host;
        start(host);
        feed(host, broadcast.groups);
        expectEveryObject(host, broadcast.objects);
        EXPECT_THAT(page(host, QStringLiteral("/")), HasSubstr(jservice::pageText(label)));
    }
}

TEST_F(JournalineHostTest, TemplateInstructionsShowWhereThePageMarksThem)
{
    JournalineRendererHost host;
    JournalineRendererHost::Setup s = setup();
    s.showTemplateInstructions = true;
    ASSERT_EQ(host.start(s), JournalineRendererHost::Start::Ready);
    feed(host, jservice::journalineBroadcast("Upland News").groups);
    const std::string body = page(host, QStringLiteral("/0.html"));
    const std::size_t table = body.find("<center><table class='template-instructions'>");
    ASSERT_NE(table, std::string::npos) << body;
    EXPECT_GT(table, body.find("<body"));
    EXPECT_THAT(body, HasSubstr("<tr><th>OBJECT_ID</th><td>:</td><td>0</td></tr>"));
    EXPECT_THAT(body, Not(HasSubstr("TEMPLATE_INSTRUCTIONS -->")));
    EXPECT_THAT(page(host, QStringLiteral("/statistics")), HasSubstr("<table class='template-instructions'>"));
}

TEST_F(JournalineHostTest, ARestartHasTheNewsFromTheCacheWithoutData)
{
    const jservice::Broadcast& broadcast = jservice::journalineBroadcast("Upland News");
    {
        JournalineRendererHost host;
        start(host);
        EXPECT_FALSE(host.restoreCache(folder));
        feed(host, broadcast.groups);
        EXPECT_TRUE(host.saveCache(folder));
    }
    EXPECT_FALSE(cacheBytes().isEmpty());
    JournalineRendererHost restarted;
    start(restarted);
    EXPECT_TRUE(restarted.restoreCache(folder));
    expectEveryObject(restarted, broadcast.objects);
}

TEST_F(JournalineHostTest, AThousandSmallObjectsAllComeBackFromTheCache)
{
    auto stored = [](JournalineRendererHost& host) {
        const std::string page = JournalineHostTest::page(host, QStringLiteral("/statistics"));
        const std::string label = "Stored</td><td class=\"nj_statistics_value\">";
        const std::size_t at = page.find(label);
        return at == std::string::npos ? -1 : std::atoi(page.c_str() + at + label.size());
    };
    int before = 0;
    {
        JournalineRendererHost host;
        start(host);
        feed(host, jservice::journalineBroadcast("Upland News").groups);
        std::vector<jservice::Bytes> small;
        for (int id = 1000; id < 2000; ++id) {
            jtest::Bytes body{0x01};
            jtest::append(body, "Object " + std::to_string(id) + std::string(40, '.'));
            small.push_back(jtest::objectGroup(jtest::object(static_cast<std::uint16_t>(id), jtest::kTitleOnly, body)));
        }
        feed(host, small);
        before = stored(host);
        ASSERT_TRUE(host.saveCache(folder));
    }
    EXPECT_EQ(before, 1006);
    JournalineRendererHost restarted;
    start(restarted);
    EXPECT_TRUE(restarted.restoreCache(folder));
    EXPECT_EQ(stored(restarted), before);
    EXPECT_THAT(page(restarted, QStringLiteral("/1999.html")), HasSubstr("Object 1999"));
}

TEST_F(JournalineHostTest, ACacheThatCouldNotBeReadIsNeverOverwritten)
{
    const jservice::Broadcast& broadcast = jservice::journalineBroadcast("Upland News");
    {
        JournalineRendererHost host;
        start(host);
        feed(host, broadcast.groups);
        ASSERT_TRUE(host.saveCache(folder));
    }
    const QByteArray good = cacheBytes();

    // Without a renderer nothing is read and nothing is written.
    JournalineRendererHost unstarted;
    EXPECT_FALSE(unstarted.restoreCache(folder));
    EXPECT_FALSE(unstarted.saveCache(folder));
    EXPECT_EQ(cacheBytes(), good);

    // A cache whose header is valid but whose objects cannot be restored stays as it is until new data
    // has arrived.
    ASSERT_TRUE(ZTV::JournalineCache(folder, QStringLiteral("last.ztv")).write(QByteArray("\x01", 1)));
    const QByteArray unreadable = cacheBytes();
    {
        JournalineRendererHost host;
        start(host);
        EXPECT_FALSE(host.restoreCache(folder));
        EXPECT_FALSE(host.saveCache(folder));
        EXPECT_EQ(cacheBytes(), unreadable);
        feed(host, {broadcast.groups.front()});
        EXPECT_TRUE(host.saveCache(folder));
    }
    EXPECT_NE(cacheBytes(), unreadable);
}

TEST_F(JournalineHostTest, DataGroupsAreSortedByWhatTheDecoderSaid)
{
    JournalineRendererHost host;
    QString text;
    const jtest::Bytes group = jtest::demoObjects().front();
    EXPECT_EQ(host.processDataGroup(group.data(), static_cast<int>(group.size()), &text),
              JournalineRendererHost::Intake::NoRenderer);
    start(host);
    EXPECT_EQ(host.processDataGroup(group.data(), static_cast<int>(group.size()), &text),
              JournalineRendererHost::Intake::Accepted);
    EXPECT_TRUE(text.isEmpty());

    jtest::Bytes damaged = group;
    damaged.back() ^= 1;
    EXPECT_EQ(host.processDataGroup(damaged.data(), static_cast<int>(damaged.size()), &text),
              JournalineRendererHost::Intake::Failed);
    EXPECT_THAT(text.toStdString(), HasSubstr("unable to process datagroup"));

    // A table of contents that does not start with its 'T' is management data the decoder cannot use.
    const jtest::Bytes management = jtest::dataGroup(6, jtest::bytes({'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}));
    EXPECT_EQ(host.processDataGroup(management.data(), static_cast<int>(management.size()), &text),
              JournalineRendererHost::Intake::ManagementFailure);
}

TEST_F(JournalineHostTest, HostileRequestsAreRefused)
{
    JournalineRendererHost host;
    start(host);
    feed(host, jservice::journalineBroadcast("Upland News").groups);
    QFile secret(dir.path() + QStringLiteral("/secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("top-secret-content");
    secret.close();

    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/.jourc/./secret.txt", "/..%5csecret.txt",
                             "/%2e%2e%2fsecret.txt", "/x%00/../../secret.txt", "/jourc/../../secret.txt"}) {
        SCOPED_TRACE(path);
        EXPECT_THAT(page(host, QString::fromLatin1(path)), Not(HasSubstr("top-secret-content")));
    }
    for (const char* raw : {"POST /0.html HTTP/1.1\r\n\r\n", "GET /0.html", "", "GET\r\n\r\n"}) {
        SCOPED_TRACE(raw);
        EXPECT_LE(host.request(QString::fromLatin1(raw)).result, 0);
    }
    EXPECT_THAT(page(host, QStringLiteral("/0.html")), HasSubstr("Upland News"));
}

} // namespace
