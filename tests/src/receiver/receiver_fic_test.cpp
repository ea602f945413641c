#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QObject>
#include <vector>

#include "dabdecoder/crc.h"
#include "receiver/channel_grid.h"
#include "receiver/dab_names.h"
#include "receiver_fixture.h"

namespace {

using namespace ZTV;
using Bytes = std::vector<std::uint8_t>;

constexpr int k12A = 8; // a channel without recording: the test is the only source of FIC

/// Builds FIGs and FIBs of EN 300 401.
struct FicBuilder {
    static Bytes fig(int type, Bytes data)
    {
        data.insert(data.begin(), static_cast<std::uint8_t>(type << 5 | data.size()));
        return data;
    }
    /// FIG 0 with its C/N, OE, P/D and extension byte.
    static Bytes fig0(int extension, const Bytes& fields, bool pd = false)
    {
        Bytes data{static_cast<std::uint8_t>((pd ? 0x20 : 0) | extension)};
        data.insert(data.end(), fields.begin(), fields.end());
        return fig(0, data);
    }
    static Bytes label(int extension, std::uint16_t id, const char* text)
    {
        Bytes data{static_cast<std::uint8_t>(extension), static_cast<std::uint8_t>(id >> 8),
                   static_cast<std::uint8_t>(id)};
        std::string padded(text);
        padded.resize(16, ' ');
        data.insert(data.end(), padded.begin(), padded.end());
        data.push_back(0xF0);
        data.push_back(0x00);
        return fig(1, data);
    }
    static Bytes fib(const std::vector<Bytes>& figs)
    {
        Bytes bytes;
        for (const Bytes& one : figs)
            bytes.insert(bytes.end(), one.begin(), one.end());
        if (bytes.size() < 30)
            bytes.push_back(0xFF);
        bytes.resize(30, 0);
        const std::uint16_t crc = Crc16Ccitt(bytes.data(), bytes.size());
        bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
        bytes.push_back(static_cast<std::uint8_t>(crc));
        return bytes;
    }
};

/// An ensemble with a service of three audio components (one primary, two secondary, several
/// FIG 0/8 entries in one FIG) and a packet-mode service that has no FIG 0/13.
std::vector<Bytes> ensembleFibs(std::uint16_t ensembleId)
{
    using F = FicBuilder;
    const auto subchannel = [](int id, int start) {
        // Short form, table index 33: 64 CU, 128 kbit/s.
        return Bytes{static_cast<std::uint8_t>(id << 2 | start >> 8), static_cast<std::uint8_t>(start), 33};
    };
    Bytes organisation;
    for (int id = 1; id <= 4; ++id) {
        const Bytes entry = subchannel(id, 64 * (id - 1));
        organisation.insert(organisation.end(), entry.begin(), entry.end());
    }
    const Bytes ensemble{static_cast<std::uint8_t>(ensembleId >> 8), static_cast<std::uint8_t>(ensembleId), 0, 0};
    const Bytes services{
        0x10, 0x01,
        0x03,                   // SId 0x1001, three components
        0x3F, 0x01 << 2 | 0x02, // DAB+ on sub-channel 1, primary
        0x3F, 0x02 << 2,        // DAB+ on sub-channel 2
        0x3F, 0x03 << 2,        // DAB+ on sub-channel 3
        0x10, 0x02,
        0x01,       // SId 0x1002, one component
        0xC0, 0x16, // packet data, SCId 0x005, primary
    };
    const Bytes packet{0x00, 0x50, 0x3C, 0x04 << 2, 0x05}; // SCId 5, DSCTy 60, sub-channel 4, address 5
    const Bytes global{
        0x10, 0x01, 0x00, 0x01, // SCIdS 0 on sub-channel 1
        0x10, 0x01, 0x01, 0x02, // SCIdS 1 on sub-channel 2
        0x10, 0x01, 0x02, 0x03, // SCIdS 2 on sub-channel 3
    };
    const Bytes globalPacket{0x10, 0x02, 0x00, 0x80, 0x05}; // SCIdS 0 of SCId 5
    return {
        F::fib({F::fig0(0, ensemble), F::fig0(1, organisation)}),
        F::fib({F::fig0(2, services), F::fig0(3, packet)}),
        F::fib({F::fig0(8, global), F::fig0(8, globalPacket)}),
        F::fib({F::label(0, ensembleId, "Test Ensemble")}),
        F::fib({F::label(1, 0x1001, "Three Parts")}),
        F::fib({F::label(1, 0x1002, "Packet Data")}),
    };
}

/// Pushes the FIBs a number of times, three per call as the stick does, 24 ms apart.
void play(Receiver& receiver, const std::vector<Bytes>& fibs, int rounds)
{
    for (int round = 0; round < rounds; ++round)
        for (std::size_t first = 0; first < fibs.size(); first += 3) {
            Bytes fic;
            for (std::size_t i = first; i < first + 3 && i < fibs.size(); ++i)
                fic.insert(fic.end(), fibs[i].begin(), fibs[i].end());
            receiver.onFicData(fic.data(), static_cast<int>(fic.size()));
            advanceDabClock(24);
        }
}

TEST(ReceiverFic, ASteadyEnsembleSettlesAndAnEnsembleIdChangeKeepsTheChannel)
{
    test::seedDatabase(k12A);
    test::ReceiverRun run;
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    ASSERT_TRUE(run.drive([&] { return run.receiver().stickState() == StickState::Running; }, 2000));
    int announcements = 0;
    QObject::connect(&run.receiver(), &Receiver::dataReady, [&] { ++announcements; });
    // The stored ensembles are announced a second after the start; only what the FIC changes counts below.
    ASSERT_TRUE(run.drive([&] { return announcements > 0; }, 5000));
    announcements = 0;

    play(run.receiver(), ensembleFibs(0xE0FF), 60);
    QVector<Ensemble> ensembles = run.receiver().ensembles();
    ASSERT_EQ(ensembles.size(), 1);
    const Ensemble& ensemble = ensembles[0];
    EXPECT_EQ(ensemble.ensembleId, 0xE0FF);
    EXPECT_EQ(ensemble.label, QStringLiteral("Test Ensemble"));
    ASSERT_EQ(ensemble.services.size(), 2);
    const EnsembleService& audio = ensemble.services[0];
    EXPECT_EQ(audio.label, QStringLiteral("Three Parts"));
    EXPECT_EQ(audio.shortLabel, QStringLiteral("Thre"));
    EXPECT_EQ(audio.primary.subChId, 1);
    EXPECT_EQ(audio.primary.bitrate, 16);
    ASSERT_EQ(audio.components.size(), 2) << "each stream-mode secondary keeps its own record";
    EXPECT_EQ(audio.components[0].subChId, 2);
    EXPECT_EQ(audio.components[0].scIdS, 1);
    EXPECT_EQ(audio.components[1].subChId, 3);
    EXPECT_EQ(audio.components[1].scIdS, 2);
    const EnsembleService& data = ensemble.services[1];
    EXPECT_TRUE(data.available);
    EXPECT_TRUE(data.primary.packetMode);
    EXPECT_EQ(data.primary.packetAddress, 5);
    EXPECT_EQ(data.primary.subChId, 4);
    EXPECT_TRUE(data.primary.userApplications.isEmpty());

    const int saves = run.receiver().databaseSaveCount();
    const int announced = announcements;
    QCoreApplication::processEvents();
    play(run.receiver(), ensembleFibs(0xE0FF), 200); // ten seconds of FIC
    QCoreApplication::processEvents();
    EXPECT_EQ(run.receiver().databaseSaveCount(), saves);
    EXPECT_EQ(announcements, announced);

    // Another ensemble id on the channel: the record starts afresh on the same channel.
    play(run.receiver(), ensembleFibs(0xE0EE), 20);
    ensembles = run.receiver().ensembles();
    ASSERT_EQ(ensembles.size(), 1);
    EXPECT_EQ(ensembles[0].ensembleId, 0xE0EE);
    EXPECT_EQ(ensembles[0].frequency, channelAt(k12A).frequency);
    EXPECT_EQ(ensembles[0].channelIndex, k12A);
    EXPECT_EQ(ensembles[0].services.size(), 2);
}

TEST(ReceiverFic, TheStoredEnsembleSurvivesARestartAfterAnIdChange)
{
    test::seedDatabase(k12A);
    {
        test::ReceiverRun run;
        ASSERT_TRUE(run.receiver().init(&run.settings()));
        ASSERT_TRUE(run.drive([&] { return run.receiver().stickState() == StickState::Running; }, 2000));
        play(run.receiver(), ensembleFibs(0xE0FF), 20);
        play(run.receiver(), ensembleFibs(0xE0EE), 1); // the reset is saved at once
    }
    test::ReceiverRun restarted;
    ASSERT_TRUE(restarted.receiver().init(&restarted.settings()));
    EXPECT_TRUE(restarted.questions.isEmpty());
    const QVector<Ensemble> ensembles = restarted.receiver().ensembles();
    ASSERT_EQ(ensembles.size(), 1);
    EXPECT_EQ(ensembles[0].channelIndex, k12A);
}

/// One DAB+ service on one sub-channel, complete but for the ensemble label (FIG 1/0) unless asked.
std::vector<Bytes> oneServiceFibs(std::uint16_t ensembleId, bool ensembleLabel)
{
    using F = FicBuilder;
    const Bytes ensemble{static_cast<std::uint8_t>(ensembleId >> 8), static_cast<std::uint8_t>(ensembleId), 0, 0};
    const Bytes organisation{0x01 << 2, 0x00, 33};                  // sub-channel 1 at 0, table index 33
    const Bytes services{0x20, 0x01, 0x01, 0x3F, 0x01 << 2 | 0x02}; // SId 0x2001: DAB+ on sub-channel 1, primary
    const Bytes global{0x20, 0x01, 0x00, 0x01};                     // SCIdS 0 on sub-channel 1
    std::vector<Bytes> fibs{
        F::fib({F::fig0(0, ensemble), F::fig0(1, organisation), F::fig0(2, services)}),
        F::fib({F::fig0(8, global), F::label(1, 0x2001, "Lone Service")}),
    };
    if (ensembleLabel)
        fibs.push_back(F::fib({F::label(0, ensembleId, "Late Label")}));
    return fibs;
}

TEST(ReceiverFic, AnEnsembleWithoutLabelIsParsedInFullOnlyEveryFourSeconds)
{
    test::seedDatabase(k12A);
    test::ReceiverRun run;
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    ASSERT_TRUE(run.drive([&] { return run.receiver().stickState() == StickState::Running; }, 2000));

    // The ensemble's timer restarts with every full pass; between passes it runs on.
    std::int64_t longestGap = 0;
    for (int push = 0; push < 500; ++push) { // twelve seconds of FIC, 24 ms a push
        play(run.receiver(), oneServiceFibs(0xE0AB, false), 1);
        const QVector<Ensemble> ensembles = run.receiver().ensembles();
        ASSERT_EQ(ensembles.size(), 1);
        longestGap = std::max(longestGap, ensembles[0].timer.elapsed());
    }
    const QVector<Ensemble> ensembles = run.receiver().ensembles();
    ASSERT_EQ(ensembles[0].services.size(), 1);
    EXPECT_TRUE(ensembles[0].services[0].available);
    EXPECT_EQ(ensembles[0].label, QStringLiteral("12A")) << "the channel's label stands in";
    EXPECT_GE(longestGap, 3900);
    EXPECT_LE(longestGap, 4100);

    // A label that comes later is taken at once, not a routine period later: a scan stays on a channel
    // for less than that.
    play(run.receiver(), oneServiceFibs(0xE0AB, true), 1);
    EXPECT_EQ(run.receiver().ensembles()[0].label, QStringLiteral("Late Label"));
}

TEST(ReceiverFic, TheProgrammeTypeIsTheStaticCodeWhenSentAndElseTheDynamicOne)
{
    test::seedDatabase(k12A);
    test::ReceiverRun run;
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    ASSERT_TRUE(run.drive([&] { return run.receiver().stickState() == StickState::Running; }, 2000));
    // FIG 0/17 of SId 0x2001 with S/D in bit 7 of its third byte and the international code below.
    const auto programmeType = [](bool dynamic, int code) {
        return FicBuilder::fig0(
            17, {0x20, 0x01, static_cast<std::uint8_t>(dynamic ? 0x80 : 0x00), static_cast<std::uint8_t>(code)});
    };
    std::vector<Bytes> fibs = oneServiceFibs(0xE0AB, true);
    fibs.push_back(FicBuilder::fib({programmeType(true, 10)}));
    // FIG 0/17 moves no change counter: a routine pass, at most four seconds later, takes it.
    play(run.receiver(), fibs, 100);
    EXPECT_EQ(run.receiver().ensembles()[0].services[0].programmeTypeName.toStdString(),
              programmeTypeName(10).toStdString());

    fibs.back() = FicBuilder::fib({programmeType(true, 10), programmeType(false, 14)});
    play(run.receiver(), fibs, 100);
    EXPECT_EQ(run.receiver().ensembles()[0].services[0].programmeTypeName.toStdString(),
              programmeTypeName(14).toStdString());
}

} // namespace
