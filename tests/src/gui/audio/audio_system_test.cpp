#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>
#include <QTranslator>
#include <QtEndian>

#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <memory>
#include <thread>
#include <vector>

#include "gui/audio/audio_system.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace {

using ZTV::AudioFrame;
using ZTV::AudioStreamConfig;
using ZTV::AudioSystem;

AudioStreamConfig stereo48k(bool realtime = true, bool wavFile = false)
{
    AudioStreamConfig config;
    config.frameSize = 1152;
    config.sampleRate = 48000;
    config.bitsPerSample = 16;
    config.numChannels = 2;
    config.enabled = true;
    config.realtime = realtime;
    config.wavFile = wavFile;
    config.valid = true;
    return config;
}

AudioFrame frameOf(const std::vector<qint16>& samples)
{
    AudioFrame frame;
    frame.sampleCount = static_cast<int>(samples.size());
    frame.byteCount = 2 * frame.sampleCount;
    std::copy(samples.begin(), samples.end(), frame.samples.begin());
    return frame;
}

std::vector<qint16> samplesOf(const test::Bytes& bytes, std::size_t skip = 0)
{
    std::vector<qint16> samples;
    for (std::size_t i = skip; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<qint16>(bytes[i] | (bytes[i + 1] << 8)));
    return samples;
}

/// The default sound device is ALSA's file plugin over the null device, in the test's own HOME.
class AudioSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        capture_ = test::homePath() / "capture.raw";
        std::filesystem::remove(capture_);
        std::ofstream(test::homePath() / ".asoundrc")
            << "pcm.!default { type file slave.pcm \"null\" file \"" << capture_.string() << "\" format \"raw\" }\n";
    }

    std::unique_ptr<AudioSystem> started()
    {
        auto audio = std::make_unique<AudioSystem>();
        audio->init();
        audio->start();
        return audio;
    }

    static bool waitUntil(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    std::size_t capturedBytes() const
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(capture_, error);
        return error ? 0 : size;
    }

    std::filesystem::path capture_;
};

TEST_F(AudioSystemTest, GainsFollowTheChannelLayout)
{
    AudioSystem audio;
    struct Case {
        int channels;
        float level, balance, shift;
        std::vector<float> channelGains;
        std::vector<qint16> in, out;
    };
    const std::vector<Case> cases{
        // Stereo balance halves the left side only, truncating toward zero.
        {2, 1.0F, 0.5F, 0.0F, {}, {1001, 1001, -1001, -1001}, {500, 1001, -500, -1001}},
        {2, 1.0F, -0.5F, 0.0F, {}, {1001, 1001}, {1001, 500}},
        // Mono ignores balance, shift and channel gains but takes the level.
        {1, 0.5F, 0.5F, 0.5F, {0.0F}, {1001, -3}, {500, -1}},
        // Six channels, shift -1: the front three fall silent, LFE and the back pair stay.
        {6, 1.0F, 0.0F, -1.0F, {}, {100, 200, 300, 400, 500, 600}, {0, 0, 0, 400, 500, 600}},
        {6, 1.0F, 0.0F, 0.5F, {}, {100, 200, 300, 400, 501, 601}, {100, 200, 300, 400, 250, 300}},
        // Per-channel gains, then the level; a trailing partial frame is left alone.
        {6,
         0.5F,
         0.0F,
         0.0F,
         {2.0F, 1.0F, 1.0F, 0.0F, 1.0F, 1.0F},
         {100, 100, 100, 100, 100, 100, 77},
         {100, 50, 50, 0, 50, 50, 77}},
        // A gain beyond the 16-bit range saturates.
        {6, 1.0F, 0.0F, 0.0F, {4.0F, 1.0F, 1.0F, 1.0F, 1.0F, 1.0F}, {20000, 0, 0, 0, 0, 0}, {32767, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        audio.setLevel(c.level);
        audio.setBalance(c.balance);
        audio.setShift(c.shift);
        for (int i = 0; i < 6; ++i)
            audio.setChannelLevel(i, i < static_cast<int>(c.channelGains.size()) ? c.channelGains[i] : 1.0F);
        AudioFrame frame = frameOf(c.in);
        audio.applyGains(frame, c.channels);
        EXPECT_THAT(std::vector<qint16>(frame.samples.begin(), frame.samples.begin() + frame.sampleCount),
                    testing::ElementsAreArray(c.out))
            << c.channels << " channels, level " << c.level << ", balance " << c.balance << ", shift " << c.shift;
    }
    EXPECT_EQ(audio.channelLevel(6), 0.0F);
}

TEST_F(AudioSystemTest, SetupRefusesIncompleteConfigurations)
{
    AudioSystem idle;
    EXPECT_FALSE(idle.setup(stereo48k())) << "not running";
    const auto audio = started();
    AudioStreamConfig config = stereo48k();
    EXPECT_TRUE(audio->setup(config));
    config.frameSize = 960;
    EXPECT_TRUE(audio->setup(config)) << "frame size alone is no change";
    using Breakage = void (*)(AudioStreamConfig&);
    for (const Breakage broken : std::initializer_list<Breakage>{
             [](AudioStreamConfig& c) { c.valid = false; }, [](AudioStreamConfig& c) { c.enabled = false; },
             [](AudioStreamConfig& c) { c.sampleRate = 0; }, [](AudioStreamConfig& c) { c.numChannels = -1; }}) {
        AudioStreamConfig bad = stereo48k();
        broken(bad);
        EXPECT_FALSE(audio->setup(bad));
    }
}

TEST_F(AudioSystemTest, PlaysOnceSixteenFramesAreQueuedWithTheGainsApplied)
{
    // ALSA's file plugin writes what it was given when the device closes, so each stage ends with the
    // audio system's destruction.
    std::vector<qint16> expected;
    {
        const auto audio = started();
        audio->setBalance(0.5F);
        ASSERT_TRUE(audio->setup(stereo48k()));
        for (int f = 0; f < 16; ++f) {
            std::vector<qint16> samples(2 * 1152);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<qint16>(f * 100 + static_cast<int>(i % 7) - 3);
            audio->pushFrame(frameOf(samples));
            for (std::size_t i = 0; i < samples.size(); ++i)
                expected.push_back(i % 2 == 0 ? static_cast<qint16>(samples[i] / 2) : samples[i]);
            if (f == 14) {
                QThread::msleep(100);
                EXPECT_EQ(audio->queuedFrames(), 15) << "fifteen frames are not enough to start";
            }
        }
        ASSERT_TRUE(waitUntil([&] { return audio->queuedFrames() == 0; }));
        audio->setMuted(true);
        ASSERT_TRUE(waitUntil([&] { return audio->queuedFrames() == 16; })) << "sixteen silent frames at the mute";
        audio->setMuted(false);
        ASSERT_TRUE(waitUntil([&] { return audio->queuedFrames() == 0; }));
        QThread::msleep(200);
    }
    const auto captured = samplesOf(test::readFile(capture_));
    ASSERT_EQ(captured.size(), expected.size() + 16 * 2 * 1152);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), captured.begin()));
    EXPECT_TRUE(std::all_of(captured.begin() + static_cast<std::ptrdiff_t>(expected.size()), captured.end(),
                            [](qint16 s) { return s == 0; }));
}

TEST_F(AudioSystemTest, WavStreamFileHoldsTheFramesBeforeAnyGain)
{
    const QString folder = QString::fromStdString((test::homePath() / "stream").string());
    QDir().mkpath(folder);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    QFile(folder + "/stream-audio-0.wav").open(QIODevice::WriteOnly);
    {
        const auto audio = started();
        audio->setLevel(0.25F);
        ASSERT_TRUE(audio->setup(stereo48k(false, true)));
        for (int f = 0; f < 16; ++f)
            audio->pushFrame(frameOf(std::vector<qint16>(2 * 1152, static_cast<qint16>(1000 + f))));
        ASSERT_TRUE(waitUntil([&] { return audio->queuedFrames() == 0; }));
        QThread::msleep(50);
    }
    QDir::setCurrent(previous);
    const test::Bytes wav = test::readFile((test::homePath() / "stream" / "stream-audio-1.wav"));
    ASSERT_EQ(wav.size(), 44u + 16 * 2 * 1152 * 2);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.data() + 40), 16u * 2 * 1152 * 2);
    const auto samples = samplesOf(wav, 44);
    EXPECT_EQ(samples.front(), 1000);
    EXPECT_EQ(samples.back(), 1015);
    EXPECT_EQ(capturedBytes(), 0u) << "no realtime output was asked for";
}

TEST_F(AudioSystemTest, DeviceChoiceIsStoredAndIgnoredWhenOutOfRange)
{
    {
        AudioSystem audio;
        EXPECT_EQ(audio.device(), -1);
        audio.setDevice(-2);
        EXPECT_EQ(audio.device(), -1);
        audio.setDevice(3);
        EXPECT_EQ(audio.device(), 3);
        EXPECT_THAT(audio.deviceList().toString().toStdString(), testing::StartsWith("{\"devices\":["));
        audio.setMuted(true);
    }
    AudioSystem again;
    EXPECT_EQ(again.device(), 3);
    EXPECT_TRUE(again.isMuted()) << "stored at destruction";
}

TEST_F(AudioSystemTest, DevicesAreListedByTheirDescription)
{
    // Two sound devices that the user's ALSA configuration describes, beside the default one.
    std::ofstream(test::homePath() / ".asoundrc", std::ios::app)
        << "pcm.deskphones { type null hint { show on description \"USB Desk Headphones\" } }\n"
           "pcm.longname { type null hint { show on description "
           "\"Analog Output of the Second Sound Card in the Rack\" } }\n";
    const AudioSystem audio;
    const QJsonArray devices =
        QJsonDocument::fromJson(audio.deviceList().toString().toUtf8()).object()[QStringLiteral("devices")].toArray();
    QStringList names;
    for (const auto& device : devices)
        names << device.toObject()[QStringLiteral("name")].toString();
    // Names longer than 30 characters are cut after 31 and marked.
    EXPECT_TRUE(names.contains(QStringLiteral("USB Desk Headphones"))) << names.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Analog Output of the Second Sou..)")))
        << names.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("deskphones")));
    EXPECT_FALSE(names.contains(QStringLiteral("longname")));
}

// The system's default device heads the list and is chosen while it is in use, so that the settings page
// can go back to it; in German it has its German name.
TEST_F(AudioSystemTest, TheDefaultDeviceHeadsTheListAndCanBeChosenAgain)
{
    std::ofstream(test::homePath() / ".asoundrc", std::ios::app)
        << "pcm.deskphones { type null hint { show on description \"USB Desk Headphones\" } }\n";
    AudioSystem audio;
    // The device number and the names of the entries that are selected.
    auto listed = [&audio] {
        const QJsonArray devices = QJsonDocument::fromJson(audio.deviceList().toString().toUtf8())
                                       .object()[QStringLiteral("devices")]
                                       .toArray();
        std::vector<std::pair<int, bool>> entries;
        for (const auto& device : devices)
            entries.emplace_back(device.toObject()[QStringLiteral("deviceID")].toInt(-2),
                                 device.toObject()[QStringLiteral("selected")].toBool());
        return std::make_pair(entries, devices.first().toObject()[QStringLiteral("name")].toString());
    };
    auto [entries, name] = listed();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(-1, true));
    EXPECT_EQ(name.toStdString(), "Default device");
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_EQ(entries[i], std::make_pair(static_cast<int>(i) - 1, false));

    audio.setDevice(0);
    entries = listed().first;
    EXPECT_EQ(entries[0], std::make_pair(-1, false));
    EXPECT_EQ(entries[1], std::make_pair(0, true));
    audio.setDevice(-1);
    EXPECT_EQ(listed().first[0], std::make_pair(-1, true));
    EXPECT_EQ(QSettings().value(QStringLiteral("audioDeviceID")).toInt(), -1) << "the default is stored as -1";

    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":translations/zentavio_de")));
    QCoreApplication::installTranslator(&german);
    name = listed().second;
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(name.toStdString(), "Standardger\u00e4t");
}

} // namespace
