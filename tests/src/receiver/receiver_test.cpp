#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "dabdecoder/crc.h"
#include "receiver/channel_grid.h"
#include "receiver/dab_names.h"
#include "receiver_fixture.h"
#include "support/eti.h"
#include "support/files.h"

namespace {

using namespace ZTV;
using json = nlohmann::json;

constexpr int k5C = 0;
constexpr int k11D = 4;

json groundTruth(const std::string& channel)
{
    std::ifstream file(test::dataPath("ensembles/" + channel + ".json"));
    return json::parse(file);
}

int hex(const json& value)
{
    return static_cast<int>(std::stoul(value.get<std::string>(), nullptr, 16));
}

const Ensemble* findEnsemble(const QVector<Ensemble>& ensembles, int ensembleId)
{
    for (const Ensemble& ensemble : ensembles)
        if (ensemble.ensembleId == ensembleId)
            return &ensemble;
    return nullptr;
}

/// The ensemble holds exactly the services, labels, sub-channels and user applications of the file.
void expectGroundTruth(const QVector<Ensemble>& ensembles, const std::string& channel)
{
    SCOPED_TRACE(channel);
    const json truth = groundTruth(channel);
    const Ensemble* ensemble = findEnsemble(ensembles, hex(truth["eid"]));
    ASSERT_NE(ensemble, nullptr);
    EXPECT_EQ(ensemble->label.toStdString(), truth["label"].get<std::string>());
    EXPECT_TRUE(ensemble->hasServices);
    std::map<int, int> subchannelRate;
    for (const json& subchannel : truth["subchannels"])
        subchannelRate[subchannel["id"].get<int>()] = subchannel["bitrate"].get<int>() / 8;

    std::vector<int> expectedIds, actualIds;
    for (const json& service : truth["services"])
        expectedIds.push_back(hex(service["sid"]));
    for (const EnsembleService& service : ensemble->services)
        actualIds.push_back(service.serviceId);
    EXPECT_THAT(actualIds, testing::UnorderedElementsAreArray(expectedIds));

    for (const json& expected : truth["services"]) {
        const int serviceId = hex(expected["sid"]);
        const auto service = std::find_if(ensemble->services.begin(), ensemble->services.end(),
                                          [&](const EnsembleService& s) { return s.serviceId == serviceId; });
        if (service == ensemble->services.end())
            continue;
        SCOPED_TRACE(expected["label"].get<std::string>());
        EXPECT_TRUE(service->available);
        EXPECT_EQ(service->label.toStdString(), expected["label"].get<std::string>());
        EXPECT_EQ(service->shortLabel.toStdString(), expected["short_label"].get<std::string>());
        // Audio services send FIG 0/17; the data services of 11D send none.
        const QString programmeType =
            expected["pty"].is_null() ? QString() : programmeTypeName(expected["pty"].get<int>());
        EXPECT_EQ(service->programmeTypeName.toStdString(), programmeType.toStdString());
        int secondaries = 0;
        for (const json& part : expected["components"]) {
            const bool primary = part["primary"].get<bool>();
            const int subChId = part["subchannel"].get<int>();
            const ServiceComponent* component = &service->primary;
            if (!primary) {
                ++secondaries;
                component = nullptr;
                for (const ServiceComponent& secondary : service->components)
                    if (secondary.subChId == subChId)
                        component = &secondary;
                ASSERT_NE(component, nullptr) << "secondary on sub-channel " << subChId;
                EXPECT_EQ(component->label.toStdString(), part["label"].get<std::string>());
            }
            const bool packet = part["transport"] == "packet";
            EXPECT_TRUE(component->valid);
            EXPECT_EQ(component->subChId, subChId);
            EXPECT_EQ(component->bitrate, subchannelRate[subChId]);
            EXPECT_TRUE(component->subchannelKnown);
            EXPECT_EQ(component->packetMode, packet);
            EXPECT_EQ(component->audio.present, !packet);
            if (packet) {
                EXPECT_EQ(component->packetAddress, part["packet_address"].get<int>());
            } else {
                EXPECT_EQ(component->audio.dabPlus, part["ascty"].get<int>() == 63);
            }
            std::vector<int> expectedTypes, actualTypes;
            if (part.contains("user_application_type"))
                expectedTypes.push_back(part["user_application_type"].get<int>());
            for (const UserApplication& application : component->userApplications) {
                actualTypes.push_back(application.type);
                EXPECT_EQ(application.packetAddress, packet ? part["packet_address"].get<int>() : 0);
            }
            EXPECT_EQ(actualTypes, expectedTypes) << "sub-channel " << subChId;
        }
        EXPECT_EQ(service->components.size(), secondaries);
    }
}

bool complete(Receiver& receiver, int ensembleId, std::size_t services)
{
    const QVector<Ensemble> ensembles = receiver.ensembles();
    const Ensemble* ensemble = findEnsemble(ensembles, ensembleId);
    if (ensemble == nullptr || static_cast<std::size_t>(ensemble->services.size()) < services)
        return false;
    return std::all_of(ensemble->services.begin(), ensemble->services.end(),
                       [](const EnsembleService& s) { return s.available && !s.label.isEmpty(); });
}

TEST(Receiver, FirstStartScansAndRestartKeepsTheDatabase)
{
    std::string scanned;
    {
        test::ReceiverRun run;
        ASSERT_TRUE(run.receiver().init(&run.settings()));
        EXPECT_THAT(run.questions, testing::ElementsAre(ReceiverQuestion::ScanNeeded));
        ASSERT_TRUE(run.receiver().isScanning());
        // Empty channels are skipped by moving the clock; the two recordings are heard in real time. The
        // database is written once the scan is complete, so a scan cut short leaves no partial one behind.
        const QString database = run.settings().homePath() + QStringLiteral("/DAB.default.ztv");
        bool writtenWhileScanning = false;
        const bool finished = run.drive(
            [&] {
                writtenWhileScanning = writtenWhileScanning || (run.receiver().isScanning() && QFile::exists(database));
                return !run.receiver().isScanning();
            },
            60000,
            [&] {
                const int key = run.receiver().currentEnsembleKey();
                return run.receiver().isScanning() && key != k5C && key != k11D;
            });
        ASSERT_TRUE(finished);
        EXPECT_FALSE(writtenWhileScanning);
        EXPECT_TRUE(QFile::exists(database));
        const QVector<Ensemble> ensembles = run.receiver().ensembles();
        ASSERT_EQ(ensembles.size(), 2);
        EXPECT_EQ(ensembles[0].channelIndex, k5C);
        EXPECT_EQ(ensembles[1].channelIndex, k11D);
        expectGroundTruth(ensembles, "5C");
        expectGroundTruth(ensembles, "11D");
        scanned = test::describe(ensembles);
        // After the scan the first ensemble with services is tuned.
        EXPECT_TRUE(run.drive([&] { return run.receiver().stickState() == StickState::Running; }, 3000));
        EXPECT_EQ(run.receiver().currentEnsembleKey(), k5C);
    }
    {
        test::ReceiverRun run;
        ASSERT_TRUE(run.receiver().init(&run.settings()));
        EXPECT_TRUE(run.questions.isEmpty());
        EXPECT_FALSE(run.receiver().isScanning());
        const QVector<Ensemble> restored = run.receiver().ensembles();
        EXPECT_EQ(test::describe(restored), scanned);
        expectGroundTruth(restored, "11D");

        // A steady ensemble settles: after the first passes no change is saved or announced.
        int announcements = 0;
        QObject::connect(&run.receiver(), &Receiver::dataReady, [&] { ++announcements; });
        run.driveFor(2500);
        const int saves = run.receiver().databaseSaveCount();
        const int announced = announcements;
        run.driveFor(9000);
        EXPECT_EQ(run.receiver().databaseSaveCount(), saves);
        EXPECT_EQ(announcements, announced);
        EXPECT_EQ(test::describe(run.receiver().ensembles()), scanned);
        EXPECT_TRUE(run.receiver().signalPresent());
        EXPECT_GT(run.receiver().signalQuality(), 0);
    }
}

/// Records what reaches it.
class Handler final : public StreamHandler {
public:
    Handler(int key, int subChId, int address, bool packetMode = false)
        : serviceId_(key << 24 | 0x010000), subChId_(subChId), address_(address), packetMode_(packetMode)
    {
    }

    int streamServiceId() const override { return serviceId_; }
    int streamId() const override { return subChId_; }
    int streamPacketAddress() const override { return address_; }
    bool streamPacketMode() const override { return packetMode_; }
    bool streamPacketFec() const override { return false; }
    void newPacket(const unsigned char* data, const int& length) override
    {
        const std::lock_guard lock(mutex);
        pieces.emplace_back(data, data + length);
    }
    void streamAddRef() override { ++references; }
    void streamRelease() override { --references; }

    std::size_t count()
    {
        const std::lock_guard lock(mutex);
        return pieces.size();
    }

    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> pieces;
    int references = 0;

private:
    int serviceId_;
    int subChId_;
    int address_;
    bool packetMode_;
};

bool validDataGroup(const std::vector<std::uint8_t>& group)
{
    if (group.size() < 4)
        return false;
    if ((group[0] & 0x40) == 0)
        return true;
    const std::size_t body = group.size() - 2;
    return Crc16Check(group.data(), body, static_cast<std::uint16_t>(group[body] << 8 | group[body + 1])) == 1;
}

TEST(Receiver, SubchannelDataReachesItsHandlersUnchanged)
{
    test::seedDatabase(k11D);
    test::ReceiverRun run;
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    EXPECT_TRUE(run.questions.isEmpty());
    EXPECT_EQ(run.receiver().currentEnsembleKey(), k11D);
    ASSERT_TRUE(run.drive([&] { return complete(run.receiver(), 0xC11D, 7); }, 8000))
        << test::describe(run.receiver().ensembles());

    Handler audio(k11D, 0, -1);
    Handler website(k11D, 31, 2, true);
    Handler news(k11D, 31, 1000, true);
    Handler notAttached(64, 0, -1);
    Handler wrongMode(k11D, 31, 2, false);
    for (Handler* handler : {&audio, &website, &news, &notAttached, &wrongMode})
        run.receiver().attachStreamHandler(handler);
    EXPECT_EQ(audio.references, 1);
    EXPECT_EQ(website.references, 1);
    EXPECT_EQ(notAttached.references, 0);
    EXPECT_EQ(wrongMode.references, 0);

    run.receiver().rtkEnableServiceComponents({{k11D, 0, -1}, {k11D, 31, 2}, {k11D, 31, 1000}});
    ASSERT_TRUE(run.drive([&] { return audio.count() >= 100 && website.count() >= 3 && news.count() >= 3; }, 15000))
        << audio.count() << " " << website.count() << " " << news.count();

    // The stream data are the recording's logical frames of sub-channel 0, whole and in order.
    const test::eti::Recording recording(test::binPath("ensembles/11D.eti"));
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t i = 0; i < recording.size(); ++i) {
        const auto bytes = recording.frame(i)->subChannel(0);
        frames.emplace_back(bytes.begin(), bytes.end());
    }
    {
        const std::lock_guard lock(audio.mutex);
        const auto first = std::find(frames.begin(), frames.end(), audio.pieces[0]);
        ASSERT_NE(first, frames.end());
        std::size_t index = static_cast<std::size_t>(first - frames.begin());
        for (const auto& piece : audio.pieces) {
            EXPECT_EQ(piece, frames[index % frames.size()]) << "frame " << index;
            ++index;
        }
    }
    for (Handler* handler : {&website, &news}) {
        const std::lock_guard lock(handler->mutex);
        for (const auto& group : handler->pieces)
            EXPECT_TRUE(validDataGroup(group));
    }

    // Selecting a service of another ensemble re-tunes: the old data stop.
    run.receiver().rtkEnableServiceComponents({{k5C, 1, -1}});
    run.driveFor(300);
    const std::size_t before = audio.count();
    run.driveFor(500);
    EXPECT_EQ(audio.count(), before);
    EXPECT_EQ(run.receiver().currentEnsembleKey(), k5C);

    for (Handler* handler : {&audio, &website, &news, &notAttached, &wrongMode})
        run.receiver().detachStreamHandler(handler);
    EXPECT_EQ(audio.references, 0);
    EXPECT_EQ(website.references, 0);
    EXPECT_EQ(news.references, 0);
}

TEST(Receiver, PacketAddressesReachOnlyTheirOwnHandlers)
{
    test::seedDatabase(k11D);
    test::ReceiverRun run;
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    Handler low(k11D, 9, 1, true);
    Handler middle(k11D, 9, 300, true);
    Handler high(k11D, 9, 1000, true);
    Handler highToo(k11D, 9, 1000, true);
    Handler stream(k11D, 9, -1);
    for (Handler* handler : {&low, &middle, &high, &highToo, &stream})
        run.receiver().attachStreamHandler(handler);
    const std::uint8_t group[] = {1, 2, 3};
    for (const int address : {1, 300, 1000, 1000})
        run.receiver().dispatchPacketData(group, 3, k11D, 9, address);
    EXPECT_EQ(low.count(), 1u);
    EXPECT_EQ(middle.count(), 1u);
    EXPECT_EQ(high.count(), 2u);
    EXPECT_EQ(highToo.count(), 2u);
    EXPECT_EQ(stream.count(), 0u);
    run.receiver().detachStreamHandler(&high);
    run.receiver().dispatchPacketData(group, 3, k11D, 9, 1000);
    EXPECT_EQ(high.count(), 2u);
    EXPECT_EQ(highToo.count(), 3u);
    for (Handler* handler : {&low, &middle, &highToo, &stream})
        run.receiver().detachStreamHandler(handler);
    for (Handler* handler : {&low, &middle, &high, &highToo, &stream})
        EXPECT_EQ(handler->references, 0);
}

TEST(Receiver, RefusedHandlersKeepNoReference)
{
    test::seedDatabase(k11D);
    test::ReceiverRun run;
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    Handler beyondDab(64, 9, -1);
    Handler addressWithoutPacketMode(k11D, 9, 44, false);
    // One decoder opens at most 15 addresses; the sixteenth handler is refused.
    std::vector<std::unique_ptr<Handler>> addresses;
    for (int address = 1; address <= 16; ++address)
        addresses.push_back(std::make_unique<Handler>(k11D, 9, address, true));
    run.receiver().attachStreamHandler(&beyondDab);
    run.receiver().attachStreamHandler(&addressWithoutPacketMode);
    for (auto& handler : addresses)
        run.receiver().attachStreamHandler(handler.get());
    EXPECT_EQ(beyondDab.references, 0);
    EXPECT_EQ(addressWithoutPacketMode.references, 0);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(addresses[static_cast<std::size_t>(i)]->references, 1) << "address " << i + 1;
    EXPECT_EQ(addresses[15]->references, 0);

    const std::uint8_t group[] = {7, 8};
    for (const int address : {15, 16, 44})
        run.receiver().dispatchPacketData(group, 2, k11D, 9, address);
    run.receiver().dispatchPacketData(group, 2, 64, 9, 1);
    EXPECT_EQ(addresses[14]->count(), 1u);
    EXPECT_EQ(addresses[15]->count(), 0u);
    EXPECT_EQ(addressWithoutPacketMode.count(), 0u);
    EXPECT_EQ(beyondDab.count(), 0u);

    // Detaching the refused ones changes nothing; detaching the rest releases every reference.
    run.receiver().detachStreamHandler(&beyondDab);
    run.receiver().detachStreamHandler(&addressWithoutPacketMode);
    for (auto& handler : addresses)
        run.receiver().detachStreamHandler(handler.get());
    EXPECT_EQ(beyondDab.references, 0);
    EXPECT_EQ(addressWithoutPacketMode.references, 0);
    for (auto& handler : addresses)
        EXPECT_EQ(handler->references, 0);
    run.receiver().dispatchPacketData(group, 2, k11D, 9, 15);
    EXPECT_EQ(addresses[14]->count(), 1u);
}

} // namespace

namespace {

TEST(Receiver, RunsOnItsOwnThreadAndStopsCleanly)
{
    test::seedDatabase(k5C);
    test::ReceiverRun run;
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    Handler audio(k5C, 1, -1);
    run.receiver().attachStreamHandler(&audio);
    run.receiver().start(QThread::HighPriority);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(30); // generous: sanitizers on a loaded machine
    while (!complete(run.receiver(), 0xD5C0, 5) && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(20);
    ASSERT_TRUE(complete(run.receiver(), 0xD5C0, 5));
    run.receiver().rtkEnableServiceComponents({{k5C, 1, -1}});
    // Until its label arrives, which the multiplex repeats less often than the services', the ensemble is
    // named after its channel.
    const auto labelled = [&] {
        const QVector<Ensemble> ensembles = run.receiver().ensembles();
        const Ensemble* ensemble = findEnsemble(ensembles, 0xD5C0);
        return ensemble != nullptr && ensemble->label != QStringLiteral("5C");
    };
    while ((audio.count() < 20 || !labelled()) && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(20);
    EXPECT_GE(audio.count(), 20u);
    expectGroundTruth(run.receiver().ensembles(), "5C");
    run.receiver().detachStreamHandler(&audio);
}

} // namespace
