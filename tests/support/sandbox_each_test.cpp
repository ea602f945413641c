#include <gtest/gtest.h>
#include <memory>

#include "support/sandbox.h"

namespace test {

namespace {

class SandboxPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& /*test*/) override { sandbox_ = std::make_unique<Sandbox>(); }
    void OnTestEnd(const testing::TestInfo& /*test*/) override { sandbox_.reset(); }

    std::unique_ptr<Sandbox> sandbox_;
};

} // namespace

void sandboxEachTest()
{
    // The listeners take ownership.
    testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<SandboxPerTest>().release());
}

} // namespace test
