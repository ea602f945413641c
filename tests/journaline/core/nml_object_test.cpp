#include <gtest/gtest.h>

#include <zlib.h>

#include "decoder_fixture.h"

using namespace jtest;

namespace {

int store(Decoder& d, const Bytes& obj)
{
    const int result = d.feed(objectGroup(obj));
    if (result != 0)
        return result;
    return RUZ_RetrieveObject(d.instance(), static_cast<std::uint16_t>(obj[0] << 8 | obj[1]), d.record());
}

Bytes deflateRaw(const Bytes& in)
{
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(in.size() + 64);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

} // namespace

TEST(JournalineNml, MenuKeeps32ItemsAndSkipsIdBytesInSectionSearch)
{
    Decoder d;
    std::vector<MenuItem> items;
    for (int i = 0; i < 33; ++i)
        items.push_back({static_cast<std::uint16_t>(i == 0 ? 0x001A : 100 + i), "i"});
    Bytes body = menuBody("M", items);
    // A relative timeout after the items: the item id 0x001A must not be taken for a section code.
    append(body, section(0x02, bytes({0, 5})));
    ASSERT_EQ(store(d, object(50, kMenu, body)), 0);
    std::uint16_t count = 0;
    RUZ_GetNumberOfItems(d.record(), &count);
    EXPECT_EQ(count, 32);
    Decoder timed(9000, RUZ_TIME_RELATIVE);
    timed.feed(objectGroup(object(50, kMenu, body)));
    timed.clock += 301;
    EXPECT_EQ(RUZ_IsObjectAvailable(timed.instance(), 50), 0);
    EXPECT_EQ(RUZ_RetrieveObject(timed.instance(), 50, timed.record()), RUZ_ERROR_OBJECT_TIMEOUT);
}

TEST(JournalineNml, MenuItemTextRunsToTheNextItemCode)
{
    // A 0x00 inside an item's text does not end the menu: the next 0x02 starts the next item.
    Decoder d;
    Bytes body{1, 'M'};
    append(body, bytes({0x02, 0x00, 0x14, 'a', 0x00, 'b', 0x02, 0x00, 0x15, 'c'}));
    ASSERT_EQ(store(d, object(51, kMenu, body)), 0);
    std::uint16_t count = 0;
    RUZ_GetNumberOfItems(d.record(), &count);
    ASSERT_EQ(count, 2);
    const struct {
        std::uint16_t id;
        std::string text;
    } expected[] = {{0x14, std::string("a\0b", 3)}, {0x15, "c"}};
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t id = 0;
        const std::uint8_t* text = nullptr;
        std::uint16_t length = 0;
        RUZ_GetItemLinkId(d.record(), i, &id);
        RUZ_GetItemText(d.record(), i, &text, &length);
        EXPECT_EQ(id, expected[i].id) << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), length), expected[i].text) << i;
    }
}

TEST(JournalineNml, SectionsPiecesAndImages)
{
    Decoder d;
    Bytes body{1, 'T'};
    Bytes link = section(0x03, bytes({0x00, 0x01, 0x02}));
    append(body, link);
    Bytes cont = section(0x03, bytes({0x02, 'u'}));
    for (int i = 0; i < 20; ++i)
        append(cont, bytes({0x1B, 0, 'a' + i}));
    append(body, cont);
    Bytes image = section(0xC0, bytes({0x03, 0x00, 0x02, 0x03, 'p', 'n', 'g', 0x89, 0x50}));
    append(body, image);
    ASSERT_EQ(store(d, object(60, kTitleOnly, body)), 0);
    RUZDataSectionInfo sections[kRUZMaxSections];
    std::uint8_t count = 0;
    RUZ_GetDataSections(d.record(), &count, sections);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(sections[0].type, 0u);
    EXPECT_EQ(sections[0].firstLength, 2u);
    EXPECT_EQ(sections[1].type, 2u);
    EXPECT_EQ(sections[1].firstLength, 15u); // 'u' plus the first 14 continuation bytes: 15 pieces in all
    RUZLinkInfo links[kRUZMaxSections];
    RUZ_GetLinkInformation(d.record(), &count, links);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(links[0].kind, 3u);
    EXPECT_EQ(links[0].value, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(links[0].firstPart), links[0].firstLength), "png");
    EXPECT_EQ(links[0].position[0], 0x89);
}

TEST(JournalineNml, InvalidObjectsAndCompression)
{
    Decoder d;
    Bytes longMenu = menuBody("Z", {{1, "a"}});
    const Bytes deflated = deflateRaw(longMenu);
    Bytes compressed{8};
    append(compressed, deflated);
    EXPECT_EQ(store(d, object(70, kMenu, compressed, 0, true)), 0);
    EXPECT_EQ(d.title(), "Z");
    Bytes wrongMethod{9};
    append(wrongMethod, deflated);
    EXPECT_EQ(store(d, object(71, kMenu, wrongMethod, 0, true)), RUZ_ERROR_COMPRESSION);
    EXPECT_EQ(store(d, object(72, kMenu, bytes({8, 1, 2, 3, 4}), 0, true)), RUZ_ERROR_OBJECT_INVALID);
    const Bytes big = deflateRaw([] {
        Bytes b{1};
        append(b, std::string(5000, 'a'));
        return b;
    }());
    Bytes bomb{8};
    append(bomb, big);
    EXPECT_EQ(store(d, object(73, kTitleOnly, bomb, 0, true)), RUZ_ERROR_OBJECT_TOO_LARGE);
    EXPECT_EQ(store(d, object(74, kMenu, bytes({1, 'x', 3}))), RUZ_ERROR_OBJECT_INVALID);
    EXPECT_EQ(store(d, object(75, kList, bytes({1, 'x', 3}))), RUZ_ERROR_OBJECT_INVALID);
    EXPECT_EQ(store(d, object(76, kPlain, bytes({2, 'x', 3}))), RUZ_ERROR_OBJECT_INVALID);
    // A title whose section code runs past the end stops at the end.
    EXPECT_EQ(store(d, object(77, kTitleOnly, bytes({1, 'a', 0x1A, 0xFF, 0x03}))), 0);
    EXPECT_EQ(d.title().size(), 4u);
    // A cut link id ends the menu.
    EXPECT_EQ(store(d, object(78, kMenu, bytes({1, 'x', 2, 0}))), 0);
    std::uint16_t items = 9;
    RUZ_GetNumberOfItems(d.record(), &items);
    EXPECT_EQ(items, 0);
}

TEST(JournalineNml, AbsoluteTimeoutScale)
{
    Decoder d(9000, RUZ_TIME_ALL);
    Bytes body{1, 'A'};
    append(body, section(0x01, bytes({0, 0, 4})));
    d.clock = 3599;
    d.feed(objectGroup(object(80, kTitleOnly, body)));
    d.clock = 3600;
    EXPECT_EQ(RUZ_IsObjectAvailable(d.instance(), 80), 0);
    EXPECT_EQ(RUZ_RetrieveObject(d.instance(), 80, d.record()), 0);
    d.clock = 3601;
    EXPECT_EQ(RUZ_RetrieveObject(d.instance(), 80, d.record()), RUZ_ERROR_OBJECT_TIMEOUT);
    // Top bits set: no timeout.
    Bytes never{1, 'B'};
    append(never, section(0x01, bytes({0x40, 0, 4})));
    d.feed(objectGroup(object(81, kTitleOnly, never)));
    d.clock = 4000000;
    EXPECT_EQ(RUZ_RetrieveObject(d.instance(), 81, d.record()), 0);
}

TEST(JournalineNml, RandomGroupsNeverBreakTheDecoder)
{
    Decoder d(9000, RUZ_TIME_ALL);
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const auto demo = demoObjects();
    for (int round = 0; round < 20000; ++round) {
        Bytes g = demo[next() % demo.size()];
        const int edits = 1 + next() % 4;
        for (int e = 0; e < edits; ++e)
            g[2 + next() % (g.size() - 2)] = static_cast<std::uint8_t>(next());
        if (next() % 3 == 0)
            g.resize(4 + next() % (g.size() - 3));
        g.resize(g.size() - 2);
        if (next() % 5 == 0)
            g[0] = static_cast<std::uint8_t>(0x40 | (next() % 16));
        appendCrc(g);
        d.feed(g);
        d.clock += next() % 100;
        RUZ_GetObject(d.instance(), static_cast<std::uint16_t>(next() % 8), d.record());
    }
    const RUZStatistics s = d.statistics();
    EXPECT_EQ(s.dataGroupsProcessed, 20000u);
    EXPECT_LE(s.freeBlocks, s.blockCount);
}
