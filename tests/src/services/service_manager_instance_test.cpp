// The service manager's singleton, and what the service layer's log entries say about their origin.
#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

#include <memory>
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

/// A logger that writes to a file of the test's HOME, and the settings of a program without a stick. The
/// test reads the log once it has ended the service manager; the fixture ends the rest.
class ServiceManagerLog : public testing::Test {
protected:
    ServiceManagerLog()
    {
        const QString folder = QString::fromStdString((test::homePath() / "log").string());
        QDir().mkpath(folder);
        QFile(folder + QStringLiteral("/log.it")).open(QIODevice::WriteOnly);
        logger_ = std::make_unique<Logger>(folder);
        Logger::setGlobal(logger_.get());
        ZTV::Settings::instance()->parseCommandLine(
            {QStringLiteral("zentavio"), QStringLiteral("-o"), QStringLiteral("USB_RECEPTION"), QStringLiteral("OFF")});
    }
    ~ServiceManagerLog() override
    {
        ZTV::Settings::destroyInstance();
        Logger::setGlobal(nullptr);
    }

    QString log() const
    {
        QFile file(logger_->fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::unique_ptr<Logger> logger_;
};

TEST_F(ServiceManagerLog, ASecondInstanceCallLogsAndGivesTheSameObject)
{
    ZTV::ServiceManager* first = ZTV::ServiceManager::instance();
    ZTV::ServiceManager* second = ZTV::ServiceManager::instance();
    ZTV::ServiceManager::destroyInstance();
    ZTV::ServiceManager::destroyInstance();

    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    const QString log = ServiceManagerLog::log();
    EXPECT_EQ(log.count(QStringLiteral("ServiceManager::instance() -> already instantiated!")), 1);
    EXPECT_EQ(log.count(QStringLiteral("trying to destroy non-existing object!")), 1);
}

TEST_F(ServiceManagerLog, EntriesNameTheLineThatWroteThem)
{
    ztvInitResources();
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

    const QString log = ServiceManagerLog::log();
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
