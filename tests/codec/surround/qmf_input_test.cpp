#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "mps_qmf.h"
#include "mps_writer.h"
#include "surround/mps_decoder.h"

namespace {

constexpr int kSlots = 30; // an HE-AAC frame at the SBR rate: 1920 samples
constexpr int kBlock = 64 * kSlots;
constexpr int kLookAhead = 6;

struct Qmf {
    std::vector<std::int32_t> re, im; ///< per slot 64 bands
};

/// The QMF analysis a decoder with SBR delivers, here of plain PCM: slots of one channel.
Qmf analyse(const std::vector<std::int16_t>& pcm, bool realValued)
{
    MpsQmfAnalysis bank;
    MpsQmf_InitAnalysis(&bank, realValued);
    Qmf q;
    const std::size_t slots = pcm.size() / 64;
    q.re.resize(64 * slots);
    q.im.resize(64 * slots);
    for (std::size_t s = 0; s < slots; ++s)
        MpsQmf_AnalyseSlot(&bank, &pcm[64 * s], 1, &q.re[64 * s], &q.im[64 * s]);
    return q;
}

struct Output {
    std::vector<std::vector<double>> channels = std::vector<std::vector<double>>(6);
};

/// Blocks through the handle's QMF-domain input: the rows of each block hold its 30 slots and 6 more.
Output runQmf(const mpstest::Config& config, const std::vector<std::vector<std::int16_t>>& inputs, int realValued)
{
    std::vector<Qmf> qmf;
    for (const auto& in : inputs)
        qmf.push_back(analyse(in, realValued != 0));
    const int channels = static_cast<int>(inputs.size());
    const std::vector<std::uint8_t> payload = mpstest::writeConfigPayload(config, {0, 0, 0, 0, 0});
    MpsDecoder* d = nullptr;
    EXPECT_EQ(MpsDecoder_Open(&d), kMpsOk);
    EXPECT_EQ(MpsDecoder_SetParam(d, kMpsParamRealValued, realValued), kMpsOk);
    EXPECT_EQ(MpsDecoder_SetParam(d, kMpsParamTimeDomainInput, 0), kMpsOk);
    std::int32_t* rowsRe[kMpsQmfRows];
    std::int32_t* rowsIm[kMpsQmfRows];
    EXPECT_EQ(MpsDecoder_GetQmfBuffers(d, rowsRe, rowsIm), kMpsOk);
    Output out;
    std::vector<std::int16_t> pcm(6 * kBlock);
    const std::size_t blocks = inputs[0].size() / kBlock - 1;
    for (std::size_t b = 0; b < blocks; ++b) {
        for (int row = 0; row < kSlots + kLookAhead; ++row)
            for (int c = 0; c < channels; ++c)
                for (int band = 0; band < 64; ++band) {
                    const std::size_t at = 64 * (b * kSlots + static_cast<std::size_t>(row)) + band;
                    rowsRe[row][2 * band + c] = qmf[static_cast<std::size_t>(c)].re[at];
                    rowsIm[row][2 * band + c] = realValued ? 0 : qmf[static_cast<std::size_t>(c)].im[at];
                }
        int bits = 8 * static_cast<int>(payload.size());
        int ch = channels;
        int frameSize = kBlock;
        EXPECT_EQ(MpsDecoder_DecodeFrame(d, payload.data(), &bits, pcm.data(), 48000, &ch, &frameSize, 1), kMpsOk);
        EXPECT_EQ(frameSize, kBlock);
        for (int i = 0; i < kBlock; ++i)
            for (int c = 0; c < 6; ++c)
                out.channels[static_cast<std::size_t>(c)].push_back(pcm[static_cast<std::size_t>(6 * i + c)]);
    }
    MpsDecoder_Close(&d);
    return out;
}

double snr(const std::vector<double>& out, const std::vector<std::int16_t>& in, double gain, int delay)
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

std::vector<std::int16_t> noise(std::size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-12000, 12000);
    std::vector<std::int16_t> x(length);
    for (auto& v : x)
        v = static_cast<std::int16_t>(value(random));
    return x;
}

TEST(SurroundQmfInput, TheFiveTwoFivePassThroughFromSbrRowsLosesTheHybridDelay)
{
    // Tree 2, matrix mode 0, TTT mode 1, gain codes 0, all defaults: L and R are the input. The rows already carry
    // the QMF analysis and the low bands come six slots ahead, so L and R leave 384 samples earlier than from PCM
    // (1281 and 1601 there).
    mpstest::Config config;
    config.frameLength = kSlots - 1;
    config.matrixMode = 0;
    config.gainSur = 0;
    config.gainLfe = 0;
    const std::vector<std::vector<std::int16_t>> inputs = {noise(12 * kBlock, 1), noise(12 * kBlock, 2)};
    for (int real = 0; real < 2; ++real) {
        SCOPED_TRACE(real ? "real" : "complex");
        const Output r = runQmf(config, inputs, real);
        const int delay = real ? 1217 : 897;
        EXPECT_GT(snr(r.channels[0], inputs[0], 1.0, delay), 55.0);
        EXPECT_GT(snr(r.channels[1], inputs[1], 1.0, delay), 55.0);
        for (int c = 2; c < 6; ++c)
            EXPECT_LT(rms(r.channels[static_cast<std::size_t>(c)]), 2.0) << "channel " << c;
    }
}

TEST(SurroundQmfInput, ABlockWhoseLookAheadPassesTheRowsIsRefused)
{
    MpsDecoder* d = nullptr;
    ASSERT_EQ(MpsDecoder_Open(&d), kMpsOk);
    MpsDecoder_SetParam(d, kMpsParamTimeDomainInput, 0);
    std::vector<std::int16_t> pcm(6 * 2304);
    int bits = 0;
    int channels = 2;
    int frameSize = 64 * (kMpsQmfRows - kLookAhead + 1);
    EXPECT_EQ(MpsDecoder_DecodeFrame(d, nullptr, &bits, pcm.data(), 48000, &channels, &frameSize, 1), kMpsRefused);
    EXPECT_EQ(frameSize, 0);
    frameSize = 64 * (kMpsQmfRows - kLookAhead);
    channels = 2;
    EXPECT_EQ(MpsDecoder_DecodeFrame(d, nullptr, &bits, pcm.data(), 48000, &channels, &frameSize, 1), kMpsOk);
    MpsDecoder_Close(&d);
}

} // namespace
