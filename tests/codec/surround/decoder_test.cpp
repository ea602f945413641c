#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "mps_writer.h"
#include "surround/mps_decoder.h"

namespace {

constexpr int kBlock = 1152;
constexpr std::int16_t kUnwritten = 0x5A5A;

struct Handle {
    MpsDecoder* h = nullptr;
    Handle() { EXPECT_EQ(MpsDecoder_Open(&h), kMpsOk); }
    ~Handle() { MpsDecoder_Close(&h); }

    /// One block; the input is channels x kBlock samples, the rest of the buffer marked unwritten.
    std::int32_t decode(const std::vector<std::uint8_t>& payload, const std::vector<std::int16_t>& input, int channels,
                        std::vector<std::int16_t>* out, int interleaved = 1)
    {
        out->assign(6 * kBlock, kUnwritten);
        std::copy(input.begin(), input.end(), out->begin());
        int bits = 8 * static_cast<int>(payload.size());
        int frameSize = kBlock;
        lastChannels = channels;
        const std::int32_t status = MpsDecoder_DecodeFrame(h, payload.empty() ? nullptr : payload.data(), &bits,
                                                           out->data(), 48000, &lastChannels, &frameSize, interleaved);
        lastFrameSize = frameSize;
        return status;
    }
    int lastChannels = 0;
    int lastFrameSize = 0;
};

std::vector<std::int16_t> noise(int channels, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-20000, 20000);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(channels) * kBlock);
    for (auto& s : samples)
        s = static_cast<std::int16_t>(value(random));
    return samples;
}

/// Checks a run of blocks against the input delayed by `delay` samples on the given output channels: at least
/// 45 dB signal-to-noise ratio after the first two blocks, and silence elsewhere.
void expectDelayedCopy(const std::vector<std::vector<std::int16_t>>& inputs,
                       const std::vector<std::vector<std::int16_t>>& outputs, int inChannels, const int* targets,
                       int delay, int interleaved)
{
    std::vector<std::vector<std::int16_t>> in(static_cast<std::size_t>(inChannels));
    for (const auto& block : inputs)
        for (int c = 0; c < inChannels; ++c)
            for (int i = 0; i < kBlock; ++i)
                in[static_cast<std::size_t>(c)].push_back(
                    block[static_cast<std::size_t>(interleaved ? i * inChannels + c : c * kBlock + i)]);
    for (int ch = 0; ch < 6; ++ch) {
        int source = -1;
        for (int c = 0; c < inChannels; ++c)
            source = targets[c] == ch ? c : source;
        double signal = 0, noise = 0;
        for (std::size_t b = 2; b < outputs.size(); ++b) {
            for (int i = 0; i < kBlock; ++i) {
                const long t = static_cast<long>(b) * kBlock + i - delay;
                const double expected =
                    source < 0 ? 0.0 : in[static_cast<std::size_t>(source)][static_cast<std::size_t>(t)];
                const double got = outputs[b][static_cast<std::size_t>(interleaved ? i * 6 + ch : ch * kBlock + i)];
                signal += expected * expected;
                noise += (got - expected) * (got - expected);
            }
        }
        if (source < 0)
            EXPECT_LT(noise, 4.0 * kBlock * static_cast<double>(outputs.size())) << "channel " << ch;
        else
            EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 45.0) << "channel " << ch;
    }
}

TEST(MpsDecoder, WithoutSpatialDataTheDownmixPlaysOnItsSpeakersDelayedLikeTheUpmix)
{
    // Stereo to left and right, mono (also against the stereo default tree) to the centre; both layouts and
    // both processing modes, every sample of the six channels written.
    struct Case {
        int channels, interleaved, realValued, delay;
    };
    static constexpr int kStereo[2] = {0, 1};
    static constexpr int kMono[1] = {2};
    for (const Case& c :
         {Case{2, 1, 1, 1601}, Case{2, 0, 1, 1601}, Case{1, 1, 1, 1601}, Case{2, 1, 0, 1281}, Case{1, 0, 0, 1281}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.interleaved << " " << c.realValued);
        Handle d;
        ASSERT_EQ(MpsDecoder_SetParam(d.h, kMpsParamRealValued, c.realValued), kMpsOk);
        std::vector<std::vector<std::int16_t>> inputs, outputs;
        for (unsigned b = 0; b < 6; ++b) {
            inputs.push_back(noise(c.channels, b));
            outputs.emplace_back();
            ASSERT_EQ(d.decode({}, inputs.back(), c.channels, &outputs.back(), c.interleaved), kMpsOk);
            EXPECT_EQ(d.lastChannels, 6);
            EXPECT_EQ(d.lastFrameSize, kBlock);
        }
        expectDelayedCopy(inputs, outputs, c.channels, c.channels == 2 ? kStereo : kMono, c.delay, c.interleaved);
    }
}

TEST(MpsDecoder, AssemblesFragmentsAndRefusesPayloadsBeyondItsBuffer)
{
    struct Piece {
        std::uint8_t type;
        int bytes; // with the type byte
        std::int32_t status;
    };
    const std::vector<std::vector<Piece>> runs = {
        {{0x02 | 4, 2049, kMpsPayloadOverflow}},
        {{0x02 | 4, 1500, kMpsOk}, {0x01 | 4, 549, kMpsOk}},
        {{0x02 | 4, 1500, kMpsOk}, {0x00 | 4, 300, kMpsOk}, {0x01 | 4, 249, kMpsOk}},
        {{0x02 | 4, 1500, kMpsOk}, {0x01 | 4, 550, kMpsPayloadOverflow}},
    };
    for (const auto& run : runs) {
        Handle d;
        std::vector<std::int16_t> out;
        for (const Piece& p : run) {
            std::vector<std::uint8_t> payload(static_cast<std::size_t>(p.bytes), 0);
            payload[0] = p.type;
            EXPECT_EQ(d.decode(payload, noise(2, 1), 2, &out), p.status) << p.bytes;
            for (std::int16_t s : out)
                ASSERT_NE(s, kUnwritten);
        }
    }
}

TEST(MpsDecoder, EveryTruncationOrBitFlipOfAPayloadStillWritesTheWholeBlock)
{
    // A configuration and an all-default spatial frame (three zero bytes), then cut or damaged copies of it.
    const std::vector<std::uint8_t> good = mpstest::writeConfigPayload(mpstest::Config{}, {0, 0, 0});
    Handle d;
    std::vector<std::int16_t> out;
    ASSERT_EQ(d.decode(good, noise(2, 1), 2, &out), kMpsOk);
    std::mt19937 random(9);
    for (std::size_t n = 0; n <= 3 * good.size(); ++n) {
        std::vector<std::uint8_t> payload = good;
        if (n < good.size()) {
            payload.resize(n);
        } else {
            for (int flips = 0; flips < 3; ++flips)
                payload[random() % payload.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        d.decode(payload, noise(2, static_cast<unsigned>(n)), 2, &out);
        EXPECT_EQ(d.lastChannels, 6);
        for (std::int16_t s : out)
            ASSERT_NE(s, kUnwritten) << n;
        // The next good configuration is taken again.
        ASSERT_EQ(d.decode(good, noise(2, 2), 2, &out), kMpsOk);
    }
}

TEST(MpsDecoder, APayloadInThreeFragmentsPlaysLikeTheWholePayload)
{
    mpstest::Config config;
    config.frameLength = 17;
    config.matrixMode = 0;
    const std::vector<std::uint8_t> whole = mpstest::writeConfigPayload(config, {0, 0, 0, 0});
    // The same bytes after the type byte, cut in three: first (type 2, with its type byte), continuation (type 0)
    // and last fragment (type 1).
    const std::vector<std::uint8_t> body(whole.begin() + 1, whole.end());
    const std::size_t a = body.size() / 3, b = 2 * body.size() / 3;
    const std::uint8_t configType = whole[0] & 0x0C;
    std::vector<std::uint8_t> first = {static_cast<std::uint8_t>(configType | 2)};
    first.insert(first.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(a));
    std::vector<std::uint8_t> middle = {static_cast<std::uint8_t>(configType | 0)};
    middle.insert(middle.end(), body.begin() + static_cast<std::ptrdiff_t>(a),
                  body.begin() + static_cast<std::ptrdiff_t>(b));
    std::vector<std::uint8_t> last = {static_cast<std::uint8_t>(configType | 1)};
    last.insert(last.end(), body.begin() + static_cast<std::ptrdiff_t>(b), body.end());
    Handle fragmented, complete;
    std::vector<std::int16_t> outA, outB;
    const std::vector<std::vector<std::uint8_t>> pieces = {first, middle, last};
    for (int call = 0; call < 3; ++call) {
        const std::vector<std::int16_t> input = noise(2, static_cast<unsigned>(call));
        EXPECT_EQ(fragmented.decode(pieces[static_cast<std::size_t>(call)], input, 2, &outA), kMpsOk);
        EXPECT_EQ(complete.decode(call == 2 ? whole : std::vector<std::uint8_t>{}, input, 2, &outB), kMpsOk);
        EXPECT_EQ(outA, outB) << "call " << call;
    }
    // A continuation or last fragment after a complete payload is out of order: the block is the downmix copy.
    EXPECT_EQ(fragmented.decode(last, noise(2, 7), 2, &outA), kMpsOk);
    for (std::int16_t s : outA)
        ASSERT_NE(s, kUnwritten);
}

TEST(MpsDecoder, ABlockLongerThanTheSpatialFrameIsADownmixCopyOfTheWholeBlock)
{
    // A 16-slot configuration and blocks of 30 slots (HE-AAC): every sample written, the downmix on left and right.
    mpstest::Config config;
    config.frameLength = 15;
    config.matrixMode = 0;
    const std::vector<std::uint8_t> payload = mpstest::writeConfigPayload(config, {0, 0, 0, 0});
    MpsDecoder* d = nullptr;
    ASSERT_EQ(MpsDecoder_Open(&d), kMpsOk);
    constexpr int kLong = 1920;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> value(-9000, 9000);
    std::vector<double> in, left;
    for (int b = 0; b < 5; ++b) {
        std::vector<std::int16_t> pcm(6 * kLong, kUnwritten);
        for (int i = 0; i < 2 * kLong; ++i)
            pcm[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(value(random));
        for (int i = 0; i < kLong; ++i)
            in.push_back(pcm[static_cast<std::size_t>(2 * i)]);
        int bits = 8 * static_cast<int>(payload.size());
        int channels = 2;
        int frameSize = kLong;
        ASSERT_EQ(MpsDecoder_DecodeFrame(d, payload.data(), &bits, pcm.data(), 48000, &channels, &frameSize, 1),
                  kMpsOk);
        EXPECT_EQ(frameSize, kLong);
        for (std::int16_t s : pcm)
            ASSERT_NE(s, kUnwritten);
        for (int i = 0; i < kLong; ++i)
            left.push_back(pcm[static_cast<std::size_t>(6 * i)]);
    }
    MpsDecoder_Close(&d);
    double signal = 0, noise = 0;
    for (std::size_t n = 2 * kLong; n < left.size(); ++n) {
        signal += in[n - 1601] * in[n - 1601];
        noise += (left[n] - in[n - 1601]) * (left[n] - in[n - 1601]);
    }
    EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 45.0);
}

TEST(MpsDecoder, AnOperatingModeOtherThanZeroPlaysOnTheRunningFrameWithoutTheBypass)
{
    // A 5-2-5 configuration of 36 slots whose spatial frame sets the left / left surround box to 0 dB: the block
    // that carries it and the block after it (18 slots each) share one spatial frame. The operating mode changes
    // between the two; mode 0 keeps it as a reference.
    mpstest::Config config;
    config.frameLength = 35;
    config.matrixMode = 0;
    config.gainSur = 0;
    config.gainLfe = 0;
    mpstest::BitWriter w;
    w.put(0, 1); // fixed framing
    w.put(0, 3); // one parameter set
    w.put(1, 1); // independent
    w.put(0, 2); // box 0 CLD: default
    w.put(3, 2); // box 1 CLD: read
    w.put(0, 1); // no pair
    w.put(0, 1); // fine
    w.put(3, 2); // stride 28
    w.put(1, 1); // PCM
    w.put(15, 5);
    for (int element = 0; element < 6; ++element)
        w.put(0, 2);
    w.put(0, 2); // smoothing
    w.align();
    const std::vector<std::uint8_t> payload = mpstest::writeConfigPayload(config, w.bytes());
    const std::vector<std::int16_t> first = noise(2, 1);
    const std::vector<std::int16_t> second = noise(2, 2);
    auto secondBlock = [&](int mode) {
        Handle d;
        std::vector<std::int16_t> out;
        EXPECT_EQ(d.decode(payload, first, 2, &out), kMpsOk);
        EXPECT_EQ(MpsDecoder_SetParam(d.h, kMpsParamOperatingMode, mode), kMpsOk);
        EXPECT_EQ(d.decode({}, second, 2, &out), kMpsOk);
        return out;
    };
    const std::vector<std::int16_t> reference = secondBlock(0);
    double surround = 0;
    for (int i = 0; i < kBlock; ++i)
        surround += static_cast<double>(reference[static_cast<std::size_t>(6 * i + 4)]) *
                    reference[static_cast<std::size_t>(6 * i + 4)];
    EXPECT_GT(surround / kBlock, 1e6); // upmixed: left surround carries half the left input's power
    for (const int mode : {1, 3, -1}) {
        const std::vector<std::int16_t> out = secondBlock(mode);
        EXPECT_TRUE(out == reference) << "mode " << mode;
    }
}

TEST(MpsDecoder, AnswersItsParameters)
{
    Handle d;
    struct Case {
        std::uint32_t id;
        int value;
        std::int32_t status;
    };
    for (const Case& c : {Case{4, 0, kMpsOk}, Case{4, 1, kMpsRefused}, Case{4, -1, kMpsOk}, Case{5, 0, kMpsRefused},
                          Case{5, 3, kMpsRefused}, Case{0, 2, kMpsRefused}, Case{1, 0, kMpsOk}, Case{2, 1, kMpsOk},
                          Case{3, 1, kMpsOk}, Case{6, 0, kMpsRefused}})
        EXPECT_EQ(MpsDecoder_SetParam(d.h, c.id, c.value), c.status) << c.id << " " << c.value;
    EXPECT_EQ(MpsDecoder_SetParam(nullptr, 0, 0), kMpsNullHandle);
    KsvLibInfo records[kKsvLibInfoRecords] = {};
    ASSERT_EQ(MpsDecoder_GetLibInfo(records), 0);
    EXPECT_EQ(records[0].moduleId, 9);
    EXPECT_STREQ(records[0].title, "MPEG Surround Decoder");
    EXPECT_STREQ(records[0].versionText, "1.0.9");
}

} // namespace
