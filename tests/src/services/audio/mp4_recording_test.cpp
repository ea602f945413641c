#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRecursiveMutex>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <span>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "common/settings/settings.h"
#include "dabplus/dabplus_decoder.h"
#include "services/audio/dab_audio_decoder.h"
#include "services/audio/interrupted_recordings.h"
#include "services/audio/mp4_recording.h"
#include "services/audio/recording_output.h"
#include "services/audio/service_audio.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/sandbox.h"

using ZTV::AudioFrame;
using ZTV::AudioRecorder;
using ZTV::DabAudioDecoder;

namespace {

// Decodes a demo sub-channel into a recorder, as the playing service does: the MP4 step for every frame of
// an unchanged configuration, the WAV step for every decoded frame.
struct Mp4Sink : DabAudioDecoder::Listener {
    DabAudioDecoder* decoder = nullptr;
    AudioRecorder* recorder = nullptr;
    bool recordsRaw() const override { return false; }
    void rawBytes(const QByteArray&) override {}
    void unchangedConfiguration() override
    {
        recorder->writeMp4(decoder->handle(), decoder->streamInfo(), decoder->stream());
    }
    bool frameDecoded(const AudioFrame& frame, bool changed) override
    {
        decoder->codecDescription();
        if (changed) {
            recorder->streamChanged(decoder->stream());
            unchangedConfiguration(); // as the service does: the new file begins with this frame's units
        }
        const int type = decoder->stream().audioType;
        if (type != ZTV::kAudioTypeUnknown && ZTV::Settings::global()->recordingFormat(type) == ZTV::RecordingWav)
            recorder->writeWav(frame, decoder->stream());
        return true;
    }
};

struct Run {
    int exitCode = -1;
    QByteArray out;
};

// A checking tool, or an exit code of -1 and no output when it is not installed.
Run runTool(const char* tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput()};
}

bool haveTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("faad")).isEmpty();
}

// The packet sizes ffprobe reads, one per sample of the first audio stream.
std::vector<int> probePacketSizes(const QString& file)
{
    const Run run =
        runTool("ffprobe", {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_packets"),
                            QStringLiteral("-select_streams"), QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                            QStringLiteral("packet=size"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    std::vector<int> sizes;
    if (run.exitCode != 0)
        return sizes;
    for (const QByteArray& line : run.out.split('\n'))
        if (!line.trimmed().isEmpty())
            sizes.push_back(line.trimmed().toInt());
    return sizes;
}

QString probeStream(const QString& file)
{
    const Run run = runTool("ffprobe", {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=codec_name,duration"), QStringLiteral("-of"),
                                        QStringLiteral("compact=p=0:nk=1"), file});
    return run.exitCode == 0 ? QString::fromUtf8(run.out).trimmed() : QStringLiteral("error");
}

// Bytes of 16-bit PCM that an independent decoder makes of the file: faad for AAC, ffmpeg for Layer II.
qint64 decodedBytes(const QString& file, bool aac, const QString& scratch)
{
    if (aac) {
        const Run run = runTool("faad", {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("2"),
                                         QStringLiteral("-o"), scratch, file});
        return run.exitCode == 0 ? QFileInfo(scratch).size() : -1;
    }
    const Run run = runTool("ffmpeg", {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                       QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    return run.exitCode == 0 ? run.out.size() : -1;
}

class Mp4RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings_ = ZTV::Settings::instance();
        directory_ = QString::fromStdString((test::homePath() / "rec").string()) + QLatin1Char('/');
        settings_->setAudioRecordingDirectory(directory_);
        settings_->setAudioRecordingTimelimit(0);
        settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, ZTV::RecordingMp4);
        settings_->setAudioRecordingFormat(ZTV::AudioDabClassic, ZTV::RecordingMp4);
    }
    void TearDown() override { ZTV::Settings::destroyInstance(); }

    std::unique_ptr<AudioRecorder> makeRecorder()
    {
        auto recorder = std::make_unique<AudioRecorder>(
            [this](const QString& text, const QString& type, int, bool) { notices_.push_back(type + ":" + text); },
            AudioRecorder::Schedule{[] { return false; }, [] { return QString(); }}, [this] { return nowMs_; },
            [this] { return wallClock_; });
        recorder->setLabel(QStringLiteral("Larkspur"));
        return recorder;
    }

    // Plays the whole sub-channel through decoder and recorder, one logical frame per packet. A decoder given
    // goes on from its last stream, as the service's does at a selection: reopened for another sub-channel size,
    // and synchronising afresh.
    void record(AudioRecorder& recorder, const std::string& stream, int n, DabAudioDecoder* given = nullptr)
    {
        QRecursiveMutex mutex;
        std::optional<DabAudioDecoder> own;
        DabAudioDecoder& decoder = given != nullptr ? *given : own.emplace(mutex);
        ASSERT_TRUE(decoder.openDecoder(n, false, true, -1));
        if (given != nullptr)
            decoder.resetDecoder();
        Mp4Sink sink;
        sink.decoder = &decoder;
        sink.recorder = &recorder;
        const test::Bytes input = test::readFile(test::dataPath("audio/" + stream + ".sub"));
        for (std::size_t at = 0; at + static_cast<std::size_t>(24 * n) <= input.size();
             at += static_cast<std::size_t>(24 * n)) {
            recorder.checkEnd();
            decoder.decodePacket(input.data() + at, 24 * n, sink);
            nowMs_ += 24;
        }
    }

    QStringList files() const { return QDir(directory_).entryList(QDir::Files, QDir::Name); }

    test::Sandbox sandbox_;
    ZTV::Settings* settings_ = nullptr;
    QString directory_;
    QStringList notices_;
    qint64 nowMs_ = 0;
    QDateTime wallClock_{QDate(2024, 3, 2), QTime(14, 5, 9)};
};

struct Recording {
    const char* stream;
    int n;         ///< sub-channel bit rate / 8 kbit/s
    bool aac;      ///< else Layer II
    int units;     ///< access units (Layer II frames) written: every one, those of the first superframe or frame too
    int unitBytes; ///< every unit's size, 0 when they vary
    int pcmBytes;  ///< what the independent decoder makes of them
    const char* probe;
    std::uint8_t objectType;
    const char* configuration; ///< decoder-specific information, hex
};

// The object type and decoder-specific information of the file's one track, read back through the library.
void expectTrackDescription(const QString& name, std::uint8_t objectType, const char* configuration)
{
    ZTV::QFileMp4 file;
    file.setFileName(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ISOMovie* movie = ISOMovie_Create(&file, kISORead, nullptr);
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->GetTrackCount(), 1);
    ISOTrack* track = movie->GetTrack(0);
    EXPECT_EQ(track->GetObjectTypeIndication(), objectType);
    const ISOSampleDescriptionParams* description = track->GetSampleDescription();
    const std::vector<std::uint8_t> none;
    const std::vector<std::uint8_t>& bytes = description != nullptr ? description->decoderConfig : none;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                  .toHex()
                  .toStdString(),
              configuration);
    ISOMovie_Release(movie);
}

// Every unit is written, those of the first superframe or Layer II frame, which bring the configuration, too.
// faad leaves out the first frame's output; SBR doubles the 960 samples of a frame. ffprobe reads
// the SBR streams as the AAC core at half the rate, which the duration does not show.
constexpr Recording kRecordings[] = {
    {"dabplus-lc-48k-stereo-128", 16, true, 240, 0, 239 * 960 * 2 * 2, "aac|4.800000", 0x40, "1194"},
    {"dabplus-sbr-48k-stereo-64", 8, true, 120, 0, 119 * 1920 * 2 * 2, "aac|4.800000", 0x40, "2b118a00"},
    {"dabplus-ps-32k-stereo-24", 3, true, 80, 0, 79 * 1920 * 2 * 2, "aac|4.800000", 0x40, "ec0a8a00"},
    {"layer2-48k-stereo-192", 24, false, 200, 576, 200 * 1152 * 2 * 2, "mp3|4.800000", 0x6B, ""},
    {"layer2-24k-joint-64", 8, false, 100, 384, 100 * 1152 * 2 * 2, "mp3|4.800000", 0x69, ""},
};

} // namespace

TEST_F(Mp4RecordingTest, DabPlusAndLayer2RecordingsPlayInIndependentDecoders)
{
    if (!haveTools())
        GTEST_SKIP() << "ffprobe, ffmpeg and faad are needed";
    for (const Recording& r : kRecordings) {
        SCOPED_TRACE(r.stream);
        QDir(directory_).removeRecursively();
        settings_->setIsAudioRecording(true);
        auto recorder = makeRecorder();
        record(*recorder, r.stream, r.n);
        ASSERT_EQ(recorder->format(), ZTV::RecordingMp4);
        settings_->setIsAudioRecording(false);
        recorder->checkEnd();

        const QStringList names = files();
        ASSERT_EQ(names.size(), 1) << names.join(' ').toStdString();
        EXPECT_EQ(names[0].toStdString(), "2024-03-02_14.05.09-Larkspur.DAB+.mp4");
        const QString file = directory_ + names[0];
        EXPECT_EQ(probeStream(file).toStdString(), r.probe);
        expectTrackDescription(file, r.objectType, r.configuration);
        const std::vector<int> sizes = probePacketSizes(file);
        EXPECT_EQ(static_cast<int>(sizes.size()), r.units);
        if (r.unitBytes > 0) {
            EXPECT_EQ(std::count(sizes.begin(), sizes.end(), r.unitBytes), r.units);
        }
        EXPECT_EQ(decodedBytes(file, r.aac, directory_ + QStringLiteral("decoded.raw")), r.pcmBytes);
    }
}

TEST_F(Mp4RecordingTest, EndedByTheSettingOrByDestructionEachRecordingIsAPlayableFileOfItsOwn)
{
    if (!haveTools())
        GTEST_SKIP() << "ffprobe, ffmpeg and faad are needed";
    settings_->setIsAudioRecording(true);
    auto recorder = makeRecorder();
    record(*recorder, "dabplus-lc-48k-stereo-128", 16);
    settings_->setIsAudioRecording(false);
    recorder->checkEnd();
    // In the same second, a second recording, ended by the service going away while it records.
    settings_->setIsAudioRecording(true);
    record(*recorder, "dabplus-lc-48k-stereo-128", 16);
    recorder.reset();

    const QStringList names = files();
    ASSERT_EQ(names.size(), 2) << names.join(' ').toStdString();
    EXPECT_EQ(names[0].toStdString(), "2024-03-02_14.05.09-Larkspur-2.DAB+.mp4");
    EXPECT_EQ(names[1].toStdString(), "2024-03-02_14.05.09-Larkspur.DAB+.mp4");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(probePacketSizes(directory_ + name).size(), 240u);
        EXPECT_EQ(decodedBytes(directory_ + name, true, directory_ + QStringLiteral("decoded.raw")), 239 * 960 * 2 * 2);
    }
}

TEST_F(Mp4RecordingTest, AWavOrRawRecordingIsNotReopenedByTheMp4Step)
{
    for (const int format : {ZTV::RecordingWav, ZTV::RecordingRaw}) {
        QDir(directory_).removeRecursively();
        settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, format);
        settings_->setIsAudioRecording(true);
        auto recorder = makeRecorder();
        record(*recorder, "dabplus-lc-48k-stereo-128", 16);
        EXPECT_EQ(recorder->format(), format);
        recorder.reset();
        const QStringList names = files();
        // This sink hands no raw bytes: a raw recording without any leaves no file.
        ASSERT_EQ(names.size(), format == ZTV::RecordingWav ? 1 : 0) << names.join(' ').toStdString();
        if (format == ZTV::RecordingWav) {
            EXPECT_EQ(QFileInfo(directory_ + names[0]).size(), 44 + 460800 * 2);
        }
    }
}

namespace {

// A disk that fills up: the stream takes bytes until it holds limit of them, then writes fall short.
class FillingStream : public ISOGenericStream {
public:
    explicit FillingStream(std::uint64_t limit) : limit_(limit) {}
    std::uint64_t GetSize() override { return bytes_.size(); }
    std::uint64_t GetPosition() override { return position_; }
    bool Seek(std::uint64_t position) override
    {
        if (position > bytes_.size())
            return false;
        position_ = position;
        return true;
    }
    std::int32_t Read(std::uint32_t, std::uint8_t*) override { return 0; }
    std::int32_t Write(std::uint32_t length, const std::uint8_t* buffer) override
    {
        const std::uint64_t room = position_ < limit_ ? limit_ - position_ : 0;
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, room));
        if (position_ + n > bytes_.size())
            bytes_.resize(position_ + n);
        std::copy(buffer, buffer + n, bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
        position_ += n;
        return static_cast<std::int32_t>(n);
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::uint64_t limit_;
    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

} // namespace

// A full disk ends the recording at once, without an exception, and what was written before plays: room
// for the movie box was kept. Below the room for a movie box, no recording starts.
TEST(Mp4RecordingFailure, AFullDiskEndsTheMovieWithWhatWasWrittenStillPlayable)
{
    test::Sandbox sandbox;
    QRecursiveMutex mutex;
    DabAudioDecoder decoder(mutex);
    ASSERT_TRUE(decoder.openDecoder(16, false, true, -1));
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));

    std::size_t before = 0;
    for (const std::uint64_t limit :
         {std::uint64_t{0}, std::uint64_t{20}, std::uint64_t{5000}, std::uint64_t{30000}, std::uint64_t{60000}}) {
        SCOPED_TRACE(limit);
        decoder.resetDecoder();
        FillingStream stream(limit);
        ZTV::Mp4Recording mp4;
        const bool created = mp4.create(stream);
        EXPECT_EQ(created, limit >= 5000);
        int failures = 0;
        struct Sink : DabAudioDecoder::Listener {
            DabAudioDecoder* decoder;
            ZTV::Mp4Recording* mp4;
            int* failures;
            bool recordsRaw() const override { return false; }
            void rawBytes(const QByteArray&) override {}
            void unchangedConfiguration() override
            {
                if (!mp4->writeUnits(decoder->handle(), *decoder->streamInfo()))
                    ++*failures;
            }
            bool frameDecoded(const AudioFrame&, bool) override { return true; }
        } sink;
        sink.decoder = &decoder;
        sink.mp4 = &mp4;
        sink.failures = &failures;
        for (std::size_t at = 0; at + 384 <= input.size(); at += 384)
            EXPECT_NO_THROW(decoder.decodePacket(input.data() + at, 384, sink));
        EXPECT_EQ(failures, created ? 1 : 0);
        EXPECT_FALSE(mp4.isOpen());
        EXPECT_TRUE(mp4.finish());
        EXPECT_LE(stream.GetSize(), limit);
        if (!created || !haveTools())
            continue;
        const std::optional<std::uint64_t> end = mp4.takeFileEnd();
        ASSERT_TRUE(end && *end <= stream.bytes().size());
        const auto file = test::homePath() / "full.mp4";
        test::writeFile(file, std::span(stream.bytes().data(), *end));
        const QString name = QString::fromStdString(file.string());
        EXPECT_TRUE(probeStream(name).startsWith(QStringLiteral("aac|"))) << "an empty track in 5000 bytes too";
        const std::size_t packets = probePacketSizes(name).size();
        if (limit > 5000) {
            EXPECT_GT(packets, before);
            EXPECT_EQ(decodedBytes(name, true, name + QStringLiteral(".raw")), qint64(packets - 1) * 960 * 2 * 2);
        }
        before = packets;
    }
}

TEST_F(Mp4RecordingTest, AFullDiskStopsTheRecordingWithANoticeAndAPlayableFile)
{
    settings_->setIsAudioRecording(true);
    test::FileSizeLimit limit(30000);
    ASSERT_TRUE(limit.isSet());
    auto recorder = makeRecorder();
    bool flag = false;
    recorder->setRecordingFlag([&flag](bool on) { flag = on; });
    record(*recorder, "dabplus-lc-48k-stereo-128", 16);
    limit.lift(); // for the decoders

    EXPECT_FALSE(settings_->isAudioRecording());
    EXPECT_FALSE(flag);
    EXPECT_EQ(recorder->format(), ZTV::RecordingNone);
    ASSERT_FALSE(notices_.isEmpty());
    EXPECT_EQ(notices_.back(),
              QStringLiteral(
                  "warning:<b>Recording</b><br/>Recording has been stopped due to lack of free space/write error"));
    const QStringList names = files();
    ASSERT_EQ(names.size(), 1);
    const QString file = directory_ + names[0];
    // What the movie left of the room kept for its box is cut off.
    EXPECT_LE(QFileInfo(file).size(), 30000 - 8000);
    if (haveTools()) {
        const std::size_t packets = probePacketSizes(file).size();
        EXPECT_GT(packets, 50u);
        EXPECT_EQ(decodedBytes(file, true, file + QStringLiteral(".raw")), qint64(packets - 1) * 960 * 2 * 2);
    }
}

TEST_F(Mp4RecordingTest, APlayingServiceGoneWhileItRecordsLeavesAPlayableFile)
{
    if (!haveTools())
        GTEST_SKIP() << "ffprobe, ffmpeg and faad are needed";
    settings_->setIsAudioRecording(true);
    for (const Recording& r : {kRecordings[0], kRecordings[3]}) {
        SCOPED_TRACE(r.stream);
        QDir(directory_).removeRecursively();
        ZTV::ServiceInfo info;
        info.label = QStringLiteral("Larkspur Classic");
        auto* service = new ZTV::ServiceAudioDAB(info, r.n, false, true);
        service->play();
        const test::Bytes input = test::readFile(test::dataPath(std::string("audio/") + r.stream + ".sub"));
        for (std::size_t at = 0; at + static_cast<std::size_t>(24 * r.n) <= input.size();
             at += static_cast<std::size_t>(24 * r.n))
            service->newPacket(input.data() + at, 24 * r.n);
        EXPECT_TRUE(service->isRecording());
        delete service; // as at the last release

        const QStringList names = files();
        ASSERT_EQ(names.size(), 1) << names.join(' ').toStdString();
        EXPECT_TRUE(names[0].endsWith(QStringLiteral("-Larkspur_Classic.DAB+.mp4"))) << names[0].toStdString();
        const QString file = directory_ + names[0];
        EXPECT_EQ(static_cast<int>(probePacketSizes(file).size()), r.units);
        EXPECT_EQ(decodedBytes(file, r.aac, directory_ + QStringLiteral("decoded.raw")), r.pcmBytes);
    }
}

// The service opens a new file for a stream that the open file's track does not describe; a movie that meets
// a decoder configuration described otherwise all the same (here a new superframe header at the same bit rate)
// starts a track of its own.
TEST(Mp4RecordingTracks, ANewDecoderConfigurationStartsASecondTrack)
{
    test::Sandbox sandbox;
    QRecursiveMutex mutex;
    DabAudioDecoder decoder(mutex);
    ASSERT_TRUE(decoder.openDecoder(8, false, true, -1));
    const auto file = test::homePath() / "two.mp4";
    const QString name = QString::fromStdString(file.string());
    ZTV::QFileMp4 stream;
    stream.setFileName(name);
    ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
    ZTV::Mp4Recording mp4;
    ASSERT_TRUE(mp4.create(stream));
    struct Sink : DabAudioDecoder::Listener {
        DabAudioDecoder* decoder;
        ZTV::Mp4Recording* mp4;
        bool recordsRaw() const override { return false; }
        void rawBytes(const QByteArray&) override {}
        void unchangedConfiguration() override { mp4->writeUnits(decoder->handle(), *decoder->streamInfo()); }
        bool frameDecoded(const AudioFrame&, bool) override { return true; }
    } sink;
    sink.decoder = &decoder;
    sink.mp4 = &mp4;
    for (const char* part : {"audio/dabplus-lc-32k-mono-64.sub", "audio/dabplus-sbr-48k-stereo-64.sub"}) {
        const test::Bytes input = test::readFile(test::dataPath(part));
        for (std::size_t at = 0; at + 192 <= input.size(); at += 192)
            decoder.decodePacket(input.data() + at, 192, sink);
    }
    EXPECT_TRUE(mp4.finish());
    stream.close();

    ZTV::QFileMp4 reading;
    reading.setFileName(name);
    ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
    ISOMovie* movie = ISOMovie_Create(&reading, kISORead, nullptr);
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->GetTrackCount(), 2);
    struct Expected {
        const char* configuration;
        std::uint32_t timeScale;
        std::uint32_t samples; ///< all but the units of the superframe that brought the configuration
    };
    const Expected expected[] = {{"128c", 32000, 160 - 4}, {"2b118a00", 48000, 120 - 3}};
    for (int i = 0; i < 2; ++i) {
        ISOTrack* track = movie->GetTrack(static_cast<std::uint32_t>(i));
        const ISOSampleDescriptionParams* description = track->GetSampleDescription();
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(description->decoderConfig.data()),
                             static_cast<qsizetype>(description->decoderConfig.size()))
                      .toHex()
                      .toStdString(),
                  expected[i].configuration);
        EXPECT_EQ(track->GetTimeScale(), expected[i].timeScale);
        ISOTrackReader* reader = track->GetReader();
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetSampleCount(), expected[i].samples);
    }
    ISOMovie_Release(movie);
}

namespace {

// The samples of every track of a file in track order, as the ISO media library reads them; empty when the
// file does not open.
std::vector<QByteArray> samplesOf(const QString& name, int* tracks = nullptr)
{
    ZTV::QFileMp4 file;
    file.setFileName(name);
    std::vector<QByteArray> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    ISOMovie* movie = ISOMovie_Create(&file, kISORead, nullptr);
    if (movie == nullptr)
        return samples;
    if (tracks != nullptr)
        *tracks = movie->GetTrackCount();
    for (int t = 0; t < movie->GetTrackCount(); ++t) {
        ISOTrackReader* reader = movie->GetTrack(static_cast<std::uint32_t>(t))->GetReader();
        std::vector<std::uint8_t> buffer(reader->GetMaxSampleSize());
        for (std::uint32_t i = 0; i < reader->GetSampleCount(); ++i) {
            std::uint32_t duration = 0, offset = 0, size = 0;
            std::uint8_t sync = 0;
            const std::int32_t n = reader->ReadSample(i, duration, offset, size, sync, buffer.data(),
                                                      static_cast<std::uint32_t>(buffer.size()), nullptr);
            samples.emplace_back(reinterpret_cast<const char*>(buffer.data()), std::max(n, 0));
        }
    }
    ISOMovie_Release(movie);
    return samples;
}

bool isPrefix(const std::vector<QByteArray>& part, const std::vector<QByteArray>& whole)
{
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

QByteArray fileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// What a kill leaves of a recording under way: its file and its journal as they are at that moment.
struct Killed {
    QString file;
    QString journal;
    QByteArray fileBytes;
    QByteArray journalBytes;

    void restore() const
    {
        putFile(file, fileBytes);
        putFile(journal, journalBytes);
    }
};

} // namespace

// A stream that the open file's track does not describe goes to a file of its own; the same stream found
// again, as when its station is selected again, goes on in the same file and track. Each new stream here has
// the rate, channels and frame size of the one before, and the decoder reopened for its sub-channel size counts
// its configurations from the start again: HE-AAC v2 after HE-AAC, Layer II at 64 kbit/s after 48 kbit/s.
TEST_F(Mp4RecordingTest, AStreamDescribedOtherwiseGoesToANewFileAndTheSameStreamFoundAgainStaysInItsFile)
{
    struct Part {
        const char* stream;
        int n;
        int units; ///< as recorded alone
    };
    const Part heAac{"dabplus-sbr-48k-stereo-64", 8, 120};
    const Part heAacV2{"dabplus-ps-48k-stereo-40", 5, 120};
    const Part layer2At48{"layer2-48k-mono-48", 6, 200};
    const Part layer2At64{"layer2-48k-mono-64", 8, 200};
    struct Case {
        std::vector<Part> parts;
        std::uint8_t objectType;
        std::vector<const char*> configurations; ///< of each file's one track, in the order of the files
    };
    const Case cases[] = {
        {{heAac, heAacV2}, 0x40, {"2b118a00", "eb098a00"}},
        {{heAac, heAac}, 0x40, {"2b118a00"}},
        {{layer2At48, layer2At64}, 0x6B, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parts[0].stream) + " then " + c.parts[1].stream);
        QDir(directory_).removeRecursively();
        settings_->setIsAudioRecording(true);
        auto recorder = makeRecorder();
        QRecursiveMutex mutex;
        DabAudioDecoder decoder(mutex);
        int units = 0;
        for (const Part& part : c.parts) {
            record(*recorder, part.stream, part.n, &decoder);
            units += part.units;
            wallClock_ = wallClock_.addSecs(10); // a new file's name comes after the one before
        }
        settings_->setIsAudioRecording(false);
        recorder->checkEnd();

        const QStringList names = files();
        EXPECT_EQ(names.size(), static_cast<qsizetype>(c.configurations.size())) << names.join(' ').toStdString();
        std::size_t samples = 0;
        for (qsizetype i = 0; i < names.size() && i < static_cast<qsizetype>(c.configurations.size()); ++i) {
            const QString file = directory_ + names[i];
            expectTrackDescription(file, c.objectType, c.configurations[static_cast<std::size_t>(i)]);
            samples += samplesOf(file).size();
        }
        EXPECT_EQ(samples, static_cast<std::size_t>(units));
    }
}

class InterruptedRecordingTest : public Mp4RecordingTest {
protected:
    QString dataFolder() const { return QString::fromStdString((test::homePath() / ".ztv").string()); }
    QStringList journals() const
    {
        return QDir(ZTV::Mp4Index::folderIn(dataFolder())).entryList({QStringLiteral("*.index")}, QDir::Files);
    }

    // Records the whole stream and finishes the file; what a kill after killMs would have left is kept.
    Killed recordAndKeepAKill(const Recording& r, qint64 killMs)
    {
        QDir(directory_).removeRecursively();
        QDir(ZTV::Mp4Index::folderIn(dataFolder())).removeRecursively();
        settings_->setIsAudioRecording(true);
        auto recorder = makeRecorder();
        QRecursiveMutex mutex;
        DabAudioDecoder decoder(mutex);
        EXPECT_TRUE(decoder.openDecoder(r.n, false, true, -1));
        Mp4Sink sink;
        sink.decoder = &decoder;
        sink.recorder = recorder.get();
        const test::Bytes input = test::readFile(test::dataPath(std::string("audio/") + r.stream + ".sub"));
        const std::size_t packet = static_cast<std::size_t>(24 * r.n);
        const qint64 startMs = nowMs_;
        Killed killed;
        for (std::size_t at = 0; at + packet <= input.size(); at += packet) {
            recorder->checkEnd();
            decoder.decodePacket(input.data() + at, static_cast<int>(packet), sink);
            nowMs_ += 24;
            if (killed.file.isEmpty() && nowMs_ - startMs >= killMs) {
                killed.file = recorder->fileName();
                killed.journal = recorder->output().mp4().journal().fileName();
                killed.fileBytes = fileBytes(killed.file);
                killed.journalBytes = fileBytes(killed.journal);
            }
        }
        settings_->setIsAudioRecording(false);
        recorder->checkEnd();
        return killed;
    }
};

// A recording killed after 3 s: the file has no movie box, and the next start gives it one with the samples
// its journal lists, at most a chunk (20 units) fewer than had been written; it plays in ffprobe and in an
// independent decoder. A finished recording leaves no journal behind.
TEST_F(InterruptedRecordingTest, AKilledRecordingIsMendedWithItsAudioUpToThen)
{
    if (!haveTools())
        GTEST_SKIP() << "ffprobe, ffmpeg and faad are needed";
    for (const Recording& r : {kRecordings[0], kRecordings[1], kRecordings[3], kRecordings[4]}) {
        SCOPED_TRACE(r.stream);
        const Killed killed = recordAndKeepAKill(r, 3000);
        ASSERT_FALSE(killed.journal.isEmpty());
        EXPECT_TRUE(journals().isEmpty()) << "the finished recording's journal is gone";
        const std::vector<QByteArray> whole = samplesOf(killed.file);
        ASSERT_EQ(static_cast<int>(whole.size()), r.units);

        killed.restore();
        EXPECT_EQ(probeStream(killed.file), QStringLiteral("error")) << "no movie box after a kill";
        EXPECT_EQ(ZTV::InterruptedRecordings::mendAll(dataFolder()), 1);
        EXPECT_TRUE(journals().isEmpty());
        const std::vector<QByteArray> mended = samplesOf(killed.file);
        EXPECT_TRUE(isPrefix(mended, whole));
        // 3 s less the first superframe or frame, and at most the 20 units the writer held back.
        const int unitMs = r.aac ? (r.n == 16 ? 20 : 40) : (r.n == 24 ? 24 : 48);
        EXPECT_GE(static_cast<int>(mended.size()), (3000 - 120) / unitMs - 20) << mended.size();
        EXPECT_EQ(probePacketSizes(killed.file).size(), mended.size());
        const qint64 frameBytes = r.pcmBytes / (r.units - (r.aac ? 1 : 0));
        EXPECT_EQ(decodedBytes(killed.file, r.aac, directory_ + QStringLiteral("decoded.raw")),
                  frameBytes * static_cast<qint64>(mended.size() - (r.aac ? 1 : 0)));
        // Mended once: the next start leaves it alone.
        const QByteArray bytes = fileBytes(killed.file);
        killed.restore();
        putFile(killed.file, bytes);
        EXPECT_EQ(ZTV::InterruptedRecordings::mendAll(dataFolder()), 0);
        EXPECT_EQ(fileBytes(killed.file), bytes);
        EXPECT_TRUE(journals().isEmpty());
    }
}

// After a power cut (the system booted since) only what the journal marked as on the disk counts, and a file
// whose end the cut took is mended as far as it holds; a journal cut off anywhere reads as far as its last
// whole record, so the mend never fails for it.
TEST_F(InterruptedRecordingTest, AfterAPowerCutOnlyWhatWasOnTheDiskCounts)
{
    const Recording& r = kRecordings[0];
    const Killed killed = recordAndKeepAKill(r, 3500);
    const std::vector<QByteArray> whole = samplesOf(killed.file);
    killed.restore();
    const std::optional<ZTV::Mp4Index::Contents> journal = ZTV::Mp4Index::read(killed.journal);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->recording, killed.file);
    ASSERT_GT(journal->durableEnd, journal->dataStart) << "marks every 2 s";
    std::uint64_t journalled = journal->chunks.back().offset;
    for (const ZTV::Mp4Index::Sample& sample : journal->chunks.back().samples)
        journalled += sample.size;
    ASSERT_GT(journalled, journal->durableEnd);

    struct Case {
        const char* name;
        QByteArray bootId;
        qint64 fileSize; ///< what the cut left of the file; -1 all of it
        bool beyondMark; ///< samples after the last mark count
    };
    const QByteArray sameBoot = journal->bootId;
    const Case cases[] = {
        {"killed", sameBoot, -1, true},
        {"power cut", "another boot", -1, false},
        {"power cut that took the file's end", "another boot", static_cast<qint64>(journal->durableEnd) + 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        killed.restore();
        if (c.fileSize >= 0)
            putFile(killed.file, killed.fileBytes.left(c.fileSize));
        const ZTV::InterruptedRecordings::Result result = ZTV::InterruptedRecordings::mend(*journal, c.bootId);
        EXPECT_EQ(result.outcome, ZTV::InterruptedRecordings::Result::Mended);
        const std::vector<QByteArray> mended = samplesOf(killed.file);
        EXPECT_TRUE(isPrefix(mended, whole));
        EXPECT_EQ(mended.size(), result.samples);
        std::uint64_t end = journal->dataStart;
        for (const QByteArray& sample : mended)
            end += static_cast<std::uint64_t>(sample.size());
        if (c.beyondMark) {
            EXPECT_EQ(end, journalled);
        } else {
            EXPECT_LE(end, journal->durableEnd);
            EXPECT_GT(end + 20 * 400, journal->durableEnd) << "everything up to the mark";
        }
        EXPECT_GE(result.seconds, 1.5);
    }

    // Cut off at any byte, or damaged in one: the records before still read.
    std::size_t last = 0;
    for (qsizetype cut = killed.journalBytes.size(); cut > 0; cut -= 7) {
        putFile(killed.journal, killed.journalBytes.left(cut));
        const std::optional<ZTV::Mp4Index::Contents> part = ZTV::Mp4Index::read(killed.journal);
        if (!part)
            break; // the header is cut
        EXPECT_LE(part->chunks.size(), journal->chunks.size());
        if (cut < killed.journalBytes.size()) {
            EXPECT_LE(part->chunks.size(), last);
        }
        last = part->chunks.size();
    }
    EXPECT_EQ(last, 0u);
    QByteArray damaged = killed.journalBytes;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x40);
    putFile(killed.journal, damaged);
    const std::optional<ZTV::Mp4Index::Contents> part = ZTV::Mp4Index::read(killed.journal);
    ASSERT_TRUE(part);
    EXPECT_LT(part->chunks.size(), journal->chunks.size());
    EXPECT_GT(part->chunks.size(), 0u);
}

// A journal whose recording plays already, is gone, or sits in a folder that is missing (a drive not
// mounted): the file is never touched, and only the last journal stays for the next start.
TEST_F(InterruptedRecordingTest, FilesThatPlayOrAreGoneAreLeftAlone)
{
    const Killed killed = recordAndKeepAKill(kRecordings[3], 3000);
    const QByteArray finished = fileBytes(killed.file);
    putFile(killed.journal, killed.journalBytes);
    EXPECT_EQ(ZTV::InterruptedRecordings::mendAll(dataFolder()), 0);
    EXPECT_EQ(fileBytes(killed.file), finished);
    EXPECT_TRUE(journals().isEmpty());

    putFile(killed.journal, killed.journalBytes);
    QFile::remove(killed.file);
    EXPECT_EQ(ZTV::InterruptedRecordings::mendAll(dataFolder()), 0);
    EXPECT_TRUE(journals().isEmpty());

    putFile(killed.journal, killed.journalBytes);
    QDir(directory_).removeRecursively();
    EXPECT_EQ(ZTV::InterruptedRecordings::mendAll(dataFolder()), 0);
    EXPECT_EQ(journals().size(), 1);
    QDir().mkpath(directory_);
    putFile(killed.file, killed.fileBytes);
    EXPECT_EQ(ZTV::InterruptedRecordings::mendAll(dataFolder()), 1);
    EXPECT_TRUE(journals().isEmpty());
}
