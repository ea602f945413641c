#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "mps_qmf.h"

namespace {

TEST(MpsQmf, AnalysisAndSynthesisGiveTheInputBackDelayedBy577Samples)
{
    for (const bool realValued : {false, true}) {
        SCOPED_TRACE(realValued ? "real" : "complex");
        MpsQmfAnalysis analysis;
        MpsQmfSynthesis synthesis;
        MpsQmf_InitAnalysis(&analysis, realValued);
        MpsQmf_InitSynthesis(&synthesis, realValued, 0, kMpsNoGain);
        constexpr int kSlots = 80;
        std::vector<std::int16_t> in(64 * kSlots), out(64 * kSlots);
        for (std::size_t n = 0; n < in.size(); ++n)
            in[n] = static_cast<std::int16_t>(
                std::lround(8000 * std::sin(0.013 * n) + 6000 * std::sin(0.31 * n + 1) + 3000 * std::sin(2.1 * n)));
        for (int s = 0; s < kSlots; ++s) {
            std::int32_t re[64], im[64] = {};
            MpsQmf_AnalyseSlot(&analysis, &in[64 * static_cast<std::size_t>(s)], 1, re, im);
            MpsQmf_SynthesiseSlot(&synthesis, re, im, &out[64 * static_cast<std::size_t>(s)], 1);
        }
        double signal = 0, noise = 0;
        for (std::size_t n = 1000; n < out.size(); ++n) {
            const double e = out[n] - in[n - 577];
            signal += static_cast<double>(in[n - 577]) * in[n - 577];
            noise += e * e;
        }
        EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 50.0);
    }
}

} // namespace
