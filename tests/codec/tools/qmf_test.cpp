#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "ksv/qmf.h"
#include "qmf_output.h"

namespace {

using Complex = std::complex<double>;

std::vector<std::int16_t> noise(int samples, unsigned seed, int amplitude = 12000)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-amplitude, amplitude);
    std::vector<std::int16_t> pcm(samples);
    for (auto& v : pcm)
        v = static_cast<std::int16_t>(value(random));
    return pcm;
}

double snrDb(double signal, double error)
{
    return 10.0 * std::log10(signal / std::max(error, 1e-30));
}

/// The standard's window c[i], from a bank's rows (c[640 - i] = c[i] except at multiples of 128).
double window(const KsvQmfBank& bank, int i)
{
    const int r = i & 127;
    const int k = i >> 7;
    const int v = r <= 64 ? bank.prototype[r][k] : bank.prototype[128 - r][4 - k];
    return v / 32768.0;
}

struct Analysis {
    KsvQmfBank bank;
    std::int16_t states[640]{};
    Analysis(int bands, std::uint32_t flags, int lsb = 64)
    {
        EXPECT_EQ(KsvTools_QmfInitAnalysis(&bank, states, 1, lsb, 64, bands, flags), 0);
    }
};

struct Synthesis {
    KsvQmfBank bank;
    std::int32_t states[576]{};
    Synthesis(int bands, std::uint32_t flags, int usb = 64)
    {
        EXPECT_EQ(KsvTools_QmfInitSynthesis(&bank, states, 1, bands, usb, bands, flags), 0);
    }
};

// The 32-band complex analysis against ISO/IEC 14496-3, 4.6.18.4.1 in double precision: the subband
// samples are the standard's values times 2^9.
TEST(Qmf, AnalysisFollowsTheStandardsFormula)
{
    const auto pcm = noise(32 * 40, 1);
    Analysis a(32, 0);
    std::vector<double> x(320, 0.0);
    double signal = 0, error = 0;
    for (int slot = 0; slot < 40; ++slot) {
        std::int32_t re[32], im[32], work[64];
        KsvTools_QmfAnalysisSlot(&a.bank, re, im, pcm.data() + 32 * slot, 1, work);
        for (int n = 319; n >= 32; --n)
            x[n] = x[n - 32];
        for (int n = 0; n < 32; ++n)
            x[31 - n] = pcm[32 * slot + n];
        double u[64]{};
        for (int n = 0; n < 64; ++n)
            for (int j = 0; j < 5; ++j)
                u[n] += x[n + 64 * j] * window(a.bank, 2 * (n + 64 * j));
        for (int k = 0; k < 32; ++k) {
            Complex sum = 0;
            for (int n = 0; n < 64; ++n)
                sum += u[n] * 2.0 * std::exp(Complex(0, std::numbers::pi / 64 * (k + 0.5) * (2 * n - 0.5)));
            sum *= 512.0;
            signal += std::norm(sum);
            error += std::norm(sum - Complex(re[k], im[k]));
        }
    }
    std::printf("32-band analysis: %.1f dB against the formula\n", snrDb(signal, error));
    EXPECT_GT(snrDb(signal, error), 85.0);
}

// The 64-band complex synthesis against ISO/IEC 14496-3, 4.6.18.4.2 in double precision: subband
// samples at the analysis scaling (the standard's times 2^9) give the standard's output.
TEST(Qmf, SynthesisFollowsTheStandardsFormula)
{
    std::mt19937 random(2);
    std::uniform_real_distribution<double> value(-20000.0, 20000.0);
    Synthesis s(64, 0);
    std::vector<double> v(1280, 0.0);
    double signal = 0, error = 0;
    for (int slot = 0; slot < 30; ++slot) {
        std::int32_t re[64], im[64], work[128];
        for (int k = 0; k < 64; ++k) {
            re[k] = static_cast<std::int32_t>(512 * value(random));
            im[k] = static_cast<std::int32_t>(512 * value(random));
        }
        std::int16_t out[64];
        KsvTools_QmfSynthesisSlot(&s.bank, re, im, 0, 0, out, 1, work);
        for (int n = 1279; n >= 128; --n)
            v[n] = v[n - 128];
        for (int n = 0; n < 128; ++n) {
            double sum = 0;
            for (int k = 0; k < 64; ++k)
                sum += (Complex(re[k], im[k]) / 512.0 *
                        std::exp(Complex(0, std::numbers::pi / 128 * (k + 0.5) * (2 * n - 255))))
                           .real() /
                       64.0;
            v[n] = sum;
        }
        for (int n = 0; n < 64; ++n) {
            double sum = 0;
            for (int i = 0; i < 5; ++i)
                sum += v[256 * i + n] * window(s.bank, 128 * i + n) +
                       v[256 * i + 192 + n] * window(s.bank, 128 * i + 64 + n);
            const double exact = std::clamp(sum, -32767.0, 32767.0);
            signal += exact * exact;
            error += (exact - out[n]) * (exact - out[n]);
        }
    }
    // The output magnitude is truncated, not rounded, to 16 bits: the error is about that truncation.
    std::printf("64-band synthesis: %.1f dB against the formula\n", snrDb(signal, error));
    EXPECT_GT(snrDb(signal, error), 65.0);
}

struct RoundTrip {
    const char* name;
    int analysisBands;
    int synthesisBands;
    std::uint32_t flags;
    int delay; ///< output samples
};

// Analysis and synthesis reproduce a tone with unity gain: 64 bands 577 samples later (complex and
// real-valued), 32 real-valued bands 289 samples later, and 32 analysis bands into the lower half of a
// 64-band synthesis at twice the rate, without images (the SBR path without a high band).
TEST(Qmf, RoundTripsReproduceTheInputWithUnityGain)
{
    constexpr RoundTrip kCases[] = {
        {"64 complex", 64, 64, 0, 577},
        {"64 real", 64, 64, kKsvQmfRealValued, 577},
        {"32 real", 32, 32, kKsvQmfRealValued, 289},
        {"32 complex", 32, 32, 0, 289},
        {"32 to 64 complex", 32, 64, 0, 578},
    };
    for (const RoundTrip& c : kCases) {
        constexpr int kSlots = 60;
        const double rate = c.analysisBands == 64 ? 48000.0 : 24000.0;
        const double outRate = rate * c.synthesisBands / c.analysisBands;
        std::vector<std::int16_t> pcm(static_cast<std::size_t>(c.analysisBands) * kSlots);
        for (std::size_t n = 0; n < pcm.size(); ++n)
            pcm[n] =
                static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2 * std::numbers::pi * 1000.0 * n / rate)));
        Analysis a(c.analysisBands, c.flags);
        Synthesis s(c.synthesisBands, c.flags);
        std::vector<std::int16_t> out(static_cast<std::size_t>(c.synthesisBands) * kSlots);
        for (int slot = 0; slot < kSlots; ++slot) {
            std::int32_t re[64]{}, im[64]{}, work[128];
            KsvTools_QmfAnalysisSlot(&a.bank, re, (c.flags & kKsvQmfRealValued) != 0 ? nullptr : im,
                                     pcm.data() + c.analysisBands * slot, 1, work);
            KsvTools_QmfSynthesisSlot(&s.bank, re, im, 0, 0, out.data() + c.synthesisBands * slot, 1, work);
        }
        double signal = 0, error = 0;
        for (std::size_t n = 1200; n < out.size(); ++n) {
            const double exact = 8000.0 * std::sin(2 * std::numbers::pi * 1000.0 * (double(n) - c.delay) / outRate);
            signal += exact * exact;
            error += (exact - out[n]) * (exact - out[n]);
        }
        std::printf("%s round trip: %.1f dB\n", c.name, snrDb(signal, error));
        EXPECT_GT(snrDb(signal, error), 50.0) << c.name;
    }
}

TEST(Qmf, SetUpRefusesOtherBandCountsAndLimitsTheUsedBands)
{
    KsvQmfBank bank;
    std::int32_t states[576]{};
    EXPECT_EQ(KsvTools_QmfInitSynthesis(&bank, states, 1, 0, 64, 48, 0), -1);
    EXPECT_EQ(KsvTools_QmfInitSynthesis(&bank, states, 1, 0, 64, 32, kKsvQmfLowDelay), -1);
    ASSERT_EQ(KsvTools_QmfInitSynthesis(&bank, states, 1, 20, 80, 32, 0), 0);
    EXPECT_EQ(bank.usb, 32);
    EXPECT_EQ(bank.outScale, 7);

    // Bands from usb up contribute nothing even when the rows hold values there.
    Synthesis limited(64, 0, 40), reference(64, 0, 64);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> value(-4000000, 4000000);
    for (int slot = 0; slot < 12; ++slot) {
        std::int32_t re[64], im[64], work[128];
        for (int k = 0; k < 64; ++k) {
            re[k] = k < 40 ? value(random) : 0;
            im[k] = k < 40 ? value(random) : 0;
        }
        std::int16_t a[64], b[64];
        KsvTools_QmfSynthesisSlot(&reference.bank, re, im, 0, 0, a, 1, work);
        for (int k = 40; k < 64; ++k)
            re[k] = im[k] = 1 << 28;
        KsvTools_QmfSynthesisSlot(&limited.bank, re, im, 0, 0, b, 1, work);
        ASSERT_EQ(std::vector<std::int16_t>(a, a + 64), std::vector<std::int16_t>(b, b + 64)) << slot;
    }
}

// The output stage: symmetric saturation, the gain stage and output scale changes that keep the sound.
TEST(Qmf, SynthesisOutputStage)
{
    const auto run = [](Synthesis& s, std::int32_t level, int slots, std::vector<std::int16_t>& out) {
        for (int slot = 0; slot < slots; ++slot) {
            std::int32_t re[64]{}, im[64]{}, work[128];
            for (int k = 0; k < 64; ++k)
                re[k] = ((k + slot) & 1) != 0 ? level : -level;
            std::int16_t pcm[64];
            KsvTools_QmfSynthesisSlot(&s.bank, re, im, 0, 0, pcm, 1, work);
            out.insert(out.end(), pcm, pcm + 64);
        }
    };
    Synthesis loud(64, 0);
    std::vector<std::int16_t> out;
    run(loud, 0x7FFFFFFF, 20, out);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32767);

    // No gain stage, a gain of one half, and an output scale lowered in mid-stream for input twice as
    // loud, which gives the same sound without a jump.
    Synthesis plain(64, 0), halved(64, 0), rescaled(64, 0);
    KsvTools_QmfSetSynthesisGain(&halved.bank, 0x40000000);
    std::vector<std::int16_t> a, b, c;
    run(plain, 1 << 22, 20, a);
    run(halved, 1 << 22, 20, b);
    run(rescaled, 1 << 22, 10, c);
    KsvTools_QmfChangeOutScale(&rescaled.bank, 0);
    EXPECT_EQ(rescaled.bank.outScale, 8);
    KsvTools_QmfChangeOutScale(&rescaled.bank, -1);
    EXPECT_EQ(rescaled.bank.outScale, 7);
    run(rescaled, 1 << 23, 10, c);
    int loudest = 0;
    for (std::size_t n = 0; n < a.size(); ++n) {
        loudest = std::max(loudest, std::abs(int(a[n])));
        EXPECT_NEAR(b[n], a[n] / 2.0, 1.0) << n;
        EXPECT_NEAR(c[n], a[n], 2.0) << n;
    }
    EXPECT_GT(loudest, 1000);
    KsvTools_QmfChangeOutScale(&rescaled.bank, 40);
    EXPECT_EQ(rescaled.bank.outScale, 15);
    KsvTools_QmfChangeOutScale(nullptr, 3);
}

// The vector output stage equals the one for other machines sample for sample: signs, rounding towards zero,
// the limit of 32767 on both sides, the extreme sums, every shift and both strides, and a tail of fewer than
// eight samples.
TEST(Qmf, OutputStageVectorAndScalarFormsAgree)
{
    std::mt19937 random(5);
    std::vector<std::int32_t> g(64);
    for (int round = 0; round < 200; ++round) {
        for (std::int32_t& x : g)
            x = static_cast<std::int32_t>(random()) >> (random() % 31);
        g[0] = std::numeric_limits<std::int32_t>::min();
        g[1] = std::numeric_limits<std::int32_t>::max();
        g[2] = -1;
        for (const int shift : {0, 1, 7, 8, 15, 31}) {
            for (const int stride : {1, 2}) {
                for (const int m : {64, 32, 13}) {
                    std::vector<std::int16_t> vector(128, 1111), scalar(128, 1111);
                    KsvTools_QmfOutputStage(g.data(), m, shift, vector.data(), stride);
                    KsvTools_QmfOutputStageScalar(g.data(), m, shift, scalar.data(), stride);
                    ASSERT_EQ(vector, scalar) << shift << " " << stride << " " << m;
                }
            }
        }
    }
    // The real-valued layout around the middle, for both band counts, with the extreme values.
    for (const int m : {64, 32}) {
        std::vector<std::int32_t> y(64), vector(128, 7), scalar(128, 7);
        for (std::int32_t& x : y)
            x = static_cast<std::int32_t>(random());
        y[m - 1] = std::numeric_limits<std::int32_t>::min();
        KsvTools_QmfLayOutReal(y.data(), m, vector.data());
        KsvTools_QmfLayOutRealScalar(y.data(), m, scalar.data());
        ASSERT_EQ(vector, scalar) << m;
    }
    // The scalar form itself: symmetric, limited.
    const std::int32_t sums[4] = {-(3 << 7) - 5, (3 << 7) + 5, std::numeric_limits<std::int32_t>::min(), 1 << 30};
    std::int16_t out[4];
    KsvTools_QmfOutputStageScalar(sums, 4, 7, out, 1);
    EXPECT_EQ(std::vector<std::int16_t>(out, out + 4), (std::vector<std::int16_t>{-3, 3, -32767, 32767}));
}

} // namespace
