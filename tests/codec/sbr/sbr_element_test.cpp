// The element decoder's handling of a payload (CRCs, the header, leftover bits, the delayed-payload mode)
// and the bitstream and table helpers it rests on, with hand-built payloads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "bit_writer.h"
#include "codec/sbr/sbr_decoder.h"
#include "ksv/system.h"
#include "ps_decoder.h"
#include "sbr_huffman_tables.h"
#include "sbr_internal.h"

using namespace codec::sbr;

namespace {

constexpr int kCoreRate = 24000;
constexpr int kFrameLength = 960;

/// The tables that the default header gives at the test's core rate.
SbrHeaderData defaultTables(int type)
{
    SbrHeaderData h;
    SbrHeader_SetDefaults(&h, 2, kCoreRate, kFrameLength, type);
    SbrFreq_Reset(&h);
    return h;
}

struct FrameShape {
    int fixFixExponent = 0; ///< envelopes = 2^value; 3 is a syntax error
    int paddingBits = 0;
    bool dataExtra = false;
};

/// Frame data of a single channel element: one FIXFIX envelope, coded in frequency, all values flat.
void putSingleFrame(test::BitWriter& w, const SbrHeaderData& h, const FrameShape& shape)
{
    w.put(shape.dataExtra ? 1 : 0, 1);
    if (shape.dataExtra)
        w.put(0, h.extraBits ? 8 : 4);
    if (h.extraBits)
        w.put(0, 1);
    w.put(kFixFix, 2);
    w.put(static_cast<std::uint32_t>(shape.fixFixExponent), 2);
    w.put(1, 1); // high frequency resolution
    w.put(0, 1); // envelope delta in frequency
    w.put(0, 1); // noise delta in frequency
    for (int i = 0; i < h.numNoiseBands; ++i)
        w.put(0, 2);
    // One FIXFIX envelope: 1.5 dB steps, 7-bit start value.
    w.put(20, 7);
    for (int b = 1; b < h.numSfb[1]; ++b)
        w.putHuffman(kFHuffmanEnv15, 120, 0);
    w.put(10, 5);
    for (int b = 1; b < h.numNoiseBands; ++b)
        w.putHuffman(kFHuffmanEnv30, 62, 0);
    w.put(0, 1); // no added harmonics
    w.put(0, 1); // no extended data
    w.put(0, shape.paddingBits);
}

/// An SBR payload with the default header and one frame.
void putHeaderAndFrame(test::BitWriter& w, const SbrHeaderData& h, const FrameShape& shape)
{
    w.put(1, 1); // bs_header_flag
    w.put(static_cast<std::uint32_t>(h.ampResolution), 1);
    w.put(static_cast<std::uint32_t>(h.startFreq), 4);
    w.put(static_cast<std::uint32_t>(h.stopFreq), 4);
    w.put(0, 3); // crossover band
    w.put(0, 2); // reserved
    w.put(0, 2); // no header extras
    putSingleFrame(w, h, shape);
}

int bitAt(const test::BitWriter& w, int i)
{
    return (w.bytes()[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1;
}

/// Bitwise CRC, most significant bit first, over bits [first, end) of the writer.
std::uint32_t referenceCrc(const test::BitWriter& w, int first, int end, std::uint32_t polynomial, int width,
                           std::uint32_t start)
{
    std::uint32_t crc = start;
    const std::uint32_t mask = (1u << width) - 1;
    for (int i = first; i < end; ++i) {
        const std::uint32_t top = (crc >> (width - 1)) & 1u;
        crc = (crc << 1) & mask;
        if (top != static_cast<std::uint32_t>(bitAt(w, i)))
            crc ^= polynomial & mask;
    }
    return crc;
}

/// A mono SBR decoder at 24/48 kHz and its payload holder.
struct Decoder {
    SbrDecoder* sbr = nullptr;
    SbrBitstreamHolder* holder = SbrDecoder_CreateBitstreamHolder();
    std::vector<std::int16_t> pcm = std::vector<std::int16_t>(4 * kFrameLength, 0);

    Decoder(int type, bool delay, int coreRate = kCoreRate)
    {
        const std::uint8_t mono[7] = {0, 255, 255, 255, 255, 255, 255};
        EXPECT_EQ(SbrDecoder_Open(&sbr), kSbrOk);
        EXPECT_EQ(SbrDecoder_InitElement(sbr, static_cast<std::uint32_t>(coreRate), 0, kFrameLength, 0, type, nullptr,
                                         mono, 0),
                  kSbrOk);
        SbrDecoder_SetParam(sbr, kSbrParamDelayPayload, delay ? 1 : 0);
    }
    ~Decoder()
    {
        SbrDecoder_Close(&sbr);
        SbrDecoder_FreeBitstreamHolder(&holder);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    /// One frame with the payload w (none when null); the result of SbrDecoder_Apply.
    int frame(const test::BitWriter* w, int crcPresent, int type, int* channels = nullptr)
    {
        SbrDecoder_ResetBitstreamHolder(holder);
        if (w != nullptr) {
            KsvBitReader reader;
            KsvTools_BitReaderInit(&reader, w->bytes().data(), kKsvLinearBufferSize, w->bits(), kKsvBitRead);
            int bits = w->bits();
            EXPECT_EQ(SbrDecoder_StorePayload(holder, &reader, &bits, crcPresent, 0, 0, type), kSbrOk);
        }
        int outChannels = 1;
        int rate = 0;
        int ps = 0;
        const int result = SbrDecoder_Apply(sbr, holder, pcm.data(), &outChannels, &rate, nullptr, 1, 1, &ps);
        if (channels != nullptr)
            *channels = outChannels;
        return result;
    }
    const SbrHeaderData& header() const { return sbr->element->header; }
};

// A frame that brings a new header fails the call only when its frame data cannot be parsed; a CRC-8
// mismatch or a payload with 8 or more bits left over makes it unusable, and the element waits for the
// next frame without an error.
TEST(SbrElementDecoding, OnlyAParseFailureOfTheHeaderFrameIsAnError)
{
    struct Case {
        const char* name;
        int type;
        FrameShape shape;
        bool crc8;
        bool badCrc8;
        int result;
        int status;
    };
    const Case cases[] = {
        {"good frame", 5, {}, false, false, kSbrOk, kHeaderRunning},
        {"seven bits left", 5, {0, 7, false}, false, false, kSbrOk, kHeaderRunning},
        {"eight bits left", 5, {0, 8, false}, false, false, kSbrOk, kHeaderChanged},
        {"eight FIXFIX envelopes", 5, {3, 0, false}, false, false, kSbrPayloadError, kHeaderChanged},
        {"error-resilient, CRC-8 right", 143, {0, 12, true}, true, false, kSbrOk, kHeaderRunning},
        {"error-resilient, CRC-8 wrong", 143, {0, 12, true}, true, true, kSbrOk, kHeaderChanged},
    };
    for (const Case& c : cases) {
        const SbrHeaderData tables = defaultTables(c.type);
        test::BitWriter body;
        putHeaderAndFrame(body, tables, c.shape);
        test::BitWriter w;
        if (c.crc8) {
            // The CRC-8 covers the header flag, the header and the frame data, not the bits left over.
            const std::uint32_t crc = referenceCrc(body, 0, body.bits() - c.shape.paddingBits, 0x1D, 8, 0xFF) ^ 0xFF;
            w.put(c.badCrc8 ? crc ^ 0x10 : crc, 8);
        }
        for (int i = 0; i < body.bits(); ++i)
            w.putBit(static_cast<std::uint32_t>(bitAt(body, i)));
        Decoder d(c.type, false);
        int channels = 0;
        EXPECT_EQ(d.frame(&w, c.crc8 ? 1 : 0, c.type, &channels), c.result) << c.name;
        EXPECT_EQ(d.header().status, c.status) << c.name;
        EXPECT_EQ(d.header().frameError, c.status != kHeaderRunning) << c.name;
        EXPECT_EQ(channels, 2) << c.name;
        if (c.result != kSbrOk)
            continue;
        // A frame without payload: running goes on concealed, a changed header waits for a good frame.
        EXPECT_EQ(d.frame(nullptr, 0, c.type), kSbrOk) << c.name;
        EXPECT_EQ(d.header().status, c.status) << c.name;
    }
}

// In delayed-payload mode a payload is decoded with the next frame, and its CRC flag travels with it:
// the next frame's own flag (here clear) must not decide how the stored payload is read.
TEST(SbrElementDecoding, DelayedPayloadIsDecodedOneFrameLateWithItsOwnCrcFlag)
{
    const SbrHeaderData tables = defaultTables(5);
    test::BitWriter body;
    putHeaderAndFrame(body, tables, {});
    test::BitWriter w;
    w.put(referenceCrc(body, 0, body.bits(), 0x233, 10, 0), 10);
    for (int i = 0; i < body.bits(); ++i)
        w.putBit(static_cast<std::uint32_t>(bitAt(body, i)));

    Decoder d(5, true);
    EXPECT_EQ(d.frame(&w, 1, 5), kSbrOk);
    EXPECT_EQ(d.header().status, kHeaderWaiting); // the first frame decodes no SBR data
    EXPECT_EQ(d.frame(nullptr, 0, 5), kSbrOk);
    EXPECT_EQ(d.header().status, kHeaderRunning);
    EXPECT_FALSE(d.header().frameError);
    // The empty frame's turn: concealed.
    EXPECT_EQ(d.frame(nullptr, 0, 5), kSbrOk);
    EXPECT_TRUE(d.header().frameError);

    // The same payload with a damaged CRC is refused one frame late.
    test::BitWriter bad;
    bad.put(referenceCrc(body, 0, body.bits(), 0x233, 10, 0) ^ 1, 10);
    for (int i = 0; i < body.bits(); ++i)
        bad.putBit(static_cast<std::uint32_t>(bitAt(body, i)));
    Decoder e(5, true);
    e.frame(&bad, 1, 5);
    EXPECT_EQ(e.frame(nullptr, 0, 5), kSbrOk);
    EXPECT_EQ(e.header().status, kHeaderWaiting);
}

// After a reset that sends a running element back to waiting for a header, the frames decode without
// SBR at the old crossover: the core's bands above it sound again as they do without any header (and
// the frame in which SBR stops gives no burst), instead of being cut there.
TEST(SbrElementDecoding, AfterAResetTheCoreSoundsAboveTheOldCrossover)
{
    const SbrHeaderData tables = defaultTables(5);
    test::BitWriter headerFrame;
    putHeaderAndFrame(headerFrame, tables, {});
    test::BitWriter frameOnly;
    frameOnly.put(0, 1); // no header
    putSingleFrame(frameOnly, tables, {});
    // A core tone in the middle of the bands between the crossover and 32.
    const double hz = (tables.lowSubband + 32) / 2.0 * kCoreRate / 64.0;
    ASSERT_LT(tables.lowSubband, 28);
    const auto tone = [&](int n) { return 4000.0 * std::sin(2 * std::numbers::pi * hz * n / kCoreRate); };
    Decoder reset(5, false), plain(5, false);
    std::vector<double> outReset, outPlain;
    for (int f = 0; f < 12; ++f) {
        for (Decoder* d : {&reset, &plain}) {
            for (int n = 0; n < kFrameLength; ++n)
                d->pcm[n] = static_cast<std::int16_t>(std::lround(tone(f * kFrameLength + n)));
        }
        if (f == 4)
            SbrDecoder_ResetElements(reset.sbr);
        EXPECT_EQ(reset.frame(f < 4 ? &headerFrame : &frameOnly, 0, 5), kSbrOk);
        EXPECT_EQ(reset.header().status, f < 4 ? kHeaderRunning : kHeaderWaiting) << f;
        EXPECT_EQ(plain.frame(nullptr, 0, 5), kSbrOk);
        for (int n = 0; n < 2 * kFrameLength; ++n) {
            outReset.push_back(reset.pcm[2 * n]);
            outPlain.push_back(plain.pcm[2 * n]);
        }
    }
    double loudest = 0;
    for (int n = 4 * 2 * kFrameLength; n < 5 * 2 * kFrameLength; ++n)
        loudest = std::max(loudest, std::abs(outReset[n]));
    EXPECT_LT(loudest, 8000.0);
    double signal = 0, error = 0;
    for (std::size_t n = 6 * 2 * kFrameLength; n < outPlain.size(); ++n) {
        signal += outPlain[n] * outPlain[n];
        error += (outReset[n] - outPlain[n]) * (outReset[n] - outPlain[n]);
    }
    EXPECT_GT(signal, 1e6 * static_cast<double>(outPlain.size() - 6 * 2 * kFrameLength));
    EXPECT_GT(10 * std::log10(signal / std::max(error, 1.0)), 40.0);
}

// A core rate whose SBR rate has no start channels (9600 Hz: 19200) keeps the element on the defaults,
// whose tables fail too: each frame that brings them in (the first, and every refused header) reports it,
// a frame without a payload waits quietly, and no header ever runs.
TEST(SbrElementDecoding, ARateWithoutBandTablesStaysOnTheDefaultsAndSaysSo)
{
    const SbrHeaderData tables = defaultTables(5);
    test::BitWriter w;
    putHeaderAndFrame(w, tables, {});
    Decoder d(5, false, 9600);
    for (const bool payload : {true, false, true}) {
        EXPECT_EQ(d.frame(payload ? &w : nullptr, 0, 5), payload ? kSbrUnsupported : kSbrOk);
        EXPECT_EQ(d.header().status, kHeaderWaiting);
    }
    // At a rate with tables the defaults come in without an error.
    Decoder fine(5, false);
    EXPECT_EQ(fine.frame(&w, 0, 5), kSbrOk);
    EXPECT_EQ(fine.header().status, kHeaderRunning);
}

// While the defaults wait for a header, a usable payload without one leaves the error state as it was; a
// missing payload sets it, and a frame with a header decodes.
TEST(SbrElementDecoding, AUsableFrameWithoutAHeaderLeavesTheErrorStateWhileWaiting)
{
    const SbrHeaderData tables = defaultTables(5);
    test::BitWriter noHeader;
    noHeader.put(0, 1); // bs_header_flag
    putSingleFrame(noHeader, tables, {});
    test::BitWriter withHeader;
    putHeaderAndFrame(withHeader, tables, {});
    struct Step {
        const test::BitWriter* payload;
        int status;
        bool frameError;
    };
    Decoder d(5, false);
    for (const Step& step : {Step{&noHeader, kHeaderWaiting, false}, Step{&noHeader, kHeaderWaiting, false},
                             Step{nullptr, kHeaderWaiting, true}, Step{&noHeader, kHeaderWaiting, true},
                             Step{&withHeader, kHeaderRunning, false}}) {
        EXPECT_EQ(d.frame(step.payload, 0, 5), kSbrOk);
        EXPECT_EQ(d.header().status, step.status);
        EXPECT_EQ(d.header().frameError, step.frameError);
    }
}

// Object types 20, 143 and 146 carry four more reserved bits after bs_data_extra and one more bit in
// every single channel element; the other types do not.
TEST(SbrFrameData, ExtraBitsOfSomeObjectTypesAreSkipped)
{
    for (const int type : {2, 5, 29, 20, 143, 146}) {
        for (const bool extra : {false, true}) {
            const SbrHeaderData h = [&] {
                SbrHeaderData t = defaultTables(type);
                t.status = kHeaderChanged;
                return t;
            }();
            EXPECT_EQ(h.extraBits, type == 20 || type == 143 || type == 146) << type;
            test::BitWriter w;
            putSingleFrame(w, h, {0, 0, extra});
            SbrHeaderData parsed = h;
            SbrFrameData frame;
            KsvBitReader reader;
            KsvTools_BitReaderInit(&reader, w.bytes().data(), kKsvLinearBufferSize, w.bits(), kKsvBitRead);
            EXPECT_EQ(SbrFrame_ParseSingle(&parsed, &frame, &reader, nullptr), 1) << type << extra;
            EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), 0) << type << extra;
            EXPECT_EQ(frame.iEnvelope[0], 20) << type << extra;
            EXPECT_EQ(frame.noiseLevel[0], 10) << type << extra;
        }
    }
}

struct HeaderFields {
    int ampRes = 1, start = 5, stop = 0, xover = 0;
    bool extra1 = false;
    int freqScale = 2, alterScale = 1, noiseBands = 2;
    bool extra2 = false;
    int limiterBands = 2, limiterGains = 2, interpol = 1, smoothing = 1;
};

void putHeader(test::BitWriter& w, const HeaderFields& f)
{
    w.put(static_cast<std::uint32_t>(f.ampRes), 1);
    w.put(static_cast<std::uint32_t>(f.start), 4);
    w.put(static_cast<std::uint32_t>(f.stop), 4);
    w.put(static_cast<std::uint32_t>(f.xover), 3);
    w.put(0, 2);
    w.put(f.extra1 ? 1 : 0, 1);
    w.put(f.extra2 ? 1 : 0, 1);
    if (f.extra1) {
        w.put(static_cast<std::uint32_t>(f.freqScale), 2);
        w.put(static_cast<std::uint32_t>(f.alterScale), 1);
        w.put(static_cast<std::uint32_t>(f.noiseBands), 2);
    }
    if (f.extra2) {
        w.put(static_cast<std::uint32_t>(f.limiterBands), 2);
        w.put(static_cast<std::uint32_t>(f.limiterGains), 2);
        w.put(static_cast<std::uint32_t>(f.interpol), 1);
        w.put(static_cast<std::uint32_t>(f.smoothing), 1);
    }
}

// A running header is rebuilt only when a field of the band tables changes; a header that is not
// running yet always is. Fields without their extra flag fall back to their defaults.
TEST(SbrHeader, OnlyBandTableFieldsRebuildARunningHeader)
{
    HeaderFields base;
    base.extra1 = true;
    base.freqScale = 1;
    base.extra2 = true;
    base.limiterGains = 0;
    struct Case {
        const char* name;
        HeaderFields fields;
        int rebuild;
    };
    std::vector<Case> cases = {{"same", base, 0}};
    auto with = [&](const char* name, auto change, int rebuild) {
        HeaderFields f = base;
        change(f);
        cases.push_back({name, f, rebuild});
    };
    with(
        "limiter gains", [](HeaderFields& f) { f.limiterGains = 3; }, 0);
    with(
        "amplitude resolution", [](HeaderFields& f) { f.ampRes = 0; }, 0);
    with(
        "no limiter extras", [](HeaderFields& f) { f.extra2 = false; }, 0);
    with(
        "start band", [](HeaderFields& f) { f.start = 6; }, 1);
    with(
        "noise bands", [](HeaderFields& f) { f.noiseBands = 3; }, 1);
    with(
        "crossover", [](HeaderFields& f) { f.xover = 1; }, 1);
    with(
        "no scale extras", [](HeaderFields& f) { f.extra1 = false; }, 1); // freqScale back to 2
    for (const Case& c : cases) {
        for (const int status : {kHeaderRunning, kHeaderChanged}) {
            SbrHeaderData h = defaultTables(5);
            test::BitWriter first;
            putHeader(first, base);
            KsvBitReader reader;
            KsvTools_BitReaderInit(&reader, first.bytes().data(), kKsvLinearBufferSize, first.bits(), kKsvBitRead);
            SbrHeader_Parse(&h, &reader, 0);
            h.status = status;
            test::BitWriter w;
            putHeader(w, c.fields);
            KsvTools_BitReaderInit(&reader, w.bytes().data(), kKsvLinearBufferSize, w.bits(), kKsvBitRead);
            EXPECT_EQ(SbrHeader_Parse(&h, &reader, 1), status == kHeaderRunning ? c.rebuild : 1) << c.name;
            EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), 0) << c.name;
            EXPECT_EQ(h.headerChannels, 2) << c.name;
            EXPECT_EQ(h.freqScale, c.fields.extra1 ? c.fields.freqScale : 2) << c.name;
            EXPECT_EQ(h.limiterGains, c.fields.extra2 ? c.fields.limiterGains : 2) << c.name;
        }
    }
}

// Extension data are skipped by their size (15 escapes to 15 + an 8-bit count of bytes); a size beyond the
// payload marks the frame as bad and skips what there is.
TEST(SbrFrameData, ExtendedDataAreSkippedByTheirSize)
{
    struct Case {
        int size;
        int escape;
        int present;
        bool frameError;
    };
    const Case cases[] = {{3, -1, 24, false}, {15, 0, 120, false}, {15, 2, 136, false}, {4, -1, 20, true}};
    for (const Case& c : cases) {
        test::BitWriter w;
        w.put(1, 1);
        w.put(static_cast<std::uint32_t>(c.size), 4);
        if (c.escape >= 0)
            w.put(static_cast<std::uint32_t>(c.escape), 8);
        for (int i = 0; i < c.present; ++i)
            w.putBit(static_cast<std::uint32_t>(i % 3 == 1 ? 1 : 0)); // extension id 1 and its bits
        w.put(0x5, 3);                                                // what follows the extensions
        SbrHeaderData h = defaultTables(5);
        KsvBitReader reader;
        KsvTools_BitReaderInit(&reader, w.bytes().data(), kKsvLinearBufferSize, w.bits(), kKsvBitRead);
        EXPECT_EQ(SbrFrame_ParseExtendedData(&h, &reader, nullptr), 1) << c.size;
        EXPECT_EQ(h.frameError, c.frameError) << c.size;
        if (!c.frameError)
            EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 3), 0x5u) << c.size;
        else
            EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), 0) << c.size;
    }
}

// The first parametric-stereo extension of a frame is parsed; a later one only once a parametric-stereo
// header has come (otherwise its bits are skipped by the extension's size).
TEST(SbrFrameData, ALaterStereoExtensionNeedsAHeader)
{
    for (const bool header : {true, false}) {
        PsDecoder* ps = nullptr;
        ASSERT_EQ(PsDecoder_Init(&ps, kFrameLength), 0);
        test::BitWriter w;
        w.put(1, 1);
        w.put(4, 4); // 32 bits
        w.put(2, 2); // parametric stereo
        if (header)
            w.put(0b1000, 4); // header: no IID, no ICC, no extension
        else
            w.put(0, 1);
        w.put(1, 1); // variable borders
        w.put(0, 2); // one envelope
        w.put(6, 5); // border 7
        w.put(2, 2);
        w.put(0, 1);
        w.put(1, 1);
        w.put(0, 2);
        w.put(12, 5); // border 13
        w.put(0, 32 - 2 - (header ? 12 : 9) - 2 - 9);
        w.put(0x5, 3);
        SbrHeaderData h = defaultTables(5);
        KsvBitReader reader;
        KsvTools_BitReaderInit(&reader, w.bytes().data(), kKsvLinearBufferSize, w.bits(), kKsvBitRead);
        EXPECT_EQ(SbrFrame_ParseExtendedData(&h, &reader, ps), 1) << header;
        EXPECT_EQ(KsvTools_BitReaderReadBits(&reader, 3), 0x5u) << header;
        EXPECT_EQ(ps->borders[1], header ? 13 : 7) << header;
        PsDecoder_Free(&ps);
    }
}

// The 10-bit CRC taken in 16-bit words and a tail equals the bitwise CRC for every length around the
// word boundaries.
TEST(SbrCrc, WordsAndTailGiveTheBitwiseCrc)
{
    std::mt19937 random(7);
    test::BitWriter w;
    for (int i = 0; i < 80; ++i)
        w.putBit(random() & 1u);
    for (int n = 0; n <= 80; ++n) {
        KsvBitReader reader;
        KsvTools_BitReaderInit(&reader, w.bytes().data(), kKsvLinearBufferSize, w.bits(), kKsvBitRead);
        EXPECT_EQ(SbrCrc_Compute(&reader, n), referenceCrc(w, 0, n, 0x233, 10, 0)) << n;
        EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), 80 - n) << n;
    }
    struct Division {
        int value, divisor, quotient, remainder;
    };
    for (const Division& c : {Division{0, 16, 0, 0}, Division{15, 16, 0, 15}, Division{16, 16, 1, 0},
                              Division{4085, 16, 255, 5}, Division{0x7FFFFFFF, 1, 0x7FFFFFFF, 0}}) {
        int remainder = -1;
        EXPECT_EQ(SbrCrc_Divide(c.value, c.divisor, &remainder), c.quotient) << c.value;
        EXPECT_EQ(remainder, c.remainder) << c.value;
    }
}

TEST(SbrFrequencyTables, SortAndNoiseBandHelpers)
{
    std::mt19937 random(3);
    for (int n = 0; n <= 50; ++n) {
        std::vector<int> values(static_cast<std::size_t>(n));
        for (int& v : values)
            v = static_cast<int>(random() % 12) - 2;
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        SbrFreq_SortBytes(values.data(), n);
        EXPECT_EQ(values, expected) << n;
    }
    // Noise bands split the low-resolution bands as evenly as integer division does.
    std::uint8_t tableLo[25];
    for (int i = 0; i < 25; ++i)
        tableLo[i] = static_cast<std::uint8_t>(10 + 2 * i);
    for (int numLow = 1; numLow <= 24; ++numLow) {
        for (int numNoise = 1; numNoise <= std::min(numLow, 5); ++numNoise) {
            std::uint8_t noise[6]{};
            SbrFreq_NoiseTable(noise, numNoise, tableLo, numLow);
            int index = 0;
            EXPECT_EQ(noise[0], tableLo[0]);
            for (int k = 1; k <= numNoise; ++k) {
                index += (numLow - index) / (numNoise + 1 - k);
                EXPECT_EQ(noise[k], tableLo[index]) << numLow << " " << numNoise << " " << k;
            }
            EXPECT_EQ(noise[numNoise], tableLo[numLow]);
        }
    }
    // The second region's widths take from the last what the first needs to be at least the first
    // region's largest width, as far as half the spread allows.
    int widths[4] = {1, 2, 3, 7};
    SbrFreq_AdjustWidths(3, 4, widths);
    EXPECT_EQ(std::vector<int>(widths, widths + 4), (std::vector<int>{2, 3, 3, 5}));
    int wide[3] = {4, 4, 5};
    SbrFreq_AdjustWidths(3, 3, wide);
    EXPECT_EQ(std::vector<int>(wide, wide + 3), (std::vector<int>{4, 4, 5}));
}

// The handle holds the two shared memory sections from open to close.
TEST(SbrInterface, TheHandleHoldsTheSharedSections)
{
    const int before0 = KsvTools_GetSectionEntry(0).referenceCount;
    const int before1 = KsvTools_GetSectionEntry(1).referenceCount;
    SbrDecoder* sbr = nullptr;
    ASSERT_EQ(SbrDecoder_Open(&sbr), kSbrOk);
    EXPECT_EQ(KsvTools_GetSectionEntry(0).referenceCount, before0 + 1);
    EXPECT_EQ(KsvTools_GetSectionEntry(1).referenceCount, before1 + 1);
    EXPECT_EQ(KsvTools_GetSectionEntry(0).size, 8192u);
    EXPECT_NE(sbr->section0Buffer, nullptr);
    // Row pointers laid over a block at a fixed stride.
    auto* words = static_cast<std::int32_t*>(sbr->section1Buffer);
    std::int32_t* rows[4]{};
    SbrDecoder_SetRowPointers(rows, words, 4, 130);
    EXPECT_EQ(rows[0], words);
    EXPECT_EQ(rows[3], words + 390);
    SbrDecoder_Close(&sbr);
    EXPECT_EQ(KsvTools_GetSectionEntry(0).referenceCount, before0);
    EXPECT_EQ(KsvTools_GetSectionEntry(1).referenceCount, before1);
}

} // namespace
