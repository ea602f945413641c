// Hand-built units for what the broadcast streams do not carry (SBR CRC, 34-band parametric stereo) and
// for the edge cases of the header, grid and band tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "bit_writer.h"
#include "codec/sbr/sbr_decoder.h"
#include "sbr_internal.h"

using namespace codec::sbr;

namespace {

KsvBitReader readerOver(const test::BitWriter& w)
{
    KsvBitReader reader;
    KsvTools_BitReaderInit(&reader, w.bytes().data(), kKsvLinearBufferSize, w.bits(), kKsvBitRead);
    return reader;
}

SbrHeaderData header(int sbrRate, int start, int stop, int freqScale, int alterScale, int xover = 0)
{
    SbrHeaderData h;
    SbrHeader_SetDefaults(&h, 2, sbrRate / 2, 960, 5);
    h.startFreq = start;
    h.stopFreq = stop;
    h.freqScale = freqScale;
    h.alterScale = alterScale;
    h.xoverBand = xover;
    return h;
}

TEST(SbrFrequencyTables, MasterTablesAndLimitsOfTheStartAndStopBands)
{
    SbrHeaderData h = header(48000, 7, 3, 2, 1);
    ASSERT_EQ(SbrFreq_Reset(&h), kSbrOk);
    const std::vector<int> expected = {15, 16, 17, 18, 19, 21, 23, 25, 27};
    ASSERT_EQ(h.numMaster, 8);
    for (int i = 0; i <= h.numMaster; ++i)
        EXPECT_EQ(h.masterTable[i], expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(h.lowSubband, 15);
    EXPECT_EQ(h.highSubband, 27);

    struct Case {
        int rate, start, stop, xover;
        int result;
    };
    const Case cases[] = {
        {48000, 15, 14, 0, kSbrOk},          // k0 31, k2 62: 31 bands, within the 32 of 48 kHz
        {48000, 15, 15, 0, kSbrUnsupported}, // k2 93 limited to 64: 33 bands
        {19200, 5, 0, 0, kSbrUnsupported},   // no start channel at this rate
        {48000, 10, 2, 0, kSbrOk},
        {48000, 10, 2, 7, kSbrUnsupported}, // crossover band beyond the master table
    };
    for (const Case& c : cases) {
        SbrHeaderData t = header(c.rate, c.start, c.stop, 2, 1, c.xover);
        EXPECT_EQ(SbrFreq_Reset(&t), c.result) << c.rate << " " << c.start << " " << c.stop << " " << c.xover;
    }
}

/// The master table by the standard's formulas in double precision (ISO/IEC 14496-3, 4.6.18.3.2.1), or
/// empty where they give none.
std::vector<int> standardMasterTable(int rate, int start, int stop, int freqScale, int alterScale)
{
    const int k0 = SbrFreq_StartChannel(rate, start);
    const int stopMin = rate == 48000 ? 21 : rate == 44100 ? 23 : rate == 22050 ? 35 : rate == 16000 ? 48 : 32;
    const auto round = [](double x) { return static_cast<int>(std::floor(x + 0.5)); };
    const auto widths = [&](int a, int b, int n) {
        std::vector<int> w;
        int previous = a;
        for (int k = 0; k < n; ++k) {
            const int next = round(a * std::pow(static_cast<double>(b) / a, (k + 1.0) / n));
            w.push_back(next - previous);
            previous = next;
        }
        std::sort(w.begin(), w.end());
        return w;
    };
    int k2 = stop == 14 ? 2 * k0 : stop == 15 ? 3 * k0 : stopMin;
    if (stop < 14) {
        const auto w = widths(stopMin, 64, 13);
        for (int i = 0; i < stop; ++i)
            k2 += w[static_cast<std::size_t>(i)];
    }
    k2 = std::min(k2, 64);
    if (k0 == 0 || k0 >= k2 || k2 - k0 > (rate >= 48000 ? 32 : rate == 44100 ? 35 : 48))
        return {};
    std::vector<int> table{k0};
    const auto append = [&](const std::vector<int>& w) {
        for (int v : w)
            table.push_back(table.back() + v);
    };
    if (freqScale == 0) {
        const int width = alterScale != 0 ? 2 : 1;
        const int n = alterScale != 0 ? ((k2 - k0) / 2 + 1) & ~1 : (k2 - k0) & ~1;
        if (n <= 0)
            return {};
        std::vector<int> w(static_cast<std::size_t>(n), width);
        int d = k2 - (k0 + n * width);
        for (int k = d < 0 ? 0 : n - 1; d != 0 && k >= 0 && k < n; k += d < 0 ? 1 : -1) {
            w[static_cast<std::size_t>(k)] += d < 0 ? -1 : 1;
            d += d < 0 ? 1 : -1;
        }
        append(w);
        return table;
    }
    const int bands = freqScale == 1 ? 12 : freqScale == 2 ? 10 : 8;
    const auto numBands = [&](int a, int b, double warp) {
        return 2 * round(bands * std::log2(static_cast<double>(b) / a) / (2.0 * warp));
    };
    if (k2 * 1000 > k0 * 2245) {
        const int k1 = 2 * k0;
        const int n0 = numBands(k0, k1, 1.0), n1 = numBands(k1, k2, alterScale != 0 ? 1.3 : 1.0);
        if (n0 <= 0 || n1 <= 0)
            return {};
        const auto w0 = widths(k0, k1, n0);
        auto w1 = widths(k1, k2, n1);
        if (w1[0] < w0.back()) {
            const int change = std::min(w0.back() - w1[0], (w1.back() - w1[0]) / 2);
            w1[0] += change;
            w1.back() -= change;
            std::sort(w1.begin(), w1.end());
        }
        if (w0[0] < 1 || w1[0] < 1)
            return {};
        append(w0);
        append(w1);
        return table;
    }
    const int n = numBands(k0, k2, 1.0);
    if (n <= 0)
        return {};
    const auto w = widths(k0, k2, n);
    if (w[0] < 1)
        return {};
    append(w);
    return table;
}

// The integer procedure against the standard's formulas over every header: the same master tables at
// 48 kHz; at 32 kHz all but three; and the example of 22050 Hz where they differ.
TEST(SbrFrequencyTables, IntegerProcedureMatchesTheStandardsFormulas)
{
    const std::vector<std::vector<int>> differentAt32k = {{0, 6, 3, 1}, {5, 2, 3, 0}, {5, 2, 3, 1}};
    for (const int rate : {48000, 32000}) {
        int valid = 0;
        std::vector<std::vector<int>> different;
        for (int start = 0; start < 16; ++start)
            for (int stop = 0; stop < 16; ++stop)
                for (int scale = 0; scale < 4; ++scale)
                    for (int alter = 0; alter < 2; ++alter) {
                        SbrHeaderData h = header(rate, start, stop, scale, alter);
                        const auto expected = standardMasterTable(rate, start, stop, scale, alter);
                        if (SbrFreq_Reset(&h) != kSbrOk || h.numMaster > 48 || expected.size() > 49)
                            continue;
                        ++valid;
                        const std::vector<int> ours(h.masterTable, h.masterTable + h.numMaster + 1);
                        if (ours != expected)
                            different.push_back({start, stop, scale, alter});
                    }
        EXPECT_GT(valid, 1000) << rate;
        EXPECT_EQ(different, rate == 48000 ? std::vector<std::vector<int>>{} : differentAt32k) << rate;
    }
    SbrHeaderData h = header(22050, 5, 1, 3, 1);
    ASSERT_EQ(SbrFreq_Reset(&h), kSbrOk);
    EXPECT_EQ(std::vector<int>(h.masterTable, h.masterTable + h.numMaster + 1),
              (std::vector<int>{17, 18, 20, 22, 24, 27, 30, 33, 36}));
}

TEST(SbrFrequencyTables, LowResolutionAndNoiseTablesFollowTheHighOne)
{
    SbrHeaderData h = header(32000, 5, 9, 1, 0);
    ASSERT_EQ(SbrFreq_Reset(&h), kSbrOk);
    const int high = h.numSfb[1];
    EXPECT_EQ(h.numSfb[0], (high + 1) / 2);
    EXPECT_EQ(h.tableLo[0], h.tableHi[0]);
    EXPECT_EQ(h.tableLo[h.numSfb[0]], h.tableHi[high]);
    EXPECT_EQ(h.noiseBandTable[0], h.lowSubband);
    EXPECT_EQ(h.noiseBandTable[h.numNoiseBands], h.highSubband);
    for (int i = 0; i < h.numNoiseBands; ++i)
        EXPECT_LT(h.noiseBandTable[i], h.noiseBandTable[i + 1]);
}

/// A single channel element frame: bs_data_extra 0, then the grid bits given, nothing more.
int parseGridOnly(const test::BitWriter& w, int slots, SbrFrameInfo* info)
{
    SbrHeaderData h = header(48000, 7, 3, 2, 1);
    h.numberTimeSlots = slots;
    SbrFreq_Reset(&h);
    SbrFrameData frame;
    KsvBitReader reader = readerOver(w);
    const int result = SbrFrame_ParseSingle(&h, &frame, &reader, nullptr);
    *info = frame.frameInfo;
    return result;
}

TEST(SbrFrameGrid, FixedAndVariableBordersAndTheirChecks)
{
    SbrFrameInfo info;
    test::BitWriter eight;
    eight.put(0, 1); // bs_data_extra
    eight.put(kFixFix, 2);
    eight.put(3, 2); // 8 envelopes
    eight.put(1, 1);
    EXPECT_EQ(parseGridOnly(eight, 16, &info), 0);

    // Four FIXFIX envelopes of a 15-slot frame.
    SbrFrameInfo grid;
    test::BitWriter four;
    four.put(0, 1);
    four.put(kFixFix, 2);
    four.put(2, 2);
    four.put(1, 1);
    parseGridOnly(four, 15, &grid);
    const int borders[] = {0, 4, 8, 12, 15};
    ASSERT_EQ(grid.nEnvelopes, 4);
    for (int e = 0; e <= 4; ++e)
        EXPECT_EQ(grid.borders[e], borders[e]);
    EXPECT_EQ(grid.bordersNoise[1], 8);

    // FIXVAR ending three slots late: valid at 16 slots (border 19), not at 15 (border 18 ok, 19 not).
    SbrFrameInfo late;
    late.frameClass = kFixVar;
    late.nEnvelopes = 1;
    late.borders[0] = 0;
    late.borders[1] = 19;
    late.nNoiseEnvelopes = 1;
    late.bordersNoise[0] = 0;
    late.bordersNoise[1] = 19;
    EXPECT_EQ(SbrFrame_CheckGrid(&late, 16), 1);
    EXPECT_EQ(SbrFrame_CheckGrid(&late, 15), 0);
    late.borders[1] = 18;
    late.bordersNoise[1] = 18;
    EXPECT_EQ(SbrFrame_CheckGrid(&late, 15), 1);
}

std::uint32_t referenceCrc(const std::vector<int>& bits)
{
    std::uint32_t crc = 0;
    for (int bit : bits) {
        const std::uint32_t top = (crc >> 9) & 1u;
        crc = (crc << 1) & 0x3FFu;
        if (top != static_cast<std::uint32_t>(bit))
            crc ^= 0x233u;
    }
    return crc;
}

TEST(SbrCrc, TenBitCrcOverThePayloadAfterIt)
{
    std::vector<int> payload;
    for (int i = 0; i < 83; ++i)
        payload.push_back((i * 7 + i / 3) % 2);
    for (int flip = -1; flip < 2; ++flip) {
        test::BitWriter w;
        const std::uint32_t crc = referenceCrc(payload);
        w.put(crc, 10);
        for (std::size_t i = 0; i < payload.size(); ++i)
            w.putBit(
                static_cast<std::uint32_t>(payload[i] ^ (flip >= 0 && static_cast<int>(i) == 40 * flip + 3 ? 1 : 0)));
        KsvBitReader reader = readerOver(w);
        const int expected = flip == -1 ? 1 : 0;
        EXPECT_EQ(SbrCrc_Check(&reader, w.bits()), expected) << flip;
        // Parsing goes on right after the CRC field.
        EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), static_cast<int>(payload.size()));
    }
    // The CRC of an all-zero payload is 0.
    EXPECT_EQ(referenceCrc(std::vector<int>(50, 0)), 0u);
    test::BitWriter zero;
    zero.put(0, 10);
    zero.put(0, 30);
    zero.put(0, 20);
    KsvBitReader reader = readerOver(zero);
    EXPECT_EQ(SbrCrc_Check(&reader, zero.bits()), 1);
}

TEST(SbrInterface, PayloadHolderAndParameters)
{
    SbrBitstreamHolder* holder = SbrDecoder_CreateBitstreamHolder();
    ASSERT_NE(holder, nullptr);
    SbrDecoder_ResetBitstreamHolder(holder);
    std::vector<std::uint8_t> bytes(600, 0xA5);
    KsvBitReader reader;
    KsvTools_BitReaderInit(&reader, bytes.data(), kKsvLinearBufferSize, 8 * 600, kKsvBitRead);
    int bits = 4096;
    EXPECT_EQ(SbrDecoder_StorePayload(holder, &reader, &bits, 0, 0, 0, 5), kSbrPayloadError);
    bits = 100;
    EXPECT_EQ(SbrDecoder_StorePayload(holder, &reader, &bits, 0, 2, 0, 5), kSbrPayloadError);
    bits = 100;
    EXPECT_EQ(SbrDecoder_StorePayload(holder, &reader, &bits, 0, 0, 0, 7), kSbrUnsupported);
    bits = 12;
    EXPECT_EQ(SbrDecoder_StorePayload(holder, &reader, &bits, 1, 1, 0, 5), kSbrOk);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), 8 * 600 - 12);
    bits = 20;
    EXPECT_EQ(SbrDecoder_StorePayload(holder, &reader, &bits, 0, 0, 0, 5), kSbrPayloadError);
    EXPECT_EQ(holder->payloadBits, 12);
    EXPECT_EQ(holder->payload[0], 0xA5);
    EXPECT_EQ(holder->payload[1], 0xA0); // a final partial byte is left-aligned
    SbrDecoder_FreeBitstreamHolder(&holder);
    EXPECT_EQ(holder, nullptr);

    EXPECT_EQ(SbrDecoder_SetParam(nullptr, kSbrParamDelayPayload, 2), kSbrInvalidParameter);
    EXPECT_EQ(SbrDecoder_SetParam(nullptr, kSbrParamDelayPayload, 1), kSbrNullHandle);
    SbrDecoder* sbr = nullptr;
    ASSERT_EQ(SbrDecoder_Open(&sbr), kSbrOk);
    EXPECT_EQ(SbrDecoder_SetParam(sbr, 9, 0), kSbrInvalidParameter);
    // Low power is on for the value 1 only; any other value turns it off.
    EXPECT_EQ(SbrDecoder_SetParam(sbr, kSbrParamLowPower, 1), kSbrOk);
    EXPECT_EQ(sbr->lowPower, 1);
    EXPECT_EQ(SbrDecoder_SetParam(sbr, kSbrParamLowPower, 7), kSbrOk);
    EXPECT_EQ(sbr->lowPower, 0);
    const std::uint8_t mono[7] = {0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(SbrDecoder_InitElement(sbr, 32000, 0, 960, 0, 5, nullptr, mono, 0), kSbrUnsupported);
    EXPECT_EQ(SbrDecoder_InitElement(sbr, 24000, 0, 960, 0, 5, nullptr, mono, 0), kSbrOk);
    EXPECT_EQ(sbr->outputSampleRate, 48000u);
    // A refused set-up is not taken for a valid one by the next call.
    EXPECT_EQ(SbrDecoder_InitElement(sbr, 32000, 0, 960, 0, 5, nullptr, mono, 0), kSbrUnsupported);
    EXPECT_EQ(SbrDecoder_InitElement(sbr, 32000, 0, 960, 0, 5, nullptr, mono, 0), kSbrUnsupported);
    EXPECT_EQ(SbrDecoder_Close(&sbr), kSbrOk);
    EXPECT_EQ(sbr, nullptr);
    EXPECT_EQ(SbrDecoder_Close(&sbr), kSbrOk);
}

TEST(SbrInterface, LibraryRecordFillsTheFirstFreeEntry)
{
    EXPECT_EQ(SbrDecoder_GetLibInfo(nullptr), -1);
    KsvLibInfo records[kKsvLibInfoRecords] = {};
    KsvTools_LibInfoInit(records);
    records[0].moduleId = kKsvModuleTools;
    ASSERT_EQ(SbrDecoder_GetLibInfo(records), 0);
    const KsvLibInfo& own = records[1];
    EXPECT_EQ(own.moduleId, kKsvModuleSbr);
    EXPECT_STREQ(own.title, "SBR Decoder");
    EXPECT_EQ(own.version, 0x01090B00);
    EXPECT_STREQ(own.versionText, "1.9.11");
    EXPECT_STREQ(own.buildDate, "May 21 2012");
    EXPECT_STREQ(own.buildTime, "17:12:21");
    EXPECT_EQ(own.flags, 63);
    EXPECT_EQ(records[2].moduleId, kKsvModuleFree);
    // Without a free entry nothing is written.
    for (KsvLibInfo& record : records)
        record.moduleId = kKsvModuleTools;
    EXPECT_EQ(SbrDecoder_GetLibInfo(records), -1);
    EXPECT_EQ(records[kKsvLibInfoRecords - 1].moduleId, kKsvModuleTools);
}

} // namespace

namespace {

TEST(SbrQmfDrc, GainsAreInterpolatedAcrossTheFrameBoundary)
{
    SbrDecoder* sbr = nullptr;
    ASSERT_EQ(SbrDecoder_Open(&sbr), kSbrOk);
    const std::uint8_t mono[7] = {0, 255, 255, 255, 255, 255, 255};
    ASSERT_EQ(SbrDecoder_InitElement(sbr, 24000, 0, 1024, 0, 5, nullptr, mono, 0), kSbrOk);
    const std::int32_t half[2] = {0x40000000, 0x40000000}; // 0.5 x 2^0
    const std::uint16_t tops[2] = {63, 255};
    EXPECT_EQ(SbrDecoder_DrcFeed(sbr, 3, 2, half, 0, 3, 0, tops), kSbrInvalidParameter);
    EXPECT_EQ(SbrDecoder_DrcFeed(nullptr, 0, 2, half, 0, 3, 0, tops), kSbrNullHandle);
    EXPECT_EQ(SbrDecoder_DrcFeed(sbr, 1, 2, half, 0, 3, 0, tops), kSbrOk); // the second channel of PS
    EXPECT_EQ(SbrDecoder_DrcFeed(sbr, 0, 2, half, 0, 3, 0, tops), kSbrOk);
    ::SbrQmfGain* gain = &sbr->element->channel[0]->qmfGain;
    // Unity in the previous and current frames, 0.5 next: scheme 3 switches 8 slots into the second half,
    // at slot 18 of 32.
    constexpr std::int32_t kValue = 1 << 20;
    for (int slot = 0; slot < 32; ++slot) {
        std::int32_t re[kQmfBands], im[kQmfBands];
        std::fill(std::begin(re), std::end(re), kValue);
        std::fill(std::begin(im), std::end(im), -kValue);
        EXPECT_EQ(SbrQmfGain_ApplySlot(gain, re, im, slot, 32), 0);
        const std::int32_t expected = slot < 18 ? kValue : kValue / 2;
        EXPECT_NEAR(re[0], expected, 4) << slot;
        EXPECT_NEAR(im[10], -expected, 4) << slot;
        EXPECT_NEAR(re[63], expected, 4) << slot; // the last DRC band reaches band 64
    }
    // Gains of 2 (0.5 x 2^2) in the next frame: every set is brought to the exponent 2, the samples come
    // out a quarter of their value times the gain, and the frame reports the exponent once.
    EXPECT_EQ(SbrDecoder_DrcFeed(sbr, 0, 2, half, 2, 0, 0, tops), kSbrOk);
    std::int32_t rows[32][kQmfBands];
    std::int32_t* rowPointers[32];
    for (int slot = 0; slot < 32; ++slot) {
        std::fill(std::begin(rows[slot]), std::end(rows[slot]), kValue);
        rowPointers[slot] = rows[slot];
    }
    int exponent = 1;
    SbrQmfGain_Apply(gain, rowPointers, nullptr, 32, &exponent);
    EXPECT_EQ(exponent, 3);
    EXPECT_NEAR(rows[0][0], kValue / 4, 4);                         // still between the two unity frames
    EXPECT_NEAR(rows[31][0], kValue / 4 + kValue / 4 * 21 / 32, 8); // 21/32 of the way to 2
    EXPECT_NE(SbrDecoder_DrcDisable(sbr, 0), nullptr);
    EXPECT_EQ(SbrDecoder_DrcDisable(nullptr, 0), nullptr);
    std::int32_t re[kQmfBands];
    std::fill(std::begin(re), std::end(re), kValue);
    EXPECT_EQ(SbrQmfGain_ApplySlot(gain, re, nullptr, 20, 32), 0);
    EXPECT_EQ(re[5], kValue); // disabled: nothing changes
    SbrDecoder_Close(&sbr);
}

} // namespace

namespace {

TEST(SbrInterface, ReversedPayloadIsTakenFromTheEndOfTheUnit)
{
    SbrBitstreamHolder* holder = SbrDecoder_CreateBitstreamHolder();
    SbrDecoder_ResetBitstreamHolder(holder);
    const std::uint8_t unit[4] = {0x12, 0x34, 0xC0, 0x01};
    KsvBitReader reader;
    KsvTools_BitReaderInit(&reader, unit, kKsvLinearBufferSize, 32, kKsvBitRead);
    EXPECT_EQ(SbrDecoder_ParseExtension(holder, &reader, 0, 0), kSbrOk);
    EXPECT_EQ(SbrDecoder_HolderHasPayload(holder), 0);
    EXPECT_EQ(SbrDecoder_ParseExtension(holder, &reader, 2, 16), kSbrPayloadError);
    EXPECT_EQ(SbrDecoder_ParseExtension(holder, &reader, 1, 16), kSbrOk);
    EXPECT_EQ(holder->payload[0], 0x80); // 0x01 reversed
    EXPECT_EQ(holder->payload[1], 0x03); // 0xC0 reversed
    EXPECT_EQ(holder->crcPresent, 1);
    EXPECT_EQ(SbrDecoder_ParseExtension(holder, &reader, 1, 16), kSbrPayloadError);
    SbrDecoder_FreeBitstreamHolder(&holder);
}

} // namespace

namespace {

/// A header at 48 kHz with its tables, running, and a channel history of the given value.
struct EnvelopeFixture {
    SbrHeaderData header = [] {
        SbrHeaderData h;
        SbrHeader_SetDefaults(&h, 2, 24000, 960, 5);
        SbrFreq_Reset(&h);
        h.status = kHeaderRunning;
        return h;
    }();
    SbrPrevFrameData prev;

    explicit EnvelopeFixture(int history)
    {
        SbrChannel_ResetPrevFrame(&prev, header.numberTimeSlots);
        prev.ampResPrev = 1;
        for (int b = 0; b < header.numSfb[1]; ++b)
            prev.sfbNrgPrev[b] = static_cast<std::int16_t>(history);
    }

    /// A good one-envelope frame at 3 dB resolution, frequency-coded, all values v.
    SbrFrameData goodFrame(int v) const
    {
        SbrFrameData f;
        f.frameInfo.nEnvelopes = 1;
        f.frameInfo.borders[0] = 0;
        f.frameInfo.borders[1] = header.numberTimeSlots;
        f.frameInfo.freqRes[0] = 1;
        f.frameInfo.nNoiseEnvelopes = 1;
        f.frameInfo.bordersNoise[1] = header.numberTimeSlots;
        f.ampResolutionFrame = 1;
        f.nScaleFactors = header.numSfb[1];
        f.iEnvelope[0] = static_cast<std::int16_t>(v);
        for (int b = 0; b < header.numNoiseBands; ++b)
            f.noiseLevel[b] = 0;
        return f;
    }
};

TEST(SbrEnvelopeDecoding, BadFramesFadeTheEnvelopeAndHoldTheNoiseFloor)
{
    EnvelopeFixture fx(10);
    fx.header.ampResolution = 1;
    for (int b = 0; b < kMaxNoiseBands; ++b)
        fx.prev.prevNoiseLevel[b] = 7;
    for (int frame = 0; frame < 3; ++frame) {
        fx.header.prevFrameError = fx.header.frameError;
        fx.header.frameError = true;
        SbrFrameData f;
        SbrEnv_DecodeElement(&fx.header, &f, &fx.prev, nullptr, nullptr);
        EXPECT_EQ(f.nScaleFactors, fx.header.numSfb[1]);
        EXPECT_EQ(f.noiseLevel[0], 0x4000 | ((-7 - 19) & 63)); // 2^(6 - 7), packed
    }
    for (int b = 0; b < fx.header.numSfb[1]; ++b)
        EXPECT_EQ(fx.prev.sfbNrgPrev[b], 7) << b;
}

TEST(SbrEnvelopeDecoding, OutOfRangeValuesAndDiscontinuitiesAreConcealed)
{
    EnvelopeFixture fx(20);
    SbrFrameData good = fx.goodFrame(30);
    SbrEnv_DecodeElement(&fx.header, &good, &fx.prev, nullptr, nullptr);
    EXPECT_FALSE(fx.header.frameError);
    // 64 x 2^value at 3 dB resolution, and 2^(6 - 0): 0.5 x 2^(53 - 16) and 0.5 x 2^(45 - 38), packed.
    EXPECT_EQ(good.iEnvelope[0], 0x4000 | 53);
    EXPECT_EQ(good.noiseLevel[0], 0x4000 | 45);

    // A value of 36 at 3 dB resolution: concealed, the history stays within 0..35.
    SbrFrameData high = fx.goodFrame(36);
    SbrEnv_DecodeElement(&fx.header, &high, &fx.prev, nullptr, nullptr);
    EXPECT_TRUE(fx.header.frameError);
    for (int b = 0; b < fx.header.numSfb[1]; ++b)
        EXPECT_LE(fx.prev.sfbNrgPrev[b], 35);

    // A frame that does not start where the previous one ended is concealed.
    EnvelopeFixture next(20);
    SbrFrameData late = next.goodFrame(20);
    late.frameInfo.borders[0] = 2;
    late.frameInfo.bordersNoise[0] = 2;
    SbrEnv_DecodeElement(&next.header, &late, &next.prev, nullptr, nullptr);
    EXPECT_TRUE(next.header.frameError);
}

} // namespace
