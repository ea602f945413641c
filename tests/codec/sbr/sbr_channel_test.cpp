// Set-up and header reset of one SBR channel's signal path.

#include <gtest/gtest.h>

#include <memory>

#include "sbr_internal.h"

using namespace codec::sbr;

namespace {

SbrHeaderData defaultHeader(int startFreq)
{
    SbrHeaderData h;
    SbrHeader_SetDefaults(&h, 2, 24000, 960, 5);
    h.startFreq = startFreq;
    return h;
}

TEST(SbrChannelSetUp, ChannelZeroBuildsTablesAndPatchesAndBadSetUpsAreRefused)
{
    auto channel = std::make_unique<SbrChannel>();
    SbrHeaderData h = defaultHeader(5);
    SbrLppSettings settings;
    ASSERT_EQ(SbrChannel_Init(channel.get(), &h, &settings, 1, true, 0), kSbrOk);
    EXPECT_GT(h.numSfb[1], 0);
    EXPECT_GE(settings.numPatches, 1);
    EXPECT_EQ(settings.slotsPerFrame, 30);
    EXPECT_EQ(channel->lppState.settings, &settings);
    EXPECT_TRUE(channel->lowPowerActive);
    EXPECT_EQ(channel->prev.stopPos, 15);
    // Channel 1 shares the element's patches and leaves them alone.
    auto second = std::make_unique<SbrChannel>();
    const int patches = settings.numPatches;
    settings.numPatches = 0;
    ASSERT_EQ(SbrChannel_Init(second.get(), &h, &settings, 1, false, 1), kSbrOk);
    EXPECT_EQ(settings.numPatches, 0);
    settings.numPatches = patches;
    // A frame of 14 SBR slots is no frame length of this decoder; a rate without a goal band has no patches.
    SbrHeaderData odd = defaultHeader(5);
    odd.numberTimeSlots = 14;
    EXPECT_EQ(SbrChannel_Init(channel.get(), &odd, &settings, 1, false, 0), kSbrUnsupported);
    SbrHeaderData fast = defaultHeader(5);
    fast.sbrSampleRate = 88200;
    EXPECT_EQ(SbrChannel_Init(channel.get(), &fast, &settings, 1, false, 0), kSbrUnsupported);
    SbrChannel_Free(channel.get());
    EXPECT_EQ(channel->qmfRe[0], nullptr);
}

TEST(SbrChannelSetUp, AHeaderThatMovesTheCrossoverRegroupsOrClearsTheMovedBands)
{
    auto channel = std::make_unique<SbrChannel>();
    SbrHeaderData h = defaultHeader(5);
    SbrLppSettings settings;
    ASSERT_EQ(SbrChannel_Init(channel.get(), &h, &settings, 1, false, 0), kSbrOk);
    const int oldKx = h.lowSubband;
    for (int r = 0; r < kMaxSlotRows; ++r) {
        for (int k = 0; k < kQmfBands; ++k)
            channel->qmfRe[r][k] = channel->qmfIm[r][k] = 1000 + k;
    }
    for (int k = 0; k < 32; ++k)
        channel->lppState.historyRe[0][k] = channel->lppState.historyIm[1][k] = 7;
    // The last frame ended one SBR slot into this one: overlap rows 0 and 1 belong to its envelopes. The
    // moving bands go from the high band's exponent -2 to the low band's 3.
    channel->prev.stopPos = h.numberTimeSlots + 1;
    channel->qmfScale.ovLbScale = 3;
    channel->qmfScale.ovHbScale = -2;
    h.startFreq = 9;
    ASSERT_EQ(SbrFreq_Reset(&h), kSbrOk);
    const int newKx = h.lowSubband;
    ASSERT_GT(newKx, oldKx);
    ASSERT_EQ(SbrChannel_ResetForHeader(channel.get(), &h, &settings, false), kSbrOk);
    EXPECT_EQ(channel->synthesisBank.lsb, newKx);
    EXPECT_EQ(channel->analysisBank.lsb, newKx);
    EXPECT_EQ(settings.patches[0].targetStart, newKx);
    EXPECT_EQ(h.limiterBandTable[h.numLimiterBands], h.highSubband - newKx);
    EXPECT_EQ(channel->qmfScale.ovLbScale, 3);
    EXPECT_EQ(channel->qmfScale.ovHbScale, -2);
    for (int k = 0; k < kQmfBands; ++k) {
        const bool moved = k >= oldKx && k < newKx;
        // The same values at the new group's exponent in the rows of the last frame, none after them.
        EXPECT_EQ(channel->qmfRe[1][k], moved ? (1000 + k) * 32 : 1000 + k) << k;
        EXPECT_EQ(channel->qmfIm[0][k], moved ? (1000 + k) * 32 : 1000 + k) << k;
        EXPECT_EQ(channel->qmfRe[2][k], moved ? 0 : 1000 + k) << k;
        EXPECT_EQ(channel->qmfIm[kOverlapSlots - 1][k], moved ? 0 : 1000 + k) << k;
        if (k < 32) {
            EXPECT_EQ(channel->lppState.historyIm[1][k], moved ? 0 : 7) << k;
        }
    }
    EXPECT_TRUE(channel->envCalc.firstFrame);
}

} // namespace
