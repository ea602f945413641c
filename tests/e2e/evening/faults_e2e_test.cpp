// The real program under faults: killed at random moments, a full disk, the stick pulled out and put back,
// and each stored file damaged. It always starts again, the station list and the schedule survive, the
// WAV and raw recordings play to their last frame, and a killed MP4 recording plays after the next start.
#include <QDateTime>
#include <QDirIterator>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <gmock/gmock.h>
#include <optional>

#include "listener.h"

namespace {

using namespace evening;

constexpr int kScanMs = 150000;
constexpr int kStartMs = 20000;

/// What a scanned home holds besides the stations: a favourite and a recording scheduled for tomorrow.
struct Keepsakes {
    QString favourite = QStringLiteral("Scree Rock");
    QString scheduled = QStringLiteral("Sedge Stories");
    qint64 tomorrow = QDateTime::currentSecsSinceEpoch() + 86400;
};

QJsonArray scheduleItems(const Listener& program)
{
    return program.ajax(QStringLiteral("getSchedulerInfo"))[QStringLiteral("scheduleItems")].toArray();
}

void addKeepsakes(Listener& program, const Keepsakes& keep)
{
    const QJsonArray rows = program.services();
    const QJsonObject row = rowOf(rows, keep.scheduled);
    program.ajax(QStringLiteral("schedule=%1&eID=%2&sID=%3&start=%4&duration=600&add=1")
                     .arg(row[QStringLiteral("ID")].toInt())
                     .arg(row[QStringLiteral("ensembleId")].toInt())
                     .arg(row[QStringLiteral("serviceId")].toInt())
                     .arg(keep.tomorrow));
    program.ajax(QStringLiteral("setServiceFavourite=%1&isFavourite=true")
                     .arg(rowOf(rows, keep.favourite)[QStringLiteral("ID")].toInt()));
}

/// Every station, the scheduled recording and (unless the settings were lost) the favourite are there.
::testing::AssertionResult keptEverything(const Listener& program, const Keepsakes& keep, bool settingsKept = true)
{
    const QJsonArray rows = program.services();
    if (rows.size() != 12)
        return ::testing::AssertionFailure() << rows.size() << " stations";
    const QJsonArray items = scheduleItems(program);
    if (items.size() != 1 || items[0].toObject()[QStringLiteral("label")].toString() != keep.scheduled ||
        items[0].toObject()[QStringLiteral("timestamp")].toInteger() != keep.tomorrow)
        return ::testing::AssertionFailure() << "schedule " << QJsonDocument(items).toJson().toStdString();
    if (settingsKept && !rowOf(rows, keep.favourite)[QStringLiteral("isFavourite")].toBool())
        return ::testing::AssertionFailure() << "the favourite is gone";
    return ::testing::AssertionSuccess();
}

/// A first start that scans, and the keepsakes, left by an ordinary quit.
void scanHome(quint16 port, const Keepsakes& keep, const Listener::Options& options = {})
{
    Listener program(port, options);
    ASSERT_TRUE(program.waitForServices(kScanMs)) << program.output().toStdString();
    addKeepsakes(program, keep);
    ASSERT_TRUE(keptEverything(program, keep));
    ASSERT_TRUE(program.shutDown());
}

/// Selects the station once it is known and starts recording it in the format (0 raw, 1 WAV, 2 MP4).
QString startRecording(Listener& program, const QString& label, int format)
{
    const QJsonObject row = rowOf(program.services(), label);
    const int audioClass = row[QStringLiteral("audioClassification")].toString() == QStringLiteral("DAB+") ? 2 : 1;
    if (!program.play(row[QStringLiteral("ID")].toInt()))
        return {};
    QThread::msleep(1500); // past the decoder's first frame: the recording stays in one file
    const QStringList before = recordings(recordingFolder(), QStringLiteral("*"));
    program.ajax(QStringLiteral("setAudioRecordingFormat=%1&class=%2").arg(format).arg(audioClass));
    program.ajax(QStringLiteral("switchRecording=true"));
    QStringList after;
    waitFor(
        [&] {
            after = recordings(recordingFolder(), QStringLiteral("*"));
            for (const QString& path : before)
                after.removeAll(path);
            return !after.isEmpty();
        },
        5000);
    return after.size() == 1 ? after.first() : QString();
}

int randomMs(int from, int to)
{
    return from + static_cast<int>(QRandomGenerator::global()->bounded(to - from));
}

TEST(Faults, KilledDuringTheScanWhileRecordingAndWhileSavingItStartsAgainWithEverything)
{
    const quint16 port = freePort();
    const Keepsakes keep;
    {
        Listener program(port);
        const int wait = randomMs(3000, 15000);
        SCOPED_TRACE(wait);
        QThread::msleep(static_cast<unsigned long>(wait));
        ASSERT_TRUE(program.isRunning());
        program.kill();
    }
    scanHome(port, keep);

    // Killed while recording: WAV and raw play to their last frame, MP4 is not asked of a killed program.
    const struct {
        const char* station;
        int format;
        int kbits;
    } cases[] = {{"Larkspur Classic", 1, 128}, {"Quayside Gold", 0, 160}, {"Sedge Stories", 0, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        QString file;
        {
            Listener program(port);
            ASSERT_TRUE(program.waitForServices(kStartMs));
            file = startRecording(program, QString::fromUtf8(c.station), c.format);
            ASSERT_FALSE(file.isEmpty());
            QThread::msleep(static_cast<unsigned long>(randomMs(1000, 3000)));
            program.kill();
        }
        if (c.format == 1) {
            EXPECT_TRUE(wholeWave(file, true));
        } else {
            EXPECT_TRUE(wholeRaw(file, c.kbits));
        }
    }

    // Killed in the middle of a burst of saved settings.
    {
        Listener program(port);
        ASSERT_TRUE(program.waitForServices(kStartMs));
        const int burst = randomMs(5, 60);
        for (int i = 0; i < burst; ++i) {
            program.ajax(QStringLiteral("setSortType=%1").arg(i % 3));
            program.ajax(QStringLiteral("setAudioLevel=%1").arg(i % 100));
        }
        program.kill();
    }
    Listener program(port);
    ASSERT_TRUE(program.waitForServices(kStartMs));
    EXPECT_TRUE(keptEverything(program, keep));
    EXPECT_TRUE(program.shutDown());
}

TEST(Faults, DamagedStoredFilesNeverCostTheStationsOrTheSchedule)
{
    const quint16 port = freePort();
    const Keepsakes keep;
    scanHome(port, keep);
    {
        // Some news for the Journaline cache.
        Listener program(port);
        ASSERT_TRUE(program.waitForServices(kStartMs));
        ASSERT_TRUE(program.play(
            dataOf(rowOf(program.services(), QStringLiteral("Upland News")))[QStringLiteral("ID")].toInt()));
        QThread::msleep(8000);
        ASSERT_TRUE(program.shutDown());
    }
    QStringList stored{settingsFile(), scheduleFile()};
    for (const QString& folder : {homeFile(QStringLiteral(".ztv/cache")), homeFile(QStringLiteral(".ztv/sessions"))})
        for (QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories); files.hasNext();)
            stored << files.next();
    ASSERT_GE(stored.size(), 4);
    QMap<QString, QByteArray> good;
    for (const QString& path : stored) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        good.insert(path, file.readAll());
    }

    const struct {
        const char* name;
        std::function<QByteArray(const QByteArray&)> damage;
    } damages[] = {
        {"noise", [](const QByteArray& bytes) { return QByteArray(bytes.size() + 100, '\xA5'); }},
        {"cut in half", [](const QByteArray& bytes) { return bytes.left(bytes.size() / 2); }},
        {"ones in the middle",
         [](const QByteArray& bytes) { return QByteArray(bytes).replace(bytes.size() / 2, 4, "\xFF\xFF\xFF\xFF"); }},
    };
    for (const QString& path : stored) {
        for (const auto& damage : damages) {
            SCOPED_TRACE(path.toStdString() + ": " + damage.name);
            for (auto entry = good.cbegin(); entry != good.cend(); ++entry) {
                QFile file(entry.key());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(entry.key() == path ? damage.damage(entry.value()) : entry.value());
            }
            Listener program(port);
            ASSERT_TRUE(program.waitForServices(kStartMs)) << program.output().toStdString();
            // Without a copy of a damaged schedule or settings file, those alone may go.
            if (path == scheduleFile()) {
                EXPECT_EQ(program.services().size(), 12);
            } else {
                EXPECT_TRUE(keptEverything(program, keep, path != settingsFile()));
            }
            EXPECT_TRUE(program.shutDown());
        }
    }
}

TEST(Faults, ADamagedEnsembleDatabaseIsScannedAgain)
{
    const quint16 port = freePort();
    const Keepsakes keep;
    scanHome(port, keep);
    QFile database(databaseFile());
    ASSERT_TRUE(database.open(QIODevice::ReadWrite));
    const QByteArray bytes = database.readAll();
    database.resize(bytes.size() / 2); // the first ensemble whole, the second cut
    database.close();

    Listener program(port);
    ASSERT_TRUE(program.waitForServices(kScanMs));
    EXPECT_TRUE(keptEverything(program, keep));
    EXPECT_TRUE(program.shutDown());
}

TEST(Faults, AFullDiskEndsTheRecordingsWithPlayableFilesAndLosesNothing)
{
    const quint16 port = freePort();
    const Keepsakes keep;
    scanHome(port, keep);
    constexpr qint64 kLimit = 64 * 1024;
    {
        Listener program(port, {.environment = {}, .fileSizeLimit = kLimit});
        ASSERT_TRUE(program.waitForServices(kStartMs));
        const struct {
            const char* station;
            int format;
            int kbits;
        } cases[] = {{"Larkspur Classic", 1, 128}, {"Larkspur Classic", 0, 128}, {"Tidewater Pop", 2, 72}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.station) + " in format " + std::to_string(c.format));
            const QString file = startRecording(program, QString::fromUtf8(c.station), c.format);
            ASSERT_FALSE(file.isEmpty());
            EXPECT_TRUE(waitFor(
                [&] {
                    return !program.ajax(QStringLiteral("getServerInfo"))[QStringLiteral("audioRecording")].toBool();
                },
                20000));
            EXPECT_LE(QFileInfo(file).size(), kLimit);
            if (c.format == 1) {
                EXPECT_TRUE(wholeWave(file));
            } else if (c.format == 0) {
                EXPECT_TRUE(wholeRaw(file, c.kbits));
            } else {
                EXPECT_TRUE(wholeMp4(file));
            }
        }
        EXPECT_THAT(QJsonDocument(program.ajax(QStringLiteral("getServerInfo"))[QStringLiteral("notify")].toArray())
                        .toJson()
                        .toStdString(),
                    testing::HasSubstr("lack of free space"));
        EXPECT_TRUE(program.shutDown());
    }
    {
        // So full that the ensemble database no longer fits: tuning the other ensemble saves it.
        const qint64 database = QFileInfo(databaseFile()).size();
        Listener program(port, {.environment = {}, .fileSizeLimit = database / 2});
        ASSERT_TRUE(program.waitForServices(kStartMs));
        for (const char* station : {"Scree Rock", "Larkspur Classic"}) {
            ASSERT_TRUE(
                program.play(rowOf(program.services(), QString::fromUtf8(station))[QStringLiteral("ID")].toInt()));
            QThread::msleep(4000);
        }
        EXPECT_TRUE(program.shutDown());
        EXPECT_EQ(QFileInfo(databaseFile()).size(), database) << "the ensemble database was cut";
    }
    Listener program(port);
    ASSERT_TRUE(program.waitForServices(kStartMs));
    EXPECT_TRUE(keptEverything(program, keep));
    EXPECT_TRUE(program.shutDown());
}

/// A scanned home whose program writes its log to files.
void scanHomeWithLog(quint16 port)
{
    QDir().mkpath(homeFile(QStringLiteral(".ztv")));
    QFile(homeFile(QStringLiteral(".ztv/log.it"))).open(QIODevice::WriteOnly);
    Listener program(port);
    ASSERT_TRUE(program.waitForServices(kScanMs)) << program.output().toStdString();
    ASSERT_TRUE(program.shutDown());
}

/// Every log file of the home, oldest first, as one text.
QString logs()
{
    QString text;
    for (const QString& path : recordings(homeFile(QStringLiteral(".ztv/logs")), QStringLiteral("*"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

/// Seconds of audio in an MP4 recording, as long as ffmpeg's decode; an AAC file must decode in faad too.
/// -1 when a tool fails; none when a tool is not installed.
std::optional<double> decodedSeconds(const QString& path, bool aac)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString faad = QStandardPaths::findExecutable(QStringLiteral("faad"));
    if (ffmpeg.isEmpty() || (aac && faad.isEmpty()))
        return std::nullopt;
    const QString pcm = path + QStringLiteral(".pcm");
    const ToolRun ff =
        runTool(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                         path, QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"),
                         QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("48000"), pcm});
    const double seconds = static_cast<double>(QFileInfo(pcm).size()) / (48000 * 2 * 2);
    QFile::remove(pcm);
    if (ff.exitCode != 0 || !ff.output.trimmed().isEmpty())
        return -1;
    if (!aac)
        return seconds;
    const QString wav = path + QStringLiteral(".wav");
    const ToolRun fd = runTool(faad, {QStringLiteral("-q"), QStringLiteral("-o"), wav, path});
    const qint64 bytes = QFileInfo(wav).size();
    QFile::remove(wav);
    if (fd.exitCode != 0 || bytes <= 44)
        return -1;
    return seconds;
}

struct Mp4Station {
    const char* label;
    bool aac;
};
constexpr Mp4Station kMp4Stations[] = {{"Larkspur Classic", true}, {"Tidewater Pop", true}, {"Scree Rock", false}};
constexpr int kRecordMs = 8000;

// Killed 8 s into an MP4 recording of an AAC-LC, an HE-AAC and a Layer II station: the file has no movie box
// until the next start mends it, says so in the log with its length, and it then plays at least 5 s in
// ffprobe, ffmpeg and (AAC) faad.
TEST(Faults, AKilledMp4RecordingPlaysAfterTheNextStart)
{
    const quint16 port = freePort();
    scanHomeWithLog(port);
    QStringList files;
    for (const Mp4Station& station : kMp4Stations) {
        SCOPED_TRACE(station.label);
        Listener program(port);
        ASSERT_TRUE(program.waitForServices(kStartMs));
        const QString file = startRecording(program, QString::fromUtf8(station.label), 2);
        ASSERT_FALSE(file.isEmpty());
        QThread::msleep(kRecordMs);
        program.kill();
        EXPECT_LE(probedPackets(file), 0) << "a killed recording has no movie box yet";
        files << file;
    }
    {
        Listener program(port);
        ASSERT_TRUE(program.waitForServices(kStartMs));
        EXPECT_TRUE(program.shutDown());
    }
    const QString log = logs();
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const QRegularExpression mended(
            QStringLiteral("mended the interrupted MP4 recording '%1': ([0-9.]+) s of audio")
                .arg(QRegularExpression::escape(files[i])));
        const QRegularExpressionMatch match = mended.match(log);
        ASSERT_TRUE(match.hasMatch()) << log.toStdString();
        EXPECT_GE(match.captured(1).toDouble(), 5.0);
        EXPECT_GT(probedPackets(files[i]), 0);
        const std::optional<double> seconds = decodedSeconds(files[i], kMp4Stations[i].aac);
        EXPECT_TRUE(!seconds || *seconds >= 5.0) << seconds.value_or(0);
    }
    EXPECT_TRUE(recordings(homeFile(QStringLiteral(".ztv/recording-index")), QStringLiteral("*")).isEmpty());
}

// A hang-up (the terminal closed) 8 s into an MP4 recording ends the program cleanly: the recording is
// finished at once, with no journal left to mend.
TEST(Faults, AHangUpFinishesTheMp4Recording)
{
    const quint16 port = freePort();
    scanHomeWithLog(port);
    for (const Mp4Station& station : kMp4Stations) {
        SCOPED_TRACE(station.label);
        Listener program(port);
        ASSERT_TRUE(program.waitForServices(kStartMs));
        const QString file = startRecording(program, QString::fromUtf8(station.label), 2);
        ASSERT_FALSE(file.isEmpty());
        QThread::msleep(kRecordMs);
        EXPECT_TRUE(program.endBySignal(SIGHUP));
        EXPECT_GT(probedPackets(file), 0);
        const std::optional<double> seconds = decodedSeconds(file, station.aac);
        EXPECT_TRUE(!seconds || *seconds >= 7.0) << seconds.value_or(0);
        EXPECT_TRUE(recordings(homeFile(QStringLiteral(".ztv/recording-index")), QStringLiteral("*")).isEmpty());
    }
    EXPECT_FALSE(logs().contains(QStringLiteral("mended the interrupted MP4 recording")));
}

TEST(Faults, APulledOutStickIsWaitedForAndPlaysAgainOnceItIsBack)
{
    const quint16 port = freePort();
    const Keepsakes keep;
    const QString marker = homeFile(QStringLiteral("stick-pulled-out"));
    const Listener::Options options{.environment = {QStringLiteral("ZTV_STICK_REMOVED=") + marker}};
    scanHome(port, keep, options);
    QFile(homeFile(QStringLiteral(".ztv/log.it"))).open(QIODevice::WriteOnly);

    Listener program(port, options);
    ASSERT_TRUE(program.waitForServices(kStartMs));
    const QString file = startRecording(program, QStringLiteral("Larkspur Classic"), 0);
    ASSERT_FALSE(file.isEmpty());
    const auto signalPresent = [&] {
        return program.ajax(QStringLiteral("getServerInfo"))[QStringLiteral("receiverInfo")]
            .toObject()[QStringLiteral("signalPresent")]
            .toBool();
    };
    ASSERT_TRUE(waitFor(signalPresent, 10000));

    QFile(marker).open(QIODevice::WriteOnly);
    EXPECT_TRUE(waitFor([&] { return !signalPresent(); }, 10000));
    QThread::msleep(4000); // several attempts to open it again
    const qint64 whileOut = QFileInfo(file).size();
    EXPECT_EQ(program.services().size(), 12);
    ASSERT_TRUE(program.isRunning());

    QFile::remove(marker);
    EXPECT_TRUE(waitFor(signalPresent, 15000));
    // The components are activated again: the recording goes on.
    EXPECT_TRUE(waitFor([&] { return QFileInfo(file).size() > whileOut + 2 * 16000; }, 15000));
    program.ajax(QStringLiteral("switchRecording=false"));
    EXPECT_TRUE(waitFor(
        [&] { return !program.ajax(QStringLiteral("getServerInfo"))[QStringLiteral("audioRecording")].toBool(); },
        5000));
    EXPECT_TRUE(keptEverything(program, keep));
    EXPECT_TRUE(program.shutDown());
    // The stream goes on where the stick came back: the superframes cut by the gap are concealed.
    EXPECT_TRUE(wholeRaw(file, 128, nullptr, 36));
}

} // namespace
