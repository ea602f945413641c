#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decorrelator.h"
#include "support/files.h"
#include "surround/mps_decoder.h"

namespace {

/// Direct-form all-pass a[0..N] of the lattice coefficients of one decorrelator and region (tests/data/surround).
std::vector<double> latticeToDirect(int decorrelator, int region)
{
    std::ifstream in(test::dataPath("surround/decorrelator-lattice.tsv"));
    std::string line;
    std::vector<double> a = {1.0};
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        int d = 0, r = 0, s = 0;
        double k = 0;
        row >> d >> r >> s >> k;
        if (d != decorrelator || r != region)
            continue;
        a.push_back(0.0);
        const std::vector<double> old = a;
        const std::size_t m = a.size() - 1;
        for (std::size_t i = 0; i <= m; ++i)
            a[i] = old[i] + k * old[m - i];
    }
    return a;
}

/// Impulse response of z^-delay (a[N] + ... + a[0] z^-N) / (a[0] + ... + a[N] z^-N).
std::vector<double> impulseResponse(const std::vector<double>& a, int delay, int length)
{
    const std::size_t n = a.size() - 1;
    std::vector<double> x(static_cast<std::size_t>(length)), y(static_cast<std::size_t>(length));
    x[static_cast<std::size_t>(delay)] = 1.0;
    for (std::size_t t = 0; t < y.size(); ++t) {
        double v = 0;
        for (std::size_t i = 0; i <= n && i <= t; ++i)
            v += a[n - i] * x[t - i];
        for (std::size_t i = 1; i <= n && i <= t; ++i)
            v -= a[i] * y[t - i];
        y[t] = v;
    }
    return y;
}

TEST(Decorrelator, DelaysAndAllPassesFollowTheStandardsLattices)
{
    struct Case {
        int set, decorrConfig, band, region, delay;
    };
    // Band 60 lies in region 3 (delay 1), band 0 in region 0 (delay 8), band 12 in region 1 (delay 7), band 25 in
    // region 2 (delay 2).
    for (const Case& c : {Case{0, 0, 60, 3, 1}, Case{1, 0, 0, 0, 8}, Case{3, 0, 12, 1, 7}, Case{4, 0, 25, 2, 2}}) {
        auto d = std::make_unique<MpsDecorrelator>();
        ASSERT_EQ(MpsDecorrelator_Init(d.get(), 71, c.set, false, c.decorrConfig, false), kMpsOk);
        const std::vector<double> expected = impulseResponse(latticeToDirect(c.set, c.region), c.delay, 60);
        constexpr double kAmplitude = 1 << 24;
        for (int t = 0; t < 60; ++t) {
            std::int32_t re[71] = {}, im[71] = {};
            re[c.band] = t == 0 ? static_cast<std::int32_t>(kAmplitude) : 0;
            im[c.band] = t == 0 ? static_cast<std::int32_t>(-kAmplitude / 2) : 0;
            MpsDecorrelator_Filter(d.get(), re, im, 0);
            EXPECT_NEAR(re[c.band], kAmplitude * expected[static_cast<std::size_t>(t)], 2e-3 * kAmplitude)
                << "set " << c.set << " slot " << t;
            EXPECT_NEAR(im[c.band], -kAmplitude / 2 * expected[static_cast<std::size_t>(t)], 2e-3 * kAmplitude);
        }
    }
}

TEST(Decorrelator, DecorrelatesNoiseAndKeepsItsPower)
{
    for (const bool realMode : {false, true}) {
        SCOPED_TRACE(realMode ? "real" : "complex");
        auto d = std::make_unique<MpsDecorrelator>();
        ASSERT_EQ(MpsDecorrelator_Init(d.get(), 71, realMode ? 2 : 1, realMode, 0, realMode), kMpsOk);
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0, 1 << 20);
        std::vector<std::vector<std::int32_t>> inputs;
        double inPower = 0, outPower = 0, cross = 0;
        for (int t = 0; t < 3000; ++t) {
            std::int32_t re[71], im[71];
            for (int k = 0; k < 71; ++k) {
                re[k] = static_cast<std::int32_t>(noise(random));
                im[k] = realMode && k >= 15 ? 0 : static_cast<std::int32_t>(noise(random));
            }
            const std::vector<std::int32_t> before(re, re + 71);
            const std::vector<std::int32_t> beforeIm(im, im + 71);
            ASSERT_EQ(MpsDecorrelator_Apply(d.get(), re, im, 10), kMpsOk);
            for (int k = 0; k < 10; ++k)
                ASSERT_EQ(re[k], before[static_cast<std::size_t>(k)]); // below the first band: untouched
            if (t < 100)
                continue;
            for (int k = 10; k < 71; ++k) {
                inPower +=
                    static_cast<double>(before[static_cast<std::size_t>(k)]) * before[static_cast<std::size_t>(k)];
                outPower += static_cast<double>(re[k]) * re[k];
                cross += static_cast<double>(before[static_cast<std::size_t>(k)]) * re[k];
            }
        }
        EXPECT_NEAR(10 * std::log10(outPower / inPower), 0.0, 2.0);
        EXPECT_LT(std::abs(cross) / std::sqrt(inPower * outPower), 0.1);
    }
}

TEST(Decorrelator, AFirstBandPastTheLastHybridBandLeavesTheSignalAndOnlyOneAbove134IsRefused)
{
    // A residual over every parameter band starts the decorrelator at hybrid band 71, past its 71 bands.
    for (const bool realMode : {false, true}) {
        SCOPED_TRACE(realMode ? "real" : "complex");
        auto d = std::make_unique<MpsDecorrelator>();
        ASSERT_EQ(MpsDecorrelator_Init(d.get(), 71, 0, false, 0, realMode), kMpsOk);
        struct Case {
            int firstBand;
            std::int32_t result;
        };
        for (const Case c : {Case{71, kMpsOk}, Case{134, kMpsOk}, Case{135, kMpsDecorrelatorBand}}) {
            SCOPED_TRACE(c.firstBand);
            std::int32_t re[71], im[71];
            for (int k = 0; k < 71; ++k) {
                re[k] = (k + 1) * 1000;
                im[k] = realMode && k >= 15 ? 0 : -(k + 1) * 1000;
            }
            const std::vector<std::int32_t> before(re, re + 71);
            const std::vector<std::int32_t> beforeIm(im, im + 71);
            EXPECT_EQ(MpsDecorrelator_Apply(d.get(), re, im, c.firstBand), c.result);
            EXPECT_EQ(std::vector<std::int32_t>(re, re + 71), before);
            EXPECT_EQ(std::vector<std::int32_t>(im, im + 71), beforeIm);
        }
    }
}

TEST(Decorrelator, DucksTheDecorrelatedSignalAfterATransientInRealValuedMode)
{
    auto d = std::make_unique<MpsDecorrelator>();
    ASSERT_EQ(MpsDecorrelator_Init(d.get(), 71, 0, false, 0, true), kMpsOk);
    auto power = [&](std::int32_t amplitude) {
        std::int32_t re[71], im[71] = {};
        for (int k = 0; k < 71; ++k)
            re[k] = k == 40 ? amplitude : 0;
        MpsDecorrelator_Apply(d.get(), re, im, 0);
        return std::abs(static_cast<double>(re[40]));
    };
    double steady = 0;
    for (int t = 0; t < 200; ++t)
        steady = std::max(steady, power(1 << 22)); // a constant input is never attenuated
    EXPECT_GT(steady, 0.0);
    // The input drops by 40 dB: the filter's ringing of the loud part is ducked in the following slots.
    auto ringing = [&](bool duck) {
        auto e = std::make_unique<MpsDecorrelator>(*d);
        double sum = 0;
        for (int t = 0; t < 12; ++t) {
            std::int32_t re[71] = {}, im[71] = {};
            re[40] = 1 << 15;
            if (duck)
                MpsDecorrelator_Apply(e.get(), re, im, 0);
            else
                MpsDecorrelator_Filter(e.get(), re, im, 0);
            if (t >= 3) // the smoothed energies need a few slots to see the drop
                sum += std::abs(static_cast<double>(re[40]));
        }
        return sum;
    };
    EXPECT_LT(ringing(true), 0.7 * ringing(false));
}

} // namespace
