#include "dabdecoder/crc.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Crc, CheckValuesOfTheCatalogue)
{
    const auto* text = reinterpret_cast<const std::uint8_t*>("123456789");
    EXPECT_EQ(Crc16Ccitt(text, 9), 0xD64E);
    EXPECT_EQ(Crc8(text, 9), 0x4B);
    EXPECT_EQ(Crc16Check(text, 9, 0xD64E), 1);
    EXPECT_EQ(Crc16Check(text, 9, 0xD64F), 0);
    EXPECT_EQ(Crc8Check(text, 9, 0x4B), 1);
    EXPECT_EQ(Crc8Check(text, 9, 0x4C), 0);
}

TEST(Crc, TablesFollowFromThePolynomials)
{
    std::uint16_t table16[256];
    std::uint8_t table8[256];
    Crc16MakeTable(table16);
    Crc8MakeTable(table8);
    EXPECT_EQ(table16[1], 0x1021);
    EXPECT_EQ(table8[1], 0x1D);
    // Every entry is the remainder of i x^16 (i x^8) bit by bit.
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r16 = i << 8, r8 = i;
        for (int b = 0; b < 8; ++b) {
            r16 = (r16 & 0x8000) ? (r16 << 1) ^ 0x1021 : r16 << 1;
            r8 = (r8 & 0x80) ? (r8 << 1) ^ 0x1D : r8 << 1;
        }
        EXPECT_EQ(table16[i], r16 & 0xFFFF);
        EXPECT_EQ(table8[i], r8 & 0xFF);
    }
}
