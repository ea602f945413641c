// A listener's evening on the demo ensembles through the real program: the first start and scan, each kind
// of station with its label, slides, site and news, a recording in every format, a scheduled recording, a
// quit while recording, and a restart that keeps it all; every recording plays to its last frame.
#include <QDateTime>
#include <QJsonDocument>
#include <QThread>
#include <gmock/gmock.h>

#include "listener.h"
#include "support/files.h"

namespace {

using namespace evening;

/// The slides that the broadcast sends with the service.
QList<QByteArray> slideFiles(const QString& label)
{
    QList<QByteArray> files;
    for (const auto& component : truthOf("5C", label)[QStringLiteral("components")].toArray())
        for (const auto& slide : component.toObject()[QStringLiteral("slides")].toArray()) {
            const auto bytes = test::readFile(
                test::dataPath("ensembles/" + slide.toObject()[QStringLiteral("file")].toString().toStdString()));
            files << QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        }
    return files;
}

QStringList labels(const QJsonArray& rows)
{
    QStringList names;
    for (const auto& row : rows)
        names << row.toObject()[QStringLiteral("label")].toString();
    names.sort();
    return names;
}

/// Recording formats of the settings, and the audio classes they are set for.
enum Format { Raw = 0, Wave = 1, Mp4 = 2 };
enum AudioClass { Classic = 1, Plus = 2 };

/// Records the playing service for a while in the format; the new file.
QString record(Listener& program, AudioClass audioClass, Format format, int milliseconds)
{
    const QStringList before = recordings(recordingFolder(), QStringLiteral("*"));
    program.ajax(QStringLiteral("setAudioRecordingFormat=%1&class=%2").arg(format).arg(audioClass));
    program.ajax(QStringLiteral("switchRecording=true"));
    QThread::msleep(static_cast<unsigned long>(milliseconds));
    program.ajax(QStringLiteral("switchRecording=false"));
    waitFor([&] { return !program.ajax(QStringLiteral("getServerInfo"))[QStringLiteral("audioRecording")].toBool(); },
            5000);
    QStringList after = recordings(recordingFolder(), QStringLiteral("*"));
    for (const QString& path : before)
        after.removeAll(path);
    return after.size() == 1 ? after.first() : QString();
}

struct Recorded {
    QString path;
    Format format;
    int kbits;
};

void expectPlaysToTheEnd(const Recorded& recorded, bool killed = false)
{
    SCOPED_TRACE(recorded.path.toStdString());
    ASSERT_FALSE(recorded.path.isEmpty());
    switch (recorded.format) {
    case Wave: {
        qint64 frames = 0;
        EXPECT_TRUE(wholeWave(recorded.path, killed, &frames));
        EXPECT_GT(frames, 48000);
        break;
    }
    case Raw:
        EXPECT_TRUE(wholeRaw(recorded.path, recorded.kbits));
        break;
    case Mp4: {
        qint64 samples = 0;
        EXPECT_TRUE(wholeMp4(recorded.path, &samples));
        const qint64 probed = probedPackets(recorded.path);
        if (probed >= 0) {
            EXPECT_EQ(probed, samples);
        }
        break;
    }
    }
}

TEST(ListenersEvening, ScansPlaysRecordsSchedulesQuitsWhileRecordingAndFindsItAllAgain)
{
    const quint16 port = freePort();
    std::vector<Recorded> recorded;
    QStringList scanned;
    const qint64 tomorrow = QDateTime::currentSecsSinceEpoch() + 86400;
    {
        Listener program(port);
        ASSERT_TRUE(program.waitForServices(150000)) << program.output().toStdString();
        const QJsonArray rows = program.services();
        scanned = labels(rows);

        // Each kind of audio station plays with its dynamic label; selecting a station's slide show plays it too.
        const auto listen = [&](const QString& label, bool slides = false) {
            SCOPED_TRACE(label.toStdString());
            const QJsonObject row = rowOf(rows, label);
            ASSERT_TRUE(program.play((slides ? dataOf(row) : row)[QStringLiteral("ID")].toInt()));
            QString text;
            EXPECT_TRUE(waitFor(
                [&] {
                    text = rowOf(program.services(), label)[QStringLiteral("textMessage")].toString();
                    return !text.isEmpty();
                },
                20000));
            EXPECT_THAT(dynamicLabels(label), testing::Contains(text));
        };
        // A label may stay from an earlier visit, and a recording started before the decoder's first frame goes
        // on in a second file once the stream's configuration is known: a listener records what plays.
        const auto listenToRecord = [&](const QString& label) {
            listen(label);
            QThread::msleep(1500);
        };
        for (const char* label : {"Larkspur Classic", "Café Möwenflug"})
            listen(QString::fromUtf8(label));

        // A Layer II station with the slides of its X-PAD, each one a file of the broadcast.
        listen(QStringLiteral("Quayside Gold"), true);
        const QString slidesPath =
            dataOf(rowOf(rows, QStringLiteral("Quayside Gold")))[QStringLiteral("requestPath")].toString();
        QString url;
        ASSERT_TRUE(waitFor(
            [&] {
                url = QJsonDocument::fromJson(program.get(slidesPath + QStringLiteral("ajax?getImageUrl")).body)
                          .object()[QStringLiteral("imageUrl")]
                          .toString();
                return !url.isEmpty();
            },
            40000));
        const Reply slide = program.get(url);
        EXPECT_EQ(slide.status, 200);
        EXPECT_THAT(slide.head.toStdString(), testing::HasSubstr("Content-Type: image/"));
        EXPECT_THAT(slideFiles(QStringLiteral("Quayside Gold")), testing::Contains(slide.body));

        // The Broadcast Website and the Journaline news.
        const QJsonObject site = dataOf(rowOf(rows, QStringLiteral("Upland Web")));
        const QString sitePath = site[QStringLiteral("requestPath")].toString();
        ASSERT_TRUE(program.play(site[QStringLiteral("ID")].toInt()));
        EXPECT_TRUE(waitFor(
            [&] {
                const Reply index = program.get(sitePath + QStringLiteral("index.html"));
                return index.status == 200 && index.body.contains(("href=\"" + sitePath + "guide/").toUtf8());
            },
            60000));
        const QJsonObject news = dataOf(rowOf(rows, QStringLiteral("Upland News")));
        const QString newsPath = news[QStringLiteral("requestPath")].toString();
        const QString headline = truthOf("11D", QStringLiteral("Upland News"))[QStringLiteral("components")]
                                     .toArray()[0]
                                     .toObject()[QStringLiteral("objects")]
                                     .toArray()[0]
                                     .toObject()[QStringLiteral("links")]
                                     .toArray()[0]
                                     .toObject()[QStringLiteral("text")]
                                     .toString();
        ASSERT_FALSE(headline.isEmpty());
        ASSERT_TRUE(program.play(news[QStringLiteral("ID")].toInt()));
        EXPECT_TRUE(waitFor(
            [&] { return program.get(newsPath + QStringLiteral("0.html")).body.contains(headline.toUtf8()); }, 60000));

        // A recording in every format, of DAB+ and of Layer II.
        listenToRecord(QStringLiteral("Larkspur Classic"));
        for (const Format format : {Wave, Raw, Mp4})
            recorded.push_back({record(program, Plus, format, 2000), format, 128});
        listenToRecord(QStringLiteral("Quayside Gold"));
        for (const Format format : {Raw, Mp4})
            recorded.push_back({record(program, Classic, format, 2000), format, 160});

        // A scheduled recording starts and ends by itself; one for tomorrow waits.
        const QJsonObject tidewater = rowOf(rows, QStringLiteral("Tidewater Pop"));
        const auto schedule = [&](const QJsonObject& row, qint64 start, int seconds) {
            program.ajax(QStringLiteral("schedule=%1&eID=%2&sID=%3&start=%4&duration=%5&add=1&description=evening")
                             .arg(row[QStringLiteral("ID")].toInt())
                             .arg(row[QStringLiteral("ensembleId")].toInt())
                             .arg(row[QStringLiteral("serviceId")].toInt())
                             .arg(start)
                             .arg(seconds));
        };
        program.ajax(QStringLiteral("setAudioRecordingFormat=%1&class=%2").arg(Raw).arg(Plus));
        const QStringList before = recordings(recordingFolder(), QStringLiteral("*"));
        schedule(tidewater, QDateTime::currentSecsSinceEpoch() + 2, 3);
        schedule(rowOf(rows, QStringLiteral("Sedge Stories")), tomorrow, 600);
        const auto items = [&] {
            return program.ajax(QStringLiteral("getSchedulerInfo"))[QStringLiteral("scheduleItems")].toArray();
        };
        EXPECT_EQ(items().size(), 2);
        EXPECT_TRUE(waitFor([&] { return items().size() == 1; }, 20000));
        QStringList made = recordings(recordingFolder(), QStringLiteral("*Tidewater_Pop-evening.dab"));
        for (const QString& path : before)
            made.removeAll(path);
        ASSERT_EQ(made.size(), 1);
        recorded.push_back({made.first(), Raw, 72});

        // Favourites, then quit while a WAV recording runs.
        const int scree = rowOf(rows, QStringLiteral("Scree Rock"))[QStringLiteral("ID")].toInt();
        program.ajax(QStringLiteral("setServiceFavourite=%1&isFavourite=true").arg(scree));
        listenToRecord(QStringLiteral("Scree Rock"));
        program.ajax(QStringLiteral("setAudioRecordingFormat=%1&class=%2").arg(Wave).arg(Classic));
        program.ajax(QStringLiteral("switchRecording=true"));
        QThread::msleep(2500);
        const QStringList running = recordings(recordingFolder(), QStringLiteral("*Scree_Rock.wav"));
        ASSERT_EQ(running.size(), 1);
        recorded.push_back({running.first(), Wave, 192});
        EXPECT_TRUE(program.shutDown()) << program.output().toStdString();
    }

    // The next start asks for no scan and finds the stations, the favourite and the schedule.
    Listener program(port);
    ASSERT_TRUE(program.waitForServices(15000));
    const QJsonArray rows = program.services();
    EXPECT_EQ(labels(rows), scanned);
    EXPECT_TRUE(rowOf(rows, QStringLiteral("Scree Rock"))[QStringLiteral("isFavourite")].toBool());
    const QJsonArray items =
        program.ajax(QStringLiteral("getSchedulerInfo"))[QStringLiteral("scheduleItems")].toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toObject()[QStringLiteral("label")].toString(), QStringLiteral("Sedge Stories"));
    EXPECT_EQ(items[0].toObject()[QStringLiteral("timestamp")].toInteger(), tomorrow);
    EXPECT_FALSE(program.ajax(QStringLiteral("getServerInfo"))[QStringLiteral("audioRecording")].toBool());

    ASSERT_EQ(recorded.size(), 7u);
    for (const Recorded& file : recorded)
        expectPlaysToTheEnd(file);
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << "recordings: "
                      << recordings(recordingFolder(), QStringLiteral("*")).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(program.shutDown());
}

} // namespace
