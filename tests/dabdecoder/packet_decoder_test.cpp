// Packet-mode decoder on hand-made packets, and its FEC on the 11D sub-channel with errors put in.

#include "builders.h"
#include "dabdecoder/packet_decoder.h"
#include "reed_solomon.h"
#include "support/eti.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <numeric>
#include <random>

namespace {

using test::Bytes;
using test::packet;

struct Collector {
    std::map<int, std::vector<Bytes>> groups; // by address
    struct Entry {
        Collector* owner;
        int address;
        Bytes buffer;
    };
    std::vector<std::unique_ptr<Entry>> entries;

    static int call(const std::uint8_t* data, std::uint32_t size, void* user)
    {
        auto* e = static_cast<Entry*>(user);
        e->owner->groups[e->address].push_back(Bytes(data, data + size));
        return 0;
    }

    int open(DabPacketDecoder* d, int address, std::uint32_t size = 32708, bool fec = false)
    {
        entries.push_back(std::make_unique<Entry>(Entry{this, address, Bytes(size)}));
        auto& e = *entries.back();
        return DABPM_OpenAddress(e.buffer.data(), size, &Collector::call, &e, static_cast<std::uint16_t>(address), fec,
                                 1, d);
    }
};

class Packets : public ::testing::Test {
protected:
    void SetUp() override { d = DABPM_Create(); }
    void TearDown() override { DABPM_Free(d); }

    int process(const Bytes& bytes, std::uint32_t* left = nullptr)
    {
        auto length = static_cast<std::uint32_t>(bytes.size());
        const int status = DABPM_Process(bytes.data(), &length, d);
        if (left)
            *left = length;
        return status;
    }

    DabPmStatistics statistics()
    {
        DabPmStatistics s{};
        DABPM_GetStatistics(d, &s);
        return s;
    }

    DabPacketDecoder* d = nullptr;
    Collector c;
};

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(Packets, SinglePacketDataGroup)
{
    ASSERT_EQ(c.open(d, 5), 0);
    EXPECT_EQ(process(packet(5, 3, 0, Bytes(10, 0xAB))), 0);
    ASSERT_EQ(c.groups[5].size(), 1u);
    EXPECT_EQ(c.groups[5][0], Bytes(10, 0xAB));
}

TEST_F(Packets, ContinuityDecidesAboutTheGroup)
{
    ASSERT_EQ(c.open(d, 5), 0);
    const Bytes a(19, 1), b(43, 2), e(5, 3);
    EXPECT_EQ(process(join({packet(5, 2, 3, a), packet(5, 0, 0, b, 1), packet(5, 1, 1, e)})), 0);
    ASSERT_EQ(c.groups[5].size(), 1u);
    EXPECT_EQ(c.groups[5][0], join({a, b, e}));
    EXPECT_EQ(process(join({packet(5, 2, 3, a), packet(5, 0, 1, b, 1)})), 4);
    process(packet(5, 1, 2, e));
    EXPECT_EQ(c.groups[5].size(), 1u);
    // A first packet starts afresh even while a group of the address is in progress.
    EXPECT_EQ(process(join({packet(5, 2, 0, a), packet(5, 2, 2, a), packet(5, 1, 3, e)})), 0);
    ASSERT_EQ(c.groups[5].size(), 2u);
    EXPECT_EQ(c.groups[5][1], join({a, e}));
}

TEST_F(Packets, DamagedPacketsAreCountedAndDropped)
{
    ASSERT_EQ(c.open(d, 5), 0);
    Bytes bad = packet(5, 3, 0, Bytes(10, 1));
    bad[7] ^= 0x10;
    Bytes claiming = packet(5, 3, 0, Bytes(10, 1));
    claiming[2] = 20; // more useful data than a 24-byte packet holds
    test::appendCrc(claiming);
    claiming.erase(claiming.begin() + 22, claiming.begin() + 24);
    process(join({bad, claiming}));
    EXPECT_TRUE(c.groups[5].empty());
    EXPECT_EQ(statistics().badPackets, 2u);
}

TEST_F(Packets, IncompletePacketIsLeftOver)
{
    ASSERT_EQ(c.open(d, 5), 0);
    const Bytes two = join({packet(5, 3, 0, Bytes(4, 1)), packet(5, 3, 1, Bytes(4, 2), 1)});
    std::uint32_t left = 0;
    process(Bytes(two.begin(), two.end() - 10), &left);
    EXPECT_EQ(left, 38u);
    EXPECT_EQ(c.groups[5].size(), 1u);
}

TEST_F(Packets, AddressesOfTenBitsKeepTheirOwnGroups)
{
    for (int address : {1, 300, 1000})
        ASSERT_EQ(c.open(d, address), 0);
    process(join({packet(300, 3, 0, Bytes(3, 3)), packet(1000, 3, 0, Bytes(4, 4)), packet(1, 3, 0, Bytes(1, 1)),
                  packet(0, 3, 0, {})}));
    EXPECT_EQ(c.groups[1], std::vector<Bytes>{Bytes(1, 1)});
    EXPECT_EQ(c.groups[300], std::vector<Bytes>{Bytes(3, 3)});
    EXPECT_EQ(c.groups[1000], std::vector<Bytes>{Bytes(4, 4)});

    ASSERT_EQ(DABPM_CloseAddress(300, d), 0);
    process(join({packet(300, 3, 0, Bytes(3, 3)), packet(1000, 3, 0, Bytes(4, 4))}));
    EXPECT_EQ(c.groups[300].size(), 1u);
    EXPECT_EQ(c.groups[1000].size(), 2u);
}

TEST_F(Packets, AtMostFifteenAddressesAndArgumentChecks)
{
    for (int i = 0; i < kDabPmMaxAddresses; ++i)
        ASSERT_EQ(c.open(d, i + 1), 0);
    EXPECT_EQ(c.open(d, 99), 2);
    Bytes buffer(10);
    EXPECT_EQ(DABPM_OpenAddress(buffer.data(), 10, nullptr, nullptr, 1, 0, 1, nullptr), 2);
    std::uint32_t length = 0;
    EXPECT_EQ(DABPM_Process(buffer.data(), &length, d), 2);
    EXPECT_EQ(DABPM_Free(nullptr), 2);
}

TEST_F(Packets, GroupLargerThanItsBufferIsNotDelivered)
{
    ASSERT_EQ(c.open(d, 5, 30), 0);
    process(join({packet(5, 2, 0, Bytes(19, 1)), packet(5, 0, 1, Bytes(19, 2)), packet(5, 1, 2, Bytes(1, 3))}));
    EXPECT_TRUE(c.groups[5].empty());
}

TEST(ReedSolomon, CorrectsUpToEightErrors)
{
    std::mt19937 random(7);
    for (int errors = 0; errors <= 9; ++errors) {
        std::array<std::uint8_t, 255> word{};
        for (int i = 16; i < 204; ++i)
            word[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
        dab::rsEncode(word);
        const auto clean = word;
        std::vector<int> positions(204);
        std::iota(positions.begin(), positions.end(), 0);
        std::shuffle(positions.begin(), positions.end(), random);
        for (int e = 0; e < errors; ++e)
            word[static_cast<std::size_t>(positions[static_cast<std::size_t>(e)])] ^=
                static_cast<std::uint8_t>(1 + random() % 255);
        const int corrected = dab::rsDecode(word, 204);
        if (errors <= 8) {
            EXPECT_EQ(corrected, errors);
            EXPECT_EQ(word, clean);
        } else {
            EXPECT_NE(word, clean);
        }
    }
}

/// The FEC sub-channel of 11D with errors put into one FEC frame's application data.
class PacketFec : public ::testing::Test {
protected:
    static Bytes stream()
    {
        test::eti::Recording recording(test::binPath("ensembles/11D.eti"));
        return recording.subChannelBytes(63);
    }

    /// Offsets of packets (whole stream) and the start of the application data after each frame end.
    static std::vector<std::size_t> frameStarts(const Bytes& s)
    {
        std::vector<std::size_t> starts;
        for (std::size_t at = 0; at + 3 <= s.size();) {
            const int length = 24 * ((s[at] >> 6) + 1);
            const int address = (s[at] & 3) << 8 | s[at + 1];
            const int counter = (s[at] >> 2) & 0xF;
            at += static_cast<std::size_t>(length);
            if (address == 1022 && counter == 8)
                starts.push_back(at);
        }
        return starts;
    }

    /// Puts errors per row (rows by table position modulo 12) into packet payload bytes of the frame.
    static int damage(Bytes& s, std::size_t start, int perRow)
    {
        std::vector<int> count(12, 0);
        int total = 0;
        for (std::size_t at = start, position = 0; position < 2256;) {
            const int length = 24 * ((s[at] >> 6) + 1);
            for (int k = 3; k < length; ++k) {
                const std::size_t p = position + static_cast<std::size_t>(k);
                if (count[p % 12] < perRow) {
                    s[at + static_cast<std::size_t>(k)] ^= 0x5A;
                    ++count[p % 12];
                    ++total;
                }
            }
            at += static_cast<std::size_t>(length);
            position += static_cast<std::size_t>(length);
        }
        return total;
    }

    static std::vector<Bytes> decode(const Bytes& s, DabPmStatistics& statistics)
    {
        DabPacketDecoder* d = DABPM_Create();
        Collector c;
        c.open(d, 77, 32708, true);
        for (std::size_t at = 0; at < s.size(); at += 48) { // 16 kbit/s: 48 bytes per frame
            std::uint32_t length = 48;
            DABPM_Process(s.data() + at, &length, d);
        }
        DABPM_GetStatistics(d, &statistics);
        DABPM_Free(d);
        return c.groups[77];
    }
};

TEST_F(PacketFec, EightErrorsPerRowAreCorrectedNineAreNot)
{
    const Bytes clean = stream();
    const auto starts = frameStarts(clean);
    ASSERT_GE(starts.size(), 3u);
    DabPmStatistics s{};
    const auto reference = decode(clean, s);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(s.correctedBytes, 0u);

    Bytes eight = clean;
    const int errors = damage(eight, starts[1], 8);
    EXPECT_EQ(errors, 96);
    EXPECT_EQ(decode(eight, s), reference);
    EXPECT_EQ(s.correctedBytes, 96u);
    EXPECT_EQ(s.uncorrectableRows, 0u);

    Bytes nine = clean;
    damage(nine, starts[1], 9);
    const auto damaged = decode(nine, s);
    EXPECT_GT(s.uncorrectableRows, 0u);
    for (const auto& group : damaged) // every group delivered is one of the clean ones
        EXPECT_NE(std::find(reference.begin(), reference.end(), group), reference.end());
}

TEST_F(PacketFec, DataPacketInsideTheFecPacketsFlushesTheFrameAndIsKept)
{
    DabPacketDecoder* d = DABPM_Create();
    Collector c;
    c.open(d, 5, 32708, true);
    // Frame end, 94 application packets (2256 bytes), then a data packet where FEC packets belong.
    Bytes fecEnd = {0x00 | 8 << 2 | 3, 0xFE};
    fecEnd.resize(24, 0);
    Bytes s = fecEnd;
    for (int i = 0; i < 94; ++i) {
        const Bytes p = packet(5, 3, i & 3, Bytes(1, static_cast<std::uint8_t>(i)));
        s.insert(s.end(), p.begin(), p.end());
    }
    const Bytes last = packet(5, 3, 0, Bytes(1, 0xEE));
    s.insert(s.end(), last.begin(), last.end());
    auto length = static_cast<std::uint32_t>(s.size());
    DABPM_Process(s.data(), &length, d);
    ASSERT_EQ(c.groups[5].size(), 95u);
    EXPECT_EQ(c.groups[5].back(), Bytes(1, 0xEE));
    DABPM_Free(d);
}

} // namespace
