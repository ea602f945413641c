#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ksv/bit_buffer.h"
#include "ksv/crc.h"

namespace {

TEST(BitReader, ReadsPushesBackAndSkips)
{
    const std::uint8_t bytes[2] = {0xA5, 0xFF};
    KsvBitReader reader;
    KsvTools_BitReaderInit(&reader, bytes, kKsvLinearBufferSize, 16, kKsvBitRead);
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 1), 1u);
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 3), 2u);
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 4), 5u);
    KsvTools_BitReaderPushBack(&reader, 4);
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 8), 0x5Fu);
    EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), 4);
    KsvTools_BitReaderSeek(&reader, -12);
    KsvTools_BitReaderSkipBits(&reader, 2);
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 6), 0x25u);
}

TEST(BitReader, GivesZerosPastTheBytesAndCountsTheOverrun)
{
    // Only the two bytes given may be touched, although the ring is declared larger.
    std::vector<std::uint8_t> bytes = {0xFF, 0xFF};
    KsvBitReader reader;
    KsvTools_BitReaderInit(&reader, bytes.data(), 2048, 16, kKsvBitRead);
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 12), 0xFFFu);
    EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 12), 0xF00u);
    EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), -8);
}

TEST(BitBuffer, WrapsAtTheRingAndTakesTheFifthByte)
{
    std::uint8_t ring[8] = {0xAB, 0xCD, 0, 0, 0, 0, 0, 0x5E};
    KsvBitBuffer bb;
    KsvTools_BitBufferInit(&bb, ring, 8, 64);
    KsvTools_BitBufferPushForward(&bb, 60, kKsvBitRead);
    EXPECT_EQ(KsvTools_BitBufferGetBits(&bb, 12), 0xEABu);
    EXPECT_EQ(bb.bitPosition, 8u);

    const std::uint8_t linear[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    KsvTools_BitBufferInit(&bb, linear, kKsvLinearBufferSize, 40);
    KsvTools_BitBufferPushForward(&bb, 3, kKsvBitRead);
    // Bits 3..34 of 0x123456789A.
    EXPECT_EQ(KsvTools_BitBufferGetBits(&bb, 32), static_cast<std::uint32_t>((0x123456789AULL >> 5) & 0xFFFFFFFF));
}

TEST(BitBuffer, AlignsOnTheBitCounter)
{
    const std::uint8_t bytes[4] = {0xFF, 0x0F, 0xF0, 0x00};
    KsvBitBuffer bb;
    KsvTools_BitBufferInit(&bb, bytes, 4, 32);
    KsvTools_BitBufferGetBits(&bb, 5);
    KsvTools_BitBufferByteAlign(&bb, kKsvBitRead);
    EXPECT_EQ(bb.bitPosition, 8u);
    EXPECT_EQ(bb.bitCounter, 0u);
    EXPECT_EQ(bb.validBits, 24);
    KsvTools_BitBufferByteAlign(&bb, kKsvBitRead);
    EXPECT_EQ(bb.bitPosition, 8u);
    EXPECT_EQ(KsvTools_BitBufferGetBits(&bb, 8), 0x0Fu);
}

TEST(BitBuffer, WritesKeepTheOtherBitsAndReadBack)
{
    std::uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    KsvBitReader writer;
    KsvTools_BitReaderInit(&writer, bytes, 4, 0, kKsvBitWrite);
    KsvTools_BitBufferPutBits(&writer.buffer, 0x0, 3);
    KsvTools_BitBufferPutBits(&writer.buffer, 0x2A5, 10);
    EXPECT_EQ(bytes[0], 0x15); // 000 10101
    EXPECT_EQ(bytes[1], 0x2F); // 00101 + kept 111
    EXPECT_EQ(writer.buffer.validBits, 13);
}

TEST(BitBuffer, FeedsAndFetchesThroughTheRing)
{
    std::uint8_t ring[16] = {};
    KsvBitBuffer bb;
    KsvTools_BitBufferInit(&bb, ring, 16, 0);
    const std::uint8_t filler[13] = {};
    std::uint32_t left = 13;
    KsvTools_BitBufferFeed(&bb, filler, 13, &left);
    EXPECT_EQ(left, 0u);
    const std::uint8_t input[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    left = 10;
    KsvTools_BitBufferFeed(&bb, input, 10, &left);
    EXPECT_EQ(left, 7u);
    EXPECT_EQ(bb.validBits, 128);
    std::uint8_t out[32];
    std::uint32_t n = 32;
    KsvTools_BitBufferFetch(&bb, out, &n);
    EXPECT_EQ(n, 16u);
    EXPECT_EQ(out[13], 1);
    EXPECT_EQ(out[15], 3);
}

std::uint16_t crcOfText(std::uint16_t polynomial, std::uint16_t start, std::uint8_t width, std::int32_t maxBits)
{
    const std::uint8_t text[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    KsvBitReader reader;
    KsvTools_BitReaderInit(&reader, text, kKsvLinearBufferSize, 72, kKsvBitRead);
    KsvCrcState crc;
    KsvTools_CrcInit(&crc, polynomial, start, width);
    const int slot = KsvTools_CrcStartRegion(&crc, &reader, maxBits);
    KsvTools_BitReaderSkipBits(&reader, 72);
    KsvTools_CrcEndRegion(&crc, &reader, slot);
    return KsvTools_CrcGetValue(&crc);
}

TEST(Crc, MatchesTheCheckValuesOfTheStandards)
{
    struct Case {
        std::uint16_t polynomial, start;
        std::uint8_t width;
        std::uint16_t check;
    };
    for (const Case& c : {Case{0x8005, 0xFFFF, 16, 0xAEE7}, Case{0x1D, 0x00, 8, 0x37}, Case{0x07, 0xFF, 8, 0xFB},
                          Case{0x1021, 0xFFFF, 16, 0x29B1}}) {
        EXPECT_EQ(crcOfText(c.polynomial, c.start, c.width, 0), c.check) << c.polynomial;
        EXPECT_EQ(crcOfText(c.polynomial, c.start, c.width, -72), c.check) << c.polynomial;
    }
    KsvCrcState crc;
    KsvTools_CrcInit(&crc, 0x1021, 0xFFFF, 16);
    EXPECT_NE(crc.table, nullptr);
    KsvTools_CrcInit(&crc, 0x1D, 0xFF, 8);
    EXPECT_EQ(crc.table, nullptr);
}

TEST(Crc, PadsRegionsUpToTheirMaximumAndReadsExactlyANegativeOne)
{
    // A region of 4 bytes with a maximum of 9 bytes equals the CRC over the 4 bytes and 5 zero bytes.
    const std::uint8_t data[9] = {'1', '2', '3', '4', 0, 0, 0, 0, 0};
    for (std::uint16_t polynomial : {std::uint16_t{0x8005}, std::uint16_t{0x1D}}) {
        const std::uint8_t width = polynomial == 0x8005 ? 16 : 8;
        KsvBitReader reader;
        KsvTools_BitReaderInit(&reader, data, kKsvLinearBufferSize, 72, kKsvBitRead);
        KsvCrcState padded;
        KsvTools_CrcInit(&padded, polynomial, 0xFF, width);
        int slot = KsvTools_CrcStartRegion(&padded, &reader, 72);
        KsvTools_BitReaderSkipBits(&reader, 32);
        KsvTools_CrcEndRegion(&padded, &reader, slot);

        KsvTools_BitReaderInit(&reader, data, kKsvLinearBufferSize, 72, kKsvBitRead);
        KsvCrcState whole;
        KsvTools_CrcInit(&whole, polynomial, 0xFF, width);
        slot = KsvTools_CrcStartRegion(&whole, &reader, -72);
        KsvTools_BitReaderSkipBits(&reader, 3);
        KsvTools_CrcEndRegion(&whole, &reader, slot);
        EXPECT_EQ(KsvTools_CrcGetValue(&padded), KsvTools_CrcGetValue(&whole));
    }
}

} // namespace
