// Envelope and noise-floor decoding: the packed levels against the standard's formulas, coupling, the
// concealment of a pair and the first envelope after bad frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "envelope_decoding.h"
#include "sbr_internal.h"

using namespace codec::sbr;

namespace {

double valueOf(std::int16_t packed, int bias)
{
    const SbrLevel level = SbrEnv_UnpackLevel(packed, bias);
    return std::ldexp(level.mantissa / 2147483648.0, level.exponent);
}

double decibels(double a, double b)
{
    return 10.0 * std::log10(a / b);
}

SbrHeaderData runningHeader()
{
    SbrHeaderData h;
    SbrHeader_SetDefaults(&h, 2, 24000, 960, 5);
    SbrFreq_Reset(&h);
    h.status = kHeaderRunning;
    return h;
}

/// A good one-envelope frame, frequency-coded, every decoded value v; all noise values q.
SbrFrameData flatFrame(const SbrHeaderData& h, int v, int q, int ampResolution, int coupling)
{
    SbrFrameData f;
    f.frameInfo.nEnvelopes = 1;
    f.frameInfo.borders[1] = h.numberTimeSlots;
    f.frameInfo.freqRes[0] = 1;
    f.frameInfo.nNoiseEnvelopes = 1;
    f.frameInfo.bordersNoise[1] = h.numberTimeSlots;
    f.ampResolutionFrame = ampResolution;
    f.coupling = coupling;
    f.nScaleFactors = h.numSfb[1];
    f.iEnvelope[0] = static_cast<std::int16_t>(v);
    f.noiseLevel[0] = static_cast<std::int16_t>(q);
    return f;
}

TEST(SbrEnvelopePacking, EnvelopeAndNoiseValuesPackAsMantissaAndExponent)
{
    struct Case {
        int value;
        int ampResolution;
        std::int16_t packed;
    };
    // 64 x 2^(v / a): 0.5 x 2^(field - 16), or 0.7071 x 2^(field - 16) for an odd value at 1.5 dB.
    const Case envelopes[] = {
        {10, 1, 0x4000 | 33}, {11, 0, 0x5A80 | 28}, {10, 0, 0x4000 | 28}, {0, 1, 0x4000 | 23}, {35, 1, 0x4000 | 58},
    };
    for (const Case& c : envelopes) {
        SbrFrameData f;
        f.nScaleFactors = 1;
        f.iEnvelope[0] = static_cast<std::int16_t>(c.value);
        SbrEnv_Dequantise(&f, c.ampResolution);
        EXPECT_EQ(f.iEnvelope[0], c.packed) << c.value << " at " << c.ampResolution;
        const double expected = 64.0 * std::pow(2.0, c.value / (c.ampResolution == 1 ? 1.0 : 2.0));
        EXPECT_NEAR(decibels(valueOf(f.iEnvelope[0], kPackedEnvelopeBias), expected), 0.0, 0.001);
    }
    // Noise floors 2^(6 - q), decoded values out of 0..35 clamped first.
    const SbrHeaderData h = runningHeader();
    const int noise[][2] = {{0, 0}, {35, 35}, {-3, 0}, {40, 35}, {7, 7}};
    for (const auto& [decoded, clamped] : noise) {
        SbrFrameData f = flatFrame(h, 0, decoded, 1, 0);
        for (int b = 1; b < h.numNoiseBands; ++b)
            f.noiseLevel[b] = 0;
        SbrPrevFrameData prev;
        SbrEnv_DecodeNoise(&f, &h, &prev);
        EXPECT_EQ(prev.prevNoiseLevel[0], clamped);
        EXPECT_EQ(f.noiseLevel[0], 0x4000 | ((-clamped - 19) & 63)) << decoded;
        EXPECT_DOUBLE_EQ(valueOf(f.noiseLevel[0], kPackedNoiseBias), std::pow(2.0, 6 - clamped));
    }
}

TEST(SbrEnvelopePacking, MantissaArithmeticFollowsItsOperands)
{
    // 0.75 x 2^3 + 0.5 x 2^1 = 7: no carry. 0.75 x 2^1 + 0.75 x 2^1 = 3: a carry into the exponent.
    const SbrMantExp seven = SbrEnv_AddMantExp(0x6000, 3, 0x4000, 1);
    EXPECT_DOUBLE_EQ(std::ldexp(seven.mantissa / 32768.0, seven.exponent), 7.0);
    const SbrMantExp three = SbrEnv_AddMantExp(0x6000, 1, 0x6000, 1);
    EXPECT_DOUBLE_EQ(std::ldexp(three.mantissa / 32768.0, three.exponent), 3.0);
    // A power-of-two denominator divides exactly; others within the table's 1/256.
    const SbrMantExp exact = SbrEnv_DivideMantExp(0x4000, 0x6000, 5, 2);
    EXPECT_DOUBLE_EQ(std::ldexp(exact.mantissa / 32768.0, exact.exponent), 0.75 * 32 / (0.5 * 4));
    for (std::int32_t d : {0x4001, 0x5555, 0x6000, 0x7FFF, 0x0123}) {
        for (std::int32_t n : {0x4000, 0x5A82, 0x7FFF}) {
            const SbrMantExp q = SbrEnv_DivideMantExp(d, n, -7, 9);
            const double expected = (n * std::ldexp(1.0, -7)) / (d * std::ldexp(1.0, 9));
            EXPECT_NEAR(std::ldexp(q.mantissa / 32768.0, q.exponent) / expected, 1.0, 1.0 / 200) << d << " " << n;
        }
    }
}

TEST(SbrEnvelopeCoupling, LevelAndBalanceBecomeLeftAndRight)
{
    // ISO/IEC 14496-3, 4.6.18.3.5: left = 64 x 2^(L/a + 1) / (1 + 2^(12 - R/a)), right with 2^(R/a - 12);
    // noise left = 2^(7 - a) / (1 + 2^(12 - b)), right with 2^(b - 12).
    const SbrHeaderData h = runningHeader();
    double worst = 0;
    for (int ampResolution : {0, 1}) {
        const int a = ampResolution == 1 ? 1 : 2;
        const int limit = ampResolution == 1 ? 35 : 70;
        for (int level = 0; level <= limit; level += 5) {
            for (int balance = 0; balance <= 24 * a; balance += a) {
                SbrFrameData l = flatFrame(h, level, 0, ampResolution, 1);
                SbrFrameData r = flatFrame(h, balance, 0, ampResolution, 2);
                l.nScaleFactors = r.nScaleFactors = 1;
                l.frameInfo.nNoiseEnvelopes = r.frameInfo.nNoiseEnvelopes = 1;
                const int qa = level * 35 / limit;
                const int qb = balance / a;
                for (int b = 0; b < h.numNoiseBands; ++b) {
                    l.noiseLevel[b] = static_cast<std::int16_t>(qa);
                    r.noiseLevel[b] = static_cast<std::int16_t>(qb);
                }
                SbrEnv_Dequantise(&l, ampResolution);
                SbrEnv_Dequantise(&r, ampResolution);
                SbrEnv_Uncouple(&h, &l, &r);
                const double common = 64.0 * std::pow(2.0, level / double(a) + 1);
                const double pan = balance / double(a) - 12;
                const double noiseRight = std::pow(2.0, 7 - qa) / (1 + std::pow(2.0, qb - 12));
                const std::pair<double, double> results[] = {
                    {valueOf(l.iEnvelope[0], kPackedEnvelopeBias), common / (1 + std::pow(2.0, -pan))},
                    {valueOf(r.iEnvelope[0], kPackedEnvelopeBias), common / (1 + std::pow(2.0, pan))},
                    {valueOf(l.noiseLevel[0], kPackedNoiseBias), noiseRight * std::pow(2.0, qb - 12)},
                    {valueOf(r.noiseLevel[0], kPackedNoiseBias), noiseRight},
                };
                for (const auto& [got, expected] : results) {
                    // A noise floor below the packed range (2^-39) is silence.
                    if (expected < std::ldexp(1.0, -39))
                        EXPECT_LE(got, std::ldexp(1.0, -39));
                    else
                        worst = std::max(worst, std::abs(decibels(got, expected)));
                }
            }
        }
    }
    // The 10-bit mantissa and the reciprocal table: a few hundredths of a decibel.
    EXPECT_LT(worst, 0.03);
}

TEST(SbrEnvelopeConcealment, AFailingBalanceChannelConcealsBothChannels)
{
    SbrHeaderData h = runningHeader();
    SbrPrevFrameData prev[2];
    for (SbrPrevFrameData& p : prev) {
        SbrChannel_ResetPrevFrame(&p, h.numberTimeSlots);
        p.ampResPrev = 1;
        p.couplingPrev = 1;
        for (int b = 0; b < h.numSfb[1]; ++b)
            p.sfbNrgPrev[b] = 20;
        for (int b = 0; b < h.numNoiseBands; ++b)
            p.prevNoiseLevel[b] = 4;
    }
    prev[1].couplingPrev = 2;
    // The level channel decodes; the balance channel's 40 is out of range at 3 dB. Channel 0's noise is
    // time-coded: decoded against its history as it was before this frame.
    SbrFrameData level = flatFrame(h, 30, 3, 1, 1);
    level.domainVecNoise[0] = 1;
    SbrFrameData balance = flatFrame(h, 40, 0, 1, 2);
    SbrEnv_DecodeElement(&h, &level, &prev[0], &balance, &prev[1]);
    EXPECT_TRUE(h.frameError);
    EXPECT_EQ(level.frameInfo.nEnvelopes, 1);
    for (int b = 0; b < h.numSfb[1]; ++b) {
        EXPECT_EQ(prev[0].sfbNrgPrev[b], 19) << b; // one step down towards 0
        EXPECT_EQ(prev[1].sfbNrgPrev[b], 19) << b; // one step down towards the centre, 12
    }
    EXPECT_EQ(prev[0].prevNoiseLevel[0], 4); // the concealed noise floor holds
    EXPECT_EQ(prev[1].prevNoiseLevel[0], 4);
}

// Concealed frames take over the previous frame's amplitude resolution, and the history is in it: target
// and step are that resolution's, whatever the header says (a one-envelope FIXFIX frame is always at
// 1.5 dB). Every bad frame lowers a level by 3 dB and keeps a balance at the centre.
TEST(SbrEnvelopeConcealment, BadFramesStepInTheResolutionOfTheFrameBefore)
{
    struct Case {
        int headerResolution;
        int previousResolution;
        int couplingPrev;
        int history;
        int afterThreeBadFrames;
    };
    constexpr Case kCases[] = {
        {1, 1, 0, 20, 17},                    // 3 dB: one step of 3 dB a frame
        {1, 0, 0, 20, 14},                    // 1.5 dB frames under a 3 dB header: two steps of 1.5 dB a frame
        {0, 0, 0, 20, 14}, {1, 1, 2, 12, 13}, // a balance at the 3 dB centre stays there
        {1, 0, 2, 24, 26},                    // and at the 1.5 dB centre, 24
    };
    for (const Case& c : kCases) {
        SbrHeaderData h = runningHeader();
        h.ampResolution = static_cast<std::uint8_t>(c.headerResolution);
        SbrPrevFrameData prev;
        SbrChannel_ResetPrevFrame(&prev, h.numberTimeSlots);
        prev.ampResPrev = static_cast<std::uint8_t>(c.previousResolution);
        prev.couplingPrev = c.couplingPrev;
        for (int b = 0; b < h.numSfb[1]; ++b)
            prev.sfbNrgPrev[b] = static_cast<std::int16_t>(c.history);
        for (int frame = 0; frame < 3; ++frame) {
            h.prevFrameError = h.frameError;
            h.frameError = true;
            SbrFrameData f;
            SbrEnv_DecodeChannel(&h, &f, &prev, nullptr);
            EXPECT_EQ(f.ampResolutionFrame, c.previousResolution);
        }
        for (int b = 0; b < h.numSfb[1]; ++b)
            EXPECT_EQ(prev.sfbNrgPrev[b], c.afterThreeBadFrames)
                << "header " << c.headerResolution << ", frames " << c.previousResolution << ", coupling "
                << c.couplingPrev << ", band " << b;
    }
}

TEST(SbrEnvelopeConcealment, TheFirstGoodFrameStretchesBackAndMovesEvenly)
{
    SbrHeaderData h = runningHeader();
    SbrPrevFrameData prev;
    SbrChannel_ResetPrevFrame(&prev, h.numberTimeSlots);
    prev.ampResPrev = 1;
    // The concealed frames ended at slot 15 (p = 0); the good frame's first envelope runs from 4 to 12, so
    // it is stretched back to 0 and lowered by log2(8 / 12) in Q12 >> 12 = -1 step.
    h.prevFrameError = true;
    SbrFrameData f = flatFrame(h, 0, 0, 1, 0);
    f.frameInfo.borders[0] = 4;
    f.frameInfo.borders[1] = 12;
    f.iEnvelope[0] = 20;
    for (int b = 1; b < h.numSfb[1]; ++b)
        f.iEnvelope[b] = static_cast<std::int16_t>(b % 2 == 0 ? 1 : -1); // 20, 19, 20, 19, ...
    SbrEnv_DecodeElement(&h, &f, &prev, nullptr, nullptr);
    EXPECT_FALSE(h.frameError);
    EXPECT_EQ(f.frameInfo.borders[0], 0);
    EXPECT_EQ(f.frameInfo.bordersNoise[0], 0);
    for (int b = 0; b < h.numSfb[1]; ++b)
        EXPECT_EQ(prev.sfbNrgPrev[b], b % 2 == 0 ? 19 : 18) << b;
}

} // namespace
