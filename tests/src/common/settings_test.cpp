#include "common/log/logger.h"
#include "common/settings/command_line_args.h"
#include "common/settings/settings.h"

#include "support/files.h"
#include "support/log_source.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

using namespace ZTV;

namespace {

QString home()
{
    return QString::fromStdString(test::homePath().string());
}

void writeText(const QString& path, const QByteArray& text)
{
    test::writeFile(path.toStdString(), test::Bytes(text.begin(), text.end()));
}

/// Moves the file's modification time, as an edit would.
void touch(const QString& path, int seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
}

/// A settings object with a log file that the test reads.
class SettingsTest : public testing::Test {
protected:
    SettingsTest()
    {
        writeText(home() + QStringLiteral("/.ztv/log.it"), QByteArray());
        logger_ = std::make_unique<Logger>(home() + QStringLiteral("/.ztv"));
        Logger::setGlobal(logger_.get());
        settings_ = std::make_unique<Settings>();
        settings_->setProgramFolder(home() + QStringLiteral("/program"));
    }
    ~SettingsTest() override { Logger::setGlobal(nullptr); }

    QString log() const
    {
        QFile file(logger_->fileName());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    std::unique_ptr<Logger> logger_;
    std::unique_ptr<Settings> settings_;
};

struct RecordingListener : Settings::Listener {
    void settingsChanged(const QVector<int>& ids) override { calls.append(ids); }
    QVector<QVector<int>> calls;
};

TEST_F(SettingsTest, DefaultsAndOptionValues)
{
    EXPECT_EQ(settings_->homePath(), home() + QStringLiteral("/.ztv"));
    EXPECT_TRUE(settings_->styleRoot().endsWith(QStringLiteral("/style/")));
    EXPECT_EQ(settings_->recordingDirectory(), home() + QStringLiteral("/Music/Zentavio/"));
    EXPECT_TRUE(QDir(settings_->recordingDirectory()).exists());
    EXPECT_EQ(settings_->recordingFormat(AudioDabPlus), 2);
    EXPECT_EQ(settings_->recordingFormat(AudioDrm), 1);
    EXPECT_EQ(settings_->httpRefreshTime(), 1000);
    EXPECT_EQ(settings_->serverPort(), -1);
    const int expected[] = {0, 1, 1, 1, 0, 1, 0, 1, 1};
    for (int id = 0; id < 9; ++id)
        EXPECT_EQ(settings_->isOptionEnabled(id), expected[id]) << id;
    EXPECT_EQ(settings_->isOptionEnabled(9), 0);
    EXPECT_EQ(Settings::crashHandlingType(), 1);
}

TEST_F(SettingsTest, SettersStoreChangesOnceAndCompleteTheFolder)
{
    settings_->setAudioRecordingDirectory(QStringLiteral("/rec"));
    settings_->setAudioRecordingDirectory(QStringLiteral("/rec/"));
    EXPECT_EQ(log().count(QStringLiteral("setAudioRecordingDirectory() -> new value: '/rec/'")), 1);
    EXPECT_EQ(QSettings().value(QStringLiteral("Settings/Audio/recordingDirectory")).toString(),
              QStringLiteral("/rec/"));

    settings_->setAudioRecordingFormat(4, 1);
    settings_->setAudioRecordingFormat(1, 3);
    settings_->setAudioRecordingFormat(1, 0);
    EXPECT_EQ(settings_->recordingFormat(AudioDabClassic), 0);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("Settings/Audio/recordingFormatDABclassic")));
    settings_->setAudioRecordingFormat(3, 2);
    EXPECT_EQ(QSettings().value(QStringLiteral("Settings/Audio/recordingFormatDRM")).toInt(), 2);
    EXPECT_TRUE(log().contains(QStringLiteral("new value for DRM: '2'")));

    settings_->setHomecallID(QStringLiteral("A1"));
    EXPECT_EQ(Settings::homecallID(), QStringLiteral("A1"));
    settings_->setIsAudioRecording(true);
    EXPECT_TRUE(log().contains(QStringLiteral("setIsAudioRecording() -> new value: '1'")));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("Settings/Audio/isAudioRecording")));

    settings_->setServerPort(8080);
    EXPECT_EQ(settings_->httpRootUrl(), QStringLiteral("http://127.0.0.1:8080"));
    settings_->setThemePath(QStringLiteral("dark"));
    EXPECT_EQ(settings_->theme(), QStringLiteral("_themes/dark/"));
    settings_->setThemePath(QString());
    EXPECT_TRUE(settings_->theme().isEmpty());
}

TEST_F(SettingsTest, StoredValuesAreReadAtConstruction)
{
    QSettings store;
    store.setValue(QStringLiteral("Settings/Audio/recordingDirectory"), QStringLiteral("/stored"));
    store.setValue(QStringLiteral("Settings/Audio/decoderMode"), 5);
    store.setValue(QStringLiteral("Settings/App/homecallActive"), false);
    store.sync();
    const Settings stored;
    EXPECT_EQ(stored.recordingDirectory(), QStringLiteral("/stored/"));
    EXPECT_EQ(stored.decoderMode(), 5);
    EXPECT_FALSE(stored.homecallActive());
}

TEST_F(SettingsTest, AutoServiceIdText)
{
    settings_->setAutoServiceId(QStringLiteral("0x10:0x4d2"), true);
    EXPECT_EQ(settings_->autoEnsembleId(), 16);
    EXPECT_EQ(settings_->autoServiceId(), 1234);
    EXPECT_TRUE(settings_->autoServiceFixed());
    settings_->setAutoServiceId(QStringLiteral("abc:1"), false);
    EXPECT_EQ(settings_->autoServiceId(), 1234);
    settings_->setAutoServiceId(QStringLiteral("5"), false);
    EXPECT_EQ(settings_->autoEnsembleId(), -1);
    EXPECT_EQ(settings_->autoServiceId(), 5);
}

TEST_F(SettingsTest, ListenersAreKeptOnce)
{
    RecordingListener listener;
    settings_->addListener(&listener);
    settings_->addListener(&listener);
    RecordingListener other;
    settings_->removeListener(&other);
    const QString config = home() + QStringLiteral("/c.xml");
    writeText(config, "<ztv><language>de</language></ztv>");
    settings_->parseCommandLine({QStringLiteral("zentavio"), QStringLiteral("-cfg"), config});
    EXPECT_TRUE(listener.calls.isEmpty()) << "the first reading tells nobody";
    touch(config, 5);
    EXPECT_TRUE(settings_->parseConfigFile());
    ASSERT_EQ(listener.calls.size(), 1);
    EXPECT_EQ(listener.calls[0], QVector<int>{ChangeLanguage});
    settings_->removeListener(&listener);
}

TEST_F(SettingsTest, ConfigurationFileElements)
{
    QString themeSwitched;
    settings_->setThemeSwitch([&](const QString& name) {
        themeSwitched = name;
        settings_->setThemePath(name);
    });
    RecordingListener listener;
    settings_->addListener(&listener);
    const QString config = home() + QStringLiteral("/c.xml");
    writeText(config, "<ztv><!-- c --><option name='SCHEDULER' value='OFF'/><option name='SETTINGS' value='on'/>"
                      "<serverPort>0x1F90</serverPort><language>FR</language><styleroot>/s</styleroot>"
                      "<httpDefaultRefreshTime>010</httpDefaultRefreshTime><theme>KV</theme><unknown/>"
                      "<httpNoTemplateCache/><option name='NOPE' value='1'/><serverPort>80a</serverPort></ztv>");
    settings_->parseCommandLine({QStringLiteral("zentavio"), QStringLiteral("-cfg"), config});
    EXPECT_EQ(settings_->isOptionEnabled(OptionScheduler), 0);
    EXPECT_EQ(settings_->isOptionEnabled(OptionSettings), 0);
    EXPECT_EQ(settings_->serverPort(), 8080);
    EXPECT_EQ(settings_->httpRootUrl(), QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_TRUE(settings_->initialLanguage().isEmpty());
    EXPECT_EQ(settings_->styleRoot(), QStringLiteral("/s/"));
    EXPECT_EQ(settings_->httpRefreshTime(), 8);
    EXPECT_EQ(themeSwitched, QStringLiteral("KV"));
    EXPECT_TRUE(settings_->noTemplateCache());
    EXPECT_FALSE(settings_->showTemplateInstructions());
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("found configOption tag: 'SCHEDULER' value: 1 -> 0")));
    EXPECT_TRUE(text.contains(QStringLiteral("warning: found faulty serverPort tag")));
    EXPECT_TRUE(text.contains(QStringLiteral("found theme tag, using (theme: '_themes/KV/')")));

    EXPECT_FALSE(settings_->parseConfigFile()) << "unchanged";
    touch(config, 5);
    EXPECT_TRUE(settings_->parseConfigFile());
    ASSERT_EQ(listener.calls.size(), 1);
    EXPECT_EQ(listener.calls[0], (QVector<int>{ChangeConfigOption, ChangeServerPort, ChangeLanguage}));
    settings_->removeListener(&listener);
}

TEST_F(SettingsTest, BrokenFilesChangeNothingAndAreLoggedOncePerModification)
{
    const QString config = home() + QStringLiteral("/c.xml");
    writeText(config, "<ztv><serverPort>99</serverPort>");
    settings_->parseCommandLine({QStringLiteral("zentavio"), QStringLiteral("-cfg"), config});
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_FALSE(settings_->parseConfigFile());
    EXPECT_EQ(log().count(QStringLiteral("could not parse xml doc structure")), 1);
    EXPECT_EQ(settings_->serverPort(), -1);
    // The entry names the line that reported the failure, not the line of the reporting helper.
    const std::string place = test::loggedSourceLine(
        log(), QStringLiteral("Settings::parseConfigFile() -> error: could not parse xml doc structure"));
    EXPECT_NE(place.find("return fail("), std::string::npos) << place;

    writeText(config, "<other><serverPort>99</serverPort></other>");
    touch(config, 5);
    EXPECT_FALSE(settings_->parseConfigFile());
    EXPECT_EQ(settings_->serverPort(), -1);

    writeText(config, "<ztv><serverPort>99</serverPort></ztv>");
    touch(config, 10);
    EXPECT_TRUE(settings_->parseConfigFile());
    EXPECT_EQ(settings_->serverPort(), 99);
}

TEST_F(SettingsTest, DefaultNameIsLookedUpInProgramFolderThenDataFolder)
{
    writeText(home() + QStringLiteral("/.ztv/ztv.cfg"), "<ztv><serverPort>2</serverPort></ztv>");
    EXPECT_TRUE(settings_->parseConfigFile());
    EXPECT_EQ(settings_->serverPort(), 2);
    EXPECT_EQ(settings_->configFileName(), home() + QStringLiteral("/.ztv/ztv.cfg"));

    Settings other;
    other.setProgramFolder(home() + QStringLiteral("/program"));
    writeText(home() + QStringLiteral("/program/ztv.cfg"), "<ztv><serverPort>1</serverPort></ztv>");
    EXPECT_TRUE(other.parseConfigFile());
    EXPECT_EQ(other.serverPort(), 1);
}

TEST_F(SettingsTest, CommandLineOptions)
{
    QStringList themes;
    settings_->setThemeSwitch([&](const QString& name) { themes << name; });
    settings_->parseCommandLine({QStringLiteral("zentavio"),
                                 QStringLiteral("-hp"),
                                 QStringLiteral("8080"),
                                 QStringLiteral("-o"),
                                 QStringLiteral("SCHEDULER"),
                                 QStringLiteral("OFF"),
                                 QStringLiteral("-o"),
                                 QStringLiteral("scheduler"),
                                 QStringLiteral("ON"),
                                 QStringLiteral("-o"),
                                 QStringLiteral("SHOW_HTTP_CONFIG"),
                                 QStringLiteral("7"),
                                 QStringLiteral("-l"),
                                 QStringLiteral("DE"),
                                 QStringLiteral("-sr"),
                                 QStringLiteral("/style"),
                                 QStringLiteral("-t"),
                                 QString(),
                                 QStringLiteral("-t"),
                                 QStringLiteral("KV"),
                                 QStringLiteral("--theme"),
                                 QStringLiteral("ORLIX"),
                                 QStringLiteral("/?"),
                                 QStringLiteral("-bl"),
                                 QStringLiteral("-fg"),
                                 QStringLiteral("0"),
                                 QStringLiteral("0"),
                                 QStringLiteral("1600"),
                                 QStringLiteral("1024")});
    EXPECT_EQ(settings_->serverPort(), 8080);
    EXPECT_EQ(settings_->isOptionEnabled(OptionScheduler), 0);
    EXPECT_EQ(settings_->isOptionEnabled(OptionShowHttpConfig), 7);
    EXPECT_EQ(settings_->initialLanguage(), QStringLiteral("de"));
    EXPECT_EQ(settings_->styleRoot(), QStringLiteral("/style/"));
    EXPECT_EQ(themes, (QStringList{QStringLiteral("ORLIX"), QStringLiteral("KV")}));
    EXPECT_TRUE(settings_->helpWanted());
    EXPECT_FALSE(settings_->versionWanted());
    EXPECT_TRUE(settings_->isBorderless());
    EXPECT_EQ(settings_->fixedGeometry(), QRect(0, 0, 1600, 1024));
    EXPECT_TRUE(log().contains(QStringLiteral(" - fixedGeometry       : true (pos:0,0) (size:1600,1024)")));
}

TEST_F(SettingsTest, DumpWithBuiltInValues)
{
    settings_->parseCommandLine(
        {QStringLiteral("zentavio"), QStringLiteral("-l"), QStringLiteral("fr"), QStringLiteral("-sr"), QString()});
    EXPECT_TRUE(settings_->initialLanguage().isEmpty());
    EXPECT_TRUE(settings_->styleRoot().isEmpty());
    EXPECT_EQ(settings_->httpRootUrl(), QStringLiteral("http://127.0.0.1:-1"));
    const QStringList lines = settings_->toString().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[5],
              QStringLiteral(" - config options      : homecall settings scheduler usb_reception service_logos "
                             "show_quit "));
    EXPECT_EQ(lines[13], QStringLiteral(" - autoServiceId       : 0xffffffff:0xffffffff"));
    EXPECT_EQ(lines[17], QStringLiteral(" - http-port           : random"));
}

TEST_F(SettingsTest, UsageTextColumns)
{
    settings_->parseCommandLine({QStringLiteral("zentavio")});
    const QString text = settings_->helpText();
    const QString pad(26, QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("\n -hp | --http-port") + QString(8, QLatin1Char(' ')) +
                              QStringLiteral("the port to open the local http server on (default:\n") + pad +
                              QStringLiteral("random[30000;60000])\n\n")));
    EXPECT_TRUE(text.contains(
        QStringLiteral(" -fg | --fixed-geometry   the window will be set to given geometry position and\n") + pad +
        QStringLiteral("size, parameters:\n") + pad + QStringLiteral("\n") + pad +
        QStringLiteral("             X Y WIDTH HEIGHT\n") + pad +
        QStringLiteral("   e.g: '-fg 0 0  1600   1024'\n\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n -cfg FILENAME") + QString(12, QLatin1Char(' ')) +
                              QStringLiteral("specifies config filename\n\n")));
    EXPECT_TRUE(text.endsWith(logHelpText()));
    EXPECT_TRUE(text.startsWith(QStringLiteral("DAB Zentavio Desktop Edition (Version: ")));
}

TEST(CommandLineArgs, ValuesMustFollowTheWord)
{
    CommandLineArgs args(
        {QStringLiteral("p"), QStringLiteral("-fg"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    QRect rect;
    EXPECT_FALSE(args.takeRect(QStringLiteral("-fg"), rect));
    EXPECT_EQ(args.remaining().size(), 5);
    int value = 9;
    EXPECT_TRUE(args.takeInt(QStringLiteral("-fg"), value));
    EXPECT_EQ(value, 1);
    float number = 0;
    CommandLineArgs floats({QStringLiteral("-x"), QStringLiteral("abc")});
    EXPECT_TRUE(floats.takeFloat(QStringLiteral("-x"), number));
    EXPECT_EQ(number, 0.0f);
}

} // namespace
