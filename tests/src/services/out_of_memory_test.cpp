// The service manager when its memory cannot be had: a failing non-throwing allocation of one size.
#include <gmock/gmock.h>

#include <atomic>
#include <new>

#include "common/http/http_server.h"
#include "common/settings/settings.h"
#include "services/service_manager.h"

namespace {

std::atomic<std::size_t> failingSize{0};

} // namespace

// Allocations of the armed size fail once; all others go through the ordinary allocator, so that the
// ordinary delete frees them.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    std::size_t armed = size;
    if (size != 0 && failingSize.compare_exchange_strong(armed, 0))
        return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

TEST(ServiceManagerOutOfMemory, GivesNoServiceManagerOrOneThatCannotStart)
{
    ZTV::Settings* settings = ZTV::Settings::instance();
    settings->parseCommandLine(
        {QStringLiteral("zentavio"), QStringLiteral("-o"), QStringLiteral("USB_RECEPTION"), QStringLiteral("OFF")});

    failingSize.store(sizeof(ZTV::ServiceManager));
    EXPECT_EQ(ZTV::ServiceManager::instance(), nullptr);
    EXPECT_EQ(ZTV::ServiceManager::global(), nullptr);

    // Without its server, the service manager exists but its start-up fails.
    failingSize.store(sizeof(ZTV::HttpServer));
    ZTV::ServiceManager* manager = ZTV::ServiceManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->httpServer(), nullptr);
    EXPECT_FALSE(manager->init());
    ZTV::ServiceManager::destroyInstance();

    failingSize.store(0);
    manager = ZTV::ServiceManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(manager->httpServer(), nullptr);
    ZTV::ServiceManager::destroyInstance();
    ZTV::Settings::destroyInstance();
}

} // namespace
