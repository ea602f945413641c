#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ksv/rs_codec.h"
#include "parser.h"
#include "superframe.h"

namespace {

// A DAB+ superframe built from the rules of ETSI TS 102 563: header byte, AU starts, Fire code, AU CRCs and
// the interleaved RS(120,110) parity.
std::vector<std::uint8_t> buildSuperframe(int n, std::uint8_t headerByte, std::mt19937& random,
                                          std::vector<std::vector<std::uint8_t>>& aus)
{
    const int count = DABplusParser_AuCount(headerByte);
    const int firstStart[7] = {0, 0, 5, 6, 8, 0, 11};
    const int audioBytes = 110 * n;
    std::vector<std::uint8_t> sf(static_cast<std::size_t>(120 * n), 0);
    sf[2] = headerByte;
    // Equal AUs over the audio superframe.
    std::vector<int> starts(static_cast<std::size_t>(count + 1));
    starts[0] = firstStart[count];
    starts[static_cast<std::size_t>(count)] = audioBytes;
    for (int k = 1; k < count; ++k)
        starts[static_cast<std::size_t>(k)] = starts[0] + (audioBytes - starts[0]) * k / count;
    for (int k = 1; k < count; ++k) {
        const int bit = 24 + 12 * (k - 1);
        const auto value = static_cast<unsigned>(starts[static_cast<std::size_t>(k)]);
        if (bit % 8 == 0) {
            sf[static_cast<std::size_t>(bit / 8)] = static_cast<std::uint8_t>(value >> 4);
            sf[static_cast<std::size_t>(bit / 8 + 1)] |= static_cast<std::uint8_t>((value & 0xF) << 4);
        } else {
            sf[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(value >> 8);
            sf[static_cast<std::size_t>(bit / 8 + 1)] = static_cast<std::uint8_t>(value & 0xFF);
        }
    }
    aus.clear();
    for (int k = 0; k < count; ++k) {
        const int start = starts[static_cast<std::size_t>(k)];
        const int length = starts[static_cast<std::size_t>(k + 1)] - start - 2;
        std::vector<std::uint8_t> au(static_cast<std::size_t>(length));
        for (auto& b : au)
            b = static_cast<std::uint8_t>(random());
        std::copy(au.begin(), au.end(), sf.begin() + start);
        const std::uint16_t crc = DABplusParser_ComputeAuCrc(au.data(), length);
        sf[static_cast<std::size_t>(start + length)] = static_cast<std::uint8_t>(crc >> 8);
        sf[static_cast<std::size_t>(start + length + 1)] = static_cast<std::uint8_t>(crc & 0xFF);
        aus.push_back(au);
    }
    const std::uint16_t fire = DABplusParser_FirecodeCompute(sf.data());
    sf[0] = static_cast<std::uint8_t>(fire >> 8);
    sf[1] = static_cast<std::uint8_t>(fire & 0xFF);
    KsvRsCodec codec;
    KsvTools_RsCreate(&codec, 8, 0x11D, 0, 1, 10, 0);
    for (int j = 0; j < n; ++j) {
        std::uint8_t message[245] = {};
        for (int i = 0; i < 110; ++i)
            message[135 + i] = sf[static_cast<std::size_t>(j + i * n)];
        std::uint8_t parity[10];
        KsvTools_RsEncode(&codec, message, parity);
        for (int i = 0; i < 10; ++i)
            sf[static_cast<std::size_t>(j + (110 + i) * n)] = parity[i];
    }
    return sf;
}

TEST(Superframe, SplitsBuiltSuperframesAtEverySizeTheBufferHolds)
{
    std::mt19937 random(8);
    for (int n : {1, 2, 5, 13, 24}) {
        for (std::uint8_t headerByte :
             {std::uint8_t{0x00}, std::uint8_t{0x40}, std::uint8_t{0x20}, std::uint8_t{0x68}}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " header " << int{headerByte});
            std::vector<std::vector<std::uint8_t>> aus;
            std::vector<std::uint8_t> stream;
            for (int s = 0; s < 2; ++s) {
                const std::vector<std::uint8_t> sf = buildSuperframe(n, headerByte, random, aus);
                stream.insert(stream.end(), sf.begin(), sf.end());
            }
            DABplusParser* parser = nullptr;
            ASSERT_EQ(DABplusParser_Open(&parser, n), kDABplusParserOk);
            DABplusAUTable table{};
            std::int32_t frames = 10;
            int good = 0;
            while (DABplusParser_Parse(parser, stream.data() + (10 - frames) * 24 * n, &frames, &table) ==
                   kDABplusParserOk) {
                for (int k = 0; k < table.count && table.count > 1; ++k) {
                    if (table.length[k] > 0)
                        ++good;
                }
                if (table.count > 1 && frames == 0) {
                    for (int k = 0; k < table.count; ++k)
                        EXPECT_EQ(std::vector<std::uint8_t>(table.au[k], table.au[k] + table.length[k]),
                                  aus[static_cast<std::size_t>(k)]);
                }
            }
            EXPECT_EQ(good, 2 * DABplusParser_AuCount(headerByte));
            DABplusParser_Close(&parser);
        }
    }
}

TEST(Superframe, CountsLostAusAndTheGoodOnesAfterAFailedCorrection)
{
    std::mt19937 random(2);
    const int n = 6;
    std::vector<std::vector<std::uint8_t>> aus;
    std::vector<std::uint8_t> sf = buildSuperframe(n, 0x00, random, aus); // 4 AUs
    KsvRsCodec codec;
    KsvTools_RsCreate(&codec, 8, 0x11D, 0, 1, 10, 0);
    // Six wrong bytes in codeword 5, all inside AU 3 (the last 110 x 6 / 4 bytes hold AU 3 and its CRC).
    for (int i = 0; i < 6; ++i)
        sf[static_cast<std::size_t>(5 + (90 + i) * n)] ^= 0xA5;
    DABplusAUTable table{};
    DABplusUnitRecord unit{};
    std::int16_t headerByte = 0x00;
    const int good = DABplusParser_SplitSuperframe(&table, sf.data(), &codec, n, &unit, &headerByte);
    EXPECT_EQ(good, 3);
    EXPECT_EQ(table.count, 4);
    EXPECT_EQ(table.length[3], 0);
    EXPECT_EQ(unit.auLoss[3], 1);
    EXPECT_EQ(unit.goodAusAfterFailedCorrection, 3);
    EXPECT_EQ(unit.rsFailed + unit.rsPaddingViolations > 0, true);
    EXPECT_EQ(unit.rsOk, 0);
    EXPECT_EQ(unit.unitOk, 0);
    EXPECT_EQ(unit.allAusDelivered, 0);
    EXPECT_EQ(unit.firecodeOk, 1);
}

} // namespace
