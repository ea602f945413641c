// The program on the demo ensembles: the service list, selection, slides, the Broadcast Website, and what a
// restart keeps.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gmock/gmock.h>

#include "program_driver.h"
#include "receiver/dab_names.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace {

using namespace driver;

QByteArray expectedFile(const QString& name)
{
    QFile file(QString::fromStdString(test::dataPath("ensembles/" + name.toStdString()).string()));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QStringList shortNames(const QJsonArray& rows)
{
    QStringList names;
    for (const auto& value : rows)
        names << value.toObject()[QStringLiteral("shortname")].toString();
    return names;
}

TEST(ServicesBinaryTest, ListsSelectsServesSlidesAndSitesAndKeepsChoicesOverARestart)
{
    const quint16 port = freePort();
    QJsonArray rows;
    int bwsId = -1;
    int screeId = -1;
    {
        Program program(port);
        ASSERT_TRUE(waitFor(
            [&] {
                rows = ajax(port, QStringLiteral("/ajax?getServiceList"))[QStringLiteral("services")].toArray();
                return rows.size() >= 12;
            },
            150000));

        // Every service of both ensembles, with the secondary and the data services, each with the programme
        // type of its FIG 0/17 (none for the data services).
        QStringList labels;
        QMap<QString, QString> programmeTypes;
        for (const char* file : {"ensembles/5C.json", "ensembles/11D.json"}) {
            const auto bytes = test::readFile(test::dataPath(file));
            const QJsonObject truth = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                                         static_cast<qsizetype>(bytes.size())))
                                          .object();
            for (const auto& service : truth[QStringLiteral("services")].toArray()) {
                const QString label = service.toObject()[QStringLiteral("label")].toString();
                const QJsonValue pty = service.toObject()[QStringLiteral("pty")];
                labels << label;
                programmeTypes.insert(label, pty.isNull() ? QString() : ZTV::programmeTypeName(pty.toInt()));
            }
        }
        ASSERT_EQ(rows.size(), labels.size());
        for (const QString& label : labels) {
            EXPECT_FALSE(rowOf(rows, label).isEmpty()) << label.toStdString();
            EXPECT_EQ(rowOf(rows, label)[QStringLiteral("type")].toString().toStdString(),
                      programmeTypes.value(label).toStdString())
                << label.toStdString();
        }
        // Ordered by programme type, and by label within one type.
        QStringList byType = labels;
        std::sort(byType.begin(), byType.end(), [&](const QString& a, const QString& b) {
            const auto key = [&](const QString& label) {
                return std::pair(programmeTypes.value(label).toLower(), label.toLower());
            };
            return key(a) < key(b);
        });
        ajax(port, QStringLiteral("/ajax?setSortType=2"));
        QStringList listed;
        for (const auto& row : ajax(port, QStringLiteral("/ajax?getServiceList"))[QStringLiteral("services")].toArray())
            listed << row.toObject()[QStringLiteral("label")].toString();
        EXPECT_EQ(listed.join(QStringLiteral(", ")).toStdString(), byType.join(QStringLiteral(", ")).toStdString());
        ajax(port, QStringLiteral("/ajax?setSortType=0"));
        const QJsonObject larkspur = rowOf(rows, QStringLiteral("Larkspur Classic"));
        EXPECT_EQ(larkspur[QStringLiteral("shortId")].toInt(), 16);
        EXPECT_EQ(larkspur[QStringLiteral("audioClassification")].toString(), QStringLiteral("DAB+"));
        EXPECT_EQ(shortNames(larkspur[QStringLiteral("SUB")].toArray()), QStringList{QStringLiteral("sls")});
        EXPECT_EQ(rowOf(rows, QStringLiteral("Cairn Sport"))[QStringLiteral("SECONDARY")].toArray().size(), 1);
        const QJsonObject web = rowOf(rows, QStringLiteral("Upland Web"));
        EXPECT_EQ(web[QStringLiteral("shortname")].toString(), QStringLiteral("pmc"));
        EXPECT_EQ(shortNames(web[QStringLiteral("SUB")].toArray()), QStringList{QStringLiteral("bws")});
        EXPECT_EQ(shortNames(rowOf(rows, QStringLiteral("Upland News"))[QStringLiteral("SUB")].toArray()),
                  QStringList{QStringLiteral("journaline")});

        // Selection across the ensembles.
        const int larkspurId = larkspur[QStringLiteral("ID")].toInt();
        screeId = rowOf(rows, QStringLiteral("Scree Rock"))[QStringLiteral("ID")].toInt();
        for (int id : {larkspurId, screeId}) {
            ajax(port, QStringLiteral("/ajax?selectService=%1").arg(id));
            const QJsonObject info = ajax(port, QStringLiteral("/ajax?getServerInfo"));
            EXPECT_EQ(info[QStringLiteral("selectedSID")].toInt(), id);
            bool playing = false;
            for (const auto& channel : info[QStringLiteral("audioChannels")].toArray())
                if (channel.toObject()[QStringLiteral("SID")].toInt() == id)
                    playing = channel.toObject()[QStringLiteral("playing")].toBool();
            EXPECT_TRUE(playing) << id;
        }

        // An X-PAD slide of an audio service, byte for byte, while its audio plays with its dynamic label.
        QMap<QString, QString> xpadFiles;
        {
            const auto bytes = test::readFile(test::dataPath("ensembles/5C.json"));
            const QJsonObject truth = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                                         static_cast<qsizetype>(bytes.size())))
                                          .object();
            for (const auto& service : truth[QStringLiteral("services")].toArray())
                if (service.toObject()[QStringLiteral("label")].toString() == QStringLiteral("Larkspur Classic"))
                    for (const auto& slide : service.toObject()[QStringLiteral("components")]
                                                 .toArray()[0]
                                                 .toObject()[QStringLiteral("slides")]
                                                 .toArray())
                        xpadFiles.insert(slide.toObject()[QStringLiteral("content_name")].toString(),
                                         slide.toObject()[QStringLiteral("file")].toString());
        }
        const QJsonObject xpad = larkspur[QStringLiteral("SUB")].toArray()[0].toObject();
        const QString xpadPath = xpad[QStringLiteral("requestPath")].toString();
        ajax(port, QStringLiteral("/ajax?selectService=%1").arg(xpad[QStringLiteral("ID")].toInt()));
        QString xpadUrl;
        ASSERT_TRUE(waitFor(
            [&] {
                xpadUrl =
                    ajax(port, xpadPath + QStringLiteral("ajax?getImageUrl"))[QStringLiteral("imageUrl")].toString();
                return !xpadUrl.isEmpty();
            },
            40000));
        const QString xpadName = xpadUrl.mid(xpadPath.size()).remove(QStringLiteral("bf"));
        ASSERT_TRUE(xpadFiles.contains(xpadName)) << xpadName.toStdString();
        const Reply xpadSlide = get(port, xpadUrl);
        if (xpadSlide.body != expectedFile(xpadFiles.value(xpadName))) {
            // Only a newer slide may have taken its place meanwhile.
            EXPECT_NE(ajax(port, xpadPath + QStringLiteral("ajax?getImageUrl"))[QStringLiteral("imageUrl")].toString(),
                      xpadUrl);
        }
        EXPECT_TRUE(waitFor(
            [&] {
                const QJsonArray now =
                    ajax(port, QStringLiteral("/ajax?getServiceList"))[QStringLiteral("services")].toArray();
                return !rowOf(now, QStringLiteral("Larkspur Classic"))[QStringLiteral("textMessage")]
                            .toString()
                            .isEmpty();
            },
            20000));

        // A packet-mode slide, byte for byte, under an image type.
        const QJsonObject pictures =
            rowOf(rows, QStringLiteral("Upland Pictures"))[QStringLiteral("SUB")].toArray()[0].toObject();
        const QString slides = pictures[QStringLiteral("requestPath")].toString();
        ajax(port, QStringLiteral("/ajax?selectService=%1").arg(pictures[QStringLiteral("ID")].toInt()));
        QString imageUrl;
        ASSERT_TRUE(waitFor(
            [&] {
                imageUrl =
                    ajax(port, slides + QStringLiteral("ajax?getImageUrl"))[QStringLiteral("imageUrl")].toString();
                return !imageUrl.isEmpty();
            },
            40000));
        const QString slideName = imageUrl.mid(slides.size()).remove(QStringLiteral("bf"));
        const Reply slide = get(port, imageUrl);
        if (slide.body != expectedFile(QStringLiteral("11D-files/slideshow/") + slideName)) {
            // The next slide may have replaced this one between the two requests.
            const QString now =
                ajax(port, slides + QStringLiteral("ajax?getImageUrl"))[QStringLiteral("imageUrl")].toString();
            EXPECT_NE(now, imageUrl);
        } else {
            EXPECT_THAT(slide.head.toStdString(), testing::HasSubstr("Content-Type: image/"));
        }

        // The website: its start page, links below the service's path, objects byte for byte, sandboxed.
        const QJsonObject site = web[QStringLiteral("SUB")].toArray()[0].toObject();
        const QString sitePath = site[QStringLiteral("requestPath")].toString();
        bwsId = site[QStringLiteral("ID")].toInt();
        ajax(port, QStringLiteral("/ajax?selectService=%1").arg(bwsId));
        ASSERT_TRUE(waitFor(
            [&] {
                const QJsonObject list = ajax(port, sitePath + QStringLiteral("ajax?getObjectList"));
                const QJsonArray objects = list[QStringLiteral("objects")].toArray();
                bool all = list[QStringLiteral("indexReceived")].toBool() && objects.size() == 3;
                for (const auto& object : objects)
                    all = all && object.toObject()[QStringLiteral("received")].toBool();
                return all;
            },
            60000));
        const Reply index = get(port, sitePath + QStringLiteral("index.html"));
        EXPECT_EQ(index.status, 200);
        EXPECT_THAT(index.body.toStdString(),
                    testing::HasSubstr(("href=\"" + sitePath + "guide/today.html\"").toStdString()));
        EXPECT_THAT(index.head.toStdString(), testing::HasSubstr("Content-Security-Policy: sandbox allow-scripts"));
        const Reply guide = get(port, sitePath + QStringLiteral("guide/today.html"));
        EXPECT_EQ(guide.status, 200);
        EXPECT_THAT(guide.head.toStdString(), testing::HasSubstr("Content-Type: text/html"));
        EXPECT_THAT(guide.body.left(15).toStdString(), testing::StartsWith("<!DOCTYPE html>"));
        EXPECT_EQ(get(port, sitePath + QStringLiteral("images/ridge.png")).body,
                  expectedFile(QStringLiteral("11D-files/website/images/ridge.png")));
        EXPECT_EQ(get(port, sitePath + QStringLiteral("images/missing.png")).status, 200); // the "not received" page

        // Commands that the site's pages could make the browser send are refused; the service's own page polls.
        const QByteArray root = "Referer: http://127.0.0.1:" + QByteArray::number(port) + sitePath.toUtf8();
        EXPECT_EQ(get(port, QStringLiteral("/ajax?shutDownApplication"), root + "guide/today.html\r\n").status, 400);
        EXPECT_EQ(get(port, QStringLiteral("/ajax?getServerInfo"), "Origin: null\r\n").status, 400);
        EXPECT_EQ(get(port, QStringLiteral("/ajax?getServerInfo"), "Sec-Fetch-Site: cross-site\r\n").status, 400);
        EXPECT_EQ(get(port, sitePath + QStringLiteral("ajax?getObjectList"), root + "\r\n").status, 200);

        // Choices that a restart keeps.
        ajax(port, QStringLiteral("/ajax?setServiceFavourite=%1&isFavourite=true").arg(screeId));
        ajax(port, QStringLiteral("/ajax?setSortType=1"));
        EXPECT_TRUE(program.shutDown());
    }
    Program program(port);
    ASSERT_TRUE(waitFor(
        [&] {
            rows = ajax(port, QStringLiteral("/ajax?getServiceList"))[QStringLiteral("services")].toArray();
            return rows.size() >= 12;
        },
        60000));
    const QJsonObject info = ajax(port, QStringLiteral("/ajax?getServerInfo"));
    EXPECT_EQ(info[QStringLiteral("sortOrder")].toInt(), 1);
    EXPECT_TRUE(info[QStringLiteral("hasFavourites")].toBool());
    EXPECT_TRUE(rowOf(rows, QStringLiteral("Scree Rock"))[QStringLiteral("isFavourite")].toBool());
    EXPECT_EQ(info[QStringLiteral("serverConfig")].toObject()[QStringLiteral("autoServiceId")].toInt(), bwsId);
    // Ensemble order first: Harbour Digital before Upland Network.
    EXPECT_EQ(rows.first().toObject()[QStringLiteral("ensemble")].toString(), QStringLiteral("Harbour Digital"));
    EXPECT_TRUE(program.shutDown());
}

} // namespace
