// The fixed-point signal path: block floating point of the slot matrix, the covariance predictor of the
// HF generation, and the QMF-domain hand-over to the surround decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "codec/sbr/sbr_decoder.h"
#include "ksv/qmf.h"
#include "sbr_internal.h"

using namespace codec::sbr;

namespace {

TEST(SbrBlockFloatingPoint, HeadroomIsTheCountOfRedundantSignBits)
{
    struct Case {
        std::int32_t value;
        int headroom;
    };
    // A value of 2^30 tolerates no shift: "leading zeros + 1" would say 2 and overflow it.
    constexpr Case kCases[] = {{0x40000000, 0}, {-0x40000000, 1}, {0x00FFFFFF, 7}, {-0x01000000, 7},
                               {1, 30},         {-1, 31},         {0, 31}};
    for (const Case& c : kCases) {
        std::int32_t re[2][64]{}, im[2][64]{};
        re[1][5] = c.value;
        im[0][3] = 3; // outside the region
        std::int32_t* reRows[2] = {re[0], re[1]};
        std::int32_t* imRows[2] = {im[0], im[1]};
        EXPECT_EQ(SbrQmf_Headroom(reRows, imRows, 4, 10, 0, 2), c.headroom) << c.value;
        if (c.value == 0) {
            EXPECT_EQ(SbrQmf_Headroom(reRows, imRows, 0, 10, 0, 2), 29);
        }
    }
    // The shift moves the region only, left or right.
    std::int32_t re[2][64]{}, im[2][64]{};
    re[0][4] = 5;
    re[0][3] = 5;
    im[1][9] = -6;
    std::int32_t* reRows[2] = {re[0], re[1]};
    std::int32_t* imRows[2] = {im[0], im[1]};
    SbrQmf_ShiftRegion(reRows, imRows, 4, 10, 0, 2, 3);
    EXPECT_EQ(re[0][4], 40);
    EXPECT_EQ(re[0][3], 5);
    EXPECT_EQ(im[1][9], -48);
    SbrQmf_ShiftRegion(reRows, nullptr, 4, 10, 0, 2, -40);
    EXPECT_EQ(re[0][4], 0);
    EXPECT_EQ(im[1][9], -48);
}

struct GeneratorFixture {
    std::unique_ptr<SbrChannel> channel = std::make_unique<SbrChannel>();
    SbrHeaderData header;
    SbrLppSettings settings;
    SbrFrameData frame;

    GeneratorFixture()
    {
        SbrChannel_Init(channel.get());
        for (int r = 0; r < kMaxSlotRows; ++r) {
            std::fill_n(channel->qmfRe[r], kQmfBands, 0);
            std::fill_n(channel->qmfIm[r], kQmfBands, 0);
        }
        header.lowSubband = 20;
        header.highSubband = 24;
        header.numberTimeSlots = 16;
        header.numNoiseBands = 1;
        header.noiseBandTable[0] = 20;
        header.noiseBandTable[1] = 24;
        settings.numPatches = 1;
        settings.patches[0] = SbrPatch{10, 4, 20, 14, 20, 10};
        settings.lpcStartBand = 10;
        settings.lpcStopBand = 14;
        settings.numInvfBands = 1;
        settings.invfBandBorders[0] = 24;
        channel->lppState.settings = &settings;
        frame.frameInfo.nEnvelopes = 1;
        frame.frameInfo.borders[0] = 0;
        frame.frameInfo.borders[1] = 16;
        // Strongest inverse filtering, already in force: the chirp factor is 0.98.
        frame.invfMode[0] = 3;
        channel->prev.invfModePrev[0] = 3;
        channel->lppState.bwPrev[0] = 0x7D70A400;
    }

    void generate()
    {
        SbrLpp_Generate(&channel->lppState, &channel->qmfScale, channel->qmfRe, channel->degreeOfAliasing,
                        channel->qmfIm, false, kTimeStep, 0, 0, 1, frame.invfMode, channel->prev.invfModePrev);
    }

    /// A complex exponential of angular step w per slot in source band 11, history and rows alike.
    void tone(double w, double amplitude)
    {
        for (int n = -kHistorySlots; n < kMaxSlotRows; ++n) {
            const auto re = static_cast<std::int32_t>(std::lround(amplitude * std::cos(w * n)));
            const auto im = static_cast<std::int32_t>(std::lround(amplitude * std::sin(w * n)));
            if (n < 0) {
                channel->lppState.historyRe[n + kHistorySlots][11] = re;
                channel->lppState.historyIm[n + kHistorySlots][11] = im;
            } else {
                channel->qmfRe[n][11] = re;
                channel->qmfIm[n][11] = im;
            }
        }
    }
};

// A band that its own past predicts perfectly is whitened: with the chirp factor 0.98 only 2 % of it is
// left, two bits down (the high band's exponent is two below the low band's). With the conjugate of the
// predictor wrong, most of the tone would remain.
TEST(SbrHfGeneration, APredictableBandIsWhitenedAndASilentOneCopied)
{
    for (const double w : {0.5, -1.2, 2.0}) {
        GeneratorFixture fx;
        fx.tone(w, 1 << 24);
        fx.generate();
        EXPECT_EQ(fx.channel->qmfScale.hbScale, -9);
        for (int row = 0; row < 32; ++row) {
            const double magnitude = std::hypot(fx.channel->qmfRe[row][21], fx.channel->qmfIm[row][21]);
            EXPECT_NEAR(magnitude, 0.02 * (1 << 24) / 4, 0.004 * (1 << 24) / 4) << w << " row " << row;
        }
    }
    // No prediction for a silent band; a band next to it is copied two bits down where its chirp is 0.
    GeneratorFixture fx;
    fx.frame.invfMode[0] = 0;
    fx.channel->prev.invfModePrev[0] = 0;
    fx.channel->lppState.bwPrev[0] = 0;
    fx.tone(0.7, 1 << 20);
    fx.generate();
    for (int row = 0; row < 32; ++row) {
        EXPECT_EQ(fx.channel->qmfRe[row][20], 0);
        EXPECT_EQ(fx.channel->qmfRe[row][21], fx.channel->qmfRe[row][11] >> 2) << row;
        EXPECT_EQ(fx.channel->qmfIm[row][21], fx.channel->qmfIm[row][11] >> 2) << row;
    }
}

// Real-valued mode: the degree of aliasing of the low band, from the rows of the real-valued analysis
// bank, and its copy to the patched bands (shift 10, the patch starting at band 20). A tone just below the
// edge of bands 11 and 12 lies in both: degree near 1 for band 12, copied to band 22, and nothing for the
// patch's first band. Noise-like bands are not taken for aliasing: the signs of their reflection
// coefficients fall at random (the signs alone give such bands a mean degree of 0.43).
TEST(SbrHfGeneration, TheDegreeOfAliasingFindsAToneAtABandEdgeAndNotNoise)
{
    constexpr int kSlots = 32;
    constexpr int kFrames = 5;
    const auto degrees = [](const std::vector<std::int16_t>& pcm) {
        GeneratorFixture fx;
        KsvQmfBank bank;
        std::vector<std::int16_t> states(320);
        KsvTools_QmfInitAnalysis(&bank, states.data(), kSlots, 32, 32, 32, kKsvQmfRealValued);
        std::vector<std::int32_t> matrix(kFrames * kSlots * kQmfBands);
        std::vector<std::int32_t*> rows;
        for (int r = 0; r < kFrames * kSlots; ++r)
            rows.push_back(matrix.data() + r * kQmfBands);
        std::vector<std::int32_t> work(4 * kQmfBands);
        SbrQmfScale scale;
        for (int f = 0; f < kFrames; ++f)
            KsvTools_QmfAnalysis(&bank, rows.data() + f * kSlots, nullptr, &scale, pcm.data() + f * kSlots * 32, 1,
                                 work.data());
        // The last 40 slots: two of history, then the rows.
        const int first = kFrames * kSlots - kHistorySlots - kMaxSlotRows;
        for (int k = 0; k < 32; ++k) {
            for (int h = 0; h < kHistorySlots; ++h)
                fx.channel->lppState.historyRe[h][k] = rows[static_cast<std::size_t>(first + h)][k];
            for (int r = 0; r < kMaxSlotRows; ++r)
                fx.channel->qmfRe[r][k] = rows[static_cast<std::size_t>(first + kHistorySlots + r)][k];
        }
        fx.channel->qmfScale.lbScale = fx.channel->qmfScale.ovLbScale = -7;
        SbrLpp_Generate(&fx.channel->lppState, &fx.channel->qmfScale, fx.channel->qmfRe, fx.channel->degreeOfAliasing,
                        fx.channel->qmfIm, true, kTimeStep, 0, 0, 1, fx.frame.invfMode, fx.channel->prev.invfModePrev);
        std::vector<double> d(kQmfBands);
        for (int k = 0; k < kQmfBands; ++k)
            d[static_cast<std::size_t>(k)] = fx.channel->degreeOfAliasing[k] / 2147483648.0;
        return d;
    };
    std::vector<std::int16_t> pcm(kFrames * kSlots * 32);
    for (std::size_t n = 0; n < pcm.size(); ++n)
        pcm[n] = static_cast<std::int16_t>(std::lround(8000 * std::cos(2 * std::numbers::pi * 11.97 / 64 * n + 0.3)));
    const std::vector<double> tone = degrees(pcm);
    EXPECT_GT(tone[12], 0.9);
    EXPECT_EQ(tone[22], tone[12]);
    EXPECT_EQ(tone[20], 0.0);

    std::uint32_t seed = 12345;
    double sum = 0, largest = 0;
    int count = 0;
    for (int run = 0; run < 8; ++run) {
        for (auto& x : pcm) {
            seed = seed * 1664525u + 1013904223u;
            x = static_cast<std::int16_t>(static_cast<std::int32_t>(seed >> 16) - 32768) / 4;
        }
        const std::vector<double> noise = degrees(pcm);
        for (int k = 8; k < 20; ++k, ++count) {
            sum += noise[static_cast<std::size_t>(k)];
            largest = std::max(largest, noise[static_cast<std::size_t>(k)]);
        }
    }
    std::printf("noise: mean degree of aliasing %.3f, largest %.3f\n", sum / count, largest);
    EXPECT_LT(sum / count, 0.1);
    EXPECT_LT(largest, 0.5);
}

// What the aliasing reduction of real-valued mode aims at: a tone near the edge of bands 11 and 12, the
// two bands scaled by 1 and 0.5 between analysis and synthesis. The complex bank renders it at the mean of
// the two amplitude gains weighted by the bands' shares w of its energy, w 1 + (1 - w) 0.5; the
// real-valued bank, its alias included, at the root of the mean of the energy gains, w 1 + (1 - w) 0.25,
// which is louder.
TEST(SbrQmfBanks, AComponentThatTwoBandsShareTakesTheMeanOfTheirAmplitudeGains)
{
    constexpr int kSlots = 32;
    constexpr int kFrames = 6;
    constexpr int kSettled = 3; // frames before the measurement
    struct Rendering {
        double gain;       ///< output amplitude against input
        double lowerShare; ///< of band 11 in the analysed energy of both bands
    };
    const auto render = [](double position, bool real) {
        const std::uint32_t flags = real ? kKsvQmfRealValued : 0;
        KsvQmfBank analysis, synthesis;
        std::vector<std::int16_t> analysisStates(320);
        std::vector<std::int32_t> synthesisStates(9 * 64);
        KsvTools_QmfInitAnalysis(&analysis, analysisStates.data(), kSlots, 32, 32, 32, flags);
        KsvTools_QmfInitSynthesis(&synthesis, synthesisStates.data(), kSlots, 32, 32, 32, flags);
        std::vector<std::int16_t> in(kFrames * kSlots * 32), out(in.size());
        for (std::size_t n = 0; n < in.size(); ++n)
            in[n] = static_cast<std::int16_t>(std::lround(4000 * std::cos(2 * std::numbers::pi * position / 64 * n)));
        std::vector<std::int32_t> re(kSlots * kQmfBands), im(kSlots * kQmfBands), work(4 * kQmfBands);
        std::vector<std::int32_t*> reRows, imRows;
        for (int l = 0; l < kSlots; ++l) {
            reRows.push_back(re.data() + l * kQmfBands);
            imRows.push_back(im.data() + l * kQmfBands);
        }
        double lower = 0, upper = 0;
        for (int f = 0; f < kFrames; ++f) {
            SbrQmfScale scale;
            KsvTools_QmfAnalysis(&analysis, reRows.data(), real ? nullptr : imRows.data(), &scale,
                                 in.data() + f * kSlots * 32, 1, work.data());
            for (int l = 0; l < kSlots; ++l) {
                std::int32_t* x[2] = {reRows[static_cast<std::size_t>(l)], imRows[static_cast<std::size_t>(l)]};
                for (int part = 0; part < (real ? 1 : 2); ++part) {
                    if (f >= kSettled) {
                        lower += static_cast<double>(x[part][11]) * x[part][11];
                        upper += static_cast<double>(x[part][12]) * x[part][12];
                    }
                    x[part][12] /= 2;
                }
            }
            scale.ovLbScale = scale.hbScale = scale.ovHbScale = scale.lbScale;
            KsvTools_QmfSynthesis(&synthesis, reRows.data(), real ? nullptr : imRows.data(), &scale, 0,
                                  out.data() + f * kSlots * 32, 1, work.data());
        }
        double energyIn = 0, energyOut = 0;
        for (std::size_t n = kSettled * kSlots * 32; n < in.size(); ++n) {
            energyIn += static_cast<double>(in[n]) * in[n];
            energyOut += static_cast<double>(out[n]) * out[n];
        }
        return Rendering{std::sqrt(energyOut / energyIn), lower / (lower + upper)};
    };
    for (const double position : {11.9, 11.97, 12.03, 12.1}) {
        const Rendering complex = render(position, false);
        EXPECT_GT(complex.lowerShare, 0.2) << position;
        EXPECT_LT(complex.lowerShare, 0.8) << position;
        const double w = complex.lowerShare;
        EXPECT_NEAR(complex.gain, w + (1 - w) * 0.5, 0.005) << position;
        const Rendering real = render(position, true);
        const double v = real.lowerShare;
        EXPECT_NEAR(real.gain, std::sqrt(v + (1 - v) * 0.25), 0.015) << position;
        EXPECT_GT(real.gain, complex.gain + 0.02) << position;
    }
}

// A frame handed over to the surround decoder writes no PCM; its rows, synthesised with the default
// output scale, give the very PCM of the ordinary path, and a later frame without a hand-over writes PCM
// again.
TEST(SbrQmfHandOver, RowsCarryTheSignalThatTheSynthesisWouldGive)
{
    constexpr int kCore = 1024;
    const std::uint8_t mono[7] = {0, 255, 255, 255, 255, 255, 255};
    SbrDecoder* plain = nullptr;
    SbrDecoder* handed = nullptr;
    ASSERT_EQ(SbrDecoder_Open(&plain), kSbrOk);
    ASSERT_EQ(SbrDecoder_Open(&handed), kSbrOk);
    EXPECT_EQ(SbrDecoder_SetQmfBuffers(handed, nullptr, nullptr), kSbrOk); // no element yet
    for (SbrDecoder* d : {plain, handed})
        ASSERT_EQ(SbrDecoder_InitElement(d, 24000, 0, kCore, 0, 2, nullptr, mono, 0), kSbrOk);
    SbrBitstreamHolder* holder = SbrDecoder_CreateBitstreamHolder();
    std::vector<std::int32_t> mpsRe(38 * 128), mpsIm(38 * 128);
    std::int32_t* reRows[38];
    std::int32_t* imRows[38];
    for (int j = 0; j < 38; ++j) {
        reRows[j] = mpsRe.data() + 128 * j;
        imRows[j] = mpsIm.data() + 128 * j;
    }
    KsvQmfBank bank;
    std::vector<std::int32_t> states(576, 0);
    ASSERT_EQ(KsvTools_QmfInitSynthesis(&bank, states.data(), 1, 64, 64, 64, 0), 0);
    const std::uint8_t order[2] = {0, 1};
    for (int frame = 0; frame < 6; ++frame) {
        std::vector<std::int16_t> a(4 * kCore), b(4 * kCore);
        for (int n = 0; n < kCore; ++n)
            a[n] = b[n] = static_cast<std::int16_t>(
                std::lround(9000.0 * std::sin(2 * std::numbers::pi * 700.0 * (frame * kCore + n) / 24000.0)));
        const bool handOver = frame < 5;
        if (handOver) {
            ASSERT_EQ(SbrDecoder_SetQmfBuffers(handed, reRows, imRows), kSbrOk);
        }
        int channels = 0, rate = 0, ps = 0;
        ASSERT_EQ(SbrDecoder_Apply(plain, holder, a.data(), &channels, &rate, order, 0, 0, &ps), kSbrOk);
        const std::vector<std::int16_t> before = b;
        ASSERT_EQ(SbrDecoder_Apply(handed, holder, b.data(), &channels, &rate, order, 0, 0, &ps), kSbrOk);
        if (!handOver) {
            // PCM again (its synthesis starts from the state it had before the hand-over).
            EXPECT_NE(b, before);
            continue;
        }
        EXPECT_EQ(b, before) << frame;
        // Channel 0 of the interleaved surround rows, 32 slots of 64 bands.
        std::vector<std::int16_t> out(2 * kCore);
        std::int32_t work[128];
        for (int slot = 0; slot < 32; ++slot) {
            std::int32_t re[64], im[64];
            for (int k = 0; k < 64; ++k) {
                re[k] = reRows[slot][2 * k];
                im[k] = imRows[slot][2 * k];
            }
            KsvTools_QmfSynthesisSlot(&bank, re, im, 0, 0, out.data() + 64 * slot, 1, work);
        }
        EXPECT_EQ(out, std::vector<std::int16_t>(a.begin(), a.begin() + 2 * kCore)) << frame;
    }
    SbrDecoder_FreeBitstreamHolder(&holder);
    SbrDecoder_Close(&plain);
    SbrDecoder_Close(&handed);
}

// Dynamic range control in the QMF domain reaches the PCM: a gain of 0.5 halves it, and 0.5 x 2^1 (the
// rows scaled down by the exponent, the synthesis scaled up) leaves it as it was.
TEST(SbrQmfDrc, GainsAndExponentsReachThePcm)
{
    constexpr int kCore = 1024;
    const std::uint8_t mono[7] = {0, 255, 255, 255, 255, 255, 255};
    struct Case {
        int exponent;
        double factor;
    };
    for (const Case c : {Case{0, 0.5}, Case{1, 1.0}, Case{3, 4.0}}) {
        SbrDecoder* plain = nullptr;
        SbrDecoder* drc = nullptr;
        ASSERT_EQ(SbrDecoder_Open(&plain), kSbrOk);
        ASSERT_EQ(SbrDecoder_Open(&drc), kSbrOk);
        for (SbrDecoder* d : {plain, drc})
            ASSERT_EQ(SbrDecoder_InitElement(d, 24000, 0, kCore, 0, 2, nullptr, mono, 0), kSbrOk);
        SbrBitstreamHolder* holder = SbrDecoder_CreateBitstreamHolder();
        const std::uint8_t order[2] = {0, 1};
        const std::int32_t half[1] = {0x40000000};
        const std::uint16_t top[1] = {255};
        double worst = 0;
        for (int frame = 0; frame < 6; ++frame) {
            std::vector<std::int16_t> a(4 * kCore), b(4 * kCore);
            for (int n = 0; n < kCore; ++n)
                a[n] = b[n] = static_cast<std::int16_t>(
                    std::lround(3000.0 * std::sin(2 * std::numbers::pi * 440.0 * (frame * kCore + n) / 24000.0)));
            ASSERT_EQ(SbrDecoder_DrcFeed(drc, 0, 1, half, c.exponent, 0, 0, top), kSbrOk);
            int channels = 0, rate = 0, ps = 0;
            ASSERT_EQ(SbrDecoder_Apply(plain, holder, a.data(), &channels, &rate, order, 1, 0, &ps), kSbrOk);
            ASSERT_EQ(SbrDecoder_Apply(drc, holder, b.data(), &channels, &rate, order, 1, 0, &ps), kSbrOk);
            if (frame < 3)
                continue; // the gains of the first frames are still being interpolated in
            for (int n = 0; n < 2 * kCore; ++n)
                worst = std::max(worst, std::abs(b[2 * n] - c.factor * a[2 * n]));
        }
        EXPECT_LE(worst, 2.0 * c.factor) << c.exponent;
        SbrDecoder_FreeBitstreamHolder(&holder);
        SbrDecoder_Close(&plain);
        SbrDecoder_Close(&drc);
    }
}

// Switching between complex and real-valued processing between frames keeps the filter states: from the
// second frame in the new mode on (the first still synthesises the six overlap slots that the other
// mode analysed) the core signal comes out as before, 578 + 384 samples later.
TEST(SbrLowPower, SwitchingModesKeepsTheSignalWhole)
{
    constexpr int kCore = 1024;
    const std::uint8_t pair[7] = {1, 255, 255, 255, 255, 255, 255};
    SbrDecoder* d = nullptr;
    ASSERT_EQ(SbrDecoder_Open(&d), kSbrOk);
    ASSERT_EQ(SbrDecoder_InitElement(d, 24000, 0, kCore, 0, 2, nullptr, pair, 0), kSbrOk);
    SbrBitstreamHolder* holder = SbrDecoder_CreateBitstreamHolder();
    const std::uint8_t order[2] = {0, 1};
    const auto tone = [](double n) { return 6000.0 * std::sin(2 * std::numbers::pi * 500.0 * n / 48000.0); };
    std::vector<std::int16_t> left;
    for (int frame = 0; frame < 8; ++frame) {
        ASSERT_EQ(SbrDecoder_SetParam(d, kSbrParamLowPower, (frame / 2) % 2), kSbrOk);
        std::vector<std::int16_t> pcm(4 * kCore);
        for (int n = 0; n < kCore; ++n)
            pcm[2 * n] = pcm[2 * n + 1] = static_cast<std::int16_t>(std::lround(tone(2.0 * (frame * kCore + n))));
        int channels = 0, rate = 0, ps = 0;
        ASSERT_EQ(SbrDecoder_Apply(d, holder, pcm.data(), &channels, &rate, order, 1, 0, &ps), kSbrOk);
        for (int n = 0; n < 2 * kCore; ++n)
            left.push_back(pcm[2 * n]);
    }
    for (const int frame : {5, 7}) {
        double signal = 0, error = 0;
        for (int n = 2 * kCore * frame; n < 2 * kCore * (frame + 1); ++n) {
            const double exact = tone(n - 578 - 384);
            signal += exact * exact;
            error += (exact - left[n]) * (exact - left[n]);
        }
        EXPECT_GT(10 * std::log10(signal / error), 40.0) << frame;
    }
    SbrDecoder_FreeBitstreamHolder(&holder);
    SbrDecoder_Close(&d);
}

// Single rate: output at the core rate through a 32-band synthesis; before any header the core signal
// comes through with unity gain, 289 + 6 x 32 samples later.
TEST(SbrSingleRate, TheCoreSignalComesOutAtItsOwnRate)
{
    constexpr int kCore = 1024;
    const std::uint8_t mono[7] = {0, 255, 255, 255, 255, 255, 255};
    SbrDecoder* d = nullptr;
    ASSERT_EQ(SbrDecoder_Open(&d), kSbrOk);
    ASSERT_EQ(SbrDecoder_InitElement(d, 24000, 24000, kCore, 0, 5, nullptr, mono, 0), kSbrOk);
    EXPECT_EQ(d->rateMode, 2);
    SbrBitstreamHolder* holder = SbrDecoder_CreateBitstreamHolder();
    const std::uint8_t order[2] = {0, 1};
    const auto tone = [](int n) { return 9000.0 * std::sin(2 * std::numbers::pi * 1000.0 * n / 24000.0); };
    std::vector<std::int16_t> out;
    for (int frame = 0; frame < 6; ++frame) {
        std::vector<std::int16_t> pcm(4 * kCore);
        for (int n = 0; n < kCore; ++n)
            pcm[n] = static_cast<std::int16_t>(std::lround(tone(frame * kCore + n))); // mono core, one stride
        int channels = 0, rate = 0, ps = 0;
        ASSERT_EQ(SbrDecoder_Apply(d, holder, pcm.data(), &channels, &rate, order, 1, 0, &ps), kSbrOk);
        EXPECT_EQ(rate, 24000);
        EXPECT_EQ(channels, 2);
        for (int n = 0; n < kCore; ++n) {
            EXPECT_EQ(pcm[2 * n], pcm[2 * n + 1]);
            out.push_back(pcm[2 * n]);
        }
    }
    double signal = 0, error = 0;
    for (int n = 2 * kCore; n < 6 * kCore; ++n) {
        const double exact = tone(n - 289 - 192);
        signal += exact * exact;
        error += (exact - out[n]) * (exact - out[n]);
    }
    EXPECT_GT(10 * std::log10(signal / error), 50.0);
    SbrDecoder_FreeBitstreamHolder(&holder);
    SbrDecoder_Close(&d);
}

// A frame without SBR data keeps the whole core: after a reset that keeps an old crossover (kx 16, usb
// 40) its bands from kx up sound at their own level, as with the crossover of no header (kx = usb = 32),
// however quiet the bands below kx are (their headroom shift is not the high band's).
TEST(SbrWithoutData, TheCoreComesThroughAboveAnOldCrossover)
{
    constexpr int kCore = 1024;
    const auto tone = [](int n) {
        return 3000.0 * std::sin(2 * std::numbers::pi * 7000.0 * n / 24000.0) +
               20.0 * std::sin(2 * std::numbers::pi * 1000.0 * n / 24000.0);
    };
    for (const bool lowPower : {false, true}) {
        std::vector<std::int16_t> out[2];
        for (int variant = 0; variant < 2; ++variant) {
            auto channel = std::make_unique<SbrChannel>();
            SbrChannel_Init(channel.get());
            SbrHeaderData header;
            header.numberTimeSlots = 16;
            header.lowSubband = variant == 0 ? 16 : 32;
            header.highSubband = variant == 0 ? 40 : 32;
            SbrChannel_ResetForHeader(channel.get(), 32, header.lowSubband, header.highSubband);
            const SbrFrameData frame;
            for (int f = 0; f < 6; ++f) {
                std::vector<std::int16_t> core(kCore), pcm(2 * kCore);
                for (int n = 0; n < kCore; ++n)
                    core[n] = static_cast<std::int16_t>(std::lround(tone(f * kCore + n)));
                SbrChannel_ProcessFrame(channel.get(), core.data(), pcm.data(), nullptr, nullptr, 1, 1, &header, &frame,
                                        nullptr, false, nullptr, false, lowPower);
                out[variant].insert(out[variant].end(), pcm.begin(), pcm.end());
            }
        }
        double signal = 0, error = 0;
        for (std::size_t n = 4 * kCore; n < out[1].size(); ++n) {
            signal += static_cast<double>(out[1][n]) * out[1][n];
            error += static_cast<double>(out[0][n] - out[1][n]) * (out[0][n] - out[1][n]);
        }
        EXPECT_GT(signal, 1e6 * static_cast<double>(out[1].size() - 4 * kCore)) << lowPower;
        EXPECT_GT(10 * std::log10(signal / std::max(error, 1.0)), 40.0) << (lowPower ? "real-valued" : "complex");
    }
}

} // namespace
