// Recording a station as the scheduler does, through the program itself: the station plays, another one of
// another ensemble plays for three seconds, the station is selected again and recording goes on at once.
// Each try must leave one file of the whole time, whatever the format.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <fstream>
#include <gtest/gtest.h>

#include "program_driver.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace {

using namespace driver;

constexpr int kTries = 8;
// Sedge Stories: Layer II, 24 kHz mono, in a 48 kbit/s sub-channel of 144-byte logical frames.
constexpr int kSampleRate = 24000;
constexpr int kLogicalFrameBytes = 144;
constexpr int kLogicalFrameMs = 24;
// The recording formats as the settings number them.
enum RecordingFormat { kRaw = 0, kWav = 1, kMp4 = 2, kFormats };
constexpr int kWavHeaderBytes = 44;

/// Seconds of audio in a recording: from the WAV data size, the raw stream's frames, or ffprobe for an MP4
/// (-1 when ffprobe is missing).
double recordedSeconds(const QString& path, int format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    if (format == kWav) {
        if (bytes.size() < kWavHeaderBytes)
            return 0;
        // The data chunk's size, in the last four bytes of the header; 16-bit mono samples follow.
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + kWavHeaderBytes - 4),
                  quint32(bytes.size() - kWavHeaderBytes));
        return (bytes.size() - kWavHeaderBytes) / 2.0 / kSampleRate;
    }
    if (format == kRaw) {
        // The stream as received: it begins at a Layer II frame's header.
        EXPECT_TRUE(bytes.size() >= 2 && static_cast<std::uint8_t>(bytes[0]) == 0xFF &&
                    (static_cast<std::uint8_t>(bytes[1]) & 0xF0) == 0xF0);
        return bytes.size() / kLogicalFrameBytes * kLogicalFrameMs / 1000.0;
    }
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        return -1;
    QProcess probe;
    probe.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                          QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    probe.waitForFinished(20000);
    return probe.exitCode() == 0 ? QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble() : 0;
}

TEST(RecordingBinaryTest, AStationSelectedAgainAndRecordedAtOnceIsOneFileOfTheWholeTime)
{
    // The sound goes nowhere, so that the audio output opens on any machine.
    std::ofstream(test::homePath() / ".asoundrc") << "pcm.!default { type null }\n";
    const quint16 port = freePort();
    Program program(port);
    QJsonArray rows;
    ASSERT_TRUE(waitFor(
        [&] {
            rows = ajax(port, QStringLiteral("/ajax?getServiceList"))[QStringLiteral("services")].toArray();
            return rows.size() >= 12;
        },
        150000));
    const int sedge = rowOf(rows, QStringLiteral("Sedge Stories"))[QStringLiteral("ID")].toInt();
    const int larkspur = rowOf(rows, QStringLiteral("Larkspur Classic"))[QStringLiteral("ID")].toInt();
    const QDir directory(QString::fromStdString((test::homePath() / "Music" / "Zentavio").string()));

    for (int t = 0; t < kTries; ++t) {
        const int format = t % kFormats; // each format in turn
        SCOPED_TRACE("try " + std::to_string(t) + ", format " + std::to_string(format));
        ajax(port, QStringLiteral("/ajax?setAudioRecordingFormat=%1&class=1").arg(format));
        ajax(port, QStringLiteral("/ajax?selectService=%1").arg(sedge));
        QThread::msleep(1500);
        ajax(port, QStringLiteral("/ajax?selectService=%1").arg(larkspur));
        QThread::msleep(3000);
        const QStringList before = directory.entryList(QDir::Files);
        ajax(port, QStringLiteral("/ajax?selectService=%1").arg(sedge));
        ajax(port, QStringLiteral("/ajax?switchRecording=true"));
        QElapsedTimer recording;
        recording.start();
        QThread::msleep(3000);
        ajax(port, QStringLiteral("/ajax?switchRecording=false"));
        const double seconds = recording.elapsed() / 1000.0;
        QThread::msleep(1500); // the next packet, or the recording check, closes the file

        QStringList made = directory.entryList(QDir::Files);
        for (const QString& name : before)
            made.removeAll(name);
        ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
        const double recorded = recordedSeconds(directory.filePath(made[0]), format);
        if (recorded >= 0) {
            // Sync and the first frame take a few logical frames; the whole time is in this one file.
            EXPECT_GT(recorded, seconds - 1.0) << made[0].toStdString();
            EXPECT_LT(recorded, seconds + 0.5) << made[0].toStdString();
        }
    }
    EXPECT_TRUE(program.shutDown());
}

} // namespace
