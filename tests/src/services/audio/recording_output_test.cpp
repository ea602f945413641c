#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRecursiveMutex>
#include <QStandardPaths>
#include <QStringList>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "common/settings/settings.h"
#include "services/audio/dab_audio_decoder.h"
#include "services/audio/recording_output.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/sandbox.h"

using ZTV::AudioFrame;
using ZTV::AudioRecorder;
using ZTV::DabAudioDecoder;
using ZTV::DecodedStream;

namespace {

struct Notice {
    QString text;
    QString type;
};

// Decodes a demo sub-channel into a recorder, as the playing service does.
struct RecordingSink : DabAudioDecoder::Listener {
    DabAudioDecoder* decoder = nullptr;
    AudioRecorder* recorder = nullptr;
    bool recordsRaw() const override
    {
        const int type = decoder->stream().audioType;
        return type != ZTV::kAudioTypeUnknown && ZTV::Settings::global()->isAudioRecording() &&
               ZTV::Settings::global()->recordingFormat(type) == ZTV::RecordingRaw;
    }
    void rawBytes(const QByteArray& bytes) override
    {
        recorder->writeRaw(bytes, decoder->stream(), decoder->recordingBytesStartUnit());
    }
    void unchangedConfiguration() override
    {
        recorder->writeMp4(decoder->handle(), decoder->streamInfo(), decoder->stream());
    }
    bool frameDecoded(const AudioFrame& frame, bool changed) override
    {
        decoder->codecDescription();
        if (changed) {
            recorder->streamChanged(decoder->stream());
            unchangedConfiguration();
        }
        const int type = decoder->stream().audioType;
        if (type != ZTV::kAudioTypeUnknown && ZTV::Settings::global()->recordingFormat(type) == ZTV::RecordingWav)
            recorder->writeWav(frame, decoder->stream());
        if (recordsRaw())
            recorder->frameDecoded(decoder->stream());
        return true;
    }
};

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings_ = ZTV::Settings::instance();
        directory_ = QString::fromStdString((test::homePath() / "rec").string());
        settings_->setAudioRecordingDirectory(directory_);
        settings_->setAudioRecordingTimelimit(0);
    }
    void TearDown() override { ZTV::Settings::destroyInstance(); }

    AudioRecorder makeRecorder()
    {
        return AudioRecorder(
            [this](const QString& text, const QString& type, int, bool) {
                notices_.push_back({text, type});
            },
            {[this] { return scheduled_; }, [this] { return description_; }}, [this] { return nowMs_; },
            [this] { return wallClock_; });
    }

    QStringList files() const { return QDir(directory_).entryList(QDir::Files, QDir::Name); }

    // Plays the whole sub-channel through decoder and recorder, one logical frame per packet; with switchOnAt,
    // recording is switched on before that packet.
    void record(AudioRecorder& recorder, const std::string& stream, int n, int switchOnAt = -1)
    {
        QRecursiveMutex mutex;
        DabAudioDecoder decoder(mutex);
        ASSERT_TRUE(decoder.openDecoder(n, false, true, -1));
        RecordingSink sink;
        sink.decoder = &decoder;
        sink.recorder = &recorder;
        const test::Bytes input = test::readFile(test::dataPath("audio/" + stream + ".sub"));
        for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(24 * n)) {
            if (switchOnAt >= 0)
                settings_->setIsAudioRecording(at >= static_cast<std::size_t>(switchOnAt * 24 * n));
            recorder.checkEnd();
            decoder.decodePacket(input.data() + at, 24 * n, sink);
            nowMs_ += 24;
        }
    }

    test::Sandbox sandbox_;
    ZTV::Settings* settings_ = nullptr;
    QString directory_;
    std::vector<Notice> notices_;
    bool scheduled_ = false;
    QString description_;
    qint64 nowMs_ = 0;
    QDateTime wallClock_{QDate(2024, 3, 2), QTime(14, 5, 9)};
};

QString ffprobe(const QString& file)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                            QStringLiteral("stream=codec_name,sample_rate,channels:stream=duration_ts"),
                            QStringLiteral("-of"), QStringLiteral("compact=p=0:nk=1"), file});
    process.waitForFinished(20000);
    return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()).trimmed()
                                   : QStringLiteral("error");
}

} // namespace

TEST(RecordingFileName, DateLabelDescriptionAndLength)
{
    const QDateTime when(QDate(2024, 3, 2), QTime(14, 5, 9));
    struct Case {
        QString label, description, extension, expected;
    };
    const Case cases[] = {
        {QStringLiteral("Jazz  Lounge"),
         {},
         QStringLiteral("wav"),
         QStringLiteral("D/2024-03-02_14.05.09-Jazz_Lounge.wav")},
        {QStringLiteral(" Q: what?*|<>\"$% "), QStringLiteral("Morning show"), QStringLiteral("dab"),
         QStringLiteral("D/2024-03-02_14.05.09-Q__what________-Morning_show.dab")},
        {QStringLiteral("a\\b/c\x01"
                        "d\x7F"),
         {},
         QStringLiteral("mp2"),
         QStringLiteral("D/2024-03-02_14.05.09-a_b_c_d_.mp2")},
    };
    for (const Case& c : cases) {
        const QString name =
            ZTV::recordingFileBase(QStringLiteral("D/"), when, c.label, c.description, c.extension) + '.' + c.extension;
        EXPECT_EQ(name.toStdString(), c.expected.toStdString());
    }
    const QString longName = ZTV::recordingFileBase(QStringLiteral("D/"), when, QString(300, QChar(0x00E9)),
                                                    QStringLiteral("x"), QStringLiteral("DAB+.mp4"));
    EXPECT_LE((longName.mid(2) + QStringLiteral(".DAB+.mp4")).toUtf8().size(), 255 - 8);
    EXPECT_TRUE(longName.startsWith(QStringLiteral("D/2024-03-02_14.05.09-\u00e9")));
}

TEST_F(RecordingTest, AWavRecordingIsTheDecodedStreamAndNeverReplacesAnEarlierFile)
{
    settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, ZTV::RecordingWav);
    settings_->setIsAudioRecording(true);
    AudioRecorder recorder = makeRecorder();
    recorder.setLabel(QStringLiteral("Larkspur <Classic>"));
    record(recorder, "dabplus-lc-48k-stereo-128", 16);
    settings_->setIsAudioRecording(false);
    recorder.checkEnd();
    settings_->setIsAudioRecording(true);
    record(recorder, "dabplus-lc-48k-stereo-128", 16); // the same second: a second file
    recorder.finish();

    const QStringList names = files();
    ASSERT_EQ(names.size(), 2) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(names[0].toStdString(), "2024-03-02_14.05.09-Larkspur__Classic_-2.wav");
    EXPECT_EQ(names[1].toStdString(), "2024-03-02_14.05.09-Larkspur__Classic_.wav");
    for (const QString& name : names) {
        QFile file(directory_ + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.size(), 44 + 460800 * 2) << name.toStdString();
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(bytes.size() - 44));
        const QString probe = ffprobe(file.fileName());
        if (!probe.isEmpty()) {
            EXPECT_EQ(probe, QStringLiteral("pcm_s16le|48000|2|230400")) << probe.toStdString();
        }
    }
    ASSERT_GE(notices_.size(), 4u);
    EXPECT_EQ(notices_[0].type, QStringLiteral("recording-start"));
    EXPECT_TRUE(notices_[0].text.contains(QStringLiteral("Larkspur &lt;Classic&gt;")))
        << notices_[0].text.toStdString();
    EXPECT_EQ(notices_[1].type, QStringLiteral("recording-stop"));
}

TEST_F(RecordingTest, ARawRecordingHoldsTheSuperframesAsReceived)
{
    settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, ZTV::RecordingRaw);
    settings_->setIsAudioRecording(true);
    scheduled_ = true;
    description_ = QStringLiteral("Morning show");
    AudioRecorder recorder = makeRecorder();
    recorder.setLabel(QStringLiteral("Larkspur"));
    record(recorder, "dabplus-lc-48k-stereo-128", 16);
    recorder.finish();
    EXPECT_TRUE(notices_.empty()) << "a scheduled recording posts no manual notices";
    const QStringList names = files();
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0].toStdString(), "2024-03-02_14.05.09-Larkspur-Morning_show.dab");
    // The file starts with the superframe after the one that told the codec.
    const test::Bytes recorded = test::readFile((test::homePath() / "rec" / names[0].toStdString()));
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    EXPECT_TRUE(recorded == test::Bytes(input.begin() + 5 * 24 * 16, input.end()));

    const QString wav = directory_ + QStringLiteral("/decoded.wav");
    QProcess dabdec;
    dabdec.start(QString::fromStdString(test::binPath("dabdec").string()),
                 {QStringLiteral("128"), directory_ + QLatin1Char('/') + names[0], wav});
    ASSERT_TRUE(dabdec.waitForFinished(20000));
    EXPECT_EQ(dabdec.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(dabdec.readAllStandardError() + dabdec.readAllStandardOutput())
                    .contains(QStringLiteral("449280 samples")));
}

TEST_F(RecordingTest, ARawRecordingSwitchedOnInsideAUnitBeginsAtTheNextOne)
{
    // Superframes of five logical frames, 24 kHz Layer II frames of two, 48 kHz Layer II frames of one.
    struct Case {
        const char* stream;
        int n;
        int switchOnAt;
        int firstFrame;
    };
    for (const Case c : {Case{"dabplus-lc-48k-stereo-128", 16, 7, 10}, Case{"layer2-24k-joint-64", 8, 3, 4},
                         Case{"layer2-48k-stereo-192", 24, 3, 3}}) {
        SCOPED_TRACE(c.stream);
        QDir(directory_).removeRecursively();
        settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, ZTV::RecordingRaw);
        settings_->setAudioRecordingFormat(ZTV::AudioDabClassic, ZTV::RecordingRaw);
        AudioRecorder recorder = makeRecorder();
        recorder.setLabel(QStringLiteral("Larkspur"));
        record(recorder, c.stream, c.n, c.switchOnAt);
        recorder.finish();
        const QStringList names = files();
        ASSERT_EQ(names.size(), 1);
        const test::Bytes recorded = test::readFile((test::homePath() / "rec" / names[0].toStdString()));
        const test::Bytes input = test::readFile(test::dataPath(std::string("audio/") + c.stream + ".sub"));
        EXPECT_TRUE(recorded == test::Bytes(input.begin() + c.firstFrame * 24 * c.n, input.end()))
            << recorded.size() << " bytes of " << input.size();
    }
}

TEST_F(RecordingTest, AWavRecordingGoesOnInANewFileBeforeItsSizesWrap)
{
    settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, ZTV::RecordingWav);
    settings_->setIsAudioRecording(true);
    AudioRecorder recorder = makeRecorder();
    recorder.setMaxWaveBytes(44 + 4096 * 100);
    recorder.setLabel(QStringLiteral("Split"));
    record(recorder, "dabplus-lc-48k-stereo-128", 16);
    recorder.finish();
    const QStringList names = files();
    ASSERT_GE(names.size(), 3);
    qint64 data = 0;
    for (const QString& name : names) {
        QFile file(directory_ + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_LE(file.size(), 44 + 4096 * 100);
        data += file.size() - 44;
    }
    EXPECT_EQ(data, 460800 * 2);
    EXPECT_EQ(std::count_if(notices_.begin(), notices_.end(),
                            [](const Notice& n) { return n.type == QStringLiteral("recording-start"); }),
              1);
}

TEST_F(RecordingTest, AFullDiskStopsTheRecordingAndKeepsWhatWasWritten)
{
    settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, ZTV::RecordingWav);
    settings_->setIsAudioRecording(true);
    const test::FileSizeLimit limit(200000);
    ASSERT_TRUE(limit.isSet());
    AudioRecorder recorder = makeRecorder();
    recorder.setLabel(QStringLiteral("Full"));
    bool flag = false;
    recorder.setRecordingFlag([&flag](bool on) { flag = on; });
    record(recorder, "dabplus-lc-48k-stereo-128", 16);

    EXPECT_FALSE(settings_->isAudioRecording());
    EXPECT_FALSE(flag);
    EXPECT_EQ(recorder.format(), ZTV::RecordingNone);
    ASSERT_FALSE(notices_.empty());
    EXPECT_EQ(notices_.back().text,
              QStringLiteral("<b>Recording</b><br/>Recording has been stopped due to lack of free space/write error"));
    EXPECT_EQ(notices_.back().type, QStringLiteral("warning"));
    const QStringList names = files();
    ASSERT_EQ(names.size(), 1);
    QFile file(directory_ + QLatin1Char('/') + names[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 44);
    EXPECT_LE(bytes.size(), 200000);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(bytes.size() - 44));
}

TEST_F(RecordingTest, TheTimeLimitEndsAManualRecordingWithTwoNotices)
{
    settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, ZTV::RecordingWav);
    settings_->setAudioRecordingTimelimit(2);
    settings_->setIsAudioRecording(true);
    AudioRecorder recorder = makeRecorder();
    recorder.setLabel(QStringLiteral("Limit"));
    record(recorder, "dabplus-lc-48k-stereo-128", 16); // 4.8 s of packets
    EXPECT_FALSE(settings_->isAudioRecording());
    ASSERT_EQ(notices_.size(), 3u);
    EXPECT_TRUE(notices_[1].text.startsWith(QStringLiteral("<b>Timelimit reached</b>")));
    EXPECT_EQ(notices_[2].type, QStringLiteral("recording-stop"));
    EXPECT_TRUE(notices_[2].text.startsWith(QStringLiteral("<b>Stopped manual recording</b><br/>Limit (duration: ")));
}

TEST_F(RecordingTest, ARecordingEndedBeforeItsFirstFrameLeavesNoFile)
{
    DecodedStream stream;
    stream.frameSize = 1152;
    stream.sampleRate = 24000;
    stream.numChannels = 2;
    stream.fileExtension = QStringLiteral("mp2");
    stream.audioType = ZTV::AudioDabClassic;
    const QByteArray halfAFrame(192, '\xFF');
    for (const int format : {ZTV::RecordingRaw, ZTV::RecordingWav, ZTV::RecordingMp4}) {
        SCOPED_TRACE(format);
        settings_->setAudioRecordingFormat(ZTV::AudioDabClassic, format);
        settings_->setIsAudioRecording(true);
        AudioRecorder recorder = makeRecorder();
        bool flag = false;
        recorder.setRecordingFlag([&flag](bool on) { flag = on; });
        recorder.streamChanged(stream); // a new stream configuration
        recorder.writeRaw(halfAFrame, stream, true);
        EXPECT_FALSE(flag);
        settings_->setIsAudioRecording(false);
        recorder.checkEnd();
        EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(notices_.empty());
        EXPECT_EQ(recorder.format(), ZTV::RecordingNone);
    }
}

TEST_F(RecordingTest, ARecordingSwitchedOnWithAPlayIsOneFileFromThePlaysFirstFrame)
{
    // The scheduler's way: the service plays again and recording is on at once. A Layer II frame at 24 kHz
    // fills two logical frames, and the first packet holds either half.
    const test::Bytes input = test::readFile(test::dataPath("audio/layer2-24k-joint-64.sub"));
    const int n = 8;
    const int frame = 24 * n;
    struct Case {
        int format;
        int resume;
    };
    for (const Case c : {Case{ZTV::RecordingRaw, 100}, Case{ZTV::RecordingRaw, 101}, Case{ZTV::RecordingWav, 100},
                         Case{ZTV::RecordingWav, 101}, Case{ZTV::RecordingMp4, 100}}) {
        SCOPED_TRACE(std::to_string(c.format) + " from " + std::to_string(c.resume));
        QDir(directory_).removeRecursively();
        settings_->setAudioRecordingFormat(ZTV::AudioDabClassic, c.format);
        settings_->setIsAudioRecording(false);
        AudioRecorder recorder = makeRecorder();
        recorder.setLabel(QStringLiteral("Sedge"));
        QRecursiveMutex mutex;
        qint64 now = 0;
        DabAudioDecoder decoder(mutex, [&now] { return now; });
        ASSERT_TRUE(decoder.openDecoder(n, false, false, -1));
        RecordingSink sink;
        sink.decoder = &decoder;
        sink.recorder = &recorder;
        for (int f = 0; f < 40; ++f, now += 24)
            decoder.decodePacket(input.data() + f * frame, frame, sink);
        decoder.resetDecoder(); // stopped while another station plays
        now += 3000;
        decoder.resetDecoder(); // played again
        settings_->setIsAudioRecording(true);
        for (int f = c.resume; f < 200; ++f, now += 24) {
            recorder.checkEnd();
            decoder.decodePacket(input.data() + f * frame, frame, sink);
        }
        settings_->setIsAudioRecording(false);
        recorder.checkEnd();

        const QStringList names = files();
        ASSERT_EQ(names.size(), 1) << names.join(QLatin1Char(' ')).toStdString();
        const int first = c.resume + c.resume % 2; // the first frame header of the new play
        const int frames = (200 - first) / 2;
        const QString path = directory_ + QLatin1Char('/') + names[0];
        const test::Bytes recorded = test::readFile(path.toStdString());
        if (c.format == ZTV::RecordingRaw) {
            EXPECT_TRUE(recorded == test::Bytes(input.begin() + first * frame, input.end())) << recorded.size();
        } else if (c.format == ZTV::RecordingWav) {
            EXPECT_EQ(recorded.size(), 44u + static_cast<std::size_t>(frames) * 1152 * 2 * 2);
        } else {
            const QString probe = ffprobe(path);
            if (!probe.isEmpty()) {
                EXPECT_EQ(probe, QStringLiteral("mp3|24000|2|%1").arg(frames * 1152)) << probe.toStdString();
            }
        }
    }
}

TEST_F(RecordingTest, ARecordingKeepsItsFileAndTimingThroughARunOfDamagedFrames)
{
    // Nine frames without their sync word: the decoder finds the stream again, with the configuration it had.
    test::Bytes input = test::readFile(test::dataPath("audio/layer2-48k-joint-128.sub"));
    const int n = 16;
    const int frame = 24 * n;
    for (int f = 60; f < 69; ++f)
        input[static_cast<std::size_t>(f * frame)] = 0;
    for (const int format : {ZTV::RecordingRaw, ZTV::RecordingWav, ZTV::RecordingMp4}) {
        SCOPED_TRACE(format);
        QDir(directory_).removeRecursively();
        settings_->setAudioRecordingFormat(ZTV::AudioDabClassic, format);
        settings_->setIsAudioRecording(true);
        AudioRecorder recorder = makeRecorder();
        QRecursiveMutex mutex;
        DabAudioDecoder decoder(mutex);
        ASSERT_TRUE(decoder.openDecoder(n, false, false, -1));
        RecordingSink sink;
        sink.decoder = &decoder;
        sink.recorder = &recorder;
        for (int f = 0; f < 200; ++f)
            decoder.decodePacket(input.data() + f * frame, frame, sink);
        recorder.finish();
        const QStringList names = files();
        ASSERT_EQ(names.size(), 1) << names.join(QLatin1Char(' ')).toStdString();
        const test::Bytes recorded = test::readFile((directory_ + QLatin1Char('/') + names[0]).toStdString());
        if (format == ZTV::RecordingRaw) {
            EXPECT_TRUE(recorded == test::Bytes(input.begin() + frame, input.end())) << recorded.size();
        } else if (format == ZTV::RecordingWav) {
            EXPECT_EQ(recorded.size(), 44u + 200u * 1152 * 2 * 2);
        } else {
            const QString probe = ffprobe(directory_ + QLatin1Char('/') + names[0]);
            if (!probe.isEmpty()) {
                EXPECT_EQ(probe, QStringLiteral("mp3|48000|2|%1").arg((200 - 9) * 1152)) << probe.toStdString();
            }
        }
    }
}
