// The transposer's set-up, chirp factors and covariances.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

#include "sbr_internal.h"

using namespace codec::sbr;

namespace {

/// The tables of a header; status 16 for a combination that gives none.
SbrHeaderData tables(int sbrRate, int start, int stop, int* status = nullptr)
{
    SbrHeaderData h;
    SbrHeader_SetDefaults(&h, 2, sbrRate / 2, 960, 5);
    h.startFreq = start;
    h.stopFreq = stop;
    const int result = SbrFreq_Reset(&h);
    if (status != nullptr)
        *status = result;
    else
        EXPECT_EQ(result, kSbrOk);
    return h;
}

TEST(SbrTransposerSetUp, PatchesCoverTheHighBandFromTheLowOne)
{
    int checked = 0;
    for (int rate : {32000, 48000}) {
        for (int start = 0; start < 16; start += 3) {
            for (int stop = 0; stop < 14; stop += 4) {
                int status = 0;
                const SbrHeaderData h = tables(rate, start, stop, &status);
                if (status != kSbrOk)
                    continue;
                ++checked;
                SbrLppSettings s;
                ASSERT_EQ(SbrLpp_Reset(&s, &h), kSbrOk) << rate << " " << start << " " << stop;
                ASSERT_GE(s.numPatches, 1);
                int target = h.lowSubband;
                for (int p = 0; p < s.numPatches; ++p) {
                    const SbrPatch& patch = s.patches[p];
                    EXPECT_EQ(patch.targetStart, target);
                    EXPECT_EQ(patch.firstTarget, target);
                    EXPECT_EQ(patch.shift % 2, 0);
                    EXPECT_EQ(patch.sourceStart + patch.shift, patch.targetStart);
                    EXPECT_EQ(patch.sourceStop - patch.sourceStart, patch.numBands);
                    EXPECT_GE(patch.sourceStart, s.lpcStartBand);
                    EXPECT_LE(patch.sourceStop, s.lpcStopBand);
                    EXPECT_LE(patch.sourceStop, h.lowSubband);
                    target += patch.numBands;
                }
                // A short last patch after others is dropped, so the patches may end below usb.
                EXPECT_LE(target, h.highSubband);
                EXPECT_GT(target, h.highSubband - 3);
                for (int i = 0; i < h.numNoiseBands; ++i)
                    EXPECT_EQ(s.invfBandBorders[i], h.noiseBandTable[i + 1]);
            }
        }
    }
    EXPECT_GT(checked, 30);
}

TEST(SbrTransposerSetUp, UnsupportedRatesAndSlotCountsAreRefused)
{
    SbrHeaderData h = tables(48000, 5, 0);
    SbrLppSettings s;
    SbrLppState state;
    const auto init = [&](int rate, int slots) {
        return SbrLpp_Init(&state, &s, h.lowSubband, h.masterTable, h.numMaster, h.highSubband, slots, 2 * slots,
                           h.noiseBandTable + 1, h.numNoiseBands, rate, 0, 6);
    };
    EXPECT_EQ(init(48000, 15), kSbrOk);
    EXPECT_EQ(state.settings, &s);
    EXPECT_EQ(s.slotsPerFrame, 30);
    EXPECT_EQ(init(88200, 15), kSbrUnsupported);
    EXPECT_EQ(init(48000, 14), kSbrUnsupported);
    // No high band (kx = usb): no patch, and no failure.
    EXPECT_EQ(SbrLpp_Reset(&s, 32, h.masterTable, h.numMaster, h.noiseBandTable + 1, h.numNoiseBands, 32, 48000),
              kSbrOk);
    EXPECT_EQ(s.numPatches, 0);
}

TEST(SbrChirpFactors, TargetsAreSmoothedAndSmallFactorsDropped)
{
    SbrLppState state;
    struct Case {
        int mode, previousMode;
        std::int32_t previous;
        double expected;
    };
    const Case cases[] = {
        {0, 1, 0, 0.90625 * 0.6},                    // rising towards 0.6
        {0, 1, 0x66666666, 0.75 * 0.6 + 0.25 * 0.8}, // falling towards it
        {1, 1, 0, 0.90625 * 0.75},                   // 0.75 once mode 1 persists
        {3, 0, 0x7F800000, 0.75 * 0.98 + 0.25 * 0.99609375},
        {0, 0, 0x07FFFFF8, 0.0},      // a quarter of it is just below 1/64
        {0, 0, 0x08000000, 1.0 / 64}, // exactly 1/64 is kept
    };
    for (const Case& c : cases) {
        state.bwPrev[0] = c.previous;
        std::int32_t out = -1;
        SbrLpp_ChirpFactors(1, &out, &c.mode, &state, &c.previousMode);
        EXPECT_NEAR(out / 2147483648.0, c.expected, 2e-7) << c.mode << " after " << c.previousMode;
    }
}

TEST(SbrCovariance, SumsOfLaggedProductsAgreeWithTheirDefinition)
{
    constexpr int kLength = 38;
    std::int32_t re[kLength + 2], im[kLength + 2];
    for (int n = 0; n < kLength + 2; ++n) {
        re[n] = static_cast<std::int32_t>(std::lround(3.0e6 * std::sin(0.9 * n) + 1.0e6 * std::cos(2.3 * n)));
        im[n] = static_cast<std::int32_t>(std::lround(2.0e6 * std::cos(0.4 * n + 1)));
    }
    const auto phi = [&](int i, int j, bool complexValued) {
        std::complex<double> sum = 0;
        for (int n = 2; n < kLength + 2; ++n) {
            const std::complex<double> a(re[n - i], complexValued ? im[n - i] : 0.0);
            const std::complex<double> b(re[n - j], complexValued ? im[n - j] : 0.0);
            sum += a * std::conj(b);
        }
        return sum;
    };
    for (bool complexValued : {false, true}) {
        SbrCovariance c;
        const int drop =
            complexValued ? SbrLpp_CovarianceComplex(&c, re, im, kLength) : SbrLpp_CovarianceReal(&c, re, kLength);
        const double scale = std::ldexp(1.0, drop);
        const double tolerance = 2 * scale;
        EXPECT_NEAR(c.p11 * scale, phi(1, 1, complexValued).real(), tolerance);
        EXPECT_NEAR(c.p22 * scale, phi(2, 2, complexValued).real(), tolerance);
        EXPECT_NEAR(c.p01r * scale, phi(0, 1, complexValued).real(), tolerance);
        EXPECT_NEAR(c.p01i * scale, phi(0, 1, complexValued).imag(), tolerance);
        EXPECT_NEAR(c.p02r * scale, phi(0, 2, complexValued).real(), tolerance);
        EXPECT_NEAR(c.p02i * scale, phi(0, 2, complexValued).imag(), tolerance);
        EXPECT_NEAR(c.p12r * scale, phi(1, 2, complexValued).real(), tolerance);
        EXPECT_NEAR(c.p12i * scale, phi(1, 2, complexValued).imag(), tolerance);
        EXPECT_LT(c.p11, std::int64_t{1} << 30);
        EXPECT_GE(c.p11, std::int64_t{1} << 29);
    }
}

/// The patch rule written out: from usb' = kx, each patch reaches as far towards the goal band h as
/// the source band limit w = k0 + even(usb' - t) allows (t = kx - k0 + 1 for the first patch, 1 after),
/// with an even shift; a short last patch after others is dropped.
int modelPatches(const SbrHeaderData& h, SbrPatch* patches)
{
    const std::uint8_t* master = h.masterTable;
    const int numMaster = h.numMaster;
    const int kx = h.lowSubband;
    const int top = master[numMaster];
    const int f = std::min(h.highSubband, top);
    const int k0 = master[0];
    const int goalSb = h.sbrSampleRate == 48000 ? 43 : 64;
    int goal = top;
    if (k0 >= goalSb) {
        goal = k0;
    } else if (goalSb < top) {
        for (int i = 0; i <= numMaster; ++i) {
            if (master[i] >= goalSb) {
                goal = master[i];
                break;
            }
        }
    }
    int usb = kx;
    int count = 0;
    for (int pass = 0; usb < f; ++pass) {
        if (pass > 64 || count > kMaxPatches)
            return -1;
        const int t = count == 0 ? kx - k0 + 1 : 1;
        int v = goal - usb;
        if (v >= k0 - t) {
            const int w = k0 + ((usb - t) & ~1);
            int end = master[0];
            for (int i = 0; i <= numMaster; ++i) {
                if (master[i] <= w)
                    end = master[i];
            }
            v = end - usb;
        }
        if (v > 0) {
            const int shift = (v + usb - k0 + 1) & ~1;
            patches[count++] = SbrPatch{usb - shift, v, usb, usb + v - shift, usb, shift};
            usb += v;
        }
        if (goal - usb <= 2)
            goal = f;
    }
    if (count > 1 && patches[count - 1].numBands < 3)
        --count;
    return count > kMaxPatches ? -1 : count;
}

TEST(SbrTransposerSetUp, PatchesFollowTheirRuleForEveryHeader)
{
    int compared = 0;
    for (int rate : {32000, 48000}) {
        for (int start = 0; start < 16; ++start) {
            for (int stop = 0; stop < 14; ++stop) {
                for (int freqScale = 0; freqScale < 4; ++freqScale) {
                    for (int alterScale = 0; alterScale < 2; ++alterScale) {
                        SbrHeaderData h;
                        SbrHeader_SetDefaults(&h, 2, rate / 2, 960, 5);
                        h.startFreq = start;
                        h.stopFreq = stop;
                        h.freqScale = freqScale;
                        h.alterScale = alterScale;
                        if (SbrFreq_Reset(&h) != kSbrOk)
                            continue;
                        SbrLppSettings s;
                        SbrPatch expected[kMaxPatches + 2];
                        const int count = modelPatches(h, expected);
                        if (SbrLpp_Reset(&s, &h) != kSbrOk) {
                            EXPECT_LT(count, 0) << rate << " " << start << " " << stop << " " << freqScale;
                            continue;
                        }
                        ++compared;
                        ASSERT_EQ(s.numPatches, count) << rate << " " << start << " " << stop << " " << freqScale;
                        for (int p = 0; p < count; ++p) {
                            EXPECT_EQ(s.patches[p].sourceStart, expected[p].sourceStart) << p;
                            EXPECT_EQ(s.patches[p].numBands, expected[p].numBands) << p;
                            EXPECT_EQ(s.patches[p].targetStart, expected[p].targetStart) << p;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

} // namespace
