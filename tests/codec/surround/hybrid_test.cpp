#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hybrid_filterbank.h"
#include "support/files.h"

namespace {

using Complex = std::complex<double>;

/// The prototypes g8, g2 of the standard, from tests/data/surround/hybrid-prototypes.tsv.
void prototypes(std::vector<double>* g8, std::vector<double>* g2)
{
    std::ifstream in(test::dataPath("surround/hybrid-prototypes.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        int n = 0;
        double a = 0, b = 0;
        row >> n >> a >> b;
        g8->push_back(a);
        g2->push_back(b);
    }
}

TEST(HybridFilterbank, SplitsAsTheStandardsFiltersDo)
{
    std::vector<double> g8, g2;
    prototypes(&g8, &g2);
    ASSERT_EQ(g8.size(), 13u);
    // Complex tones in QMF bands 0..2; the 6 merged sub-bands of band 0 and the halves of bands 1 and 2 against the
    // filters g8[n] e^(j 2 pi/8 (q + 1/2)(n - 6)) and g2[n] cos(pi q (n - 6)), n counting back from the newest slot.
    for (double nu : {0.0625, -0.0625, 0.1875, -0.3125, 0.4375, 0.02}) {
        MpsHybridAnalysis state;
        MpsHybrid_Reset(&state, 64, false);
        std::vector<Complex> x;
        constexpr double kAmplitude = 1 << 24;
        std::int32_t hybRe[71] = {}, hybIm[71] = {};
        for (int t = 0; t < 40; ++t) {
            x.push_back(std::polar(kAmplitude, 2 * M_PI * nu * t));
            std::int32_t re[64] = {}, im[64] = {};
            for (int b = 0; b < 3; ++b) {
                re[b] = static_cast<std::int32_t>(std::lround(x.back().real()));
                im[b] = static_cast<std::int32_t>(std::lround(x.back().imag()));
            }
            MpsHybrid_AnalyseSlot(&state, re, im, false, hybRe, hybIm);
        }
        Complex sub[8];
        for (int q = 0; q < 8; ++q)
            for (int n = 0; n < 13; ++n)
                sub[q] += g8[static_cast<std::size_t>(n)] * std::polar(1.0, 2 * M_PI / 8 * (q + 0.5) * (n - 6)) *
                          x[x.size() - 1 - static_cast<std::size_t>(n)];
        Complex half[2];
        for (int q = 0; q < 2; ++q)
            for (int n = 0; n < 13; ++n)
                half[q] += g2[static_cast<std::size_t>(n)] * std::cos(M_PI * q * (n - 6)) *
                           x[x.size() - 1 - static_cast<std::size_t>(n)];
        const Complex expected[10] = {sub[7],          sub[0],  sub[6],  sub[1],  sub[2] + sub[5],
                                      sub[3] + sub[4], half[1], half[0], half[0], half[1]};
        for (int h = 0; h < 10; ++h) {
            EXPECT_NEAR(hybRe[h], expected[h].real(), 2e-4 * kAmplitude) << nu << " band " << h;
            EXPECT_NEAR(hybIm[h], expected[h].imag(), 2e-4 * kAmplitude) << nu << " band " << h;
        }
    }
}

TEST(HybridFilterbank, DelaysAndReconstructsAndKeepsRealModeToItsBands)
{
    std::mt19937 random(4);
    std::uniform_int_distribution<std::int32_t> value(-(1 << 26), 1 << 26);
    for (const bool realValued : {false, true}) {
        MpsHybridAnalysis state;
        MpsHybrid_Reset(&state, 64, realValued);
        std::vector<std::vector<std::int32_t>> inRe, inIm;
        for (int t = 0; t < 30; ++t) {
            std::vector<std::int32_t> re(64), im(64);
            for (auto& v : re)
                v = value(random);
            for (auto& v : im)
                v = value(random);
            inRe.push_back(re);
            inIm.push_back(im);
            std::int32_t hybRe[71] = {}, hybIm[71];
            std::fill(std::begin(hybIm), std::end(hybIm), 0x5A5A5A5A);
            MpsHybrid_AnalyseSlot(&state, re.data(), im.data(), false, hybRe, hybIm);
            const int complexBands = realValued ? 8 : 64;
            if (realValued) {
                EXPECT_EQ(hybIm[15], 0x5A5A5A5A); // only the 15 complex hybrid bands are written
                EXPECT_NE(hybIm[14], 0x5A5A5A5A);
            }
            MpsHybrid_SynthesiseSlot(hybRe, hybIm);
            if (t < 6)
                continue;
            // Synthesis of the analysis gives the QMF slot of 6 slots before.
            for (int b = 0; b < 64; ++b) {
                EXPECT_NEAR(hybRe[7 + b], inRe[static_cast<std::size_t>(t - 6)][static_cast<std::size_t>(b)], 64) << b;
                if (b < complexBands) {
                    EXPECT_NEAR(hybIm[7 + b], inIm[static_cast<std::size_t>(t - 6)][static_cast<std::size_t>(b)], 64)
                        << b;
                }
            }
        }
    }
    // An impulse in QMF band 5: hybrid band 12, six slots later, or in the same slot without the delay.
    for (const bool noDelay : {false, true}) {
        MpsHybridAnalysis state;
        MpsHybrid_Reset(&state, 64, false);
        for (int t = 0; t < 8; ++t) {
            std::int32_t re[64] = {}, im[64] = {}, hybRe[71] = {}, hybIm[71] = {};
            re[5] = t == 0 ? 1000 : 0;
            MpsHybrid_AnalyseSlot(&state, re, im, noDelay, hybRe, hybIm);
            EXPECT_EQ(hybRe[12], t == (noDelay ? 0 : 6) ? 1000 : 0) << t;
        }
    }
}

} // namespace
