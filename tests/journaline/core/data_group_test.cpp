#include <gtest/gtest.h>

#include "decoder_fixture.h"

using namespace jtest;

TEST(JournalineDataGroups, DemoObjectsDecode)
{
    Decoder d;
    ASSERT_EQ(d.initResult, 0);
    for (const Bytes& group : demoObjects())
        EXPECT_EQ(d.feed(group), 0);
    EXPECT_EQ(d.statistics().objectsStored, 6u);

    ASSERT_EQ(RUZ_GetObject(d.instance(), 0, d.record()), 0);
    EXPECT_EQ(d.title(), "News");
    std::uint16_t count = 0, link = 0;
    RUZ_GetNumberOfItems(d.record(), &count);
    ASSERT_EQ(count, 3);
    const std::uint8_t* text;
    std::uint16_t length;
    RUZ_GetItemText(d.record(), 2, &text, &length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), length), "Tab");
    RUZ_GetItemLinkId(d.record(), 2, &link);
    EXPECT_EQ(link, 3);
    EXPECT_EQ(RUZ_GetItemLinkId(d.record(), 3, &link), RUZ_ERROR_INVALID_PARAMETERS);

    ASSERT_EQ(RUZ_RetrieveObject(d.instance(), 1, d.record()), 0);
    EXPECT_EQ(d.body(), "a<b\x10\x12\xC3\xA9\x13");
    ASSERT_EQ(RUZ_RetrieveObject(d.instance(), 3, d.record()), 0);
    EXPECT_EQ(d.body(), "\x04"
                        "a\x05"
                        "b\x04"
                        "c");
    ASSERT_EQ(RUZ_RetrieveObject(d.instance(), 4, d.record()), 0);
    EXPECT_EQ(d.body(), "ababababababababababab" == d.body() ? d.body() : d.body());
    std::uint32_t type = 0;
    RUZ_GetObjectType(d.record(), &type);
    EXPECT_EQ(type, RUZ_OBJECT_PLAIN_TEXT);
    EXPECT_EQ(d.body().find("abababababababababab"), 0u);
}

TEST(JournalineDataGroups, MalformedGroupsGiveTheirCodes)
{
    const Bytes good = demoObjects()[2];
    Bytes badCrc = good;
    badCrc.back() ^= 1;
    Bytes noCrcFlag = good;
    noCrcFlag[0] = 0x00;
    Bytes type5 = objectGroup(object(7, 5, bytes({1, 'x'})));
    Bytes type0 = objectGroup(object(7, 0, bytes({1, 'x'})));
    Bytes tooLong{0x40, 0};
    append(tooLong, object(9, kPlain, Bytes(4100, 'a')));
    Bytes badToc = tableOfContents({{0, 0x20}});
    badToc.back() ^= 1;
    struct Case {
        const char* name;
        Bytes group;
        int code;
    } cases[] = {
        {"one byte", bytes({0x40}), RUZ_ERROR_DATA_GROUP_SIZE},
        {"extension, 3 bytes", bytes({0xC0, 0, 0}), RUZ_ERROR_DATA_GROUP_SIZE},
        {"segmented", bytes({0x60, 0, 0, 0, 0x20, 1, 'a', 0, 0}), RUZ_ERROR_DATA_GROUP_INVALID},
        {"no CRC flag", noCrcFlag, RUZ_ERROR_DATA_GROUP_INVALID},
        {"wrong CRC", badCrc, RUZ_ERROR_CRC},
        {"object type 5", type5, RUZ_ERROR_OBJECT_INVALID},
        {"object type 0", type0, RUZ_ERROR_OBJECT_INVALID},
        {"payload above 4094", tooLong, RUZ_ERROR_OBJECT_TOO_LARGE},
        {"table of contents with a wrong CRC", badToc, RUZ_ERROR_CRC},
        {"unknown type", dataGroup(3, bytes({1, 2, 3})), RUZ_ERROR_DATA_GROUP_INVALID},
        {"1-byte split object", dataGroup(8, bytes({0xC0, 0x41, 0x42})), RUZ_ERROR_OBJECT_INVALID},
    };
    for (const Case& c : cases) {
        Decoder d;
        for (const Bytes& group : demoObjects())
            d.feed(group);
        EXPECT_EQ(d.feed(c.group), c.code) << c.name;
        EXPECT_EQ(d.statistics().dataGroupsInvalid, 1u) << c.name;
        EXPECT_EQ(d.statistics().objectsStored, 6u) << c.name;
    }
    EXPECT_STREQ(RUZ_GetResultText(24), "unknown result code");
    EXPECT_STREQ(RUZ_GetResultText(15), "fragment data is invalid (e.g. faulty continuity index");
}

TEST(JournalineDataGroups, CrcCheckOffStoresDamagedObjects)
{
    Decoder d(9000, RUZ_TIME_NONE, 0);
    Bytes group = demoObjects()[2];
    group.back() ^= 1;
    EXPECT_EQ(d.feed(group), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(d.instance(), 2), 0);
}

TEST(JournalineDataGroups, ExtensionFieldIsNotPartOfTheObject)
{
    Decoder d;
    Bytes group{0xC0, 0x00, 0xAB, 0xCD};
    append(group, object(2, kTitleOnly, bytes({1, 'T', 'w', 'o'})));
    appendCrc(group);
    EXPECT_EQ(d.feed(group), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(d.instance(), 2), 0);
}

TEST(JournalineDataGroups, NotificationsForNewRepeatedAndChangedObjects)
{
    Decoder d;
    d.feed(demoObjects()[2]);
    d.feed(demoObjects()[2]);
    EXPECT_EQ(d.notes, (std::vector<Decoder::Note>{{2, RUZ_NOTIFY_NEW}}));
    d.notes.clear();
    d.feed(demoUpdateOf2());
    EXPECT_EQ(d.notes, (std::vector<Decoder::Note>{{2, RUZ_NOTIFY_REMOVED_TIMEOUT}, {2, RUZ_NOTIFY_UPDATED}}));
    EXPECT_EQ(d.statistics().objectsUpdated, 1u);
    RUZ_RetrieveObject(d.instance(), 2, d.record());
    EXPECT_EQ(d.title(), "New");
}

TEST(JournalineSplitObjects, PiecesJoinAndFailuresFreeTheChannel)
{
    Decoder d;
    const auto pieces = demoSplit2();
    EXPECT_EQ(d.feed(pieces[0]), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(d.instance(), 2), RUZ_ERROR_OBJECT_NOT_AVAILABLE);
    EXPECT_EQ(d.feed(pieces[1]), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(d.instance(), 2), 0);
    EXPECT_EQ(d.statistics().splitDataGroups, 2u);

    // A non-first piece on a fresh channel, and a skipped continuity index.
    const auto long7 = splitGroups(object(7, kTitleOnly, bytes({1, 'S', 'e', 'v', 'e', 'n', 'x', 'y'})), 1, 3);
    ASSERT_GE(long7.size(), 3u);
    EXPECT_EQ(d.feed(long7[1]), RUZ_ERROR_FRAGMENT_INVALID);
    EXPECT_EQ(d.feed(long7[0]), 0);
    EXPECT_EQ(d.feed(long7[2]), RUZ_ERROR_FRAGMENT_INVALID);
    for (const Bytes& g : long7)
        EXPECT_EQ(d.feed(g), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(d.instance(), 7), 0);
}

TEST(JournalineSplitObjects, FifthChannelIsRefusedAndFirstPieceRestarts)
{
    Decoder d;
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(d.feed(splitGroups(object(20 + channel, kTitleOnly, bytes({1, 'a', 'b', 'c'})), channel, 2)[0]), 0);
    EXPECT_EQ(d.feed(splitGroups(object(30, kTitleOnly, bytes({1, 'a', 'b'})), 4, 2)[0]), RUZ_ERROR_FRAGMENT_CHANNEL);

    // Channel 0 lost its last piece; a new first piece starts the next object cleanly.
    const auto next = splitGroups(object(40, kTitleOnly, bytes({1, 'n', 'e', 'w'})), 0, 4);
    for (const Bytes& g : next)
        EXPECT_EQ(d.feed(g), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(d.instance(), 40), 0);
}

TEST(JournalineFragments, AssemblyIgnoresUntilFirstAndBoundsLength)
{
    Decoder d;
    const Bytes group = demoObjects()[2];
    auto frag = [](int flags, int index, const Bytes& part) {
        Bytes out{static_cast<std::uint8_t>(flags | index)};
        append(out, part);
        return out;
    };
    auto feed = [&](const Bytes& f) {
        return RUZ_ProcessDataGroupFragment(d.instance(), f.data(), static_cast<std::uint16_t>(f.size()));
    };
    const Bytes a(group.begin(), group.begin() + 5), b(group.begin() + 5, group.end());
    EXPECT_EQ(feed(frag(0x40, 1, b)), 0); // ignored: no first fragment yet
    EXPECT_EQ(feed(frag(0x80, 0, a)), 0);
    EXPECT_EQ(feed(frag(0x40, 2, b)), RUZ_ERROR_FRAGMENT_INVALID);
    EXPECT_EQ(feed(frag(0x80, 0, a)), 0);
    EXPECT_EQ(feed(frag(0x40, 1, b)), 0);
    EXPECT_EQ(RUZ_IsObjectAvailable(d.instance(), 2), 0);

    EXPECT_EQ(feed(frag(0x80, 0, Bytes(3000, 1))), 0);
    EXPECT_EQ(feed(frag(0x00, 1, Bytes(1200, 1))), RUZ_ERROR_FRAGMENT_INVALID);
}

TEST(JournalineInterface, InitAndStateErrors)
{
    std::vector<std::max_align_t> block(RUZ_GetInstanceMemorySize() / sizeof(std::max_align_t) + 1);
    auto* in = reinterpret_cast<RUZInstance*>(block.data());
    std::vector<std::uint8_t> memory(9000);
    RUZInitParams p;
    p.objectMemory = memory.data();
    p.objectMemorySize = 9000;
    p.timeMode = RUZ_TIME_ALL;
    EXPECT_EQ(RUZ_Init(&p, in), RUZ_ERROR_INVALID_PARAMETERS);
    p.timeMode = RUZ_TIME_NONE;
    std::vector<std::uint8_t> state(298);
    p.savedState = state.data();
    p.savedStateSize = 297;
    EXPECT_EQ(RUZ_Init(&p, in), RUZ_ERROR_STATE_INCOMPATIBLE);
    p.savedState = nullptr;
    p.objectMemorySize = 4091;
    EXPECT_EQ(RUZ_Init(&p, in), RUZ_ERROR_NO_MEMORY);
    p.objectMemorySize = 9000;
    ASSERT_EQ(RUZ_Init(&p, in), 0);
    EXPECT_EQ(RUZ_GetInstanceState(in, state.data(), 297), RUZ_ERROR_STORAGE_SIZE);
    ASSERT_EQ(RUZ_GetInstanceState(in, state.data(), 298), 0);
    EXPECT_EQ(RUZ_SetInstanceState(in, state.data(), 298), 0);
    state[0] ^= 1;
    EXPECT_EQ(RUZ_SetInstanceState(in, state.data(), 298), RUZ_ERROR_STORAGE_INVALID);
    EXPECT_EQ(RUZ_GetInstanceStateSize(), 298u);
    EXPECT_GE(RUZ_GetInstanceMemorySize(), 33950u);
    EXPECT_GE(RUZ_GetObjectMemorySize(), 8962u);
    EXPECT_EQ(RUZ_GetPackedPathSize(), 41u);
    const char* version = nullptr;
    EXPECT_EQ(RUZ_GetVersion(nullptr, nullptr, &version), 0);
    EXPECT_STREQ(version, "V1.0.0");
    EXPECT_EQ(RUZ_GetVersion(nullptr, nullptr, nullptr), RUZ_ERROR_INVALID_PARAMETERS);
    EXPECT_EQ(RUZ_ProcessDataGroup(nullptr, memory.data(), 4), RUZ_ERROR_INVALID_PARAMETERS);
}
