// What the program plays, heard at ALSA's file plugin: how soon sound comes after a selection, and that it is
// the decoder's output without a gap, with volume, balance and mute applied. The truth is dabdec's decode of
// the same sub-channel, cut out of the demo recording.
#include <QProcess>
#include <cmath>
#include <fstream>
#include <gmock/gmock.h>
#include <iostream>
#include <optional>

#include "program_driver.h"
#include "support/eti.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace {

using namespace driver;

constexpr int kChannels = 2;
constexpr int kRate = 48000;
// The stick plays the recording in a loop; the truth covers three rounds.
constexpr int kLoops = 3;
// The audio output starts once this many frames are queued, and queues as many silent ones when muted.
constexpr int kSilentFrames = 16;
// The shortest decoder frame in samples per channel (DAB+ access units of 960 samples).
constexpr int kShortestFrame = 960;

/// Interleaved stereo samples.
using Pcm = std::vector<std::int16_t>;

struct Gains {
    float level = 1.0F;
    float balance = 0.0F; ///< above 0 lowers the left channel, below 0 the right one
};

std::int16_t scaled(double gain, std::int16_t sample)
{
    return static_cast<std::int16_t>(std::trunc(gain * sample));
}

/// One stereo frame of the truth as the output must play it.
std::pair<std::int16_t, std::int16_t> played(const Pcm& truth, std::size_t frame, Gains gains)
{
    std::int16_t left = truth[2 * frame];
    std::int16_t right = truth[2 * frame + 1];
    if (gains.level != 1.0F) {
        left = scaled(gains.level, left);
        right = scaled(gains.level, right);
    }
    if (gains.balance > 0.0F)
        left = scaled(1.0 - gains.balance, left);
    else if (gains.balance < 0.0F)
        right = scaled(1.0 + gains.balance, right);
    return {left, right};
}

bool matches(const Pcm& heard, std::size_t frame, const Pcm& truth, std::size_t truthFrame, Gains gains)
{
    if (2 * truthFrame + 1 >= truth.size())
        return false;
    const auto [left, right] = played(truth, truthFrame, gains);
    return heard[2 * frame] == left && heard[2 * frame + 1] == right;
}

/// The truth frame that heard frame `from` plays, found by a window of frames; nullopt when none fits.
std::optional<std::size_t> findOffset(const Pcm& heard, std::size_t from, const Pcm& truth, Gains gains)
{
    constexpr std::size_t kWindow = 512;
    if (2 * (from + kWindow) > heard.size())
        return std::nullopt;
    for (std::size_t t = 0; 2 * (t + kWindow) <= truth.size(); ++t) {
        std::size_t k = 0;
        while (k < kWindow && matches(heard, from + k, truth, t + k, gains))
            ++k;
        if (k == kWindow)
            return t;
    }
    return std::nullopt;
}

/// The first heard frame from `from` on that does not play truth frame (frame + shift) with the gains.
std::size_t follow(const Pcm& heard, std::size_t from, const Pcm& truth, std::ptrdiff_t shift, Gains gains)
{
    std::size_t frame = from;
    while (2 * frame + 1 < heard.size() &&
           matches(heard, frame, truth, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(frame) + shift), gains))
        ++frame;
    return frame;
}

std::size_t firstSound(const Pcm& heard, std::size_t from)
{
    std::size_t frame = from;
    while (2 * frame + 1 < heard.size() && heard[2 * frame] == 0 && heard[2 * frame + 1] == 0)
        ++frame;
    return frame;
}

Pcm readPcm(const std::filesystem::path& path, std::size_t skipBytes = 0)
{
    if (!std::filesystem::exists(path))
        return {};
    const test::Bytes bytes = test::readFile(path);
    Pcm pcm;
    for (std::size_t i = skipBytes; i + 1 < bytes.size(); i += 2)
        pcm.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return pcm;
}

/// dabdec's decode of a sub-channel of a demo recording, looped.
Pcm truthOf(const std::string& ensemble, int subChId, int kbits)
{
    const test::eti::Recording recording(test::binPath("ensembles/" + ensemble + ".eti"));
    const std::vector<std::uint8_t> round = recording.subChannelBytes(subChId);
    const std::filesystem::path stream = test::homePath() / "truth.sub";
    const std::filesystem::path wav = test::homePath() / "truth.wav";
    {
        std::ofstream out(stream, std::ios::binary);
        for (int i = 0; i < kLoops; ++i)
            out.write(reinterpret_cast<const char*>(round.data()), static_cast<std::streamsize>(round.size()));
    }
    QProcess dabdec;
    dabdec.start(
        QString::fromStdString(test::binPath("dabdec").string()),
        {QString::number(kbits), QString::fromStdString(stream.string()), QString::fromStdString(wav.string())});
    if (!dabdec.waitForFinished(120000) || dabdec.exitCode() != 0)
        return {};
    return readPcm(wav, 44);
}

/// Sub-channel and bit rate of a service's primary component in the ground truth.
std::pair<int, int> subChannelOf(const std::string& ensemble, const QString& label)
{
    const test::Bytes bytes = test::readFile(test::dataPath("ensembles/" + ensemble + ".json"));
    const QJsonObject truth = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                                 static_cast<qsizetype>(bytes.size())))
                                  .object();
    for (const auto& service : truth[QStringLiteral("services")].toArray()) {
        if (service.toObject()[QStringLiteral("label")].toString() != label)
            continue;
        const QJsonObject component = service.toObject()[QStringLiteral("components")].toArray()[0].toObject();
        return {component[QStringLiteral("subchannel")].toInt(), component[QStringLiteral("bitrate")].toInt()};
    }
    return {-1, 0};
}

class AudioOutputBinaryTest : public testing::Test {
protected:
    void SetUp() override
    {
        capture_ = test::homePath() / "capture.raw";
        std::ofstream(test::homePath() / ".asoundrc")
            << "pcm.!default { type file slave.pcm \"null\" file \"" << capture_.string() << "\" format \"raw\" }\n";
    }

    std::size_t capturedBytes() const
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(capture_, error);
        return error ? 0 : static_cast<std::size_t>(size);
    }

    /// Milliseconds from the selection until a sound sample reaches the device; -1 when none within 10 s.
    qint64 selectAndTimeTheSound(quint16 port, int id, std::size_t& base)
    {
        base = capturedBytes();
        QElapsedTimer watch;
        watch.start();
        ajax(port, QStringLiteral("/ajax?selectService=%1").arg(id));
        while (watch.elapsed() < 10000) {
            if (capturedBytes() < base)
                base = 0; // the device was opened anew
            const Pcm heard = readPcm(capture_, base);
            if (firstSound(heard, 0) * 2 + 1 < heard.size())
                return watch.elapsed();
            QThread::msleep(5);
        }
        return -1;
    }

    std::filesystem::path capture_;
};

TEST_F(AudioOutputBinaryTest, PlaysTheDecodersOutputSoonWithoutAGapWithVolumeBalanceAndMute)
{
    const quint16 port = freePort();
    Program program(port);
    QJsonArray rows;
    ASSERT_TRUE(waitFor(
        [&] {
            rows = ajax(port, QStringLiteral("/ajax?getServiceList"))[QStringLiteral("services")].toArray();
            return rows.size() >= 12;
        },
        150000));

    // Layer II and AAC, both stereo at 48 kHz.
    const std::pair<const char*, QString> services[] = {
        {"11D", QStringLiteral("Scree Rock")},
        {"5C", QStringLiteral("Larkspur Classic")},
    };
    for (const auto& [ensemble, label] : services) {
        SCOPED_TRACE(label.toStdString());
        const auto [subChId, kbits] = subChannelOf(ensemble, label);
        const Pcm truth = truthOf(ensemble, subChId, kbits);
        ASSERT_GT(truth.size(), static_cast<std::size_t>(kLoops * 20 * kRate * kChannels));

        ajax(port, QStringLiteral("/ajax?setAudioLevel=100"));
        ajax(port, QStringLiteral("/ajax?setAudioBalance=0"));
        std::size_t base = 0;
        const qint64 soundMs = selectAndTimeTheSound(port, rowOf(rows, label)[QStringLiteral("ID")].toInt(), base);
        std::cout << label.toStdString() << ": sound " << soundMs << " ms after the selection\n";
        EXPECT_GE(soundMs, 0);
        EXPECT_LT(soundMs, 2000);

        const Gains unity;
        const Gains half{0.5F, 0.0F};
        const Gains halfLeft{0.5F, 0.5F};
        QThread::msleep(2500);
        ajax(port, QStringLiteral("/ajax?setAudioLevel=50"));
        QThread::msleep(1500);
        ajax(port, QStringLiteral("/ajax?setAudioBalance=50"));
        QThread::msleep(1500);
        ajax(port, QStringLiteral("/ajax?setAudioMuted=1"));
        QThread::msleep(1500);
        ajax(port, QStringLiteral("/ajax?setAudioMuted=0"));
        QThread::msleep(2000);
        ajax(port, QStringLiteral("/ajax?selectService=-1"));
        QThread::msleep(1000);
        if (capturedBytes() < base)
            base = 0;
        const Pcm heard = readPcm(capture_, base);

        // Half a second in, the heard frames are found in the truth. From there on every frame is the truth's
        // next one: first as decoded, then at half the level, then with the left side halved too.
        const std::size_t from = firstSound(heard, 0) + kRate / 2;
        const std::optional<std::size_t> start = findOffset(heard, from, truth, unity);
        ASSERT_TRUE(start.has_value());
        const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(*start) - static_cast<std::ptrdiff_t>(from);
        // Before it, only the decoder's own start may differ: it joins the stream mid-way and resynchronises.
        std::size_t frame = from;
        while (frame > 0 && matches(heard, frame - 1, truth,
                                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(frame) - 1 + shift), unity))
            --frame;
        EXPECT_LT(frame, firstSound(heard, 0) + kRate * 3 / 10);
        std::vector<std::size_t> lengths;
        for (const Gains& gains : {unity, half, halfLeft}) {
            const std::size_t end = follow(heard, frame, truth, shift, gains);
            lengths.push_back(end - frame);
            frame = end;
        }
        EXPECT_GT(lengths[0], static_cast<std::size_t>(kRate / 2));
        EXPECT_GT(lengths[1], static_cast<std::size_t>(kRate / 2));
        EXPECT_GT(lengths[2], static_cast<std::size_t>(kRate / 2));

        // Muting writes silent frames and then nothing; the sound comes back later in the stream.
        const std::size_t silentEnd = firstSound(heard, frame);
        EXPECT_GE(silentEnd - frame, static_cast<std::size_t>(kSilentFrames * kShortestFrame));
        const std::optional<std::size_t> resumed = findOffset(heard, silentEnd, truth, halfLeft);
        ASSERT_TRUE(resumed.has_value());
        EXPECT_GT(static_cast<std::ptrdiff_t>(*resumed) - static_cast<std::ptrdiff_t>(silentEnd), shift);
        const std::ptrdiff_t resumedShift =
            static_cast<std::ptrdiff_t>(*resumed) - static_cast<std::ptrdiff_t>(silentEnd);
        const std::size_t end = follow(heard, silentEnd, truth, resumedShift, halfLeft);
        EXPECT_GT(end - silentEnd, static_cast<std::size_t>(kRate / 2));
        EXPECT_EQ(2 * end, heard.size() - heard.size() % 2) << "frames after the sound came back do not follow";
    }
    EXPECT_TRUE(program.shutDown());
}

} // namespace
