#include <QApplication>
#include <array>
#include <gmock/gmock.h>

#include "support/sandbox.h"

int main(int argc, char** argv)
{
    const test::Sandbox sandbox;
    testing::InitGoogleMock(&argc, argv);

    // Chosen by argument, so that programs started by a test do not inherit the platform.
    char option[] = "-platform";
    char platform[] = "offscreen";
    std::array<char*, 4> arguments{argv[0], option, platform, nullptr};
    int count = 3;
    const QApplication application(count, arguments.data());
    QApplication::setOrganizationName(QStringLiteral("Quorvane PTX"));
    QApplication::setApplicationName(QStringLiteral("Zentavio"));
    return RUN_ALL_TESTS();
}
