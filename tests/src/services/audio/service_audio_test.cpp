#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QThread>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/audio/audio_frame.h"
#include "common/settings/settings.h"
#include "dabplus/dabplus_decoder.h"
#include "services/audio/service_audio.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace {

struct FakeSink : ZTV::AudioSink {
    int setups = 0;
    ZTV::AudioStreamConfig config;
    std::vector<ZTV::AudioStreamConfig> configs; ///< of every setup
    std::vector<std::int16_t> pcm;
    bool setup(const ZTV::AudioStreamConfig& c) override
    {
        ++setups;
        config = c;
        configs.push_back(c);
        return true;
    }
    void pushFrame(const ZTV::AudioFrame& frame) override
    {
        pcm.insert(pcm.end(), frame.samples.begin(), frame.samples.begin() + frame.sampleCount);
    }
    void resetStreamBuffer() override {}
};

std::vector<std::int16_t> decodeWhole(const test::Bytes& input, int n)
{
    DABplusDecoder* decoder = nullptr;
    DABplusDecoder_Open(&decoder, n);
    DABplusDecoder_SetParam(decoder, kDABplusParamSurround, 0);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> pcm(25600);
    std::int32_t frames = static_cast<std::int32_t>(input.size()) / (24 * n);
    const std::uint8_t* at = input.data();
    for (int call = 0; call < 4000; ++call) {
        const std::int32_t before = frames;
        std::int32_t samples = 0;
        DABplusStreamInfo* info = nullptr;
        if (DABplusDecoder_DecodeFrame(decoder, at, &frames, pcm.data(), 51200, &samples, &info) == 1)
            break;
        at += static_cast<std::ptrdiff_t>(before - frames) * 24 * n;
        out.insert(out.end(), pcm.begin(), pcm.begin() + samples);
    }
    DABplusDecoder_Close(&decoder);
    return out;
}

class ServiceAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings_ = ZTV::Settings::instance();
        ZTV::AudioSink::setGlobal(&sink_);
    }
    void TearDown() override
    {
        ZTV::AudioSink::setGlobal(nullptr);
        ZTV::Settings::destroyInstance();
    }

    ZTV::ServiceAudioDAB* makeService(int n)
    {
        ZTV::ServiceInfo info;
        info.label = QStringLiteral("Larkspur Classic");
        auto* service = new ZTV::ServiceAudioDAB(info, n, false, true);
        service->addRef(); // the test's reference
        return service;
    }

    void feed(ZTV::ServiceAudioDAB* service, const test::Bytes& input, int n)
    {
        for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(24 * n))
            service->newPacket(input.data() + at, 24 * n);
    }

    test::Sandbox sandbox_;
    ZTV::Settings* settings_ = nullptr;
    FakeSink sink_;
};

} // namespace

TEST_F(ServiceAudioTest, ThePlayingServiceHandsOnTheDecodersOutputWithoutAGap)
{
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    ZTV::ServiceAudioDAB* quiet = makeService(16);
    feed(quiet, input, 16);
    EXPECT_TRUE(sink_.pcm.empty()) << "only the playing service decodes";

    ZTV::ServiceAudioDAB* service = makeService(16);
    service->play();
    EXPECT_TRUE(service->isPlaying());
    feed(service, input, 16);
    const std::vector<std::int16_t> expected = decodeWhole(input, 16);
    ASSERT_EQ(sink_.pcm.size(), expected.size());
    EXPECT_TRUE(sink_.pcm == expected);
    EXPECT_TRUE(sink_.config.valid);
    EXPECT_EQ(sink_.config.sampleRate, 48000);
    EXPECT_EQ(sink_.config.numChannels, 2);

    EXPECT_EQ(service->textMessage(), QStringLiteral("Orn Valley Strings - First Light"));
    const QString info = service->audioInfo().toString();
    EXPECT_TRUE(info.contains(QStringLiteral("\"info\":{\"bitrate\":\"128.0 kBit/s\",\"type\":\"Stereo\","
                                             "\"codec\":\"MPEG-4 AAC-LC (DAB+)\"}")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("\"content\":\"Orn Valley Strings\""))) << info.toStdString();
    EXPECT_EQ(service->codecDescription(), QStringLiteral("MPEG-4 AAC-LC"));
    service->stop();
    EXPECT_FALSE(service->isPlaying());
    service->release();
    quiet->release();
}

TEST_F(ServiceAudioTest, ThePagesRefreshOnceForEachPacketThatReachedItsFrames)
{
    // A superframe start needs six frames: the first five packets of one frame each are only held. From then on
    // every packet decodes, and the first stream configuration raises the counter once more.
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    ZTV::ServiceAudioDAB* service = makeService(16);
    int labels = 0; // a new dynamic label raises the counter too
    QObject::connect(service, qOverload<>(&ZTV::ServiceProvider::newTextMessage), [&labels] { ++labels; });
    service->play();
    const int start = service->httpRefreshCycle();
    for (int p = 0; p < 5; ++p)
        service->newPacket(input.data() + p * 24 * 16, 24 * 16);
    EXPECT_EQ(service->httpRefreshCycle(), start);
    for (int p = 5; p < 200; ++p)
        service->newPacket(input.data() + p * 24 * 16, 24 * 16);
    EXPECT_GT(labels, 0);
    EXPECT_EQ(service->httpRefreshCycle(), start + 195 + 1 + labels);
    service->release();
}

TEST_F(ServiceAudioTest, OpeningTheDecoderAnewForgetsTheLastStream)
{
    const test::Bytes lc = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    const test::Bytes layer2 = test::readFile(test::dataPath("audio/layer2-24k-joint-64.sub"));
    ZTV::ServiceAudioDAB* service = makeService(16);
    service->play();
    feed(service, lc, 16);
    ASSERT_TRUE(service->audioInfo().toString().contains(QStringLiteral("\"type\":\"Stereo\"")));
    // The service moves to a 64 kbit/s Layer II sub-channel.
    ASSERT_TRUE(service->openDecoder(8, false, false, -1));
    const QString info = service->audioInfo().toString();
    for (const char* member :
         {"\"type\":\"\"", "\"codec\":\"\"", "\"sampleRate\":0,", "\"bitsPerSample\":16,", "\"numChannels\":0,"})
        EXPECT_TRUE(info.contains(QLatin1String(member))) << member << " in " << info.toStdString();
    EXPECT_TRUE(service->codecDescription().isEmpty());
    const std::size_t before = sink_.configs.size();
    feed(service, test::Bytes(layer2.begin(), layer2.begin() + 4 * 24 * 8), 8);
    ASSERT_GT(sink_.configs.size(), before);
    // The first setup after the opening: a valid configuration whose numbers wait for the new stream.
    const ZTV::AudioStreamConfig& first = sink_.configs[before];
    EXPECT_EQ(first.frameSize, 0);
    EXPECT_EQ(first.sampleRate, 0);
    EXPECT_EQ(first.numChannels, 0);
    EXPECT_EQ(first.bitsPerSample, 16);
    EXPECT_EQ(sink_.config.sampleRate, 24000);
    EXPECT_EQ(sink_.config.numChannels, 2);
    service->release();
}

TEST_F(ServiceAudioTest, ARecordingEndsWithTheFlagEvenWithoutAnotherPacket)
{
    const QString directory = QString::fromStdString((test::homePath() / "rec").string());
    settings_->setAudioRecordingDirectory(directory);
    settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, 1);
    settings_->setIsAudioRecording(true);
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    ZTV::ServiceAudioDAB* service = makeService(16);
    service->play();
    feed(service, input, 16);
    EXPECT_TRUE(service->isRecording());
    settings_->setIsAudioRecording(false);
    service->finishRecording();
    EXPECT_FALSE(service->isRecording());
    const QStringList files = QDir(directory).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(directory + QLatin1Char('/') + files[0]);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("-Larkspur_Classic.wav")));
    EXPECT_EQ(file.size(), 44 + 2 * qint64(sink_.pcm.size()));
    service->release();
}

TEST_F(ServiceAudioTest, ALostSignalDoesNotKeepTheRecordingOpen)
{
    const QString directory = QString::fromStdString((test::homePath() / "rec").string());
    settings_->setAudioRecordingDirectory(directory);
    settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, 0);
    settings_->setIsAudioRecording(true);
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    ZTV::ServiceAudioDAB* service = makeService(16);
    service->play();
    feed(service, input, 16);
    ASSERT_TRUE(service->isRecording());
    settings_->setIsAudioRecording(false); // and no packet follows
    QElapsedTimer waited;
    waited.start();
    while (service->isRecording() && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(service->isRecording());
    const QStringList files = QDir(directory).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".dab")));
    service->release();
}

TEST_F(ServiceAudioTest, AnMp4RecordingOfThePlayingServiceHoldsItsAccessUnits)
{
    const QString directory = QString::fromStdString((test::homePath() / "rec").string());
    settings_->setAudioRecordingDirectory(directory);
    settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, 2);
    settings_->setIsAudioRecording(true);
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    ZTV::ServiceAudioDAB* service = makeService(16);
    service->play();
    feed(service, input, 16);
    settings_->setIsAudioRecording(false);
    service->finishRecording();
    const QStringList files = QDir(directory).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".DAB+.mp4")));
    QFile file(directory + QLatin1Char('/') + files[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("moov"));
    EXPECT_GT(bytes.size(), input.size() / 2);
    service->release();
}

TEST_F(ServiceAudioTest, TheLastReleaseInAnotherThreadDeletesTheServiceInItsOwnThread)
{
    // Deleted in the releasing thread, the service's recording check timer stayed registered in the main
    // thread and fired on the freed service.
    ZTV::ServiceAudioDAB* service = makeService(16);
    const QPointer<QObject> alive(service);
    QThread* deletedIn = nullptr;
    QObject::connect(service, &QObject::destroyed, [&deletedIn] { deletedIn = QThread::currentThread(); });
    std::thread([service] { service->release(); }).join();
    ASSERT_FALSE(alive.isNull());
    QElapsedTimer watch;
    watch.start();
    while (!alive.isNull() && watch.elapsed() < 5000)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(deletedIn, QCoreApplication::instance()->thread());
}
