#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "ksv/rs_codec.h"

namespace {

class RsCodec : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(KsvTools_RsCreate(&codec, 8, 0x11D, 0, 1, 10, 0), 0); }

    std::array<std::uint8_t, 255> randomCodeword()
    {
        std::array<std::uint8_t, 255> word{};
        std::uniform_int_distribution<int> byte(0, 255);
        for (int i = 0; i < 245; ++i)
            word[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(byte(random));
        KsvTools_RsEncode(&codec, word.data(), word.data() + 245);
        return word;
    }

    // Distinct positions with non-zero error values.
    void damage(std::array<std::uint8_t, 255>& word, int count, int* positions = nullptr)
    {
        std::array<int, 255> order{};
        for (int i = 0; i < 255; ++i)
            order[static_cast<std::size_t>(i)] = i;
        std::shuffle(order.begin(), order.end(), random);
        std::uniform_int_distribution<int> value(1, 255);
        for (int i = 0; i < count; ++i) {
            word[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] ^=
                static_cast<std::uint8_t>(value(random));
            if (positions != nullptr)
                positions[i] = order[static_cast<std::size_t>(i)];
        }
    }

    KsvRsCodec codec{};
    std::mt19937 random{1234};
};

TEST_F(RsCodec, HasTheParametersOfTheDabPlusCode)
{
    EXPECT_EQ(codec.length, 255);
    EXPECT_EQ(codec.messageLength, 245);
    EXPECT_EQ(codec.capacity, 5);
    EXPECT_EQ(codec.antilog[1], 2);
    EXPECT_EQ(codec.antilog[8], 0x1D);
    EXPECT_EQ(codec.log[0], 255);
}

TEST_F(RsCodec, LeavesCleanWordsAndCorrectsUpToFiveErrors)
{
    for (int trial = 0; trial < 200; ++trial) {
        const auto original = randomCodeword();
        auto word = original;
        EXPECT_EQ(KsvTools_RsDecode(&codec, word.data(), nullptr, 0), 0);
        const int errors = trial % 6;
        damage(word, errors);
        EXPECT_EQ(KsvTools_RsDecode(&codec, word.data(), nullptr, 0), errors);
        EXPECT_EQ(word, original);
    }
}

TEST_F(RsCodec, RefusesOrMiscorrectsSixErrorsAndFillsTenErasures)
{
    int refused = 0;
    for (int trial = 0; trial < 100; ++trial) {
        const auto original = randomCodeword();
        auto word = original;
        damage(word, 6);
        const auto damaged = word;
        const int result = KsvTools_RsDecode(&codec, word.data(), nullptr, 0);
        if (result < 0) {
            ++refused;
            EXPECT_EQ(word, damaged); // an undecodable word is left as it was
        } else {
            EXPECT_NE(word, original);
        }
    }
    EXPECT_GT(refused, 90);

    const auto original = randomCodeword();
    auto word = original;
    int positions[10];
    damage(word, 10, positions);
    EXPECT_EQ(KsvTools_RsDecode(&codec, word.data(), positions, 10), 10);
    EXPECT_EQ(word, original);
}

} // namespace
