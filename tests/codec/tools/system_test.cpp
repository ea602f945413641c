#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "ksv/system.h"

namespace {

struct LibInfoArray {
    KsvLibInfo records[kKsvLibInfoRecords]{};
};

TEST(LibInfo, FillsTheFirstFreeRecordOnceAndRefusesDuplicatesAndFullArrays)
{
    LibInfoArray info;
    ASSERT_EQ(KsvTools_GetLibInfo(info.records), 0);
    EXPECT_EQ(info.records[0].moduleId, 1);
    EXPECT_STREQ(info.records[0].title, "KSV Tools");
    EXPECT_STREQ(info.records[0].buildDate, "May 21 2012");
    EXPECT_STREQ(info.records[0].buildTime, "17:12:27");
    EXPECT_EQ(info.records[0].version, 0x02012000);
    EXPECT_STREQ(info.records[0].versionText, "2.1.32");
    EXPECT_EQ(info.records[0].flags, 0);

    const LibInfoArray before = info;
    EXPECT_EQ(KsvTools_GetLibInfo(info.records), -1);
    EXPECT_EQ(std::memcmp(&before, &info, sizeof info), 0);

    LibInfoArray full;
    for (KsvLibInfo& record : full.records)
        record.moduleId = 7;
    EXPECT_EQ(KsvTools_GetLibInfo(full.records), -1);
    EXPECT_EQ(KsvTools_GetLibInfo(nullptr), -1);
    EXPECT_EQ(KsvTools_LibInfoGetFlags(full.records, 7), 0);
    full.records[3].flags = 16;
    EXPECT_EQ(KsvTools_LibInfoGetFlags(full.records, 7), 0);
    full.records[0].flags = 16;
    EXPECT_EQ(KsvTools_LibInfoGetFlags(full.records, 7), 16);
}

TEST(LibInfo, WorksOnASingleClearedRecord)
{
    // The application passes one record: nothing past the first free one is examined.
    KsvLibInfo record{};
    EXPECT_EQ(KsvTools_GetLibInfo(&record), 0);
    EXPECT_STREQ(record.title, "KSV Tools");
}

TEST(Sections, AreSharedAndFreedByTheLastRelease)
{
    KsvTools_ResetSections();
    void* first = KsvTools_GetSectionBuffer(8192, 0, 0x2000);
    void* second = KsvTools_GetSectionBuffer(100, 0, 0x1234);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 8, 0u);
    KsvMemSection entry = KsvTools_GetSectionEntry(0);
    EXPECT_EQ(entry.size, 8192u);
    EXPECT_EQ(entry.tag, 0x2000);
    EXPECT_EQ(entry.referenceCount, 2);

    KsvTools_ReleaseSectionBuffer(first);
    EXPECT_EQ(KsvTools_GetSectionEntry(0).buffer, first);
    KsvTools_ReleaseSectionBuffer(first);
    EXPECT_EQ(KsvTools_GetSectionEntry(0).buffer, nullptr);
    KsvTools_ReleaseSectionBuffer(nullptr);
    int unknown = 0;
    KsvTools_ReleaseSectionBuffer(&unknown);
}

TEST(Scratch, RoundsToEightBytesAndUnwindsInReverse)
{
    const std::size_t before = KsvTools_ScratchInUse();
    auto* a = static_cast<unsigned char*>(KsvTools_ScratchAlloc(1));
    auto* b = static_cast<unsigned char*>(KsvTools_ScratchAlloc(8));
    EXPECT_EQ(a - b, 8);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 8, 0u);
    EXPECT_EQ(KsvTools_ScratchInUse() - before, 16u);
    EXPECT_EQ(KsvTools_ScratchFree(5), 8u);
    EXPECT_EQ(KsvTools_ScratchFree(8), 8u);
    EXPECT_EQ(KsvTools_ScratchInUse(), before);
}

TEST(Allocation, AlignedBlocksAreClearedAndKeepTheirRawAddress)
{
    for (std::size_t alignment : {8u, 16u, 64u}) {
        auto* block = static_cast<unsigned char*>(KsvTools_AlignedCalloc(2880, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
        void* raw = nullptr;
        std::memcpy(&raw, block - sizeof raw, sizeof raw);
        EXPECT_LT(static_cast<unsigned char*>(raw), block);
        for (int i = 0; i < 2880; ++i)
            ASSERT_EQ(block[i], 0);
        KsvTools_AlignedFree(block);
    }
    KsvTools_AlignedFree(nullptr);
}

TEST(Runtime, ComparisonsAnswerMinusOneZeroOrOne)
{
    const unsigned char a[7] = {1, 2, 3, 4, 5, 6, 7};
    unsigned char b[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(KsvTools_MemCompare(a, b, 7), 0);
    EXPECT_EQ(KsvTools_MemCompare(a, b, 0), 0);
    b[6] = 200;
    EXPECT_EQ(KsvTools_MemCompare(a, b, 7), -1);
    EXPECT_EQ(KsvTools_MemCompare(b, a, 7), 1);
    EXPECT_EQ(KsvTools_StrCompare("abc", "abd"), -1);
    EXPECT_EQ(KsvTools_StrCompare("abz", "abc"), 1);
    EXPECT_EQ(KsvTools_StrCompare("abc", "abc"), 0);
    EXPECT_EQ(KsvTools_Abs(-5), 5);
    EXPECT_FLOAT_EQ(static_cast<float>(KsvTools_MathAtof("0.1")), 0.1f);
}

} // namespace
