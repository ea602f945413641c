#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/transport/mpeg_transport.h"

namespace {

struct Parsed {
    MpegTransportConfig config;
    int calls = 0;
};

int keep(void* user, const MpegTransportConfig* config)
{
    auto* parsed = static_cast<Parsed*>(user);
    parsed->config = *config;
    ++parsed->calls;
    return 0;
}

struct Result {
    int status;
    Parsed parsed;
};

Result parse(std::uint32_t format, const std::vector<std::uint8_t>& bytes)
{
    MpegTransport* transport = MpegTransport_Open(format);
    EXPECT_NE(transport, nullptr);
    Result result{};
    MpegTransport_RegisterCallback(transport, keep, &result.parsed);
    result.status = MpegTransport_ParseConfig(transport, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    MpegTransport_Close(&transport);
    EXPECT_EQ(transport, nullptr);
    return result;
}

TEST(MpegTransport, AudioSpecificConfigsOfDabPlusParse)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        int objectType, rate, channels, sbr, ps, extensionRate;
    };
    const Case cases[] = {
        {{0x11, 0x94}, 2, 48000, 2, 0, 0, 0},
        {{0x2B, 0x11, 0x8A, 0x00}, 2, 24000, 2, 1, 0, 48000},
        {{0xEB, 0x09, 0x8A, 0x00}, 2, 24000, 1, 1, 1, 48000},
        // Object type 2 at 24 kHz, then the sync word 0x2B7, extension type 5, sbrPresentFlag, index 3.
        {{0x13, 0x0C, 0x56, 0xE5, 0x98}, 2, 24000, 1, 1, 0, 48000},
    };
    for (const auto& c : cases) {
        const Result r = parse(kMpegTransportRaw, c.bytes);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.parsed.calls, 1);
        EXPECT_EQ(r.parsed.config.audioObjectType, c.objectType);
        EXPECT_EQ(r.parsed.config.samplingFrequency, c.rate);
        EXPECT_EQ(r.parsed.config.channelConfiguration, c.channels);
        EXPECT_EQ(r.parsed.config.frameLength, 960u);
        EXPECT_EQ(r.parsed.config.sbrPresent, c.sbr);
        EXPECT_EQ(r.parsed.config.psPresent, c.ps);
        EXPECT_EQ(r.parsed.config.extensionSamplingFrequency, c.extensionRate);
    }
}

TEST(MpegTransport, BadConfigurationsAreRefusedWithoutTheCallback)
{
    // AAC main (object type 1).
    Result r = parse(kMpegTransportRaw, {0x09, 0x94});
    EXPECT_EQ(r.status, kMpegTransportUnsupportedObject);
    EXPECT_EQ(r.parsed.calls, 0);
    // DRM-style audio information of fewer than 20 bits.
    r = parse(kMpegTransportDrm, {0x00, 0x00});
    EXPECT_EQ(r.status, kMpegTransportConfigError);
    EXPECT_EQ(MpegTransport_Open(5), nullptr);
}

TEST(MpegTransport, AnExplicitFrequencyCutShortIsMinusOne)
{
    // Object type 2, index 15, then only 12 bits.
    MpegTransport* transport = MpegTransport_Open(kMpegTransportRaw);
    const std::uint8_t bytes[] = {0x17, 0x80, 0x00};
    Parsed parsed;
    MpegTransport_RegisterCallback(transport, keep, &parsed);
    MpegTransport_ParseConfig(transport, bytes, sizeof bytes);
    MpegTransport_Close(&transport);
    EXPECT_EQ(parsed.config.samplingFrequency, -1);
}

int readExtension(void* user, KsvBitReader* reader)
{
    *static_cast<std::uint32_t*>(user) = KsvTools_BitReaderReadBits(reader, 16);
    return 0;
}

TEST(MpegTransport, AnExtensionConfigurationIsReadRightAfterItsHeader)
{
    // Object type 30, index 3, channel configuration 2, then the extension's 16 bits 0xA5C3 and padding.
    std::vector<std::uint8_t> bytes(6, 0);
    int bit = 0;
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i, ++bit)
            bytes[bit / 8] |= static_cast<std::uint8_t>(((v >> i) & 1) << (7 - bit % 8));
    };
    put(30, 5), put(3, 4), put(2, 4), put(0xA5C3, 16);
    MpegTransport* transport = MpegTransport_Open(kMpegTransportRaw);
    Parsed parsed;
    std::uint32_t extension = 0;
    MpegTransport_RegisterCallback(transport, keep, &parsed);
    EXPECT_EQ(MpegTransport_ParseConfig(transport, bytes.data(), 6), kMpegTransportUnsupportedObject);
    EXPECT_EQ(parsed.calls, 0);
    MpegTransport_RegisterExtensionCallback(transport, readExtension, &extension);
    EXPECT_EQ(MpegTransport_ParseConfig(transport, bytes.data(), 6), 0);
    EXPECT_EQ(extension, 0xA5C3u);
    EXPECT_EQ(parsed.calls, 1);
    EXPECT_EQ(parsed.config.audioObjectType, 30);
    MpegTransport_Close(&transport);
}

TEST(MpegTransport, ProgramConfigElementMapsItsElements)
{
    // Tag 1, one front pair element of tag 2, no comment: ISO/IEC 14496-3 program_config_element.
    std::vector<std::uint8_t> bytes(8, 0);
    int bit = 0;
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i, ++bit)
            bytes[bit / 8] |= static_cast<std::uint8_t>(((v >> i) & 1) << (7 - bit % 8));
    };
    put(1, 4), put(1, 2), put(3, 4), put(1, 4), put(0, 4), put(0, 4), put(0, 2), put(0, 3), put(0, 4);
    put(0, 1), put(0, 1), put(0, 1), put(1, 1), put(2, 4);
    KsvBitReader reader{};
    KsvTools_BitReaderInit(&reader, bytes.data(), kKsvLinearBufferSize, 64, kKsvBitRead);
    MpegTransportPce pce;
    ASSERT_EQ(MpegTransport_PceRead(&pce, &reader, 64), 0);
    EXPECT_TRUE(MpegTransport_PceIsValid(&pce));
    EXPECT_EQ(pce.channels, 2);
    std::uint8_t map[64];
    std::memset(map, 255, sizeof map);
    std::uint8_t types[64]{};
    int index = -1;
    EXPECT_EQ(MpegTransport_PceMapElement(&pce, false, 2, 0, map, &index, types, kElementPair), 1);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(MpegTransport_PceMapElement(&pce, false, 3, 0, map, &index, types, kElementPair), 0);
    EXPECT_EQ(MpegTransport_PceElementTypes(&pce, types), 1);
    EXPECT_EQ(types[0], kElementPair);
}

TEST(MpegTransport, LibraryRecordGoesIntoTheFirstFreeSlot)
{
    KsvLibInfo records[kKsvLibInfoRecords] = {};
    records[0].moduleId = kKsvModuleTools;
    ASSERT_EQ(MpegTransport_GetLibInfo(records), 0);
    EXPECT_EQ(records[1].moduleId, kKsvModuleTransport);
    EXPECT_STREQ(records[1].title, "MPEG Transport");
    EXPECT_EQ(records[1].version, 0x01090500);
    EXPECT_STREQ(records[1].versionText, "1.9.5");
    EXPECT_EQ(records[1].flags, 16);
    EXPECT_EQ(MpegTransport_GetLibInfo(nullptr), kMpegTransportUnsupported);
}

} // namespace

namespace {

/// CRC-8 (polynomial 0x1D) of bits taken MSB first, one after the other, from a running value.
std::uint8_t crc8(std::uint8_t value, const std::vector<int>& bits)
{
    for (const int bit : bits) {
        const bool top = (value & 0x80) != 0;
        value = static_cast<std::uint8_t>(value << 1);
        if ((bit != 0) != top)
            value ^= 0x1D;
    }
    return value;
}

/// Bits [from, from + count) of the bytes, then zeros up to `padded`.
std::vector<int> regionBits(const std::vector<std::uint8_t>& bytes, int from, int count, int padded)
{
    std::vector<int> bits;
    for (int i = 0; i < padded; ++i)
        bits.push_back(i < count ? (bytes[static_cast<std::size_t>((from + i) / 8)] >> (7 - (from + i) % 8)) & 1 : 0);
    return bits;
}

/// Reads a pair element's two channels of `first` and `second` bits through the DRM-style CRC regions of
/// 192 and 128 bits; the slots and the check's result.
struct PairRun {
    int firstSlot;
    int secondSlot;
    int check;
    std::int32_t bitsRead;
};

PairRun readPair(const std::vector<std::uint8_t>& bytes, int first, int second)
{
    MpegTransport* transport = MpegTransport_Open(kMpegTransportDrm);
    KsvBitReader* reader = MpegTransport_GetBitReader(transport);
    KsvTools_BitReaderInit(reader, bytes.data(), kKsvLinearBufferSize, static_cast<std::uint32_t>(8 * bytes.size()),
                           kKsvBitRead);
    std::int32_t bits = 0;
    EXPECT_EQ(MpegTransport_ReadAccessUnit(transport, &bits), 0);
    auto skip = [reader](int n) {
        for (; n > 0; n -= 16)
            KsvTools_BitReaderReadBits(reader, std::min(n, 16));
    };
    PairRun run{};
    run.firstSlot = MpegTransport_CrcStartRegion(transport, 192);
    skip(first);
    run.secondSlot = MpegTransport_CrcStartRegion(transport, 128);
    skip(second);
    MpegTransport_CrcEndRegion(transport, run.secondSlot);
    MpegTransport_CrcEndRegion(transport, run.firstSlot);
    run.check = MpegTransport_CrcCheck(transport);
    run.bitsRead = bits - KsvTools_BitReaderGetValidBits(reader);
    MpegTransport_Close(&transport);
    return run;
}

TEST(MpegTransport, TheDrmStyleCrcCoversBothRegionsOfAPairPaddedOrCutToTheirLengths)
{
    // The CRC byte, then the first channel (its region: 192 bits from the element's start) and the second
    // (128 bits from its own start). The regions fold in the order they are closed: the second one first.
    struct Case {
        int first;
        int second;
    };
    for (const Case& c : {Case{40, 30}, Case{200, 150}}) {
        SCOPED_TRACE(c.first);
        std::vector<std::uint8_t> bytes(64);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const int firstBits = std::min(c.first + c.second, 192);
        const int secondBits = std::min(c.second, 128);
        std::uint8_t value = crc8(0xFF, regionBits(bytes, 8 + c.first, secondBits, 128));
        value = crc8(value, regionBits(bytes, 8, firstBits, 192));
        bytes[0] = static_cast<std::uint8_t>(value ^ 0xFF);

        const PairRun run = readPair(bytes, c.first, c.second);
        EXPECT_EQ(run.firstSlot, 0);
        EXPECT_EQ(run.secondSlot, 1);
        EXPECT_EQ(run.check, 0);
        EXPECT_EQ(run.bitsRead, 8 + c.first + c.second); // one CRC byte for the element

        // A flipped bit inside either region fails the check; one outside both does not.
        for (const int bit : {8 + 3, 8 + c.first + 5, 8 + c.first + c.second - 1}) {
            std::vector<std::uint8_t> damaged = bytes;
            damaged[static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(0x80 >> (bit % 8));
            const bool covered = bit < 8 + firstBits || (bit >= 8 + c.first && bit < 8 + c.first + secondBits);
            EXPECT_EQ(readPair(damaged, c.first, c.second).check, covered ? kMpegTransportCrcError : 0) << bit;
        }
    }
}

} // namespace
