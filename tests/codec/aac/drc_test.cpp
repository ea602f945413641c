#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "drc.h"

namespace {

using namespace codec::aac;

/// The gain DrcApply gives a flat long-block spectrum, as a factor.
double appliedGain(DrcState* state, DrcChannel* drc)
{
    std::vector<std::int32_t> spectrum(1024, 1 << 20);
    ChannelStream channel;
    channel.spectrum = spectrum.data();
    channel.windowExponent[0] = 10;
    AacDecoder_DrcApply(state, nullptr, &channel, drc, 0, 960, false);
    return spectrum[0] / double(1 << 20) * std::ldexp(1.0, channel.windowExponent[0] - 10);
}

TEST(AacDrc, BandGainsFollowTheBoostCutAndLevelFactors)
{
    struct Case {
        int boost, cut, target, programLevel;
        std::uint8_t code;
        double gainDb;
    };
    const Case cases[] = {
        {127, 0, -1, 108, 24, 6.02},                   // 2^1
        {0, 64, -1, 108, 0x80 | 24, -6.02 * 64 / 127}, // 2^(-64/127)
        {0, 0, 108, 88, 0, -6.02 * 20 / 24},           // 0.5^(20/24) from the levels alone
        {127, 127, -1, 108, 0, 0.0},                   // control value 0: unity
    };
    for (const auto& c : cases) {
        DrcState state;
        ASSERT_EQ(AacDecoder_DrcSetParam(&state, kDrcBoost, c.boost), 0);
        ASSERT_EQ(AacDecoder_DrcSetParam(&state, kDrcCut, c.cut), 0);
        ASSERT_EQ(AacDecoder_DrcSetParam(&state, kDrcTargetLevel, c.target), 0);
        state.programReferenceLevel = static_cast<std::uint8_t>(c.programLevel);
        DrcChannel drc;
        AacDecoder_DrcResetChannel(&drc);
        drc.gainCode[0] = c.code;
        EXPECT_NEAR(20 * std::log10(appliedGain(&state, &drc)), c.gainDb, 0.05) << int(c.code);
    }
}

TEST(AacDrc, ParametersAreChecked)
{
    DrcState state;
    EXPECT_EQ(AacDecoder_DrcSetParam(&state, kDrcCut, 128), 0x200A);
    EXPECT_EQ(AacDecoder_DrcSetParam(&state, kDrcTargetLevel, -128), 0x200A);
    EXPECT_EQ(AacDecoder_DrcSetParam(&state, 9, 0), 0x200A);
    EXPECT_EQ(AacDecoder_DrcSetParam(nullptr, kDrcCut, 1), 0x2001);
    EXPECT_EQ(AacDecoder_DrcSetParam(&state, kDrcTargetLevel, 0), 0);
    EXPECT_EQ(state.programReferenceLevel, 108);
    EXPECT_EQ(state.active, 1);
    EXPECT_EQ(AacDecoder_DrcSetParam(&state, kDrcTargetLevel, -1), 0);
    EXPECT_EQ(state.active, 0);
}

/// dynamic_range_info with an optional program-config tag and one band code.
std::vector<std::uint8_t> payload(int tag, std::uint8_t code)
{
    std::vector<std::uint8_t> bytes;
    std::uint64_t bits = 0;
    int count = 0;
    const auto put = [&](std::uint32_t v, int n) {
        bits = (bits << n) | v;
        count += n;
    };
    put(tag >= 0 ? 1 : 0, 1);
    if (tag >= 0)
        put(static_cast<std::uint32_t>(tag), 4), put(0, 4);
    put(0, 1), put(0, 1), put(0, 1);
    put(code, 8);
    while (count % 8 != 0)
        put(0, 1);
    for (int i = count - 8; i >= 0; i -= 8)
        bytes.push_back(static_cast<std::uint8_t>(bits >> i));
    return bytes;
}

TEST(AacDrc, PayloadsForAnotherProgramOrInConflictChangeNothing)
{
    struct Case {
        std::vector<std::vector<std::uint8_t>> payloads;
        int pceTag;
        int result;
        std::uint8_t code;
    };
    const Case cases[] = {
        {{payload(-1, 24)}, 255, 0, 24},
        {{payload(3, 24)}, 5, 0, 0},                      // for another program config element
        {{payload(-1, 24), payload(-1, 30)}, 255, -1, 0}, // both cover channel 0
    };
    for (const auto& c : cases) {
        DrcState state;
        std::vector<std::uint8_t> stream;
        for (const auto& p : c.payloads)
            stream.insert(stream.end(), p.begin(), p.end());
        KsvBitReader reader{};
        KsvTools_BitReaderInit(&reader, stream.data(), kKsvLinearBufferSize,
                               static_cast<std::int32_t>(8 * stream.size()), kKsvBitRead);
        for (const auto& p : c.payloads) {
            const int length = AacDecoder_DrcLocate(&state, &reader);
            EXPECT_LE(length, static_cast<int>(8 * p.size()));
            KsvTools_BitReaderSkipBits(&reader, static_cast<std::uint32_t>(8 * p.size()));
        }
        DrcChannel drc;
        AacDecoder_DrcResetChannel(&drc);
        DrcChannel* channels[1] = {&drc};
        const std::uint8_t map[2] = {0, 255};
        EXPECT_EQ(AacDecoder_DrcParseFrame(&state, &reader, channels, c.pceTag, map, 1), c.result);
        EXPECT_EQ(drc.gainCode[0], c.code);
    }
}

} // namespace

#include "concealment.h"

namespace {

TEST(AacConcealParams, FadeTablesTakeQuarterDecibelsAndRejectValuesOutOfRange)
{
    ConcealParams params;
    AacDecoder_ConcealDefaults(&params);
    EXPECT_EQ(params.fadeOut[0], 23170);
    EXPECT_EQ(params.fadeOut[15], 126);
    std::int16_t table[16];
    for (int i = 0; i < 16; ++i)
        table[i] = static_cast<std::int16_t>(12 * i);
    ASSERT_EQ(AacDecoder_SetFadeTables(&params, table, nullptr), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(params.fadeOut[i], 32768 * std::pow(10.0, -12 * i / 80.0), 40) << i;
    EXPECT_EQ(params.fadeIn[0], 23170);
    table[3] = 256;
    EXPECT_EQ(AacDecoder_SetFadeTables(&params, nullptr, table), 0x200A);
    EXPECT_EQ(AacDecoder_SetFadeTables(&params, nullptr, nullptr), 0x200A);
    EXPECT_EQ(AacDecoder_SetConcealParams(&params, 1, kConcealUnchanged, kConcealUnchanged, kConcealUnchanged,
                                          kConcealUnchanged),
              0x200A);
    EXPECT_EQ(AacDecoder_SetConcealParams(&params, 0, 0, 15, 31, 127), 0);
    EXPECT_EQ(AacDecoder_GetConcealMethod(&params), 0);
}

} // namespace
