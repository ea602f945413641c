#include <gtest/gtest.h>

#include "decoder_fixture.h"

using namespace jtest;

TEST(JournalineStore, LayoutFollowsTheMemory)
{
    struct Case {
        std::uint32_t memory, requested;
        std::uint16_t blockSize, blocks;
    } cases[] = {{4092, 0, 256, 15}, {9000, 0, 256, 33}, {9000, 50, 83, 96}, {9000, 70000, 4464, 2}};
    for (const Case& c : cases) {
        Decoder d(c.memory, RUZ_TIME_NONE, 1, 0x7E, c.requested);
        EXPECT_EQ(d.statistics().blockSize, c.blockSize) << c.memory << "/" << c.requested;
        EXPECT_EQ(d.statistics().blockCount, c.blocks) << c.memory << "/" << c.requested;
    }
}

TEST(JournalineStore, BlocksPerObjectAndRepetitions)
{
    Decoder d;
    const std::uint32_t before = d.statistics().freeBlocks;
    d.feed(objectGroup(object(10, kTitleOnly, [] {
        Bytes b{1};
        append(b, std::string(169, 'a'));
        return b;
    }()))); // 173 bytes + 83 = 256: one block
    EXPECT_EQ(d.statistics().freeBlocks, before - 1);
    d.feed(objectGroup(object(12, kTitleOnly, [] {
        Bytes b{1};
        append(b, std::string(170, 'a'));
        return b;
    }())));
    EXPECT_EQ(d.statistics().freeBlocks, before - 3);
}

TEST(JournalineStore, TimeoutsByMode)
{
    // Absolute timeout 00 00 04: one hour after the zero point; the clock is well past it.
    const Bytes obj = object(3, kPlain, [] {
        Bytes b = plainBody(bytes({'O', 'l', 'd'}), bytes({'x'}));
        append(b, section(0x01, bytes({0, 0, 4})));
        return b;
    }());
    Decoder all(9000, RUZ_TIME_ALL);
    all.clock = 100000;
    EXPECT_EQ(RUZ_GetObject(all.instance(), 3, all.record()), RUZ_ERROR_OBJECT_NOT_AVAILABLE);
    all.notes.clear();
    EXPECT_EQ(all.feed(objectGroup(obj)), 0);
    EXPECT_NE(RUZ_IsObjectAvailable(all.instance(), 3), 0);
    EXPECT_EQ(all.notes, (std::vector<Decoder::Note>{{3, RUZ_NOTIFY_CURRENT_STATUS}}));
    EXPECT_EQ(RUZ_IsObjectAvailable(all.instance(), 3), RUZ_ERROR_OBJECT_TIMEOUT);

    Decoder relative(9000, RUZ_TIME_RELATIVE);
    relative.clock = 100000;
    EXPECT_EQ(relative.feed(objectGroup(obj)), 0);
    relative.clock = 4000000000u;
    EXPECT_EQ(RUZ_RetrieveObject(relative.instance(), 3, relative.record()), 0);
    EXPECT_EQ(relative.title(), "Old");

    // Relative timeout: 2 minutes.
    Decoder rel(9000, RUZ_TIME_RELATIVE);
    Bytes body = plainBody(bytes({'R'}), bytes({'x'}));
    append(body, section(0x02, bytes({0, 2})));
    rel.feed(objectGroup(object(5, kPlain, body)));
    rel.clock += 120;
    EXPECT_EQ(RUZ_IsObjectAvailable(rel.instance(), 5), 0);
    rel.clock += 1;
    EXPECT_EQ(RUZ_RetrieveObject(rel.instance(), 5, rel.record()), RUZ_ERROR_OBJECT_TIMEOUT);
    EXPECT_EQ(RUZ_IsObjectAvailable(rel.instance(), 5), RUZ_ERROR_OBJECT_NOT_AVAILABLE);
    // A clock that runs backwards gives 8 and keeps the object.
    rel.feed(objectGroup(object(5, kPlain, body)));
    rel.clock -= 10;
    EXPECT_EQ(RUZ_RetrieveObject(rel.instance(), 5, rel.record()), RUZ_ERROR_TIMESTAMPS_INVALID);
    EXPECT_EQ(RUZ_IsObjectAvailable(rel.instance(), 5), 0);
}

TEST(JournalineStore, ManagementDataPrunes)
{
    auto fill = [](Decoder& d) {
        for (int id = 1; id <= 5; ++id)
            d.feed(objectGroup(object(static_cast<std::uint16_t>(id), kTitleOnly, bytes({1, 'a' + id}))));
        d.feed(objectGroup(object(7, kTitleOnly, bytes({1, 's'}))));
    };
    std::vector<TocEntry> list;
    for (std::uint16_t id = 1; id <= 5; ++id)
        list.push_back({id, 0x60});
    Decoder whole;
    fill(whole);
    EXPECT_EQ(whole.feed(tableOfContents(list)), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(whole.instance(), 7), RUZ_ERROR_OBJECT_NOT_AVAILABLE);
    EXPECT_EQ(RUZ_IsObjectAvailable(whole.instance(), 5), 0);

    Decoder segmented;
    fill(segmented);
    EXPECT_EQ(segmented.feed(tableOfContents(list, 2, 0)), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(segmented.instance(), 7), 0);

    // The demo table of contents lists 0 and 1 only: 2 goes, a changed header byte also goes.
    Decoder demo;
    for (const Bytes& g : demoObjects())
        demo.feed(g);
    EXPECT_EQ(demo.feed(demoContents01()), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(demo.instance(), 2), RUZ_ERROR_OBJECT_NOT_AVAILABLE);
    EXPECT_EQ(RUZ_IsObjectAvailable(demo.instance(), 1), 0);
    EXPECT_EQ(demo.feed(dataGroup(6, bytes({'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}))), RUZ_ERROR_MANAGEMENT_DATA);
}

TEST(JournalineStore, MakingRoomKeepsTheCurrentPage)
{
    Decoder d(4092); // 15 blocks
    for (const Bytes& g : demoObjects())
        d.feed(g);
    ASSERT_EQ(RUZ_GetObject(d.instance(), 0, d.record()), 0);
    for (int id = 100; id < 140; ++id)
        d.feed(objectGroup(object(static_cast<std::uint16_t>(id), kTitleOnly, bytes({1, 'x', id & 0xFF}))));
    EXPECT_EQ(RUZ_IsObjectAvailable(d.instance(), 0), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(d.instance(), 1), 0);
    EXPECT_LE(d.statistics().objectsStored, 15u);
    bool removedForRoom = false;
    for (const auto& n : d.notes)
        removedForRoom |= n.flags == RUZ_NOTIFY_REMOVED_ROOM;
    EXPECT_TRUE(removedForRoom);
}

TEST(JournalineStore, ObjectCacheRoundTripAndBadRecords)
{
    Decoder d;
    for (const Bytes& g : demoObjects())
        d.feed(g);
    std::vector<std::uint8_t> image(RUZ_GetObjectCacheSize(d.instance()));
    EXPECT_EQ(RUZ_GetObjectCache(d.instance(), image.data(), static_cast<std::uint32_t>(image.size() - 1)),
              RUZ_ERROR_STORAGE_SIZE);
    ASSERT_EQ(RUZ_GetObjectCache(d.instance(), image.data(), static_cast<std::uint32_t>(image.size())), 0);

    Decoder e;
    ASSERT_EQ(RUZ_SetObjectCache(e.instance(), image.data(), static_cast<std::uint32_t>(image.size())), 0);
    EXPECT_EQ(e.statistics().objectsStored, 6u);
    ASSERT_EQ(RUZ_RetrieveObject(e.instance(), 1, e.record()), 0);
    EXPECT_EQ(e.title(), "One");

    // A record of 5,000 bytes stops the reading; a truncated last record is not read; tiny ones are refused.
    std::vector<std::uint8_t> bad{0, 0, 0, 0, 0x88, 0x13, 1, 2, 3};
    const std::uint32_t r = static_cast<std::uint32_t>(bad.size() - 4);
    std::memcpy(bad.data(), &r, 4);
    Decoder f;
    EXPECT_EQ(RUZ_SetObjectCache(f.instance(), bad.data(), static_cast<std::uint32_t>(bad.size())), 0);
    EXPECT_EQ(f.statistics().objectsStored, 0u);
    std::vector<std::uint8_t> tiny{5, 0, 0, 0, 1, 0, 0x41, 2, 0};
    EXPECT_EQ(RUZ_SetObjectCache(f.instance(), tiny.data(), static_cast<std::uint32_t>(tiny.size())), 0);
    EXPECT_EQ(f.statistics().objectsStored, 0u);
    std::vector<std::uint8_t> lying{200, 0, 0, 0, 1};
    EXPECT_EQ(RUZ_SetObjectCache(f.instance(), lying.data(), 5), RUZ_ERROR_STORAGE_SIZE);
}
