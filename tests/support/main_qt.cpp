#include <QApplication>
#include <QDir>
#include <QSettings>
#include <array>
#include <gmock/gmock.h>
#include <memory>

#include "support/sandbox.h"

namespace {

/// Qt fixes the folder of the settings store when it first opens one; each test's store moves with
/// its sandbox's HOME, so that what one test stores is not what the next one finds.
class SettingsStorePerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& /*test*/) override
    {
        const QString folder = QDir::homePath() + QStringLiteral("/.config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const test::Sandbox sandbox;
    testing::InitGoogleMock(&argc, argv);
    test::sandboxEachTest();
    // The listeners take ownership; this one runs after the sandbox has moved HOME.
    testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<SettingsStorePerTest>().release());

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
