#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "codec/aac/aac_decoder.h"
#include "dabplus_units.h"
#include "support/files.h"

namespace {

constexpr std::uint8_t kMono32k[] = {0x12, 0x8C};   // AAC-LC, 32 kHz, 1 channel, 960 samples
constexpr std::uint8_t kStereo48k[] = {0x11, 0x94}; // AAC-LC, 48 kHz, 2 channels, 960 samples

/// Writes bits most significant first.
class BitWriter {
public:
    BitWriter& put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (count_ % 8 == 0)
                bytes_.push_back(0);
            bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << (7 - count_ % 8));
            ++count_;
        }
        return *this;
    }
    BitWriter& align()
    {
        while (count_ % 8 != 0)
            put(0, 1);
        return *this;
    }
    /// A single channel element of one long window without spectral data.
    BitWriter& silentSingleChannel()
    {
        return put(0, 3).put(0, 4).put(100, 8).put(0, 1).put(0, 2).put(0, 1).put(0, 6).put(0, 1).put(0, 3);
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int count_ = 0;
};

class Decoder {
public:
    explicit Decoder(const std::uint8_t* config, std::uint32_t length) : decoder_(AacDecoder_Open(0))
    {
        EXPECT_EQ(AacDecoder_ConfigRaw(decoder_, config, length), 0);
    }
    ~Decoder() { AacDecoder_Close(decoder_); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int decode(const std::vector<std::uint8_t>& unit, int flags = 0)
    {
        int valid = static_cast<int>(unit.size());
        AacDecoder_Fill(decoder_, unit.data(), static_cast<std::uint32_t>(unit.size()), &valid);
        return AacDecoder_DecodeFrame(decoder_, pcm.data(), flags);
    }
    const AacStreamInfo& info() const { return *AacDecoder_GetStreamInfo(decoder_); }
    AacDecoder* handle() { return decoder_; }

    std::vector<std::int16_t> pcm = std::vector<std::int16_t>(2 * 1920);

private:
    AacDecoder* decoder_;
};

/// A single channel element whose one band is coded as four zeros (codebook 1, codeword "0") at the global
/// gain, with one pulse of height 1 on the given line.
std::vector<std::uint8_t> pulseInBandZero(int line)
{
    return BitWriter()
        .put(0, 3)   // single channel element
        .put(0, 4)   // tag
        .put(100, 8) // global gain
        .put(0, 4)   // reserved bit, only long, sine window
        .put(1, 6)   // max_sfb
        .put(0, 1)   // no prediction
        .put(1, 4)   // section: codebook 1
        .put(1, 5)   // of one band
        .put(0, 1)   // scale factor difference 0
        .put(1, 1)   // pulse data present
        .put(0, 2)   // one pulse
        .put(0, 6)   // from band 0
        .put(static_cast<std::uint32_t>(line), 5)
        .put(1, 4) // amplitude
        .put(0, 1) // no TNS
        .put(0, 1) // no gain control
        .put(0, 1) // the quadruple (0, 0, 0, 0)
        .put(7, 3) // end
        .align()
        .bytes();
}

TEST(AacErrors, MalformedAccessUnitsReportTheirFaultAndAreConcealed)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> unit;
        int status;
    };
    const Case cases[] = {
        {"silent frame", BitWriter().silentSingleChannel().put(7, 3).align().bytes(), 0},
        // Five empty fill elements end the element on a byte boundary, without an end element.
        {"no end element",
         BitWriter().silentSingleChannel().put(0x60, 7).put(0x60, 7).put(0x60, 7).put(0x60, 7).put(0x60, 7).bytes(),
         0x4002},
        {"a second single channel element", BitWriter().silentSingleChannel().align().bytes(), 0x4004},
        {"bits after the end element", BitWriter().silentSingleChannel().put(7, 3).align().put(0xFF, 8).bytes(),
         0x4002},
        {"pair element in a mono stream", BitWriter().put(1, 3).put(0, 4).put(0, 1).put(0, 8).put(7, 3).align().bytes(),
         0x4004},
        {"coupling element", BitWriter().put(2, 3).put(0, 16).align().bytes(), 0x4008},
        {"low-frequency element", BitWriter().put(3, 3).put(0, 16).align().bytes(), 0x4009},
        // Fill data (type 1) with a byte other than 0xA5: reported, the frame is still decoded.
        {"fill data not 0xA5",
         BitWriter()
             .silentSingleChannel()
             .put(6, 3)
             .put(3, 4)
             .put(1, 4)
             .put(0, 4)
             .put(0xA5, 8)
             .put(0x11, 8)
             .put(7, 3)
             .align()
             .bytes(),
         0x4002},
        {"reserved codebook 12",
         BitWriter()
             .put(0, 3)
             .put(0, 4)
             .put(100, 8)
             .put(0, 4)
             .put(1, 6)
             .put(0, 1)
             .put(12, 4)
             .put(1, 5)
             .put(0, 16)
             .align()
             .bytes(),
         0x4006},
        {"max_sfb above the band count",
         BitWriter().put(0, 3).put(0, 4).put(100, 8).put(0, 4).put(50, 6).put(0, 16).align().bytes(), 0x4002},
        {"prediction data",
         BitWriter().put(0, 3).put(0, 4).put(100, 8).put(0, 4).put(0, 6).put(1, 1).put(0, 16).align().bytes(), 0x4007},
        {"empty section lengths until the unit runs out",
         BitWriter().put(0, 3).put(0, 4).put(100, 8).put(0, 4).put(10, 6).put(0, 1).put(0, 9).align().bytes(), 0x4002},
        {"too short", std::vector<std::uint8_t>{}, 0x1002},
        // Band 0 (lines 0 to 3) coded with codebook 1 as four zeros, max_sfb 1, one pulse on line 3 or 4.
        {"a pulse inside max_sfb", pulseInBandZero(3), 0},
        {"a pulse beyond max_sfb", pulseInBandZero(4), 0x4004},
    };
    for (const auto& c : cases) {
        Decoder decoder(kMono32k, 2);
        EXPECT_EQ(decoder.decode(c.unit), c.status) << c.what;
        EXPECT_LE(decoder.info().numChannels, 1) << c.what;
    }
}

TEST(AacErrors, ErrorResilientConfigurationsReadTheirElementOrder)
{
    // ER AAC-LC (object type 20), 32 kHz, mono, 960 samples, epConfig 0: elements come from the
    // configuration, side information before spectra.
    const std::vector<std::uint8_t> config = BitWriter()
                                                 .put(20, 5)
                                                 .put(5, 4)
                                                 .put(1, 4)
                                                 .put(1, 1)
                                                 .put(0, 1)
                                                 .put(1, 1)
                                                 .put(0, 3)
                                                 .put(0, 4)
                                                 .put(0, 2)
                                                 .align()
                                                 .bytes();
    Decoder decoder(config.data(), static_cast<std::uint32_t>(config.size()));
    const auto silent =
        BitWriter().put(0, 1).put(0, 2).put(0, 1).put(0, 6).put(0, 1).put(0, 1).put(100, 8).align().bytes();
    EXPECT_EQ(decoder.decode(silent), 0);
    EXPECT_EQ(decoder.info().numChannels, 1);
    // The gain-control flag set in the error-resilient order.
    const auto gain =
        BitWriter().put(0, 1).put(0, 2).put(0, 1).put(0, 6).put(0, 1).put(1, 1).put(100, 8).align().bytes();
    EXPECT_EQ(decoder.decode(gain), 0x4007);
}

TEST(AacErrors, DataStreamElementsReachTheAncillaryBuffer)
{
    Decoder decoder(kMono32k, 2);
    std::vector<std::uint8_t> ancillary(1024);
    ASSERT_EQ(AacDecoder_SetAncillaryBuffer(decoder.handle(), ancillary.data(), 1024), 0);
    BitWriter w;
    w.silentSingleChannel();
    // A data stream element with the count 255 + 10 = 265 bytes, then one of 3 bytes.
    w.put(4, 3).put(0, 4).put(0, 1).put(255, 8).put(10, 8);
    for (int i = 0; i < 265; ++i)
        w.put(static_cast<std::uint32_t>(i & 0xFF), 8);
    w.put(4, 3).put(1, 4).put(0, 1).put(3, 8).put(0xAB, 8).put(0xCD, 8).put(0xEF, 8);
    w.put(7, 3).align();
    EXPECT_EQ(decoder.decode(w.bytes()), 0);
    std::uint8_t* data = nullptr;
    int length = 0;
    AacDecoder_GetAncillaryElement(decoder.handle(), 0, &data, &length);
    ASSERT_EQ(length, 265);
    EXPECT_EQ(data[264], 264 & 0xFF);
    AacDecoder_GetAncillaryElement(decoder.handle(), 1, &data, &length);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(data[2], 0xEF);
    AacDecoder_GetAncillaryElement(decoder.handle(), 7, &data, &length);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
}

TEST(AacErrors, ConfigurationsAreCheckedAndRefusedCleanly)
{
    struct Case {
        std::vector<std::uint8_t> config;
        int status;
    };
    const Case cases[] = {
        {{0x11, 0x90}, 0x2003}, // frame length 1024
        {{0x11, 0x9C}, 0x2003}, // channel configuration 3 (refused inside with 0x2007)
        {{0x09, 0x94}, 0x2003}, // object type 1 (AAC main)
        {{0x11, 0x94}, 0},      {{0x12, 0x8C}, 0},
    };
    for (const auto& c : cases) {
        AacDecoder* decoder = AacDecoder_Open(0);
        EXPECT_EQ(AacDecoder_ConfigRaw(decoder, c.config.data(), 2), c.status);
        AacDecoder_Close(decoder);
    }
    AacDecoder* decoder = AacDecoder_Open(0);
    std::vector<std::int16_t> pcm(3840, 123);
    // Never configured: a concealed call returns 0 and leaves the buffer alone.
    EXPECT_EQ(AacDecoder_DecodeFrame(decoder, pcm.data(), 1), 0);
    EXPECT_EQ(pcm[0], 123);
    EXPECT_EQ(AacDecoder_SetParam(decoder, 3, 1), 0x200A);
    EXPECT_EQ(AacDecoder_SetParam(decoder, 20, 0), 0x200A);
    EXPECT_EQ(AacDecoder_SetParam(nullptr, 0, 1), 0x2001);
    AacDecoder_Close(decoder);
}

/// Largest magnitude of a run of interleaved samples.
int peak(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t to)
{
    int p = 0;
    for (std::size_t i = from; i < to && i < pcm.size(); ++i)
        p = std::max(p, std::abs(static_cast<int>(pcm[i])));
    return p;
}

TEST(AacErrors, LostAndCorruptAccessUnitsAreConcealedWithoutABurst)
{
    const auto stream = test::readDabPlusStream("dabplus-lc-48k-stereo-128", 128);
    Decoder decoder(stream.config.data(), 2);
    std::vector<std::int16_t> all;
    std::mt19937 random(5);
    for (std::size_t u = 0; u < stream.accessUnits.size(); ++u) {
        auto unit = stream.accessUnits[u];
        int flags = 0;
        if (u >= 100 && u < 101)
            flags = 1; // lost
        if (u >= 120 && u < 128) {
            for (auto& b : unit)
                b = static_cast<std::uint8_t>(random()); // corrupt, with intact length
        }
        decoder.decode(unit, flags);
        all.insert(all.end(), decoder.pcm.begin(), decoder.pcm.begin() + 1920);
    }
    const auto reference = test::referencePcm("dabplus-lc-48k-stereo-128");
    // Our output is one frame late. Around each loss the level never exceeds the reference's nearby peak.
    const std::size_t frame = 1920;
    for (const std::size_t lost : {std::size_t{100}, std::size_t{120}}) {
        const int around = peak(reference, (lost - 4) * frame, (lost + 12) * frame);
        EXPECT_LE(peak(all, lost * frame, (lost + 12) * frame), around + around / 4) << lost;
    }
    // Long after the losses the output is the reference again.
    double signal = 0, noise = 0;
    for (std::size_t i = 150 * frame; i < 230 * frame; ++i) {
        const double r = reference[i - frame], d = all[i] - r;
        signal += r * r;
        noise += d * d;
    }
    EXPECT_GT(10 * std::log10(signal / noise), 60.0);
}

TEST(AacErrors, AConfigurationChangeMidStreamIsFollowed)
{
    const auto stereo = test::readDabPlusStream("dabplus-lc-48k-stereo-128", 128);
    const auto mono = test::readDabPlusStream("dabplus-lc-32k-mono-64", 64);
    Decoder decoder(stereo.config.data(), 2);
    for (int u = 0; u < 20; ++u)
        EXPECT_EQ(decoder.decode(stereo.accessUnits[u]), 0);
    EXPECT_EQ(decoder.info().numChannels, 2);
    ASSERT_EQ(AacDecoder_ConfigRaw(decoder.handle(), mono.config.data(), 2), 0);
    std::vector<std::int16_t> out;
    for (std::size_t u = 0; u < mono.accessUnits.size(); ++u) {
        EXPECT_EQ(decoder.decode(mono.accessUnits[u]), 0);
        EXPECT_EQ(decoder.info().numChannels, 1);
        EXPECT_EQ(decoder.info().sampleRate, 32000);
        if (u > 0)
            out.insert(out.end(), decoder.pcm.begin(), decoder.pcm.begin() + 960);
    }
    const auto reference = test::referencePcm("dabplus-lc-32k-mono-64");
    double signal = 0, noise = 0;
    for (std::size_t i = 32000; i < out.size(); ++i) {
        const double r = reference[i], d = out[i] - r;
        signal += r * r;
        noise += d * d;
    }
    EXPECT_GT(10 * std::log10(signal / noise), 60.0);
    // And back to two channels.
    ASSERT_EQ(AacDecoder_ConfigRaw(decoder.handle(), stereo.config.data(), 2), 0);
    for (int u = 0; u < 5; ++u)
        EXPECT_EQ(decoder.decode(stereo.accessUnits[u]), 0);
    EXPECT_EQ(decoder.info().numChannels, 2);
}

TEST(AacErrors, RandomBytesNeverCrashOrHang)
{
    // AAC-LC, and ER AAC-LC (object type 20, epConfig 0) with section-data and spectral-data resilience,
    // whose spectra go through the codeword reordering.
    const auto resilient = [](int channels) {
        return BitWriter()
            .put(20, 5)
            .put(5, 4)
            .put(static_cast<std::uint32_t>(channels), 4)
            .put(1, 1)
            .put(0, 1)
            .put(1, 1)
            .put(0, 3)
            .put(0xA, 4)
            .put(0, 2)
            .align()
            .bytes();
    };
    std::vector<std::vector<std::uint8_t>> configs = {{kMono32k, kMono32k + 2}, {kStereo48k, kStereo48k + 2}};
    configs.push_back(resilient(1));
    configs.push_back(resilient(2));
    std::mt19937 random(11);
    for (const auto& config : configs) {
        Decoder decoder(config.data(), static_cast<std::uint32_t>(config.size()));
        for (int i = 0; i < 3000; ++i) {
            std::vector<std::uint8_t> unit(random() % 600);
            for (auto& b : unit)
                b = static_cast<std::uint8_t>(random());
            decoder.decode(unit);
            EXPECT_LE(decoder.info().numChannels, 2);
        }
    }
}

} // namespace

namespace {

double rmsDb(const std::vector<std::int16_t>& pcm)
{
    double sum = 0;
    for (const auto v : pcm)
        sum += static_cast<double>(v) * v;
    return 10 * std::log10(std::max(sum / static_cast<double>(pcm.size()), 1e-12));
}

TEST(AacErrors, ALongLossFadesOutMutesAndFadesBackIn)
{
    const auto stream = test::readDabPlusStream("dabplus-lc-32k-mono-64", 64);
    Decoder decoder(stream.config.data(), 2);
    std::vector<double> levels;
    for (std::size_t u = 0; u < 90; ++u) {
        const int flags = u >= 60 && u < 72 ? 1 : 0; // twelve frames lost
        decoder.decode(stream.accessUnits[u], flags);
        levels.push_back(rmsDb(std::vector<std::int16_t>(decoder.pcm.begin(), decoder.pcm.begin() + 960)));
    }
    // Output frame u is access unit u - 1. The first lost unit is repeated at -3 dB, each next one 3 dB lower.
    const double before = (levels[58] + levels[59] + levels[60]) / 3;
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(levels[61 + i], levels[60 + i] + 1.0) << i;
    EXPECT_LT(levels[65], before - 9.0);
    // Then muted (comfort noise far below the signal) until the fade-in after the release frames.
    for (std::size_t u = 67; u < 73; ++u)
        EXPECT_LT(levels[u], before - 30.0) << u;
    EXPECT_GT(levels[85], before - 10.0);
}

} // namespace
