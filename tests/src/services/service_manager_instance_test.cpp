// The service manager's singleton: one object, and a note in the log for every further request.
#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "services/service_manager.h"
#include "support/sandbox.h"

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

} // namespace
