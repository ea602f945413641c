// The envelope adjuster's limiter band table and level arithmetic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "envelope_decoding.h"
#include "sbr_internal.h"

using namespace codec::sbr;

namespace {

double valueOf(SbrLevel a)
{
    return std::ldexp(a.mantissa / 2147483648.0, a.exponent);
}

struct LimiterResult {
    int status;
    std::vector<int> borders;
};

LimiterResult limiterBands(const std::vector<std::uint8_t>& loRes, const std::vector<int>& patchStarts, int perOctave)
{
    SbrPatch patches[kMaxPatches + 1];
    for (std::size_t p = 0; p < patchStarts.size(); ++p)
        patches[p].targetStart = patchStarts[p];
    std::uint8_t table[kMaxLimiterBands + 1]{};
    int count = -1;
    const int status = SbrEnv_LimiterBands(table, &count, loRes.data(), static_cast<int>(loRes.size()) - 1, patches,
                                           static_cast<int>(patchStarts.size()), perOctave);
    LimiterResult r{status, {}};
    if (status == kSbrOk)
        r.borders.assign(table, table + count + 1);
    return r;
}

TEST(SbrLimiterBands, BordersFromTheLowResolutionBandsAndThePatches)
{
    const std::vector<std::uint8_t> loRes = {20, 23, 26, 29, 33, 38, 43, 49, 56, 64};
    // limiterBands 0: one band over kx..usb, relative to kx.
    EXPECT_EQ(limiterBands(loRes, {20, 40}, 0).borders, (std::vector<int>{0, 44}));
    // 1.2 bands per octave keep borders at least 0.41 octaves apart; the inner patch border (40) stays
    // although close to 29, and usb (64) removes its neighbour 56, which is no patch border.
    const LimiterResult coarse = limiterBands(loRes, {20, 40}, 1);
    ASSERT_EQ(coarse.status, kSbrOk);
    EXPECT_EQ(coarse.borders, (std::vector<int>{0, 9, 20, 44}));
    // Every kept border lies at least 0.49 / 3 octaves above the one before, or is a patch border.
    const LimiterResult fine = limiterBands(loRes, {20, 40}, 3);
    ASSERT_EQ(fine.status, kSbrOk);
    for (std::size_t i = 1; i < fine.borders.size(); ++i) {
        const double octaves = std::log2((20.0 + fine.borders[i]) / (20.0 + fine.borders[i - 1]));
        EXPECT_TRUE(octaves * 3 > 0.49 || fine.borders[i] == 20) << i;
    }
    EXPECT_EQ(fine.borders.back(), 44);
}

TEST(SbrLimiterBands, MoreThanTwelveBandsOrNoneAreRefused)
{
    // Thirteen bands each wider than 0.49 / 3 octaves.
    std::vector<std::uint8_t> wide = {8, 10, 12, 14, 16, 19, 22, 26, 30, 35, 41, 48, 56, 64};
    EXPECT_EQ(limiterBands(wide, {8}, 3).status, kSbrUnsupported);
    wide.erase(wide.begin() + 4);
    const LimiterResult twelve = limiterBands(wide, {8}, 3);
    ASSERT_EQ(twelve.status, kSbrOk);
    EXPECT_EQ(twelve.borders.size(), 13u);
    EXPECT_EQ(limiterBands({32}, {32}, 2).status, kSbrUnsupported);
}

TEST(SbrLevelArithmetic, SumsQuotientsAndRootsFollowTheirValues)
{
    const SbrLevel values[] = {{0x40000000, 1}, {0x5A82799A, -7}, {0x7FFFFFFF, 40}, {0x4CCCCCCD, -30}, {0x60000000, 3}};
    for (const SbrLevel& a : values) {
        const SbrLevel root = SbrEnv_SqrtLevel(a);
        // The tables take the top of each 1/256 step: roots within 0.2 %, quotients within 0.4 %.
        EXPECT_NEAR(valueOf(root) / std::sqrt(valueOf(a)), 1.0, 2.5e-3);
        for (const SbrLevel& b : values) {
            EXPECT_NEAR(valueOf(SbrEnv_AddLevels(a, b)) / (valueOf(a) + valueOf(b)), 1.0, 1e-6);
            EXPECT_NEAR(valueOf(SbrEnv_DivideLevels(a, b)) / (valueOf(a) / valueOf(b)), 1.0, 4.5e-3);
        }
    }
    // A power of two divides exactly; zero has no root, and dividing by zero gives the largest level.
    const SbrLevel third{0x55555555, 0};
    const SbrLevel quotient = SbrEnv_DivideLevels(third, SbrLevel{0x40000000, -3});
    EXPECT_EQ(quotient.mantissa, third.mantissa);
    EXPECT_EQ(quotient.exponent, 4);
    EXPECT_NEAR(SbrEnv_SqrtLevel(SbrLevel{0x40000000, 21}, 3), 1024 * 8, 16); // sqrt(2^20) at 2^-3
    EXPECT_EQ(SbrEnv_SqrtLevel(SbrLevel{0x40000000, 121}, 3), 0x7FFFFFFF);
    EXPECT_EQ(SbrEnv_SqrtLevel(SbrLevel{}).mantissa, 0);
    EXPECT_EQ(SbrEnv_SqrtLevel(SbrLevel{}).exponent, -16);
    EXPECT_GT(SbrEnv_DivideLevels(third, SbrLevel{}).exponent, 100);
}

TEST(SbrLevelArithmetic, FilterGainsMeetAtTheLargerExponent)
{
    const SbrLevel stored[] = {{0x40000000, 3}, {0x60000000, -2}, {}};
    const SbrLevel current[] = {{0x40000000, 1}, {0x7FFFFFFF, 5}, {0x50000000, 2}};
    std::int32_t a[3], b[3];
    int e[3];
    SbrEnv_AlignFilterGains(stored, current, 3, a, b, e);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(std::ldexp(a[j] / 2147483648.0, e[j]), valueOf(stored[j]), 1e-8 * valueOf(current[j]) + 1e-9);
        EXPECT_NEAR(std::ldexp(b[j] / 2147483648.0, e[j]), valueOf(current[j]), 1e-8 * valueOf(current[j]));
    }
    EXPECT_EQ(e[0], 3);
    EXPECT_EQ(e[1], 5);
    EXPECT_EQ(e[2], 2);
}

/// One channel in complex mode at the 48 kHz defaults, its high band a constant amplitude per band.
struct AdjusterFixture {
    std::unique_ptr<SbrChannel> channel = std::make_unique<SbrChannel>();
    SbrHeaderData header;
    SbrLppSettings settings;

    AdjusterFixture()
    {
        SbrHeader_SetDefaults(&header, 2, 24000, 960, 5);
        EXPECT_EQ(SbrChannel_Init(channel.get(), &header, &settings, 1, false, 0), kSbrOk);
        EXPECT_EQ(SbrEnvCalc_ResetLimiterBands(&header, &settings), kSbrOk);
    }

    /// Standard subband samples of amplitude a in every high band slot (the rows' exponent -7).
    void fill(double a)
    {
        channel->qmfScale.hbScale = channel->qmfScale.ovHbScale = -7;
        for (int r = 0; r < kMaxSlotRows; ++r) {
            for (int k = header.lowSubband; k < header.highSubband; ++k) {
                channel->qmfRe[r][k] = static_cast<std::int32_t>(std::lround(a * 512));
                channel->qmfIm[r][k] = 0;
            }
        }
    }

    /// One envelope over the frame: all envelope values v (3 dB), all noise values q; tranEnv as given.
    SbrFrameData frame(int v, int q, int tranEnv) const
    {
        SbrFrameData f;
        f.frameInfo.nEnvelopes = 1;
        f.frameInfo.borders[1] = header.numberTimeSlots;
        f.frameInfo.freqRes[0] = 1;
        f.frameInfo.tranEnv = tranEnv;
        f.frameInfo.nNoiseEnvelopes = 1;
        f.frameInfo.bordersNoise[1] = header.numberTimeSlots;
        f.nScaleFactors = header.numSfb[1];
        for (int i = 0; i < f.nScaleFactors; ++i)
            f.iEnvelope[i] = static_cast<std::int16_t>(v);
        SbrEnv_Dequantise(&f, 1);
        for (int b = 0; b < header.numNoiseBands; ++b)
            f.noiseLevel[b] = static_cast<std::int16_t>(0x4000 | ((-q - 19) & 63));
        return f;
    }

    void adjust(const SbrFrameData& f, bool lowPower = false)
    {
        SbrEnv_Adjust(&channel->qmfScale, &channel->envCalc, &header, &f, channel->qmfRe, channel->qmfIm, lowPower,
                      channel->degreeOfAliasing);
    }

    /// Mean |X|^2 of band k over the frame's slots, in the standard's units.
    double energy(int k) const
    {
        double sum = 0;
        const int slots = kTimeStep * header.numberTimeSlots;
        for (int r = 0; r < slots; ++r) {
            const double x = std::ldexp(channel->qmfRe[r][k], -(channel->qmfScale.hbScale + 16));
            const double y = std::ldexp(channel->qmfIm[r][k], -(channel->qmfScale.hbScale + 16));
            sum += x * x + y * y;
        }
        return sum / slots;
    }
};

TEST(SbrEnvelopeAdjuster, TheHighBandTakesTheTransmittedEnergy)
{
    // 64 x 2^20 per band, the noise floor at its lowest (2^-29): the gains alone carry the energy.
    AdjusterFixture fx;
    fx.fill(100.0);
    fx.adjust(fx.frame(20, 35, -1));
    for (int k = fx.header.lowSubband; k < fx.header.highSubband; ++k)
        EXPECT_NEAR(10 * std::log10(fx.energy(k) / std::ldexp(64.0, 20)), 0.0, 0.1) << k;
}

TEST(SbrEnvelopeAdjuster, TheHighBandTakesTheLevelOfItsCore)
{
    // Gains, noise floor (Q = 1) and a sinusoid all follow the core's level: its square scales the energy.
    const auto highBandEnergy = [](std::int32_t level) {
        AdjusterFixture fx;
        fx.channel->envCalc.coreLevel = level;
        fx.fill(100.0);
        SbrFrameData f = fx.frame(20, 6, -1);
        f.addHarmonic[2] = 1;
        fx.adjust(f);
        double sum = 0;
        for (int k = fx.header.lowSubband; k < fx.header.highSubband; ++k)
            sum += fx.energy(k);
        return sum;
    };
    const double full = highBandEnergy(kSbrFullCoreLevel);
    ASSERT_GT(full, 0.0);
    EXPECT_NEAR(10 * std::log10(highBandEnergy(16384) / full), -6.02, 0.1);
    EXPECT_NEAR(10 * std::log10(highBandEnergy(5791) / full), -15.05, 0.1);
    EXPECT_EQ(highBandEnergy(0), 0.0);
}

// Real-valued mode: two bands that share one component at their common edge (degree of aliasing 1), the
// upper one measured 6 dB louder, so that its gain is half the lower one's (amplitudes g and g / 2, energy
// shares 1 : 4). The complex bank renders such a component at the mean of the amplitude gains weighted by
// the energy shares, (g + 4 g / 2) / 5 = 0.6 g, in both bands: 0.36 and 1.44 of the energies each band
// would take on its own. (The mean of the energy gains, with the energy kept, gives 0.4 and 1.6.)
TEST(SbrEnvelopeAdjuster, AliasedBandsMeetAtTheMeanOfTheirAmplitudeGains)
{
    const auto energies = [](bool aliased) {
        AdjusterFixture fx;
        const int k = fx.header.lowSubband;
        fx.fill(100.0);
        for (int r = 0; r < kMaxSlotRows; ++r)
            fx.channel->qmfRe[r][k + 1] *= 2;
        std::fill(std::begin(fx.channel->degreeOfAliasing), std::end(fx.channel->degreeOfAliasing), 0);
        if (aliased)
            fx.channel->degreeOfAliasing[k + 1] = 0x7FFFFFFF;
        fx.adjust(fx.frame(20, 35, -1), true);
        return std::vector<double>{fx.energy(k), fx.energy(k + 1), fx.energy(k + 2)};
    };
    const std::vector<double> alone = energies(false);
    const std::vector<double> shared = energies(true);
    ASSERT_GT(alone[0], 0.0);
    EXPECT_NEAR(10 * std::log10(alone[1] / alone[0]), 0.0, 0.1); // each band takes its envelope
    EXPECT_NEAR(10 * std::log10(shared[0] / alone[0]), 10 * std::log10(0.36), 0.1);
    EXPECT_NEAR(10 * std::log10(shared[1] / alone[1]), 10 * std::log10(1.44), 0.1);
    EXPECT_NEAR(10 * std::log10(shared[2] / alone[2]), 0.0, 0.01); // outside the group
}

TEST(SbrEnvelopeAdjuster, ATransientAtTheEndSilencesTheNextFramesNoise)
{
    // A silent high band: only the noise floor sounds, unless the envelope adds no noise.
    AdjusterFixture fx;
    const int k = fx.header.lowSubband + 1;
    fx.fill(0.0);
    fx.adjust(fx.frame(20, 0, 1)); // the transient envelope is the frame's last one
    EXPECT_EQ(fx.channel->envCalc.tranEnvCarry, 0);
    EXPECT_GT(fx.energy(k), 0.0);
    fx.fill(0.0);
    fx.adjust(fx.frame(20, 0, -1)); // envelope 0 follows the transient: no noise
    EXPECT_EQ(fx.channel->envCalc.tranEnvCarry, -1);
    EXPECT_EQ(fx.energy(k), 0.0);
    fx.fill(0.0);
    fx.adjust(fx.frame(20, 0, -1));
    EXPECT_GT(fx.energy(k), 0.0);
}

} // namespace
