// The pages' theme command reaches the application's switch by value, not the one by folder name.
#include <QCoreApplication>
#include <QObject>
#include <gmock/gmock.h>

#include "services/theme_switch.h"

namespace {

using Theme = quint32;

/// The two theme switches of the application object, recording what reaches them.
class ThemeProbe : public QObject {
    Q_OBJECT
public:
    QStringList byName;
    QList<Theme> byValue;
public slots:
    void switchTheme(QString theme) { byName << theme; }
    void switchTheme(Theme theme) { byValue << theme; }
};

TEST(ThemeSwitch, TheNumberOfTheSettingsPageReachesTheSwitchByValue)
{
    ThemeProbe probe;
    for (const Theme theme : {Theme{1}, Theme{0}, Theme{1u << 24}})
        EXPECT_TRUE(ZTV::queueThemeSwitch(&probe, theme));
    EXPECT_TRUE(probe.byValue.isEmpty()) << "the switch runs later, in the application's thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.byValue, (QList<Theme>{1, 0, 1u << 24}));
    EXPECT_TRUE(probe.byName.isEmpty());

    QObject plain;
    EXPECT_FALSE(ZTV::queueThemeSwitch(&plain, 1));
    EXPECT_FALSE(ZTV::queueThemeSwitch(nullptr, 1));
}

} // namespace

#include "theme_switch_test.moc"
