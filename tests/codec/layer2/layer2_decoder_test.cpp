#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "frame_writer.h"
#include "layer2/layer2_decoder.h"

namespace {

using l2test::FrameSpec;

// Subband 0 only with 3 steps, every codeword 26 (values 2, 2, 2) and scale-factor index 6: the constant 1/3.
FrameSpec constantFrame()
{
    FrameSpec spec; // 48 kHz stereo 192 kbit/s: table A
    for (int ch = 0; ch < 2; ++ch) {
        spec.allocation[ch][0] = 1;
        spec.scfsi[ch][0] = 2;
        for (int part = 0; part < 3; ++part)
            spec.scaleFactor[ch][0][part] = 6;
        for (int i = 0; i < 36; ++i)
            spec.value[ch][0][i] = 2;
    }
    return spec;
}

FrameSpec silentFrame(const FrameSpec& like)
{
    FrameSpec spec;
    spec.id = like.id;
    spec.frequencyIndex = like.frequencyIndex;
    spec.bitRateIndex = like.bitRateIndex;
    spec.mode = like.mode;
    spec.modeExtension = like.modeExtension;
    return spec;
}

FrameSpec randomFrame(const FrameSpec& like, std::mt19937& random)
{
    FrameSpec spec = silentFrame(like);
    const int chs = l2test::channels(spec);
    for (int sb = 0; sb < l2test::sblimit(spec); ++sb) {
        for (int ch = 0; ch < (sb < l2test::bound(spec) ? chs : 1); ++ch) {
            int allocation;
            do
                allocation = std::uniform_int_distribution<int>(0, (1 << l2test::nbal(spec, sb)) - 1)(random);
            while (allocation != 0 && l2test::steps(spec, sb, allocation) == 0);
            spec.allocation[ch][sb] = allocation;
            if (sb >= l2test::bound(spec))
                spec.allocation[1][sb] = allocation;
            const int steps = l2test::steps(spec, sb, allocation);
            for (int i = 0; i < 36 && steps > 0; ++i)
                spec.value[ch][sb][i] = std::uniform_int_distribution<int>(0, steps - 1)(random);
        }
        for (int ch = 0; ch < chs; ++ch) {
            spec.scfsi[ch][sb] = std::uniform_int_distribution<int>(0, 3)(random);
            for (int part = 0; part < 3; ++part)
                spec.scaleFactor[ch][sb][part] = std::uniform_int_distribution<int>(18, 62)(random);
            const int* s = spec.scaleFactor[ch][sb];
            int* t = spec.scaleFactor[ch][sb];
            switch (spec.scfsi[ch][sb]) { // parts that share a transmitted value
            case 1:
                t[1] = s[0];
                break;
            case 2:
                t[1] = t[2] = s[0];
                break;
            case 3:
                t[2] = s[1];
                break;
            default:
                break;
            }
        }
    }
    // Leave room for the ancillary bytes: drop subbands from the top until the data fit.
    const std::size_t room = 8 * static_cast<std::size_t>(l2test::frameBytes(spec) - 8);
    for (int sb = l2test::sblimit(spec) - 1; sb >= 0 && l2test::dataBits(spec) > room; --sb)
        for (int ch = 0; ch < 2; ++ch)
            spec.allocation[ch][sb] = 0;
    return spec;
}

class Decoder {
public:
    explicit Decoder(int dab = 1) : decoder_(Layer2Decoder_Open(0, 0, dab, 1)) {}
    ~Decoder() { Layer2Decoder_Close(&decoder_); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Decodes one frame (or a concealed one for an empty span) into pcm.
    std::uint32_t decode(const std::uint8_t* bytes, int size, bool conceal = false)
    {
        if (!conceal) {
            int count = size;
            Layer2Decoder_Fill(decoder_, bytes, 2048, &count);
        }
        pcm.assign(6 * 1152, 0);
        int samples = 0;
        padBits = 0;
        std::uint8_t mps = 0;
        const std::uint32_t status = Layer2Decoder_DecodeFrame(decoder_, pcm.data(), static_cast<int>(pcm.size()),
                                                               &samples, pad, 200, &padBits, conceal ? 1 : 0, &mps);
        pcm.resize(static_cast<std::size_t>(samples));
        return status;
    }

    Layer2Decoder* get() { return decoder_; }
    std::vector<std::int16_t> pcm;
    std::uint8_t pad[200] = {};
    int padBits = 0;

private:
    Layer2Decoder* decoder_;
};

double rmsTail(const std::vector<std::int16_t>& pcm, int channels)
{
    double sum = 0;
    int count = 0;
    for (std::size_t i = static_cast<std::size_t>(700 * channels); i < pcm.size(); ++i, ++count)
        sum += static_cast<double>(pcm[i]) * pcm[i];
    return std::sqrt(sum / count);
}

TEST(Layer2Decoder, AConstantInSubbandZeroComesOutAtItsLevel)
{
    const std::vector<FrameSpec> frames(4, constantFrame());
    const std::vector<std::uint8_t> stream = l2test::writeStream(frames);
    const int size = l2test::frameBytes(frames[0]);
    Decoder decoder;
    std::vector<std::int16_t> all;
    for (int f = 0; f < 4; ++f) {
        const std::uint32_t status = decoder.decode(stream.data() + f * size, size);
        EXPECT_EQ(status, kLayer2Ok); // the scale factors' top bits are 0, which the zero ScF-CRC matches
        all.insert(all.end(), decoder.pcm.begin(), decoder.pcm.end());
    }
    for (std::size_t i = 2 * 1152 * 2; i < all.size(); ++i)
        ASSERT_NEAR(all[i], 10923, 2) << i;
}

TEST(Layer2Decoder, RandomFramesMatchTheStandardsFormula)
{
    struct Case {
        const char* what;
        int id, frequencyIndex, bitRateIndex, mode, modeExtension;
        bool dab;
    };
    const Case cases[] = {
        {"table A, stereo", 1, 1, 10, 0, 0, true},
        {"table A, joint stereo bound 8", 1, 1, 8, 1, 1, true},
        {"table A, dual channel", 1, 1, 12, 2, 0, true},
        {"table C, single channel", 1, 1, 2, 3, 0, true},
        {"table C, joint stereo, bound above sblimit", 1, 1, 4, 1, 3, true},
        {"lower sampling frequency, joint stereo", 0, 1, 8, 1, 2, true},
        {"table D at 32 kHz outside DAB", 1, 2, 1, 3, 0, false},
        {"table B at 44.1 kHz outside DAB", 1, 0, 10, 0, 0, false},
    };
    std::mt19937 random(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameSpec like;
        like.id = c.id;
        like.frequencyIndex = c.frequencyIndex;
        like.bitRateIndex = c.bitRateIndex;
        like.mode = c.mode;
        like.modeExtension = c.modeExtension;
        std::vector<FrameSpec> frames = {silentFrame(like)};
        for (int i = 0; i < 5; ++i)
            frames.push_back(randomFrame(like, random));
        const std::vector<std::uint8_t> stream = l2test::writeStream(frames, c.dab);
        const int size = l2test::frameBytes(like);
        Decoder decoder(c.dab ? 1 : 0);
        l2test::ModelDecoder model;
        double worst = 0;
        double loudest = 0;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const std::uint32_t status = decoder.decode(stream.data() + f * static_cast<std::size_t>(size), size);
            ASSERT_EQ(status, kLayer2Ok) << f;
            const std::vector<double> expected = model.decode(frames[f]);
            ASSERT_EQ(decoder.pcm.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                worst = std::max(worst, std::abs(decoder.pcm[i] - std::clamp(expected[i], -32768.0, 32767.0)));
                loudest = std::max(loudest, std::abs(expected[i]));
            }
        }
        EXPECT_LE(worst, 2.0);
        EXPECT_GT(loudest, 1000.0);
    }
}

TEST(Layer2Decoder, ProtectionConcealsBadAllocationsAndReplacesBadScaleFactorGroups)
{
    FrameSpec spec = constantFrame();
    // A second tone in subband 5 (group 1) to watch the scale-factor CRC of one group.
    for (int ch = 0; ch < 2; ++ch) {
        spec.allocation[ch][5] = 1;
        spec.scfsi[ch][5] = 2;
        for (int part = 0; part < 3; ++part)
            spec.scaleFactor[ch][5][part] = 12;
        for (int i = 0; i < 36; ++i)
            spec.value[ch][5][i] = (i % 2) * 2;
    }
    const std::vector<FrameSpec> frames(6, spec);
    std::vector<std::uint8_t> stream = l2test::writeStream(frames);
    const auto size = static_cast<std::size_t>(l2test::frameBytes(spec));
    stream[2 * size + 6] ^= 0x80; // an allocation bit of frame 2 (bits 48 to 55 carry subbands 0 and 1)

    Decoder decoder;
    for (int f = 0; f < 2; ++f)
        decoder.decode(stream.data() + static_cast<std::size_t>(f) * size, static_cast<int>(size));
    const double level = rmsTail(decoder.pcm, 2);
    EXPECT_EQ(decoder.decode(stream.data() + 2 * size, static_cast<int>(size)), kLayer2Concealed);
    EXPECT_NEAR(rmsTail(decoder.pcm, 2) / level, 23198 / 32768.0, 0.01); // the last good frame at -3 dB
    EXPECT_EQ(decoder.decode(stream.data() + 3 * size, static_cast<int>(size)), kLayer2Ok);
}

TEST(Layer2Decoder, ABadScaleFactorGroupKeepsItsFormerScaleFactorsAtSevenTenths)
{
    FrameSpec spec = constantFrame();
    const std::vector<FrameSpec> frames(4, spec);
    std::vector<std::uint8_t> stream = l2test::writeStream(frames);
    const auto size = static_cast<std::size_t>(l2test::frameBytes(spec));
    // The first scale factor follows header (32), CRC (16), allocations and SCFSI of the two channels.
    int bit = 48;
    for (int sb = 0; sb < 27; ++sb)
        bit += 2 * l2test::nbal(spec, sb);
    bit += 2 * 2; // SCFSI of subband 0, both channels
    stream[2 * size + static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(0x80u >> (bit % 8));

    Decoder decoder;
    for (int f = 0; f < 2; ++f)
        decoder.decode(stream.data() + static_cast<std::size_t>(f) * size, static_cast<int>(size));
    EXPECT_EQ(decoder.decode(stream.data() + 2 * size, static_cast<int>(size)), kLayer2Concealed);
    EXPECT_NEAR(decoder.pcm.back(), 10923 * 0.7, 3);
}

TEST(Layer2Decoder, LostFramesFadeOutMuteAndFadeBackIn)
{
    const std::vector<FrameSpec> frames(16, constantFrame());
    const std::vector<std::uint8_t> stream = l2test::writeStream(frames);
    const auto size = static_cast<std::size_t>(l2test::frameBytes(frames[0]));
    Decoder decoder;
    for (int f = 0; f < 3; ++f)
        decoder.decode(stream.data() + static_cast<std::size_t>(f) * size, static_cast<int>(size));
    const double level = decoder.pcm.back();
    double gain = 1.0;
    for (int lost = 0; lost < 5; ++lost) {
        gain *= lost == 0 ? 23198 / 32768.0 : 46396 / 65536.0;
        EXPECT_EQ(decoder.decode(nullptr, 0, true), kLayer2Ok);
        EXPECT_NEAR(decoder.pcm.back() / level, gain, 0.01) << lost;
    }
    decoder.decode(nullptr, 0, true);
    EXPECT_LT(std::abs(decoder.pcm.back()), 40); // comfort noise
    for (int good = 0; good < 9; ++good) {
        decoder.decode(stream.data() + static_cast<std::size_t>(3 + good) * size, static_cast<int>(size));
        const double ratio = decoder.pcm.back() / level;
        if (good < 3) {
            EXPECT_LT(std::abs(ratio), 0.01) << good;
        } else if (good == 3) {
            EXPECT_NEAR(ratio, 0.178, 0.01); // the fade-in starts at its fifth entry, -15 dB
        } else if (good == 8) {
            EXPECT_NEAR(ratio, 1.0, 0.002);
        }
    }
}

TEST(Layer2Decoder, HandsOverThePadWithTwoAndFourScaleFactorCrcBytes)
{
    for (int bitRateIndex : {2, 10}) { // 48 kbit/s mono: 2 bytes; 192 kbit/s stereo: 4 bytes
        FrameSpec spec = silentFrame(constantFrame());
        spec.bitRateIndex = bitRateIndex;
        spec.mode = bitRateIndex == 2 ? 3 : 0;
        spec.xpad = {0x11, 0x22, 0x33, 0x44, 0x55};
        spec.fpad[0] = 0xAB;
        spec.fpad[1] = 0xCD;
        const std::vector<std::uint8_t> stream = l2test::writeStream({spec, spec});
        Decoder decoder;
        const int size = l2test::frameBytes(spec);
        decoder.decode(stream.data(), size);
        const int crcBytes = bitRateIndex == 2 ? 2 : 4;
        const int padBytes = decoder.padBits / 8;
        ASSERT_GE(padBytes, 5 + crcBytes + 2);
        const std::uint8_t* tail = decoder.pad + padBytes - (5 + crcBytes + 2);
        EXPECT_EQ(std::vector<std::uint8_t>(tail, tail + 5), spec.xpad);
        EXPECT_EQ(tail[5 + crcBytes], 0xAB);
        EXPECT_EQ(tail[6 + crcBytes], 0xCD);
    }
}

TEST(Layer2Decoder, SynchronisesStatusByStatus)
{
    const std::vector<FrameSpec> frames(3, constantFrame());
    const std::vector<std::uint8_t> stream = l2test::writeStream(frames);
    const int size = l2test::frameBytes(frames[0]);
    Decoder decoder;
    EXPECT_EQ(decoder.decode(stream.data(), 0), kLayer2NotSynchronised);
    EXPECT_TRUE(decoder.pcm.empty());
    EXPECT_EQ(decoder.decode(nullptr, 0, true), kLayer2UnsupportedRate); // no header known after a flush
    EXPECT_EQ(decoder.decode(stream.data(), size / 2), kLayer2NotSynchronised);
    EXPECT_EQ(decoder.decode(stream.data(), size), kLayer2Ok);
    EXPECT_EQ(decoder.pcm.size(), 2304u);
    EXPECT_EQ(decoder.decode(stream.data() + size, size / 2), kLayer2FrameIncomplete);
    EXPECT_EQ(decoder.decode(stream.data() + size, size), kLayer2Ok);
    std::vector<std::uint8_t> changed(stream.begin() + 2 * size, stream.end());
    changed[1] &= ~0x08; // ID bit
    EXPECT_EQ(decoder.decode(changed.data(), size), kLayer2SyncLost);
    const Layer2StreamInfo* info = Layer2Decoder_GetStreamInfo(decoder.get());
    EXPECT_EQ(info->frameLengthBits, 4608);
    EXPECT_FLOAT_EQ(info->frameDurationMs, 24.0f);
}

TEST(Layer2Decoder, ChecksItsParameters)
{
    Decoder decoder;
    struct Case {
        std::uint32_t id, value, status;
    };
    for (const Case& c :
         {Case{2, 16, kLayer2InvalidParameter}, Case{2, 15, kLayer2Ok}, Case{5, 127, kLayer2Ok},
          Case{10, 4, kLayer2InvalidParameter}, Case{0, 2, kLayer2InvalidParameter}, Case{9, 1, kLayer2Ok},
          Case{8, 128, kLayer2InvalidParameter}, Case{99, 0, kLayer2InvalidParameter}})
        EXPECT_EQ(Layer2Decoder_SetParam(decoder.get(), c.id, c.value), c.status) << c.id << " " << c.value;
    std::int16_t table[16] = {};
    EXPECT_EQ(Layer2Decoder_SetParamData(decoder.get(), 6, table), kLayer2Ok);
    table[3] = 256;
    EXPECT_EQ(Layer2Decoder_SetParamData(decoder.get(), 7, table), kLayer2InvalidParameter);
    EXPECT_EQ(Layer2Decoder_SetParam(nullptr, 0, 0), kLayer2NoHandle);
    KsvLibInfo records[kKsvLibInfoRecords] = {};
    EXPECT_EQ(Layer2Decoder_GetLibInfo(records), 0);
    EXPECT_EQ(records[0].moduleId, 9); // the surround decoder adds its record first
    EXPECT_EQ(records[2].moduleId, 12);
    EXPECT_STREQ(records[2].versionText, "1.1.2");
    EXPECT_EQ(records[2].flags, 27);
}

TEST(Layer2Decoder, SurvivesDamagedTruncatedAndRandomFrames)
{
    const std::vector<FrameSpec> frames(8, constantFrame());
    const std::vector<std::uint8_t> stream = l2test::writeStream(frames);
    const auto size = static_cast<std::size_t>(l2test::frameBytes(frames[0]));
    std::mt19937 random(3);
    Decoder decoder;
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> frame(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
        for (int i = 0; i < round % 20; ++i)
            frame[random() % size] = static_cast<std::uint8_t>(random());
        const int length = static_cast<int>(round % 3 == 0 ? random() % size : size);
        decoder.decode(frame.data(), length);
    }
    // Decoding picks up again when the stream does.
    std::uint32_t last = 0;
    for (int f = 1; f < 8; ++f)
        last = decoder.decode(stream.data() + static_cast<std::size_t>(f) * size, static_cast<int>(size));
    EXPECT_EQ(last, kLayer2Ok);
}

} // namespace

namespace {

using l2test::surroundField;

std::pair<std::uint32_t, std::uint8_t> decodeWithSurround(const std::vector<std::uint8_t>& ancillary)
{
    FrameSpec spec = silentFrame(constantFrame());
    spec.xpad = ancillary;
    const std::vector<std::uint8_t> stream = l2test::writeStream({spec});
    Layer2Decoder* decoder = Layer2Decoder_Open(0, 0, 1, 1);
    Layer2Decoder_SetParam(decoder, 9, 1);
    int count = static_cast<int>(stream.size());
    Layer2Decoder_Fill(decoder, stream.data(), 2048, &count);
    std::vector<std::int16_t> pcm(6 * 1152);
    std::uint8_t pad[200];
    int samples = 0;
    int padBits = 0;
    std::uint8_t present = 0;
    const std::uint32_t status =
        Layer2Decoder_DecodeFrame(decoder, pcm.data(), 6 * 1152, &samples, pad, 200, &padBits, 0, &present);
    Layer2Decoder_Close(&decoder);
    return {status, present};
}

TEST(Layer2Surround, FindsAGoodPayloadAndRefusesBadOnes)
{
    const std::vector<std::uint8_t> payload = {0x31, 0x42, 0x53, 0x64, 0x75};
    EXPECT_EQ(decodeWithSurround(surroundField(payload, 3, 5)),
              std::make_pair(std::uint32_t{kLayer2Ok}, std::uint8_t{1}));

    std::vector<std::uint8_t> damaged = surroundField(payload, 3, 5);
    damaged.back() ^= 0x01;
    EXPECT_EQ(decodeWithSurround(damaged), std::make_pair(std::uint32_t{kLayer2Concealed}, std::uint8_t{0}));

    // A length past the end of the ancillary field is no payload.
    EXPECT_EQ(decodeWithSurround(surroundField(payload, 3, 200)),
              std::make_pair(std::uint32_t{kLayer2Ok}, std::uint8_t{0}));

    // With surround on, the buffer must take six channels.
    Layer2Decoder* decoder = Layer2Decoder_Open(0, 0, 1, 1);
    Layer2Decoder_SetParam(decoder, 9, 1);
    std::vector<std::int16_t> pcm(2 * 1152);
    std::uint8_t pad[200];
    int samples = 0;
    int padBits = 0;
    EXPECT_EQ(Layer2Decoder_DecodeFrame(decoder, pcm.data(), 2 * 1152, &samples, pad, 200, &padBits, 1, nullptr),
              kLayer2BufferTooSmall);
    Layer2Decoder_Close(&decoder);
}

TEST(Layer2Surround, TheSurroundIndicationFollowsTheSideInformationFromFrameToFrame)
{
    // One indication byte across the calls, as the DAB+ decoder keeps it: set by frames with a payload, cleared by
    // frames without one; a payload whose CRC fails says nothing either way; a concealed frame neither.
    const std::vector<std::uint8_t> payload = {0x31, 0x42, 0x53, 0x64, 0x75};
    std::vector<std::uint8_t> damaged = surroundField(payload, 3, 5);
    damaged.back() ^= 0x01;
    struct Step {
        std::vector<std::uint8_t> ancillary;
        std::uint8_t present;
    };
    const std::vector<Step> steps = {{surroundField(payload, 3, 5), 1}, {damaged, 1}, {{}, 0}, {damaged, 0},
                                     {surroundField(payload, 3, 5), 1}, {{}, 0}};
    std::vector<FrameSpec> frames;
    for (const Step& step : steps) {
        frames.push_back(silentFrame(constantFrame()));
        frames.back().xpad = step.ancillary;
    }
    // The frames keep one size: the payload-free ones carry zero bytes in its place.
    for (FrameSpec& frame : frames)
        frame.xpad.resize(surroundField(payload, 3, 5).size(), 0);
    const std::vector<std::uint8_t> stream = l2test::writeStream(frames);
    const auto size = static_cast<std::size_t>(l2test::frameBytes(frames[0]));
    Layer2Decoder* decoder = Layer2Decoder_Open(0, 0, 1, 1);
    Layer2Decoder_SetParam(decoder, kLayer2ParamSurround, 1);
    std::vector<std::int16_t> pcm(6 * 1152);
    std::uint8_t pad[200];
    std::uint8_t present = 0;
    for (std::size_t f = 0; f < steps.size(); ++f) {
        int count = static_cast<int>(size);
        Layer2Decoder_Fill(decoder, stream.data() + f * size, 2048, &count);
        int samples = 0;
        int padBits = 0;
        Layer2Decoder_DecodeFrame(decoder, pcm.data(), 6 * 1152, &samples, pad, 200, &padBits, 0, &present);
        EXPECT_EQ(present, steps[f].present) << "frame " << f;
        if (f == 4) {
            // A concealed frame reads no ancillary field.
            Layer2Decoder_DecodeFrame(decoder, pcm.data(), 6 * 1152, &samples, pad, 200, &padBits, 1, &present);
            EXPECT_EQ(present, 1);
        }
    }
    Layer2Decoder_Close(&decoder);
}

} // namespace

namespace {

TEST(Layer2Drc, AppliesTheFPadGainOneFrameLateWhenSwitchedOn)
{
    FrameSpec quiet = constantFrame();
    for (int ch = 0; ch < 2; ++ch)
        for (int part = 0; part < 3; ++part)
            quiet.scaleFactor[ch][0][part] = 30; // a constant of 2/3 x 2^-9
    FrameSpec signalling = quiet;
    signalling.fpad[0] = 0x01; // F-PAD type 00, byte L carries a DRC value
    signalling.fpad[1] = 63 << 2;
    const std::vector<FrameSpec> frames = {quiet, quiet, quiet, signalling, signalling, signalling};
    const std::vector<std::uint8_t> stream = l2test::writeStream(frames);
    const auto size = static_cast<std::size_t>(l2test::frameBytes(quiet));
    for (bool on : {false, true}) {
        Decoder decoder;
        if (on) {
            EXPECT_EQ(Layer2Decoder_SetParam(decoder.get(), 8, 127), kLayer2Ok);
        }
        std::vector<double> levels;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            decoder.decode(stream.data() + f * size, static_cast<int>(size));
            levels.push_back(decoder.pcm.back());
        }
        EXPECT_NEAR(levels[2], 2.0 / 3.0 / 512 * 32768, 1.5);
        EXPECT_NEAR(levels[3], levels[2], 1.0); // the frame that carries the value is not changed by it
        // 63 steps of 0.25 dB, from the frame after the one that carried the value.
        const double expected = on ? levels[2] * std::pow(10.0, 63 * 0.25 / 20) : levels[2];
        EXPECT_NEAR(levels[4], expected, 0.02 * expected + 2) << on;
        EXPECT_NEAR(levels[5], expected, 0.02 * expected + 2) << on;
    }
}

} // namespace

namespace {

/// Decodes the frames with surround on or off; the PCM of every frame, interleaved.
std::vector<std::int16_t> decodeFrames(const std::vector<std::uint8_t>& stream, int frameBytes, bool surround,
                                       int* channels)
{
    Layer2Decoder* decoder = Layer2Decoder_Open(0, 0, 1, 1);
    Layer2Decoder_SetParam(decoder, kLayer2ParamSurround, surround ? 1 : 0);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> pcm(6 * 1152);
    std::uint8_t pad[200];
    for (std::size_t offset = 0; offset + static_cast<std::size_t>(frameBytes) <= stream.size();
         offset += static_cast<std::size_t>(frameBytes)) {
        int count = frameBytes;
        Layer2Decoder_Fill(decoder, stream.data() + offset, 2048, &count);
        int samples = 0;
        int padBits = 0;
        std::uint8_t present = 0;
        const std::uint32_t status =
            Layer2Decoder_DecodeFrame(decoder, pcm.data(), 6 * 1152, &samples, pad, 200, &padBits, 0, &present);
        EXPECT_TRUE(Layer2Status_DeliversPcm(status));
        EXPECT_EQ(present, surround ? 1 : 0);
        out.insert(out.end(), pcm.begin(), pcm.begin() + samples);
        *channels = Layer2Decoder_GetStreamInfo(decoder)->outputChannels;
    }
    Layer2Decoder_Close(&decoder);
    return out;
}

TEST(Layer2Surround, ASurroundPayloadUpmixesTheFrameToItsSpeakers)
{
    // A 5-2-5 configuration (48 kHz, 18 slots, 28 bands, matrix mode off, TTT prediction, unit gains) and a
    // spatial frame that sets the left / left-surround box to 0 dB, as MPEG Surround payload type 7 (complete,
    // with configuration): left is split into left and left surround at 0.7071 each, right stays right.
    const std::vector<std::uint8_t> payload = {0x06, 0x32, 0x24, 0x80, 0x00, 0x07, 0x04, 0x09, 0x9D, 0xE0, 0x00, 0x00};
    std::mt19937 random(8);
    std::vector<FrameSpec> frames;
    for (int i = 0; i < 10; ++i) {
        // Subbands 0..7 with three-step samples: room for the payload in every frame's ancillary field.
        FrameSpec spec = constantFrame();
        for (int ch = 0; ch < 2; ++ch)
            for (int sb = 0; sb < 8; ++sb) {
                spec.allocation[ch][sb] = 1;
                spec.scfsi[ch][sb] = 2;
                for (int part = 0; part < 3; ++part)
                    spec.scaleFactor[ch][sb][part] = 4 + static_cast<int>(random() % 6);
                for (int v = 0; v < 36; ++v)
                    spec.value[ch][sb][v] = static_cast<int>(random() % 3);
            }
        frames.push_back(spec);
        frames.back().xpad = surroundField(payload, 7, static_cast<int>(payload.size()));
    }
    const std::vector<std::uint8_t> stream = l2test::writeStream(frames);
    const int frameBytes = l2test::frameBytes(frames[0]);
    int stereoChannels = 0;
    int sixChannels = 0;
    const std::vector<std::int16_t> stereo = decodeFrames(stream, frameBytes, false, &stereoChannels);
    const std::vector<std::int16_t> six = decodeFrames(stream, frameBytes, true, &sixChannels);
    ASSERT_EQ(stereoChannels, 2);
    ASSERT_EQ(sixChannels, 6);
    const std::size_t samples = stereo.size() / 2;
    ASSERT_EQ(six.size(), 6 * samples);
    constexpr std::size_t kDelay = 1601; // real-valued processing, the decoder's default
    struct Route {
        int output, input;
        double gain;
    };
    for (const Route& r : {Route{0, 0, std::sqrt(0.5)}, Route{4, 0, std::sqrt(0.5)}, Route{1, 1, 1.0}, Route{2, 0, 0.0},
                           Route{3, 0, 0.0}, Route{5, 0, 0.0}}) {
        double signal = 0, noise = 0, reference = 0;
        for (std::size_t n = 2 * 1152; n < samples; ++n) {
            const double x = stereo[2 * (n - kDelay) + static_cast<std::size_t>(r.input)];
            const double e = six[6 * n + static_cast<std::size_t>(r.output)] - r.gain * x;
            signal += r.gain * r.gain * x * x;
            reference += x * x;
            noise += e * e;
        }
        if (r.gain > 0)
            EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 40.0) << "output " << r.output;
        else
            EXPECT_LT(noise, 1e-4 * reference) << "output " << r.output;
    }
}

} // namespace
