// The service manager's singleton, and what the service layer's log entries say about their origin.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gmock/gmock.h>

#include <fstream>
#include <string>

#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "services/bws/service_bws.h"
#include "services/service_manager.h"
#include "services/sls/service_sls.h"
#include "support/files.h"
#include "support/log_source.h"
#include "support/sandbox.h"
#include "ztv_resources.h"

namespace {

TEST(ServiceManagerInstance, ASecondCallLogsAndGivesTheSameObject)
{
    const QString folder = QString::fromStdString((test::homePath() / "instance-log").string());
    QDir().mkpath(folder);
    QFile(folder + QStringLiteral("/log.it")).open(QIODevice::WriteOnly);
    Logger logger(folder);
    Logger::setGlobal(&logger);
    ZTV::Settings* settings = ZTV::Settings::instance();
    settings->parseCommandLine(
        {QStringLiteral("zentavio"), QStringLiteral("-o"), QStringLiteral("USB_RECEPTION"), QStringLiteral("OFF")});

    ZTV::ServiceManager* first = ZTV::ServiceManager::instance();
    ZTV::ServiceManager* second = ZTV::ServiceManager::instance();
    ZTV::ServiceManager::destroyInstance();
    ZTV::ServiceManager::destroyInstance();
    ZTV::Settings::destroyInstance();
    Logger::setGlobal(nullptr);

    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    QFile file(logger.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_EQ(log.count(QStringLiteral("ServiceManager::instance() -> already instantiated!")), 1);
    EXPECT_EQ(log.count(QStringLiteral("trying to destroy non-existing object!")), 1);
}

TEST(ServiceLogs, EntriesNameTheLineThatWroteThem)
{
    ztvInitResources();
    const QString folder = QString::fromStdString((test::homePath() / "service-log").string());
    QDir().mkpath(folder);
    QFile(folder + QStringLiteral("/log.it")).open(QIODevice::WriteOnly);
    Logger logger(folder);
    Logger::setGlobal(&logger);
    ZTV::Settings* settings = ZTV::Settings::instance();
    settings->parseCommandLine(
        {QStringLiteral("zentavio"), QStringLiteral("-o"), QStringLiteral("USB_RECEPTION"), QStringLiteral("OFF")});
    ZTV::ServiceManager* manager = ZTV::ServiceManager::instance();
    EXPECT_TRUE(manager->init());
    for (const bool slideshow : {true, false}) {
        ZTV::ServiceInfo info;
        info.kind = ZTV::kKindDab;
        ZTV::ServiceProvider* service =
            slideshow ? static_cast<ZTV::ServiceProvider*>(new ZTV::ServiceSLS(info)) : new ZTV::ServiceBWS(info);
        service->addRef();
        service->release();
    }
    ZTV::ServiceManager::destroyInstance();
    ZTV::Settings::destroyInstance();
    Logger::setGlobal(nullptr);

    QFile file(logger.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    // One entry of each helper: the service manager's, the service base class's, the MOT and the slideshow
    // service's.
    const std::pair<const char*, const char*> entries[] = {
        {"ServiceManager::cleanUpServiceList() -> cleaning up service list", "logManager(LogDetail"},
        {"ServiceProvider::init()[", "logBase(LogNone, QStringLiteral(\"ServiceProvider::init()["},
        {"ServiceSLS::ServiceSLS()", "logSls(LogNone, QStringLiteral(\"ServiceSLS::ServiceSLS()\"))"},
        {"ServiceMOT::ServiceMOT()", "logMot(LogNone, QStringLiteral(\"ServiceMOT::ServiceMOT()\"))"},
    };
    for (const auto& [text, call] : entries)
        EXPECT_THAT(test::loggedSourceLine(log, QString::fromLatin1(text)), testing::HasSubstr(call)) << text;
}

} // namespace
