#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "ksv/qmf.h"
#include "ksv/qmf_window.h"

namespace {

using Complex = std::complex<double>;

std::vector<std::int16_t> noise(int samples, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-12000, 12000);
    std::vector<std::int16_t> pcm(samples);
    for (auto& v : pcm)
        v = static_cast<std::int16_t>(value(random));
    return pcm;
}

double snrDb(double signal, double error)
{
    return 10.0 * std::log10(signal / std::max(error, 1e-30));
}

// The analysis against ISO/IEC 14496-3, 4.6.18.4.1 evaluated in double precision.
TEST(Qmf, AnalysisFollowsTheStandardsFormula)
{
    const auto pcm = noise(32 * 40, 1);
    KsvQmfBank bank;
    KsvTools_QmfInitAnalysis(&bank);
    std::vector<double> x(320, 0.0);
    double signal = 0, error = 0;
    for (int slot = 0; slot < 40; ++slot) {
        float re[32], im[32];
        KsvTools_QmfAnalysisSlot(&bank, pcm.data() + 32 * slot, 1, re, im);
        for (int n = 319; n >= 32; --n)
            x[n] = x[n - 32];
        for (int n = 0; n < 32; ++n)
            x[31 - n] = pcm[32 * slot + n];
        double u[64]{};
        for (int n = 0; n < 64; ++n)
            for (int j = 0; j < 5; ++j)
                u[n] += x[n + 64 * j] * kKsvQmfWindow[2 * (n + 64 * j)];
        for (int k = 0; k < 32; ++k) {
            Complex sum = 0;
            for (int n = 0; n < 64; ++n)
                sum += u[n] * 2.0 * std::exp(Complex(0, std::numbers::pi / 64 * (k + 0.5) * (2 * n - 0.5)));
            signal += std::norm(sum);
            error += std::norm(sum - Complex(re[k], im[k]));
        }
    }
    EXPECT_GT(snrDb(signal, error), 100.0);
}

// The synthesis against ISO/IEC 14496-3, 4.6.18.4.2 in double precision, on random subband samples.
TEST(Qmf, SynthesisFollowsTheStandardsFormula)
{
    std::mt19937 random(2);
    std::uniform_real_distribution<double> value(-20000.0, 20000.0);
    KsvQmfBank bank;
    KsvTools_QmfInitSynthesis(&bank);
    std::vector<double> v(1280, 0.0);
    double signal = 0, error = 0;
    for (int slot = 0; slot < 30; ++slot) {
        float re[64], im[64];
        for (int k = 0; k < 64; ++k) {
            re[k] = static_cast<float>(value(random));
            im[k] = static_cast<float>(value(random));
        }
        std::int16_t out[64];
        KsvTools_QmfSynthesisSlot(&bank, re, im, out, 1);
        for (int n = 1279; n >= 128; --n)
            v[n] = v[n - 128];
        for (int n = 0; n < 128; ++n) {
            double sum = 0;
            for (int k = 0; k < 64; ++k)
                sum +=
                    (Complex(re[k], im[k]) * std::exp(Complex(0, std::numbers::pi / 128 * (k + 0.5) * (2 * n - 255))))
                        .real() /
                    64.0;
            v[n] = sum;
        }
        for (int n = 0; n < 64; ++n) {
            double sum = 0;
            for (int i = 0; i < 5; ++i)
                sum += v[256 * i + n] * kKsvQmfWindow[128 * i + n] +
                       v[256 * i + 192 + n] * kKsvQmfWindow[128 * i + 64 + n];
            const double exact = std::clamp(sum, -32767.0, 32767.0);
            signal += exact * exact;
            error += (exact - out[n]) * (exact - out[n]);
        }
    }
    // The output is rounded to 16 bits: the error is the rounding noise.
    EXPECT_GT(snrDb(signal, error), 70.0);
}

// Analysis at the core rate and synthesis at twice that rate reproduce a tone, 578 samples later.
TEST(Qmf, RoundTripDoublesTheRateWithUnityGain)
{
    constexpr int kSlots = 60;
    std::vector<std::int16_t> pcm(32 * kSlots);
    for (int n = 0; n < 32 * kSlots; ++n)
        pcm[n] = static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2 * std::numbers::pi * 1000.0 * n / 24000.0)));
    KsvQmfBank analysis, synthesis;
    KsvTools_QmfInitAnalysis(&analysis);
    KsvTools_QmfInitSynthesis(&synthesis);
    std::vector<std::int16_t> out(64 * kSlots);
    for (int slot = 0; slot < kSlots; ++slot) {
        float re[64]{}, im[64]{};
        KsvTools_QmfAnalysisSlot(&analysis, pcm.data() + 32 * slot, 1, re, im);
        KsvTools_QmfSynthesisSlot(&synthesis, re, im, out.data() + 64 * slot, 1);
    }
    double signal = 0, error = 0;
    for (int n = 1000; n < 64 * kSlots; ++n) {
        const double exact = 8000.0 * std::sin(2 * std::numbers::pi * 1000.0 * (n - 578) / 48000.0);
        signal += exact * exact;
        error += (exact - out[n]) * (exact - out[n]);
    }
    EXPECT_GT(snrDb(signal, error), 50.0);
}

} // namespace

namespace {

// The real-valued (low-power) banks: analysis and synthesis reproduce a tone with unity gain, 578 samples
// later, and twice the real subband energy equals the complex analysis energy.
TEST(Qmf, RealValuedBanksRoundTripAndMatchTheComplexEnergy)
{
    constexpr int kSlots = 80;
    std::vector<std::int16_t> tone(32 * kSlots);
    for (int n = 0; n < 32 * kSlots; ++n)
        tone[n] =
            static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2 * std::numbers::pi * 1000.0 * n / 24000.0)));
    KsvQmfBank analysis, synthesis;
    KsvTools_QmfInitAnalysis(&analysis);
    KsvTools_QmfInitSynthesis(&synthesis);
    std::vector<std::int16_t> out(64 * kSlots);
    for (int slot = 0; slot < kSlots; ++slot) {
        float re[64]{};
        KsvTools_QmfAnalysisSlotReal(&analysis, tone.data() + 32 * slot, 1, re);
        KsvTools_QmfSynthesisSlotReal(&synthesis, re, out.data() + 64 * slot, 1);
    }
    double signal = 0, error = 0;
    for (int n = 1500; n < 64 * kSlots; ++n) {
        const double exact = 8000.0 * std::sin(2 * std::numbers::pi * 1000.0 * (n - 578) / 48000.0);
        signal += exact * exact;
        error += (exact - out[n]) * (exact - out[n]);
    }
    EXPECT_GT(snrDb(signal, error), 50.0);

    const auto pcm = noise(32 * kSlots, 5);
    KsvQmfBank real, complex;
    KsvTools_QmfInitAnalysis(&real);
    KsvTools_QmfInitAnalysis(&complex);
    double realEnergy = 0, complexEnergy = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        float re[32], im[32], r[32];
        KsvTools_QmfAnalysisSlot(&complex, pcm.data() + 32 * slot, 1, re, im);
        KsvTools_QmfAnalysisSlotReal(&real, pcm.data() + 32 * slot, 1, r);
        for (int k = 0; k < 32; ++k) {
            complexEnergy += re[k] * re[k] + im[k] * im[k];
            realEnergy += 2.0 * r[k] * r[k];
        }
    }
    EXPECT_NEAR(realEnergy / complexEnergy, 1.0, 0.02);
}

} // namespace
