#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <gmock/gmock.h>

#include "common/http/http_request.h"
#include "common/settings/settings.h"
#include "receiver/dab_model.h"
#include "services/service_manager.h"
#include "ztv_resources.h"

namespace test {

/// A service manager without stick and server port of its own, fed with ensembles as the database pass is.
class ServiceManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ztvInitResources(); }
    void SetUp() override
    {
        // Each test starts from an empty store: sort order and favourites are kept there.
        QSettings().clear();
        settings_ = ZTV::Settings::instance();
        settings_->parseCommandLine(
            {QStringLiteral("zentavio"), QStringLiteral("-o"), QStringLiteral("USB_RECEPTION"), QStringLiteral("OFF")});
        manager_ = ZTV::ServiceManager::instance();
        ASSERT_TRUE(manager_->init());
    }
    void TearDown() override
    {
        ZTV::ServiceManager::destroyInstance();
        ZTV::Settings::destroyInstance();
    }

    /// Runs one ajax request with the query and returns the parsed answer.
    QJsonObject ajax(const QString& query, bool* handled = nullptr)
    {
        HttpRequest request;
        splitRequestTarget(QStringLiteral("/ajax?") + query, request);
        HttpResponse response;
        const bool answered = manager_->httpAjaxRequest(request, response);
        if (handled)
            *handled = answered;
        return QJsonDocument::fromJson(response.body).object();
    }
    QJsonArray services() { return ajax(QStringLiteral("getServiceList"))[QStringLiteral("services")].toArray(); }

    ZTV::Settings* settings_ = nullptr;
    ZTV::ServiceManager* manager_ = nullptr;
};

ZTV::ServiceComponent audioComponent(int serviceId, int subChId, int bitrate, bool dabPlus, int scIdS = 0);
ZTV::ServiceComponent packetComponent(int serviceId, int subChId, int address, int type, int scIdS = 0);
ZTV::UserApplication application(int type, int packetAddress = 0);
ZTV::EnsembleService service(int serviceId, const QString& label, const ZTV::ServiceComponent& primary);
ZTV::Ensemble ensemble(int key, int ensembleId, const QString& label, const QVector<ZTV::EnsembleService>& services);

} // namespace test
