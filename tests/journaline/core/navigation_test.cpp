#include <gtest/gtest.h>

#include "decoder_fixture.h"

using namespace jtest;

TEST(JournalineNavigation, SiblingsWrapAndUpReturnsToTheMenu)
{
    Decoder d;
    for (const Bytes& g : demoObjects())
        d.feed(g);
    RUZ_GetObject(d.instance(), 0, d.record());
    ASSERT_EQ(RUZ_GetObject(d.instance(), 1, d.record()), 0);
    EXPECT_EQ(RUZ_GetNextObject(d.instance(), d.record(), true), 0);
    EXPECT_EQ(d.title(), "Two");
    EXPECT_EQ(RUZ_GetPreviousObject(d.instance(), d.record(), true), 0);
    EXPECT_EQ(d.title(), "One");
    EXPECT_EQ(RUZ_GetPreviousObject(d.instance(), d.record(), true), 0);
    EXPECT_EQ(d.title(), "Tab");
    EXPECT_EQ(RUZ_GetNextObject(d.instance(), d.record(), true), 0);
    EXPECT_EQ(d.title(), "One");
    EXPECT_EQ(RUZ_GetUpperObject(d.instance(), d.record(), false), 0);
    EXPECT_EQ(d.title(), "News");
    EXPECT_EQ(RUZ_GetUpperObject(d.instance(), d.record(), false), 0);
    EXPECT_EQ(d.current(), 0);

    // Next skips a missing sibling when asked.
    Decoder m;
    for (const Bytes& g : demoObjects())
        if (g[3] != 2)
            m.feed(g);
    RUZ_GetObject(m.instance(), 0, m.record());
    RUZ_GetObject(m.instance(), 1, m.record());
    EXPECT_EQ(RUZ_GetNextObject(m.instance(), m.record(), true), 0);
    EXPECT_EQ(m.title(), "Tab");
    RUZHistoryPath path;
    RUZ_GetHistoryPath(m.instance(), &path);
    EXPECT_EQ(path.lastIndex, 1);
    EXPECT_EQ(path.ids[1], 3);
}

TEST(JournalineNavigation, HistoryPathLimits)
{
    Decoder d;
    RUZHistoryPath path;
    path.lastIndex = 19;
    for (int i = 0; i < 20; ++i)
        path.ids[i] = static_cast<std::uint16_t>(i);
    EXPECT_EQ(RUZ_SetHistoryPath(d.instance(), &path), 0);
    EXPECT_EQ(d.current(), 19);
    path.lastIndex = 20;
    EXPECT_EQ(RUZ_SetHistoryPath(d.instance(), &path), RUZ_ERROR_INVALID_PARAMETERS);

    // A 21st object replaces the last entry; the path is updated also for missing objects.
    RUZ_GetObject(d.instance(), 500, d.record());
    RUZ_GetHistoryPath(d.instance(), &path);
    EXPECT_EQ(path.lastIndex, 19);
    EXPECT_EQ(path.ids[19], 500);
    EXPECT_EQ(RUZ_GetObject(d.instance(), 0, d.record()), RUZ_ERROR_OBJECT_NOT_AVAILABLE);
    EXPECT_EQ(d.current(), 0);
}

TEST(JournalineNavigation, ProtectedObjectsKeepTheNewest32)
{
    Decoder d;
    RUZPackedPath packed;
    for (int id = 1; id <= 33; ++id) {
        RUZ_GetObject(d.instance(), static_cast<std::uint16_t>(id), d.record());
        RUZ_ProtectCurrentObject(d.instance(), &packed);
    }
    std::uint16_t last = 0;
    RUZ_GetPackedPathObjectId(&packed, &last);
    EXPECT_EQ(last, 33);
    EXPECT_EQ(RUZ_ClearProtectedObjects(d.instance()), 0);
}
