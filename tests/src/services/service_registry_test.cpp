#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include "service_manager_fixture.h"
#include "services/audio/service_audio.h"
#include "services/service_provider.h"

namespace {

using test::application;
using test::audioComponent;
using test::ensemble;
using test::packetComponent;
using test::service;
using ZTV::makeServiceId;

constexpr int kKey = 5;
constexpr int kOtherKey = 7;

/// Three services in ensemble 5: an audio service with an X-PAD slideshow, one with two secondary audio
/// components, and a data service whose slideshow travels in packet mode; one audio service in ensemble 7.
QVector<ZTV::Ensemble> demoEnsembles(bool withFirst = true)
{
    auto beta = audioComponent(0x101, 1, 12, true);
    beta.userApplications.append(application(ZTV::kAppSlideshow));
    auto alpha = service(0x102, QStringLiteral("Alpha"), audioComponent(0x102, 2, 20, false));
    auto extra1 = audioComponent(0x102, 3, 8, true, 1);
    extra1.label = QStringLiteral("One");
    auto extra2 = audioComponent(0x102, 4, 8, true, 2);
    extra2.label = QStringLiteral("Two");
    alpha.components = {extra1, extra2};
    auto pictures = service(0x103, QStringLiteral("Pictures"), packetComponent(0x103, 30, 1, ZTV::kAppSlideshow));
    QVector<ZTV::EnsembleService> first{alpha, pictures};
    if (withFirst)
        first.prepend(service(0x101, QStringLiteral("beta"), beta));
    return {ensemble(kKey, 0x10A5, QStringLiteral("B-Ensemble"), first),
            ensemble(kOtherKey, 0x20B6, QStringLiteral("a-Ensemble"),
                     {service(0x201, QStringLiteral("Gamma"), audioComponent(0x201, 5, 12, true))})};
}

QJsonObject row(const QJsonArray& rows, const QString& label)
{
    for (const auto& value : rows)
        if (value.toObject()[QStringLiteral("label")].toString() == label)
            return value.toObject();
    return {};
}

class RegistryTest : public test::ServiceManagerTest {};

TEST_F(RegistryTest, BuildsTopLevelSecondaryAndDataServicesWithTheirIds)
{
    EXPECT_TRUE(manager_->updateFromEnsembles(demoEnsembles()));
    const QJsonArray rows = services();
    ASSERT_EQ(rows.size(), 4);
    QStringList labels;
    for (const auto& value : rows)
        labels << value.toObject()[QStringLiteral("label")].toString();
    EXPECT_EQ(labels, (QStringList{"Alpha", "beta", "Gamma", "Pictures"}));

    const QJsonObject beta = row(rows, QStringLiteral("beta"));
    EXPECT_EQ(beta[QStringLiteral("ID")].toInt(), makeServiceId(kKey, 0, 0, 0));
    EXPECT_EQ(beta[QStringLiteral("shortname")].toString(), QStringLiteral("audio"));
    EXPECT_EQ(beta[QStringLiteral("shortId")].toInt(), 12);
    EXPECT_EQ(beta[QStringLiteral("audioClassification")].toString(), QStringLiteral("DAB+"));
    const QJsonArray sub = beta[QStringLiteral("SUB")].toArray();
    ASSERT_EQ(sub.size(), 1);
    EXPECT_EQ(sub[0].toObject()[QStringLiteral("shortname")].toString(), QStringLiteral("sls"));
    EXPECT_EQ(sub[0].toObject()[QStringLiteral("ID")].toInt(), makeServiceId(kKey, 0, 0, 1));

    // Two secondary audio components are two secondary services.
    const QJsonArray secondaries = row(rows, QStringLiteral("Alpha"))[QStringLiteral("SECONDARY")].toArray();
    ASSERT_EQ(secondaries.size(), 2);
    EXPECT_EQ(secondaries[0].toObject()[QStringLiteral("label")].toString(), QStringLiteral("Alpha - One"));
    EXPECT_EQ(secondaries[1].toObject()[QStringLiteral("ID")].toInt(), makeServiceId(kKey, 1, 2, 0));

    const QJsonObject pictures = row(rows, QStringLiteral("Pictures"));
    EXPECT_EQ(pictures[QStringLiteral("shortname")].toString(), QStringLiteral("pmc"));
    EXPECT_EQ(pictures[QStringLiteral("SUB")].toArray()[0].toObject()[QStringLiteral("isPacketMode")].toBool(), true);

    // The same database again changes nothing.
    EXPECT_FALSE(manager_->updateFromEnsembles(demoEnsembles()));
}

TEST_F(RegistryTest, FindsTheServiceOfAStreamByItsKind)
{
    manager_->updateFromEnsembles(demoEnsembles());
    ZTV::ServiceProvider* beta = manager_->findService(makeServiceId(kKey, 0, 0, 0), -1, -1);
    ZTV::ServiceProvider* alpha = manager_->findService(makeServiceId(kKey, 1, 0, 0), -1, -1);
    ASSERT_TRUE(beta && alpha);
    // The X-PAD slideshow shares the audio's sub-channel: the kind tells them apart.
    EXPECT_EQ(beta->findByStreamId(1, true), beta);
    ASSERT_EQ(beta->children.size(), 1);
    EXPECT_EQ(beta->findByStreamId(1, false), beta->children[0]);
    ASSERT_EQ(alpha->secondaries.size(), 2);
    EXPECT_EQ(alpha->findByStreamId(4, true), alpha->secondaries[1]);
    EXPECT_EQ(alpha->findByStreamId(4, false), nullptr);
    EXPECT_EQ(alpha->findByStreamId(1, true), nullptr);
    beta->release();
    alpha->release();
}

TEST_F(RegistryTest, RemovalRenumbersAndTheSelectionFollowsItsService)
{
    manager_->updateFromEnsembles(demoEnsembles());
    const int picturesChild = makeServiceId(kKey, 2, 0, 1);
    ajax(QStringLiteral("selectService=%1").arg(picturesChild));
    EXPECT_EQ(ajax(QStringLiteral("getServerInfo"))[QStringLiteral("selectedSID")].toInt(), picturesChild);

    EXPECT_TRUE(manager_->updateFromEnsembles(demoEnsembles(false)));
    const QJsonArray rows = services();
    const QJsonObject pictures = row(rows, QStringLiteral("Pictures"));
    EXPECT_EQ(pictures[QStringLiteral("ID")].toInt(), makeServiceId(kKey, 1, 0, 0));
    EXPECT_EQ(pictures[QStringLiteral("SUB")].toArray()[0].toObject()[QStringLiteral("ID")].toInt(),
              makeServiceId(kKey, 1, 0, 1));
    EXPECT_TRUE(pictures[QStringLiteral("selected")].toBool());
    EXPECT_EQ(ajax(QStringLiteral("getServerInfo"))[QStringLiteral("selectedSID")].toInt(),
              makeServiceId(kKey, 1, 0, 1));
    const QJsonObject alpha = row(rows, QStringLiteral("Alpha"));
    EXPECT_EQ(alpha[QStringLiteral("SECONDARY")].toArray()[1].toObject()[QStringLiteral("ID")].toInt(),
              makeServiceId(kKey, 0, 2, 0));
}

TEST_F(RegistryTest, ADataChildPlaysTheAudioItHangsBelowUntilTheSelectionLeavesIt)
{
    manager_->updateFromEnsembles(demoEnsembles());
    const auto playing = [this](int id) {
        for (const auto& channel : ajax(QStringLiteral("getServerInfo"))[QStringLiteral("audioChannels")].toArray())
            if (channel.toObject()[QStringLiteral("SID")].toInt() == id)
                return channel.toObject()[QStringLiteral("playing")].toBool();
        return false;
    };
    const int beta = makeServiceId(kKey, 0, 0, 0);
    ajax(QStringLiteral("selectService=%1").arg(makeServiceId(kKey, 0, 0, 1)));
    EXPECT_TRUE(playing(beta));
    ajax(QStringLiteral("selectService=%1").arg(makeServiceId(kOtherKey, 0, 0, 0)));
    EXPECT_FALSE(playing(beta));
    EXPECT_TRUE(playing(makeServiceId(kOtherKey, 0, 0, 0)));
    ajax(QStringLiteral("selectService=-1"));
    EXPECT_FALSE(playing(makeServiceId(kOtherKey, 0, 0, 0)));
}

TEST_F(RegistryTest, ActivationListsCarryTheAudioOfADataChildAndThePacketsOfAContainer)
{
    manager_->updateFromEnsembles(demoEnsembles());
    ZTV::ServiceProvider* xpad = manager_->findService(makeServiceId(kKey, 0, 0, 1), -1, -1);
    ZTV::ServiceProvider* carrier = manager_->findService(makeServiceId(kKey, 0, 0, 0), -1, -1);
    ZTV::ServiceProvider* container = manager_->findService(makeServiceId(kKey, 2, 0, 0), -1, -1);
    ASSERT_TRUE(xpad && carrier && container);
    // The receiver must not hand the raw audio to the X-PAD child.
    EXPECT_EQ(xpad->streamPacketAddress(), ZTV::kXpadPacketId);
    EXPECT_EQ(carrier->streamPacketAddress(), -1);
    const auto xpadList = ZTV::ServiceManager::activationList(xpad, carrier);
    ASSERT_EQ(xpadList.size(), 1);
    EXPECT_EQ(xpadList[0].subChId, 1);
    EXPECT_EQ(xpadList[0].packetAddress, -1);
    const auto containerList = ZTV::ServiceManager::activationList(container, nullptr);
    ASSERT_EQ(containerList.size(), 1);
    EXPECT_EQ(containerList[0].ensembleKey, kKey);
    EXPECT_EQ(containerList[0].subChId, 30);
    EXPECT_EQ(containerList[0].packetAddress, 1);
    for (ZTV::ServiceProvider* held : {xpad, carrier, container})
        held->release();
}

TEST_F(RegistryTest, FavouritesFilterAndSortOrder)
{
    manager_->updateFromEnsembles(demoEnsembles());
    const int gamma = makeServiceId(kOtherKey, 0, 0, 0);
    ajax(QStringLiteral("setServiceFavourite=%1&isFavourite=true").arg(gamma));
    ajax(QStringLiteral("switchFavourites"));
    QJsonArray rows = services();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()[QStringLiteral("label")].toString(), QStringLiteral("Gamma"));
    QJsonObject info = ajax(QStringLiteral("getServerInfo"));
    EXPECT_TRUE(info[QStringLiteral("hasFavourites")].toBool());
    EXPECT_TRUE(info[QStringLiteral("showFavouritesOnly")].toBool());
    EXPECT_TRUE(QSettings().value(QStringLiteral("Services/service-%1-%2").arg(0x20B6).arg(0x201)).toBool());

    // Unmarking the last favourite brings every row back and switches the filter off.
    ajax(QStringLiteral("setServiceFavourite=%1&isFavourite=false").arg(gamma));
    EXPECT_EQ(services().size(), 4);
    EXPECT_FALSE(ajax(QStringLiteral("getServerInfo"))[QStringLiteral("showFavouritesOnly")].toBool());

    const int counter = info[QStringLiteral("serverConfig")].toObject()[QStringLiteral("refreshCounter")].toInt();
    ajax(QStringLiteral("setSortType=1"));
    info = ajax(QStringLiteral("getServerInfo"));
    EXPECT_EQ(info[QStringLiteral("sortOrder")].toInt(), 1);
    EXPECT_GT(info[QStringLiteral("serverConfig")].toObject()[QStringLiteral("refreshCounter")].toInt(), counter);
    rows = services();
    EXPECT_EQ(rows[0].toObject()[QStringLiteral("label")].toString(), QStringLiteral("Gamma")); // a-Ensemble first
    EXPECT_EQ(rows[1].toObject()[QStringLiteral("label")].toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(QSettings().value(QStringLiteral("sortType")).toInt(), 1);
}

TEST_F(RegistryTest, StepsThroughTheSortedListAndWraps)
{
    manager_->updateFromEnsembles(demoEnsembles());
    const auto selected = [this] {
        return ajax(QStringLiteral("getServerInfo"))[QStringLiteral("selectedSID")].toInt();
    };
    ajax(QStringLiteral("selectServiceDirected=1"));
    EXPECT_EQ(selected(), makeServiceId(kKey, 1, 0, 0)); // Alpha
    ajax(QStringLiteral("selectServiceDirected=0"));
    EXPECT_EQ(selected(), makeServiceId(kKey, 2, 0, 0)); // wrapped to Pictures
    ajax(QStringLiteral("selectServiceDirected=1"));
    EXPECT_EQ(selected(), makeServiceId(kKey, 1, 0, 0));
    // While recording, neither keys nor commands switch.
    settings_->setIsAudioRecording(true);
    manager_->selectNextService();
    ajax(QStringLiteral("selectService=%1").arg(makeServiceId(kOtherKey, 0, 0, 0)));
    EXPECT_EQ(selected(), makeServiceId(kKey, 1, 0, 0));
    settings_->setIsAudioRecording(false);
}

TEST_F(RegistryTest, BroadcastTextIsEscapedInPagesAndPlainInAnswers)
{
    const QString label = QStringLiteral("a\\</script><b>{LANGUAGE}");
    manager_->updateFromEnsembles(
        {ensemble(kKey, 1, QStringLiteral("E"), {service(0x101, label, audioComponent(0x101, 1, 12, true))})});
    EXPECT_EQ(services()[0].toObject()[QStringLiteral("label")].toString(), label);
    HttpRequest request;
    splitRequestTarget(QStringLiteral("/?selection"), request);
    HttpResponse response;
    ASSERT_TRUE(manager_->handle(request, response));
    const QString page = QString::fromUtf8(response.body);
    EXPECT_FALSE(page.contains(QStringLiteral("<b>{LANGUAGE}")));
    EXPECT_FALSE(page.contains(QStringLiteral("</script><b>")));
    // The label reaches the page only escaped: as HTML text or inside the embedded JSON.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;")) || page.contains(QStringLiteral("\\u003cb>")));
}

TEST_F(RegistryTest, TheExportQuotesFieldsThatHoldTheSeparator)
{
    manager_->updateFromEnsembles(
        {ensemble(kKey, 0x10A5, QStringLiteral("Demo"),
                  {service(0xE1, QStringLiteral("News; more"), audioComponent(0xE1, 1, 12, true))})});
    QDir().mkpath(settings_->homePath());
    manager_->prettyPrintServiceList();
    QFile csv(settings_->homePath() + QStringLiteral("/ztv.ServiceList.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), QByteArray("Ensemble;Service label;Mode;Bitrate (kBit/s);EnsembleID;ServiceID\r\n"
                                        "Demo;\"News; more\";DAB+;96.0;0x10a5;0xe1\r\n"));
    QFile text(settings_->homePath() + QStringLiteral("/ztv.ServiceList.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("Ensemble: Demo (0x10a5)\r\n        News; more (0xe1)  DAB+           96.0 "
                                         "kBit/s\r\n\r\n"));
}

} // namespace

namespace {

class PagesTest : public test::ServiceManagerTest {
protected:
    HttpResponse page(const QString& target, bool* answered = nullptr)
    {
        HttpRequest request;
        splitRequestTarget(target, request);
        HttpResponse response;
        const bool handled = manager_->handle(request, response);
        if (answered)
            *answered = handled;
        return response;
    }
};

TEST_F(PagesTest, ThePagesLeaveNoPlaceholderAndFilesStayInsideTheResources)
{
    manager_->updateFromEnsembles(demoEnsembles());
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Z][A-Z0-9_:-]*\\}"));
    for (const char* target : {"/", "/?selection", "/?settings", "/?copyright"}) {
        const HttpResponse response = page(QString::fromLatin1(target));
        EXPECT_EQ(response.status, 200) << target;
        const QString text = QString::fromUtf8(response.body);
        EXPECT_FALSE(placeholder.match(text).hasMatch())
            << target << " " << placeholder.match(text).captured().toStdString();
    }
    EXPECT_THAT(page(QStringLiteral("/?copyright")).body.toStdString(), testing::HasSubstr("KSV Tools v"));
    const HttpResponse style = page(QStringLiteral("/css/ztv-common.min.css"));
    EXPECT_EQ(style.status, 200);
    EXPECT_EQ(style.contentType, HttpContent::Css);
    bool answered = false;
    EXPECT_NE(page(QStringLiteral("/nope.png"), &answered).status, 200);
    EXPECT_TRUE(answered);
    EXPECT_NE(page(QStringLiteral("/css/../templates/index.html")).status, 200);
}

} // namespace
