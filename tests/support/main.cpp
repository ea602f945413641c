#include <gmock/gmock.h>

#include "support/sandbox.h"

int main(int argc, char** argv)
{
    const test::Sandbox sandbox;
    testing::InitGoogleMock(&argc, argv);
    test::sandboxEachTest();
    return RUN_ALL_TESTS();
}
