#include <gmock/gmock.h>

#include "common/http/http_request_handler.h"
#include "ztv_resources.h"

namespace {

/// Refuses everything itself and tells when it is deleted.
class Refusing : public ZTV::HttpRequestHandler {
public:
    explicit Refusing(bool* deleted = nullptr) : deleted_(deleted) { setRequestPath(QStringLiteral("/svc-2/")); }
    ~Refusing() override
    {
        if (deleted_)
            *deleted_ = true;
    }

private:
    bool* deleted_;
};

HttpRequest request(const QString& path, std::initializer_list<QString> keys)
{
    HttpRequest r;
    r.path = path;
    for (const QString& key : keys)
        r.parameters.insert(key, QString());
    return r;
}

TEST(RequestHandler, TheLastReleaseDeletes)
{
    bool deleted = false;
    auto* handler = new Refusing(&deleted);
    handler->addRef();
    handler->addRef();
    handler->release(1);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(handler->referenceCount(), 1);
    handler->release(1);
    EXPECT_TRUE(deleted);
}

TEST(RequestHandler, AnswersTheRefreshCycleAndPreviewsItself)
{
    ztvInitResources();
    Refusing handler;
    handler.increaseRefreshCycle();
    HttpResponse response;
    EXPECT_TRUE(
        handler.handleAjax(request(QStringLiteral("/svc-2/"), {QStringLiteral("getHttpRefreshCycle")}), response));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{\"success\":true,\"httpRefreshCycle\":1}");
    EXPECT_FALSE(
        handler.handleAjax(request(QStringLiteral("/other/"), {QStringLiteral("getHttpRefreshCycle")}), response));
    EXPECT_FALSE(handler.handleAjax(request(QStringLiteral("/svc-2/"), {QStringLiteral("x")}), response));

    for (int i = 0; i < 2; ++i) {
        HttpResponse preview;
        EXPECT_TRUE(handler.handleFile(request(QStringLiteral("/svc-2/"), {QStringLiteral("preview")}), preview));
        EXPECT_EQ(preview.status, 200);
        EXPECT_EQ(preview.contentType, HttpContent::Png);
        EXPECT_TRUE(preview.body.startsWith("\x89PNG"));
    }
    ZTV::HttpRequestHandler everywhere;
    HttpResponse none;
    EXPECT_FALSE(everywhere.handleFile(request(QStringLiteral("/"), {QStringLiteral("preview")}), none));
    EXPECT_FALSE(everywhere.handleFile(request(QStringLiteral("/audio-1/"), {QStringLiteral("preview")}), none));
    EXPECT_TRUE(everywhere.handleFile(request(QStringLiteral("/BWS-1/"), {QStringLiteral("preview")}), none));
    EXPECT_FALSE(handler.handleFile(request(QStringLiteral("/svc-2/"), {}), none));
}

} // namespace
