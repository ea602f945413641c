#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "mps_writer.h"
#include "surround/mps_decoder.h"

namespace {

constexpr int kBlock = 1152; // 18 slots, as the Layer II decoder hands them over

struct Result {
    std::vector<std::vector<double>> channels; ///< six output channels
    std::vector<std::vector<double>> inputs;
};

/// Blocks of noise with a configuration and an all-default spatial frame in every block.
Result run(const mpstest::Config& config, int inputChannels, int realValued, int blocks,
           const std::vector<std::uint8_t>& frame = {0, 0, 0, 0, 0})
{
    MpsDecoder* d = nullptr;
    EXPECT_EQ(MpsDecoder_Open(&d), kMpsOk);
    EXPECT_EQ(MpsDecoder_SetParam(d, kMpsParamRealValued, realValued), kMpsOk);
    const std::vector<std::uint8_t> payload = mpstest::writeConfigPayload(config, frame);
    std::mt19937 random(6);
    std::uniform_int_distribution<int> value(-12000, 12000);
    Result r;
    r.channels.resize(6);
    r.inputs.resize(static_cast<std::size_t>(inputChannels));
    std::vector<std::int16_t> pcm(6 * kBlock);
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < kBlock; ++i)
            for (int c = 0; c < inputChannels; ++c) {
                const auto x = static_cast<std::int16_t>(value(random));
                pcm[static_cast<std::size_t>(i * inputChannels + c)] = x;
                r.inputs[static_cast<std::size_t>(c)].push_back(x);
            }
        int bits = 8 * static_cast<int>(payload.size());
        int channels = inputChannels;
        int frameSize = kBlock;
        EXPECT_EQ(MpsDecoder_DecodeFrame(d, payload.data(), &bits, pcm.data(), 48000, &channels, &frameSize, 1),
                  kMpsOk);
        EXPECT_EQ(channels, 6);
        for (int i = 0; i < kBlock; ++i)
            for (int c = 0; c < 6; ++c)
                r.channels[static_cast<std::size_t>(c)].push_back(pcm[static_cast<std::size_t>(6 * i + c)]);
    }
    MpsDecoder_Close(&d);
    return r;
}

/// Signal-to-noise ratio of an output channel against gain x input delayed, after the first two blocks.
double snr(const std::vector<double>& out, const std::vector<double>& in, double gain, int delay)
{
    double signal = 0, noise = 0;
    for (std::size_t n = 2 * kBlock; n < out.size(); ++n) {
        const double expected = gain * in[n - static_cast<std::size_t>(delay)];
        signal += expected * expected;
        noise += (out[n] - expected) * (out[n] - expected);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

double rms(const std::vector<double>& x)
{
    double sum = 0;
    for (std::size_t n = 2 * kBlock; n < x.size(); ++n)
        sum += x[n] * x[n];
    return std::sqrt(sum / static_cast<double>(x.size() - 2 * kBlock));
}

TEST(SurroundUpmix, PassThroughOfTheFiveTwoFiveTree)
{
    // Tree 2, matrix mode 0, TTT prediction mode 1, gain codes 0, every data mode "default": L and R are the input.
    mpstest::Config config;
    config.frameLength = 17;
    config.matrixMode = 0;
    config.gainSur = 0;
    config.gainLfe = 0;
    for (int real = 0; real < 2; ++real) {
        SCOPED_TRACE(real ? "real" : "complex");
        const Result r = run(config, 2, real, 8);
        const int delay = real ? 1601 : 1281;
        EXPECT_GT(snr(r.channels[0], r.inputs[0], 1.0, delay), 45.0);
        EXPECT_GT(snr(r.channels[1], r.inputs[1], 1.0, delay), 45.0);
        for (int c = 2; c < 6; ++c)
            EXPECT_LT(rms(r.channels[static_cast<std::size_t>(c)]), 2.0) << "channel " << c;
    }
}

TEST(SurroundUpmix, ABoxAtZeroDecibelsSplitsLeftIntoLeftAndLeftSurround)
{
    // 5-2-5 as above, and box 1 (left / left surround) read once: PCM, one data band (stride 28), CLD 0 dB.
    mpstest::BitWriter w;
    w.put(0, 1);                                  // fixed framing
    w.put(0, 3);                                  // one parameter set
    w.put(1, 1);                                  // independent
    w.put(0, 2);                                  // box 0 CLD: default
    w.put(3, 2);                                  // box 1 CLD: read
    w.put(0, 1);                                  // no pair
    w.put(0, 1);                                  // fine
    w.put(3, 2);                                  // stride 28
    w.put(1, 1);                                  // PCM (one band: no pilot bit)
    w.put(15, 5);                                 // 31 levels: index 0 plus the offset 15
    for (int element = 0; element < 6; ++element) // box 2 CLD, ICC of boxes 1 and 2, CPC 1, CPC 2, TTT ICC
        w.put(0, 2);
    w.put(0, 2); // smoothing
    w.align();
    mpstest::Config config;
    config.frameLength = 17;
    config.matrixMode = 0;
    config.gainSur = 0;
    config.gainLfe = 0;
    for (int real = 0; real < 2; ++real) {
        SCOPED_TRACE(real ? "real" : "complex");
        const Result r = run(config, 2, real, 8, w.bytes());
        const int delay = real ? 1601 : 1281;
        EXPECT_GT(snr(r.channels[0], r.inputs[0], std::sqrt(0.5), delay), 40.0);
        EXPECT_GT(snr(r.channels[4], r.inputs[0], std::sqrt(0.5), delay), 40.0);
        EXPECT_GT(snr(r.channels[1], r.inputs[1], 1.0, delay), 40.0);
        for (int c : {2, 3, 5})
            EXPECT_LT(rms(r.channels[static_cast<std::size_t>(c)]), 2.0) << "channel " << c;
    }
}

TEST(SurroundUpmix, TheFiveOneFiveTreeWithDefaultsPansTheMonoDownmixToTheFront)
{
    mpstest::Config config;
    config.frameLength = 17;
    config.treeConfig = 0;
    for (int real = 0; real < 2; ++real) {
        SCOPED_TRACE(real ? "real" : "complex");
        const Result r = run(config, 1, real, 8);
        const int delay = real ? 1601 : 1281;
        EXPECT_GT(snr(r.channels[0], r.inputs[0], std::sqrt(0.5), delay), 40.0);
        EXPECT_GT(snr(r.channels[1], r.inputs[0], std::sqrt(0.5), delay), 40.0);
        for (int c = 2; c < 6; ++c)
            EXPECT_LT(rms(r.channels[static_cast<std::size_t>(c)]), 0.01 * rms(r.channels[0])) << "channel " << c;
    }
}

} // namespace
