// FIB intake, the FIG store and its parsers on hand-made FIBs.

#include "builders.h"
#include "dabdecoder/fic_decoder.h"
#include "fic_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using test::Bits;
using test::Bytes;
using test::fib;
using test::fig;
using test::fig0;

class Fic : public ::testing::Test {
protected:
    void SetUp() override
    {
        memory_ = std::make_unique<FicDecoder>();
        d = memory_.get();
        ASSERT_EQ(DAB_FicDecoderInit(d), 0);
    }

    void push(const Bytes& oneFib, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            ASSERT_EQ(DAB_FicDecoderPushFibs(d, oneFib.data(), 1), 0);
    }

    std::vector<FigRecord> records(int type, int extension)
    {
        std::vector<FigRecord> out;
        for (auto* n =
                 DAB_FicDecoderGetFirstFig(d, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(extension));
             n; n = DAB_FicDecoderGetNextFig(d, n)) {
            FigRecord r;
            DAB_FicDecoderGetFigData(d, n, &r);
            out.push_back(r);
        }
        return out;
    }

    std::uint32_t rejected(int type, int extension) const { return d->rejected[type * 32 + extension]; }
    std::uint32_t accepted(int type, int extension) const { return d->accepted[type * 32 + extension]; }

    FicDecoder* d = nullptr;

private:
    std::unique_ptr<FicDecoder> memory_;
};

/// A FIG 0/2 entry with a 16-bit SId; claimed is the component count written (default: the real one).
Bytes service16(std::uint16_t sid, int components, int claimed = -1)
{
    Bits b;
    b.put({{sid, 16}, {0, 1}, {0, 3}, {static_cast<std::uint32_t>(claimed < 0 ? components : claimed), 4}});
    for (int i = 0; i < components; ++i)
        b.put({{0, 2}, {63, 6}, {static_cast<std::uint32_t>(i), 6}, {i == 0, 1}, {0, 1}});
    return b.done();
}

Bytes label(int extension, std::uint16_t id, const char* text, int charset = 0)
{
    Bits b;
    b.put({{static_cast<std::uint32_t>(charset), 4}, {0, 1}, {static_cast<std::uint32_t>(extension), 3}, {id, 16}});
    Bytes l(16, ' ');
    for (int i = 0; text[i] && i < 16; ++i)
        l[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(text[i]);
    b.bytes(l).put(0xF000, 16);
    return fig(1, b.done());
}

TEST_F(Fic, BadCrcChangesOnlyTheCrcCounters)
{
    Bytes f = fib({fig0(2, service16(0xC001, 1))});
    f[31] ^= 1;
    push(f);
    std::uint8_t fibs = 0, errors = 0;
    DAB_FicDecoderGetFibStatistics(d, &fibs, &errors);
    EXPECT_EQ(fibs, 1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(d->crcErrorTotal, 1u);
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 0u);
    EXPECT_EQ(accepted(0, 2) + rejected(0, 2), 0u);
}

TEST_F(Fic, SplitterStopsAtTheEndMarkerAndAtBrokenHeaders)
{
    // FIGs up to byte 30 exactly: a 16-byte and a 12-byte FIG.
    push(fib({fig0(2, service16(0xC001, 6)), fig0(2, service16(0xC002, 4))}));
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 2u);

    // A header of length 0 ends the FIB; the FIG before it stays.
    Bytes f = fib({fig0(2, service16(0xC003, 1)), Bytes{0x00}, fig0(2, service16(0xC004, 1))});
    push(f);
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 3u);
    EXPECT_EQ(rejected(0, 0), 1u);

    // A FIG whose length runs past the data field is broken too.
    Bytes g(30, 0);
    const Bytes first = fig0(2, service16(0xC005, 1));
    std::copy(first.begin(), first.end(), g.begin());
    g[first.size()] = 0x1C; // type 0, length 28 from byte 6
    test::appendCrc(g);
    push(g);
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 4u);
    EXPECT_EQ(rejected(0, 0), 2u);

    // An FIB that starts with the end marker carries nothing.
    push(fib({}));
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 4u);
}

struct LengthCase {
    const char* what;
    Bytes fig;
    int type, extension;
    bool stored;
};

TEST_F(Fic, LengthRulesOfSingleEntryFigs)
{
    const Bytes ensemble5 = Bits().put({{0xC11D, 16}, {0, 2}, {0, 1}, {3, 5}, {100, 8}}).done();
    const Bytes ensemble6 = Bits().put({{0xC11D, 16}, {0, 2}, {0, 1}, {3, 5}, {100, 8}, {7, 8}}).done();
    const Bytes label1 = label(1, 0xC001, "Radio");
    Bytes label1Long = label1;
    label1Long.push_back(0);
    label1Long[0] = static_cast<std::uint8_t>(1 << 5 | 22);
    const Bytes time5 = Bits().put({{0, 1}, {60000, 17}, {0, 1}, {0, 1}, {0, 1}, {13, 5}, {45, 6}}).done();
    const LengthCase cases[] = {
        {"0/0 of 5 bytes without change", fig0(0, ensemble5), 0, 0, true},
        {"0/0 of 6 bytes without change", fig0(0, ensemble6), 0, 0, false},
        {"1/1 of 21 bytes", label1, 1, 1, true},
        {"1/1 of 22 bytes", label1Long, 1, 1, false},
        {"0/10 short form", fig0(10, time5), 0, 10, true},
    };
    for (const auto& c : cases) {
        SetUp();
        push(fib({c.fig}));
        EXPECT_EQ(
            DAB_FicDecoderGetNumFigs(d, static_cast<std::uint8_t>(c.type), static_cast<std::uint8_t>(c.extension)),
            c.stored ? 1u : 0u)
            << c.what;
        EXPECT_EQ(rejected(c.type, c.extension), c.stored ? 0u : 1u) << c.what;
    }
}

TEST_F(Fic, ComponentLimitOfFig0_2)
{
    push(fib({fig0(2, service16(0xC001, 12))}));
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 1u);
    push(fib({fig0(2, service16(0xC002, 1, 13))})); // a 13-component FIG would not fit a FIB
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 1u);
    EXPECT_EQ(rejected(0, 2), 1u);
}

TEST_F(Fic, MultiEntryFigsGiveARecordPerEntryInKeyOrder)
{
    // FIG 0/1: SubChId 9 short, 3 long, 5 short.
    const Bytes entries = Bits()
                              .put({{9, 6}, {0, 10}, {0, 1}, {0, 1}, {12, 6}})
                              .put({{3, 6}, {100, 10}, {1, 1}, {0, 3}, {2, 2}, {54, 10}})
                              .put({{5, 6}, {200, 10}, {0, 1}, {0, 1}, {20, 6}})
                              .done();
    push(fib({fig0(1, entries)}));
    const auto r = records(0, 1);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].fig0_1.subChId, 3);
    EXPECT_EQ(r[0].fig0_1.subChannelSize, 54);
    EXPECT_EQ(r[1].fig0_1.subChId, 5);
    EXPECT_EQ(r[2].fig0_1.subChId, 9);
    FicSubchannelTable table;
    DAB_FicDecoderGetSubchannelOrganisation(d, &table, 0);
    EXPECT_TRUE(table.entries[3].valid && table.entries[5].valid && table.entries[9].valid);
    EXPECT_EQ(table.entries[5].startAddress, 200);

    // FIG 0/14 for three sub-channels.
    push(fib({fig0(14, Bits().put({{1, 6}, {1, 2}, {2, 6}, {1, 2}, {3, 6}, {0, 2}}).done())}));
    EXPECT_EQ(records(0, 14).size(), 3u);

    // FIG 0/8 entries are 4 bytes (16-bit SId, short form) and 5 with the long form.
    const Bytes globals = Bits()
                              .put({{0xC001, 16}, {0, 1}, {0, 3}, {1, 4}, {0, 1}, {0, 1}, {13, 6}})
                              .put({{0xC001, 16}, {0, 1}, {0, 3}, {2, 4}, {1, 1}, {0, 3}, {0x123, 12}})
                              .put({{0xC002, 16}, {0, 1}, {0, 3}, {3, 4}, {0, 1}, {0, 1}, {14, 6}})
                              .done();
    push(fib({fig0(8, globals)}));
    const auto g = records(0, 8);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].fig0_8.scIdS, 1);
    EXPECT_EQ(g[0].fig0_8.subChId, 13);
    EXPECT_EQ(g[1].fig0_8.scId, 0x123);
    EXPECT_EQ(g[2].fig0_8.subChId, 14);
}

TEST_F(Fic, RepetitionRefreshesTheTimeStampOnly)
{
    const Bytes f = fib({fig0(2, service16(0xC001, 1))});
    push(f);
    const std::uint32_t version = DAB_FicDecoderGetFigVersion(d, 0, 2);
    push(Bytes(fib({})), 5);
    push(f);
    EXPECT_EQ(DAB_FicDecoderGetFigVersion(d, 0, 2), version);
    EXPECT_EQ(records(0, 2)[0].timeStamp, 6u);
}

TEST_F(Fic, RecordsAgeOutAtTheFirstVisitAfterTheirTimeOut)
{
    push(fib({fig0(2, service16(0xC001, 1)), fig0(2, service16(0xC002, 1))}));
    const Bytes empty = fib({});
    push(empty, 400);
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 2u);
    push(empty, 33);
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 0u);
    EXPECT_EQ(d->pool.count, dab::kFigPoolSize);
}

TEST_F(Fic, ServiceOrganisationChangeTakesEffectAtItsCifCount)
{
    // FIG 0/0 at CIF count 0/90 announcing a service organisation change at low count 100.
    const Bytes announce = fig0(0, Bits().put({{0xC11D, 16}, {2, 2}, {0, 1}, {0, 5}, {90, 8}, {100, 8}}).done());
    push(fib({announce, fig0(2, service16(0xC001, 1)), fig0(2, service16(0xC002, 1), 1)}));
    EXPECT_EQ(DAB_FicDecoderGetNumServices(d, 0), 1);
    EXPECT_EQ(DAB_FicDecoderGetNumServices(d, 1), 1);
    push(fib({}), 8); // CIF count 98
    EXPECT_EQ(DAB_FicDecoderGetNumServices(d, 1), 1);
    push(fib({}), 2); // CIF count 100
    EXPECT_EQ(DAB_FicDecoderGetNumServices(d, 1), 0);
    ASSERT_EQ(DAB_FicDecoderGetNumServices(d, 0), 1);
    FicServiceInfo s;
    DAB_FicDecoderGetService(d, 0, 0, &s);
    EXPECT_EQ(s.sid, 0xC002u);
    EXPECT_EQ(d->reconfigurationCounter, 1u);
}

TEST_F(Fic, DatabaseEntriesStartContinueAndClear)
{
    // FIG 0/6 link set LSN 5 (P/D 0): start with two Ids, continuation with one.
    auto link = [](bool idList, std::initializer_list<std::uint16_t> ids) {
        Bits b;
        b.put({{idList, 1}, {0, 1}, {0, 1}, {0, 1}, {5, 12}});
        if (idList) {
            b.put({{0, 1}, {0, 2}, {0, 1}, {static_cast<std::uint32_t>(ids.size()), 4}});
            for (auto id : ids)
                b.put(id, 16);
        }
        return b.done();
    };
    push(fib({fig0(6, link(true, {0xC001, 0xC002}))}));
    push(fib({fig0(6, link(true, {0xC003}), 1)}));
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 6), 2u);
    EXPECT_EQ(DAB_FicDecoderGetNumServiceLinks(d, 0xC002), 2);
    FicServiceLink l;
    ASSERT_EQ(DAB_FicDecoderGetServiceLink(d, 0xC002, 1, &l), 0);
    EXPECT_EQ(l.ids[0], 0xC003u);

    // A start that differs removes the entry; its repetition stores it again.
    push(fib({fig0(6, link(true, {0xC009}))}));
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 6), 0u);
    push(fib({fig0(6, link(true, {0xC009}))}));
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 6), 1u);

    // Without an Id list the link set is cleared.
    push(fib({fig0(6, link(false, {}))}));
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 6), 0u);
}

TEST_F(Fic, RegionsAndTheirTiiEntries)
{
    // Two GATy-0 entries with TII lists of 2 and 3 bytes: the second starts 5 bytes after the first.
    const Bytes entries = Bits()
                              .put({{0, 4}, {0, 1}, {1, 5}, {2, 6}, {0, 3}, {2, 5}})
                              .put({{0, 1}, {9, 7}, {0, 3}, {0, 5}})
                              .put({{0, 4}, {0, 1}, {1, 5}, {3, 6}, {0, 3}, {3, 5}})
                              .put({{0, 1}, {10, 7}, {0, 3}, {1, 5}, {0xA5, 8}})
                              .done();
    push(fib({fig0(11, entries)}));
    EXPECT_EQ(DAB_FicDecoderGetNumRegions(d), 2);
    const std::uint16_t region = 1 << 6 | 3;
    ASSERT_EQ(DAB_FicDecoderGetNumRegionEntries(d, region, 0), 1);
    FicRegionEntry e;
    ASSERT_EQ(DAB_FicDecoderGetRegionEntry(d, region, 0, 0, &e), 0);
    EXPECT_EQ(e.mainId, 10);
    EXPECT_EQ(e.numSubIds, 1);
    EXPECT_EQ(e.subIds[0], 0xA5 >> 3);
    EXPECT_EQ(DAB_FicDecoderGetRegionEntry(d, region, 0, 1, &e), 2);

    // A TII entry of length 2 holds 3 Sub Ids.
    SetUp();
    push(fib({fig0(11, Bits()
                           .put({{0, 4}, {0, 1}, {0, 5}, {1, 6}, {0, 3}, {4, 5}})
                           .put({{0, 1}, {7, 7}, {0, 3}, {2, 5}, {0b10001'000, 8}, {0b11'00011'0, 8}})
                           .done())}));
    ASSERT_EQ(DAB_FicDecoderGetRegionEntry(d, 1, 0, 0, &e), 0);
    ASSERT_EQ(e.numSubIds, 3);
    EXPECT_EQ(e.subIds[0], 0b10001);
    EXPECT_EQ(e.subIds[1], 0b00011);
    EXPECT_EQ(e.subIds[2], 0b00011);
}

TEST_F(Fic, FrequencyInformationEntriesAreThreeBytesAndTheirList)
{
    // One region block with two FI list entries of 3 + 2 and 3 + 1 bytes.
    const Bytes block = Bits()
                            .put({{0x41, 11}, {9, 5}})
                            .put({{0xC11D, 16}, {0, 4}, {1, 1}, {2, 3}, {0x11, 8}, {0x22, 8}})
                            .put({{0xC11E, 16}, {8, 4}, {0, 1}, {1, 3}, {0x33, 8}})
                            .done();
    push(fib({fig0(21, block)}));
    const auto r = records(0, 21);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].fig0_21.idField, 0xC11D);
    EXPECT_EQ(r[0].fig0_21.freqList[1], 0x22);
    EXPECT_EQ(r[1].fig0_21.idField, 0xC11E);
    EXPECT_EQ(r[1].fig0_21.regionIdLower, 1);
    EXPECT_EQ(r[1].fig0_21.regionIdUpper, 1);
}

TEST_F(Fic, UserApplicationLimit)
{
    Bits b;
    b.put({{0xC001, 16}, {0, 4}, {7, 4}});
    for (int i = 0; i < 7; ++i)
        b.put({{2, 11}, {0, 5}});
    push(fib({fig0(13, b.done())}));
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 13), 0u);
    EXPECT_EQ(rejected(0, 13), 1u);
}

TEST_F(Fic, RawTablesOfFigTypes5And6)
{
    const Bytes f5 = fig(5, Bytes{1, 2});
    for (int i = 0; i < 14; ++i) // 10 FIGs per FIB, 3 FIBs per push
        push(fib({f5, f5, f5, f5, f5, f5, f5, f5, f5, f5}));
    EXPECT_EQ(DAB_FicDecoderGetNumFig5(d), 140u);
    std::vector<std::uint8_t> fibs;
    for (int i = 0; i < 4; ++i) {
        const Bytes one = fib({f5, f5, f5, f5, f5, f5, f5, f5, f5, f5});
        fibs.insert(fibs.end(), one.begin(), one.end());
    }
    ASSERT_EQ(DAB_FicDecoderPushFibs(d, fibs.data(), 4), 0);
    FigRawTable table;
    DAB_FicDecoderGetFig5Data(d, &table);
    EXPECT_EQ(table.count, 40);
    EXPECT_EQ(DAB_FicDecoderGetNumFig5(d), 180u);
    EXPECT_EQ(DAB_FicDecoderPushFibs(d, fibs.data(), 5), 2);
}

TEST_F(Fic, AnExhaustedPoolStoresNothingNew)
{
    for (std::uint32_t sid = 0; sid < 520; sid += 2)
        push(fib({fig0(2, service16(static_cast<std::uint16_t>(sid), 1)),
                  fig0(2, service16(static_cast<std::uint16_t>(sid + 1), 1))}));
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 300u); // a full list
    for (int sc = 0; sc < 300; sc += 4) {
        Bits b;
        for (int k = 0; k < 4; ++k)
            b.put({{static_cast<std::uint32_t>(sc + k), 12}, {0, 3}, {0, 1}, {0, 1}, {0, 1}, {60, 6}, {1, 6}, {1, 10}});
        push(fib({fig0(3, b.done())}));
    }
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 3), 200u); // the rest of the pool
    EXPECT_EQ(d->pool.count, 0);
}

TEST_F(Fic, ServiceAndComponentViews)
{
    // A 32-bit SId data service with a packet component (FIG 0/2 P/D 1), listed in a P/D-1 FIG 0/9 sub-field.
    const Bytes dataService =
        Bits().put({{0xE1C00D01, 32}, {0, 1}, {0, 3}, {1, 4}}).put({{3, 2}, {5, 12}, {1, 1}, {0, 1}}).done();
    const Bytes country =
        Bits().put({{1, 1}, {0, 1}, {2, 6}, {0xE0, 8}, {1, 8}}).put({{1, 2}, {4, 6}, {0xE1C00D01, 32}}).done();
    push(fib({fig0(2, dataService, 0, 0, 1), fig0(9, country, 0, 0, 1)}));
    FicServiceInfo s;
    ASSERT_EQ(DAB_FicDecoderGetService(d, 0, 0, &s), 0);
    EXPECT_EQ(s.pd, 1);
    EXPECT_TRUE(s.countryValid);
    EXPECT_EQ(s.ecc, 0xE1);
    EXPECT_EQ(s.lto, 4);
    EXPECT_FALSE(s.labelValid);
    EXPECT_EQ(DAB_FicDecoderGetService(d, 0, 1, &s), 2);

    FicComponentInfo c;
    ASSERT_EQ(DAB_FicDecoderGetComponent(d, 0xE1C00D01, 0, 0, &c), 0);
    EXPECT_EQ(c.tmId, 3);
    EXPECT_FALSE(c.packetValid);
    EXPECT_EQ(DAB_FicDecoderGetComponent(d, 0xE1C00D01, 0, 1, &c), 2);
    EXPECT_EQ(DAB_FicDecoderGetComponent(d, 0xE1C00D01, 0, 12, &c), 2);

    // FIG 0/3 gives the packet data; the label arrives later and raises the change counter.
    push(fib({fig0(3, Bits().put({{5, 12}, {0, 3}, {0, 1}, {1, 1}, {0, 1}, {60, 6}, {30, 6}, {1, 10}}).done())}));
    ASSERT_EQ(DAB_FicDecoderGetComponent(d, 0xE1C00D01, 0, 0, &c), 0);
    EXPECT_TRUE(c.packetValid);
    EXPECT_EQ(c.subChId, 30);
    EXPECT_EQ(c.dscTy, 60);
    EXPECT_EQ(c.packetAddress, 1);

    const std::uint32_t counter = DAB_FicDecoderGetChangeCounter(d);
    EXPECT_EQ(DAB_FicDecoderGetChangeCounter(d), counter);
    Bits l;
    l.put({{0, 4}, {0, 1}, {5, 3}, {0xE1C00D01, 32}});
    l.bytes(Bytes(16, 'P')).put(0xFF00, 16);
    push(fib({fig(1, l.done())}));
    EXPECT_EQ(DAB_FicDecoderGetChangeCounter(d), counter + 1);
    ASSERT_EQ(DAB_FicDecoderGetService(d, 0, 0, &s), 0);
    EXPECT_TRUE(s.labelValid);

    FigRecord time;
    EXPECT_EQ(DAB_FicDecoderGetDateTime(d, &time), 1);
    push(fib({fig0(10, Bits().put({{0, 1}, {61000, 17}, {0, 1}, {0, 1}, {0, 1}, {13, 5}, {45, 6}}).done())}));
    ASSERT_EQ(DAB_FicDecoderGetDateTime(d, &time), 0);
    EXPECT_EQ(time.fig0_10.hours, 13);
    EXPECT_EQ(time.fig0_10.minutes, 45);
}

TEST_F(Fic, AnnouncementsJoinThroughClusters)
{
    const Bytes support = Bits().put({{0xC001, 16}, {0x0003, 16}, {0, 3}, {2, 5}, {7, 8}, {9, 8}}).done();
    const Bytes switching = Bits()
                                .put({{9, 8}, {0x0002, 16}, {1, 1}, {0, 1}, {12, 6}})
                                .put({{7, 8}, {0x0001, 16}, {0, 1}, {1, 1}, {13, 6}, {0, 2}, {5, 6}})
                                .done();
    push(fib({fig0(18, support), fig0(19, switching)}));
    FicAnnouncementSupport s;
    EXPECT_EQ(DAB_FicDecoderGetAnnouncementSupport(d, 0xC001, &s), 2);
    EXPECT_EQ(s.asuFlags, 3);
    EXPECT_EQ(DAB_FicDecoderHasAnnouncementCluster(d, 0xC001, 9), 1);
    EXPECT_EQ(DAB_FicDecoderHasAnnouncementCluster(d, 0xC001, 8), 0);
    ASSERT_EQ(DAB_FicDecoderGetNumAnnouncements(d, 0xC001, 0), 2);
    FicAnnouncement a;
    ASSERT_EQ(DAB_FicDecoderGetAnnouncement(d, 0xC001, 0, &a), 0); // cluster 7 first, as listed
    EXPECT_EQ(a.subChId, 13);
    EXPECT_EQ(a.regionIdLower, 5);
    ASSERT_EQ(DAB_FicDecoderGetAnnouncement(d, 0xC001, 1, &a), 0);
    EXPECT_EQ(a.subChId, 12);
    EXPECT_EQ(DAB_FicDecoderGetAnnouncement(d, 0xC001, 2, &a), 2);
    EXPECT_EQ(DAB_FicDecoderGetNumAnnouncements(d, 0xC001, 3), 0);
}

TEST_F(Fic, FilterDropsFigsUnparsed)
{
    ASSERT_EQ(DAB_FicDecoderSetFigFilter(d, 0, ~(1u << 2)), 0);
    push(fib({fig0(2, service16(0xC001, 1))}));
    EXPECT_EQ(DAB_FicDecoderGetNumFigs(d, 0, 2), 0u);
    EXPECT_EQ(DAB_FicDecoderSetFigFilter(d, 3, 0), 2);
}

} // namespace
