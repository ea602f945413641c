// Parametric stereo: the parameter decoding on hand-built ps_data (34 bands, borders, clamping, reserved
// modes), the fixed-point processing against the double-precision formulas, and both channels through
// the signal path slot by slot (synthesis, dynamic range control, hand-over to the surround decoder).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "bit_writer.h"
#include "ksv/qmf.h"
#include "ps_decoder.h"
#include "ps_tables.h"
#include "sbr_internal.h"
#include "support/files.h"

using namespace codec::sbr;

namespace {

using Cd = std::complex<double>;

struct PsHandle {
    PsDecoder* ps = nullptr;
    explicit PsHandle(int frameLength) { EXPECT_EQ(PsDecoder_Init(&ps, frameLength), 0); }
    ~PsHandle() { PsDecoder_Free(&ps); }
};

KsvBitReader readerOver(const test::BitWriter& w)
{
    KsvBitReader reader;
    KsvTools_BitReaderInit(&reader, w.bytes().data(), kKsvLinearBufferSize, w.bits(), kKsvBitRead);
    return reader;
}

/// ps_data with a header; IID frequency deltas per envelope, ICC all 0.
struct PsData {
    int iidMode = 1;
    int iccMode = 1;
    int frameClass = 0;
    int envIndex = 1;
    std::vector<int> borders;          ///< frame class 1
    std::vector<std::vector<int>> iid; ///< absolute values per envelope
};

test::BitWriter write(const PsData& d)
{
    test::BitWriter w;
    w.put(1, 1);
    w.put(1, 1);
    w.put(static_cast<std::uint32_t>(d.iidMode), 3);
    w.put(1, 1);
    w.put(static_cast<std::uint32_t>(d.iccMode), 3);
    w.put(0, 1);
    w.put(static_cast<std::uint32_t>(d.frameClass), 1);
    w.put(static_cast<std::uint32_t>(d.envIndex), 2);
    for (int b : d.borders)
        w.put(static_cast<std::uint32_t>(b - 1), 5);
    if (d.iidMode > 5 || d.iccMode > 5)
        return w;
    const int numIid = kNumParams[d.iidMode % 3];
    const bool fine = d.iidMode >= 3;
    for (const auto& env : d.iid) {
        w.put(0, 1);
        for (int b = 0; b < numIid; ++b)
            w.putHuffman(fine ? kPsIidDfFine : kPsIidDfCoarse, fine ? 60 : 28, env[b] - (b > 0 ? env[b - 1] : 0));
    }
    for (std::size_t e = 0; e < d.iid.size(); ++e) {
        w.put(0, 1);
        for (int b = 0; b < kNumParams[d.iccMode % 3]; ++b)
            w.putHuffman(kPsIccDf, 14, 0);
    }
    return w;
}

void parse(PsDecoder* ps, const test::BitWriter& w)
{
    KsvBitReader reader = readerOver(w);
    EXPECT_EQ(Ps_Parse(ps, &reader, w.bits()), w.bits());
}

TEST(ParametricStereo, ThirtyFourBandParametersAreMappedToTwenty)
{
    PsHandle h(960);
    PsData d;
    d.iidMode = 2;
    d.iccMode = 2;
    std::vector<int> iid(34);
    for (int b = 0; b < 34; ++b)
        iid[b] = (b % 7) - 3;
    d.iid = {iid};
    parse(h.ps, write(d));
    ASSERT_TRUE(PsDecoder_HasNewData(h.ps));
    Ps_DecodeParameters(h.ps);
    ASSERT_EQ(h.ps->numEnv, 1);
    EXPECT_EQ(h.ps->borders[1], 30);
    // ISO/IEC 14496-3, 8.6.4.6.1, with divisions truncating toward zero.
    const std::int8_t* out = h.ps->params->iid[0];
    EXPECT_EQ(out[0], (2 * iid[0] + iid[1]) / 3);
    EXPECT_EQ(out[1], (iid[1] + 2 * iid[2]) / 3);
    EXPECT_EQ(out[3], (iid[4] + 2 * iid[5]) / 3);
    EXPECT_EQ(out[6], iid[10]);
    EXPECT_EQ(out[18], (iid[28] + iid[29] + iid[30] + iid[31]) / 4);
    EXPECT_EQ(out[19], (iid[32] + iid[33]) / 2);
    // Negative thirds truncate toward zero: (2 x -3 + -2) / 3 = -2.
    std::int8_t v[34]{};
    v[0] = -3;
    v[1] = -2;
    v[3] = 0;
    v[4] = 3;
    v[5] = 0;
    Ps_Map34To20(v, 34);
    EXPECT_EQ(v[0], -2);
    EXPECT_EQ(v[2], 1);
}

TEST(ParametricStereo, EnvelopeBordersAndClamping)
{
    struct Case {
        int frameClass, envIndex;
        std::vector<int> borders;
        int slots;
        std::vector<int> expected; ///< borders[0..numEnv]
    };
    const Case cases[] = {
        {1, 2, {5, 5, 20}, 32, {0, 5, 6, 20, 32}},
        {1, 0, {20}, 32, {0, 20, 32}},
        {1, 1, {10, 30}, 30, {0, 10, 30}},
        {0, 2, {}, 30, {0, 15, 30}},
        {0, 3, {}, 32, {0, 8, 16, 24, 32}},
        {0, 0, {}, 32, {0, 32}}, // no envelope: the previous values hold over the frame
    };
    for (const Case& c : cases) {
        PsHandle h(c.slots == 30 ? 960 : 1024);
        PsData d;
        d.frameClass = c.frameClass;
        d.envIndex = c.envIndex;
        d.borders = c.borders;
        const int envelopes = c.frameClass == 1 ? c.envIndex + 1 : kFixedEnvelopes[c.envIndex];
        d.iid.assign(static_cast<std::size_t>(envelopes), std::vector<int>(20, 2));
        parse(h.ps, write(d));
        Ps_DecodeParameters(h.ps);
        ASSERT_EQ(h.ps->numEnv + 1, static_cast<int>(c.expected.size())) << c.envIndex;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(h.ps->borders[i], c.expected[i]) << c.frameClass << " " << c.envIndex << " " << i;
        for (int e = 0; e < h.ps->numEnv; ++e)
            EXPECT_EQ(h.ps->params->iid[e][19], envelopes > 0 ? 2 : 0);
    }

    // Twenty frequency deltas of +1 clamp at 7 (coarse grid).
    PsHandle h(1024);
    PsData d;
    d.iid = {{}};
    for (int b = 0; b < 20; ++b)
        d.iid[0].push_back(b + 1);
    test::BitWriter w = write(d);
    parse(h.ps, w);
    Ps_DecodeParameters(h.ps);
    for (int b = 0; b < 20; ++b)
        EXPECT_EQ(h.ps->params->iid[0][b], std::min(b + 1, 7)) << b;
}

TEST(ParametricStereo, ReservedModeHoldsTheParametersUntilAValidHeader)
{
    PsHandle h(1024);
    PsData good;
    good.iid = {std::vector<int>(20, 3)};
    parse(h.ps, write(good));
    Ps_DecodeParameters(h.ps);
    PsData reserved;
    reserved.iidMode = 6;
    test::BitWriter w = write(reserved);
    w.put(0xFF, 8);
    w.put(0xFF, 8);
    KsvBitReader reader = readerOver(w);
    EXPECT_EQ(Ps_Parse(h.ps, &reader, w.bits()), w.bits());
    EXPECT_FALSE(PsDecoder_HasNewData(h.ps));
    Ps_DecodeParameters(h.ps);
    EXPECT_EQ(h.ps->numEnv, 1);
    EXPECT_EQ(h.ps->params->iid[0][5], 3);
    good.iid = {std::vector<int>(20, -2)};
    parse(h.ps, write(good));
    Ps_DecodeParameters(h.ps);
    EXPECT_EQ(h.ps->params->iid[0][5], -2);
}

TEST(ParametricStereo, HybridAnalysisMatchesTheFilterFormula)
{
    PsHandle h(1024);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-(1 << 27), 1 << 27);
    std::vector<Cd> x[3];
    double worst = 0;
    for (int t = 0; t < 40; ++t) {
        std::int32_t re[3], im[3];
        for (int b = 0; b < 3; ++b) {
            re[b] = value(random);
            im[b] = value(random);
            x[b].insert(x[b].begin(), Cd(re[b], im[b])); // x[b][n]: n slots ago
        }
        std::int32_t subRe[12], subIm[12];
        PsHybrid_Analysis(h.ps, re, im, subRe, subIm);
        if (t < 12)
            continue;
        Cd expected[12];
        for (int q = 0; q < 8; ++q) {
            for (int n = 0; n < 13; ++n)
                expected[q] +=
                    double{kPsHybridG8[n]} * std::polar(1.0, 2 * std::numbers::pi / 8 * (q + 0.5) * (n - 6)) * x[0][n];
        }
        for (int b = 1; b < 3; ++b) {
            for (int n = 0; n < 13; ++n) {
                expected[8 + 2 * (b - 1)] += double{kPsHybridG2[n]} * x[b][n];
                expected[9 + 2 * (b - 1)] += double{kPsHybridG2[n]} * std::cos(std::numbers::pi * (n - 6)) * x[b][n];
            }
        }
        expected[3] += expected[4];
        expected[2] += expected[5];
        expected[4] = expected[5] = 0;
        for (int q = 0; q < 12; ++q)
            worst = std::max(worst, std::abs(Cd(subRe[q], subIm[q]) - expected[q]) / (1 << 27));
    }
    EXPECT_LT(worst, 2e-4); // Q15 prototypes and rotations
}

TEST(ParametricStereo, MixingCoefficientsMatchTheRotationFormula)
{
    PsHandle h(1024);
    double worst = 0;
    for (const int fine : {0, 1}) {
        const int limit = fine != 0 ? 15 : 7;
        const float* grid = fine != 0 ? kPsIidFineDb : kPsIidCoarseDb;
        for (int iid = -limit; iid <= limit; ++iid) {
            for (int icc = 0; icc < 8; ++icc) {
                h.ps->iidFine = static_cast<std::uint8_t>(fine);
                h.ps->borders[0] = 0;
                h.ps->borders[1] = 1;
                std::fill(std::begin(h.ps->params->iid[0]), std::end(h.ps->params->iid[0]), iid);
                std::fill(std::begin(h.ps->params->icc[0]), std::end(h.ps->params->icc[0]), icc);
                PsDecoder_UpdateMixing(h.ps, 0, 32);
                const double db = grid[iid + limit];
                const double c1 = std::sqrt(2 / (1 + std::pow(10.0, db / 10)));
                const double c2 = std::sqrt(2 / (1 + std::pow(10.0, -db / 10)));
                const double alpha = 0.5 * std::acos(kPsIccRho[icc]);
                const double beta = alpha * (c1 - c2) / std::numbers::sqrt2;
                const double expected[4] = {c2 * std::cos(beta + alpha), c1 * std::cos(beta - alpha),
                                            c2 * std::sin(beta + alpha), c1 * std::sin(beta - alpha)};
                for (int i = 0; i < 4; ++i) {
                    // An envelope of one slot reaches its target in that slot.
                    const double reached =
                        (h.ps->params->h[i][5] + static_cast<double>(h.ps->params->step[i][5])) / (1 << 30);
                    worst = std::max(worst, std::abs(reached - expected[i]));
                    EXPECT_EQ(h.ps->h[i][5], h.ps->params->h[i][5] + h.ps->params->step[i][5]);
                }
            }
        }
    }
    EXPECT_LT(worst, 5e-3); // angles on a grid of pi / 960
}

/// The double-precision model of the processing (hybrid filter, decorrelator, mixing, synthesis).
class DoubleModel {
public:
    explicit DoubleModel(int slots) : slots_(slots) {}

    void frame(std::vector<std::vector<Cd>>& rows, std::vector<std::vector<Cd>>& right, const PsDecoder* ps)
    {
        for (int j = 0; j < slots_; ++j) {
            if (env_ + 1 <= ps->numEnv && j == ps->borders[env_]) {
                const double length = ps->borders[env_ + 1] - ps->borders[env_];
                for (int g = 0; g < kGroups; ++g) {
                    const int b = kGroupParBand[g];
                    const int fine = ps->iidFine;
                    const int limit = fine != 0 ? 15 : 7;
                    const double db = (fine != 0 ? kPsIidFineDb : kPsIidCoarseDb)[ps->params->iid[env_][b] + limit];
                    const double c1 = std::sqrt(2 / (1 + std::pow(10.0, db / 10)));
                    const double c2 = std::sqrt(2 / (1 + std::pow(10.0, -db / 10)));
                    const double alpha = 0.5 * std::acos(kPsIccRho[ps->params->icc[env_][b]]);
                    const double beta = alpha * (c1 - c2) / std::numbers::sqrt2;
                    const double t[4] = {c2 * std::cos(beta + alpha), c1 * std::cos(beta - alpha),
                                         c2 * std::sin(beta + alpha), c1 * std::sin(beta - alpha)};
                    for (int i = 0; i < 4; ++i) {
                        start_[i][g] = h_[i][g];
                        step_[i][g] = (t[i] - h_[i][g]) / length;
                        h_[i][g] = t[i];
                    }
                }
                ++env_;
            }
            for (int i = 0; i < 4; ++i)
                for (int g = 0; g < kGroups; ++g)
                    start_[i][g] += step_[i][g];
            slot(rows, right, j);
        }
        env_ = 0;
    }

private:
    struct Band {
        Cd fract[2];
        Cd ring[3][5];
    };

    Cd allpass(Band& b, Cd in, double centre, double slope)
    {
        Cd x = b.fract[toggle_];
        b.fract[toggle_] = in;
        x *= std::polar(1.0, -std::numbers::pi * kPsQPhi * centre);
        for (int m = 0; m < 3; ++m) {
            const Cd q = std::polar(1.0, -std::numbers::pi * kPsAllpassQ[m] * centre);
            const double a = kPsAllpassA[m] * slope;
            Cd& w = b.ring[m][link_[m]];
            const Cd out = q * w - a * x;
            w = x + a * out;
            x = out;
        }
        return x;
    }

    void slot(std::vector<std::vector<Cd>>& rows, std::vector<std::vector<Cd>>& right, int j)
    {
        for (int b = 0; b < 3; ++b) {
            hist_[b].insert(hist_[b].begin(), rows[j + 6][b]);
            hist_[b].resize(13);
        }
        Cd sub[12];
        for (int q = 0; q < 8; ++q)
            for (int n = 0; n < 13; ++n)
                sub[q] += double{kPsHybridG8[n]} * std::polar(1.0, 2 * std::numbers::pi / 8 * (q + 0.5) * (n - 6)) *
                          hist_[0][n];
        for (int b = 1; b < 3; ++b) {
            for (int n = 0; n < 13; ++n) {
                sub[8 + 2 * (b - 1)] += double{kPsHybridG2[n]} * hist_[b][n];
                sub[9 + 2 * (b - 1)] += double{kPsHybridG2[n]} * std::cos(std::numbers::pi * (n - 6)) * hist_[b][n];
            }
        }
        sub[3] += sub[4];
        sub[2] += sub[5];
        sub[4] = sub[5] = 0;
        double power[kParBands]{};
        for (int g = 0; g < kHybridGroups; ++g)
            power[kGroupParBand[g]] += std::norm(sub[kGroupSubband[g]]);
        for (int g = kHybridGroups; g < kGroups; ++g)
            for (int k = kGroupStart[g - kHybridGroups]; k < kGroupStart[g - kHybridGroups + 1]; ++k)
                power[kGroupParBand[g]] += std::norm(rows[j][k]);
        double gain[kParBands];
        for (int b = 0; b < kParBands; ++b) {
            peak_[b] = std::max(peak_[b] * kPsPeakDecay, power[b]);
            diff_[b] += 0.25 * (peak_[b] - power[b] - diff_[b]);
            smooth_[b] = std::max(0.0, smooth_[b] + 0.25 * (power[b] - smooth_[b]));
            gain[b] = 1.5 * diff_[b] > smooth_[b] ? smooth_[b] / (1.5 * diff_[b]) : 1.0;
        }
        Cd leftSub[12], rightSub[12];
        for (int g = 0; g < kHybridGroups; ++g) {
            const int s = kGroupSubband[g];
            const Cd d = allpass(hybrid_[s], sub[s], kPsHybridCentre[g], 1.0) * gain[kGroupParBand[g]];
            leftSub[s] = start_[0][g] * sub[s] + start_[2][g] * d;
            rightSub[s] = start_[1][g] * sub[s] + start_[3][g] * d;
        }
        for (int g = kHybridGroups; g < kGroups; ++g) {
            for (int k = kGroupStart[g - kHybridGroups]; k < kGroupStart[g - kHybridGroups + 1]; ++k) {
                const Cd s = rows[j][k];
                Cd d;
                if (k < kAllpassBands) {
                    d = allpass(qmf_[k], s, k + 0.5, std::clamp(1.0 - 0.05 * (k - 3), 0.0, 1.0));
                } else if (k < kDelay1Start) {
                    d = delay14_[pos14_][k];
                    delay14_[pos14_][k] = s;
                } else {
                    d = delay1_[k];
                    delay1_[k] = s;
                }
                d *= gain[kGroupParBand[g]];
                rows[j][k] = start_[0][g] * s + start_[2][g] * d;
                right[j][k] = start_[1][g] * s + start_[3][g] * d;
            }
        }
        pos14_ = (pos14_ + 1) % kLongDelay;
        for (int m = 0; m < 3; ++m)
            link_[m] = (link_[m] + 1) % kLinkDelays[m];
        toggle_ ^= 1;
        rows[j][0] = rows[j][1] = rows[j][2] = 0;
        right[j][0] = right[j][1] = right[j][2] = 0;
        for (int q = 0; q < 8; ++q) {
            rows[j][0] += leftSub[q];
            right[j][0] += rightSub[q];
        }
        for (int b = 1; b < 3; ++b) {
            rows[j][b] = leftSub[6 + 2 * b] + leftSub[7 + 2 * b];
            right[j][b] = rightSub[6 + 2 * b] + rightSub[7 + 2 * b];
        }
    }

    int slots_;
    int env_ = 0;
    double h_[4][kGroups] = {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                             {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    double start_[4][kGroups]{}, step_[4][kGroups]{};
    std::vector<Cd> hist_[3] = {std::vector<Cd>(13), std::vector<Cd>(13), std::vector<Cd>(13)};
    Band hybrid_[12]{}, qmf_[kAllpassBands]{};
    Cd delay14_[kLongDelay][64]{}, delay1_[64]{};
    double peak_[kParBands]{}, diff_[kParBands]{}, smooth_[kParBands]{};
    int link_[3]{}, pos14_ = 0, toggle_ = 0;
};

double snr(const std::vector<std::vector<Cd>>& a, const std::vector<std::vector<Cd>>& b, int rows)
{
    double signal = 0, noise = 0;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < 64; ++k) {
            signal += std::norm(b[r][k]);
            noise += std::norm(a[r][k] - b[r][k]);
        }
    }
    return 10 * std::log10(signal / std::max(noise, 1e-30));
}

/// One frame through the fixed-point entry points, as the SBR channel drives them: rows 0..slots+5 (the last
/// six the look-ahead) go in at one block exponent that keeps them below 2^29, and the left and right results
/// of rows 0..slots-1 come back as the values they stand for.
void processFrame(PsDecoder* ps, const std::vector<std::vector<Cd>>& rows, int slots, int usb,
                  std::vector<std::vector<Cd>>& left, std::vector<std::vector<Cd>>& right)
{
    ps->active = 1;
    ps->numSlots = static_cast<std::uint8_t>(slots);
    double peak = 0;
    for (int r = 0; r < slots + 6; ++r)
        for (const Cd& v : rows[r])
            peak = std::max({peak, std::abs(v.real()), std::abs(v.imag())});
    const int s = peak > 0 ? std::clamp(21 - std::ilogb(peak), -60, 60) : 0;
    std::vector<std::int32_t> re(38 * 64), im(38 * 64);
    std::int32_t* reRows[38];
    std::int32_t* imRows[38];
    for (int r = 0; r < 38; ++r) {
        reRows[r] = &re[64 * r];
        imRows[r] = &im[64 * r];
        for (int k = 0; r < slots + 6 && k < 64; ++k) {
            reRows[r][k] = static_cast<std::int32_t>(std::lrint(std::ldexp(rows[r][k].real(), s + 7)));
            imRows[r][k] = static_cast<std::int32_t>(std::lrint(std::ldexp(rows[r][k].imag(), s + 7)));
        }
    }
    const codec::sbr::SbrQmfScale scale{s, s, s, s};
    const int l = PsDecoder_PrepareFrame(ps, reRows, imRows, &scale, 64);
    // The mixed output carries a further 1/8 at the common exponent.
    left.assign(slots, std::vector<Cd>(64));
    right = left;
    std::int32_t slot[128];
    int envelope = 0;
    for (int j = 0; j < slots; ++j) {
        if (envelope < ps->numEnv && j == ps->borders[envelope])
            PsDecoder_UpdateMixing(ps, envelope++, usb);
        PsDecoder_ProcessSlot(ps, reRows + j, imRows + j, slot);
        for (int k = 0; k < 64; ++k) {
            left[j][k] = Cd(std::ldexp(reRows[j][k], l - 4), std::ldexp(imRows[j][k], l - 4));
            right[j][k] = Cd(std::ldexp(slot[k], l - 4), std::ldexp(slot[64 + k], l - 4));
        }
    }
    PsDecoder_RestoreLookahead(ps, reRows, imRows, 64);
}

TEST(ParametricStereo, FramesOfAStreamMatchTheDoubleModel)
{
    // Slot rows from the audio of a parametric-stereo stream (its reference decode, mixed to mono, through
    // the 32-band analysis; bands 32..63 carry the same rows again one octave up), with changing
    // parameters in two envelopes per frame.
    const std::vector<std::int16_t> pcm = test::referencePcm("dabplus-ps-48k-stereo-40");
    ASSERT_GT(pcm.size(), 48000u * 4);
    constexpr int kSlots = 30;
    PsHandle h(960);
    DoubleModel model(kSlots);
    KsvQmfBank bank;
    std::int16_t states[320]{};
    KsvTools_QmfInitAnalysis(&bank, states, 1, 32, 32, 32, 0);
    std::vector<std::vector<Cd>> lookahead(6, std::vector<Cd>(64));
    std::mt19937 random(3);
    std::size_t position = 48000 * 2; // after the first seconds
    double worstLeft = 1e9, worstRight = 1e9;
    for (int frame = 0; frame < 40; ++frame) {
        std::vector<std::vector<Cd>> rows = lookahead;
        for (int s = 0; s < kSlots; ++s) {
            std::int16_t mono[32];
            for (int i = 0; i < 32; ++i, ++position)
                mono[i] = static_cast<std::int16_t>((pcm[2 * position] + pcm[2 * position + 1]) / 2);
            std::int32_t re[32], im[32], work[64];
            KsvTools_QmfAnalysisSlot(&bank, re, im, mono, 1, work);
            // The fixed-point bank's samples are the standard's times 2^9.
            std::vector<Cd> row(64);
            for (int k = 0; k < 32; ++k)
                row[k] = row[k + 32] = Cd(re[k], im[k]) * (0.5 / 512);
            rows.push_back(row);
        }
        lookahead.assign(rows.end() - 6, rows.end());
        PsData d;
        d.frameClass = 1;
        d.envIndex = 1;
        d.borders = {static_cast<int>(4 + random() % 20), kSlots};
        std::uniform_int_distribution<int> iid(-5, 5);
        d.iid.assign(2, std::vector<int>(20));
        for (auto& env : d.iid)
            for (int& v : env)
                v = iid(random);
        test::BitWriter w = write(d);
        KsvBitReader reader = readerOver(w);
        Ps_Parse(h.ps, &reader, w.bits());
        for (int e = 0; e < 2; ++e)
            for (int b = 0; b < 20; ++b)
                h.ps->icc[e][b] = static_cast<std::int8_t>((b + frame + e) % 8);
        h.ps->enableIcc = 1;
        h.ps->iccDt[0] = h.ps->iccDt[1] = 1; // absolute: time deltas against a zero reference
        std::fill(std::begin(h.ps->prevIcc), std::end(h.ps->prevIcc), 0);
        Ps_DecodeParameters(h.ps, kSlots);
        std::vector<std::vector<Cd>> oursLeft, oursRight;
        processFrame(h.ps, rows, kSlots, 64, oursLeft, oursRight);
        std::vector<std::vector<Cd>> modelRight(kSlots, std::vector<Cd>(64));
        model.frame(rows, modelRight, h.ps);
        if (frame < 2)
            continue;
        worstLeft = std::min(worstLeft, snr(oursLeft, rows, kSlots));
        worstRight = std::min(worstRight, snr(oursRight, modelRight, kSlots));
    }
    std::printf("fixed-point against double model: left %.1f dB, right %.1f dB (worst frame)\n", worstLeft, worstRight);
    EXPECT_GT(worstLeft, 40.0);
    EXPECT_GT(worstRight, 40.0);
}

TEST(ParametricStereo, BlockExponentsOfTheSlotMatrixAreFollowed)
{
    // 32-bit rows with different exponents for the overlap rows, the new rows' low band and the high band,
    // changing from frame to frame, against the double model on the values they stand for.
    constexpr int kSlots = 32;
    constexpr int kKx = 20;
    PsHandle h(1024);
    DoubleModel model(kSlots);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<std::vector<Cd>> lookahead(6, std::vector<Cd>(64));
    const codec::sbr::SbrQmfScale scales[] = {{2, -7, -5, -5}, {-1, 2, 4, 4}, {6, -1, 0, 0}, {-4, 6, -6, -6}};
    double worst = 1e9;
    for (int frame = 0; frame < 4; ++frame) {
        const codec::sbr::SbrQmfScale& scale = scales[frame];
        std::vector<std::vector<Cd>> rows = lookahead;
        for (int s = 0; s < kSlots; ++s) {
            std::vector<Cd> row(64);
            for (int k = 0; k < 48; ++k)
                row[k] = Cd(noise(random), noise(random)) * (20000.0 / (1 + k / 8));
            rows.push_back(row);
        }
        lookahead.assign(rows.end() - 6, rows.end());
        std::int32_t re[38][64]{}, im[38][64]{};
        std::int32_t* reRows[38];
        std::int32_t* imRows[38];
        for (int r = 0; r < kSlots + 6; ++r) {
            reRows[r] = re[r];
            imRows[r] = im[r];
            for (int k = 0; k < 64; ++k) {
                const int e = k >= kKx ? scale.hbScale : r < 6 ? scale.ovLbScale : scale.lbScale;
                re[r][k] = static_cast<std::int32_t>(std::lround(std::ldexp(rows[r][k].real(), e + 7)));
                im[r][k] = static_cast<std::int32_t>(std::lround(std::ldexp(rows[r][k].imag(), e + 7)));
            }
        }
        const std::vector<std::int32_t> lookaheadRe(&re[kSlots][0], &re[kSlots][0] + 6 * 64);
        PsData d;
        d.frameClass = 1;
        d.envIndex = 1;
        d.borders = {9 + frame, kSlots};
        d.iid = {std::vector<int>(20, frame - 2), std::vector<int>(20, 3 - frame)};
        parse(h.ps, write(d));
        Ps_DecodeParameters(h.ps);
        const int l = PsDecoder_PrepareFrame(h.ps, reRows, imRows, &scale, kKx);
        std::vector<std::vector<Cd>> ours(kSlots, std::vector<Cd>(64)), oursRight = ours;
        std::int32_t right[128];
        int envelope = 0;
        for (int j = 0; j < kSlots; ++j) {
            if (envelope < h.ps->numEnv && j == h.ps->borders[envelope])
                PsDecoder_UpdateMixing(h.ps, envelope++, 48);
            PsDecoder_ProcessSlot(h.ps, reRows + j, imRows + j, right);
            for (int k = 0; k < 64; ++k) {
                ours[j][k] = Cd(std::ldexp(re[j][k], l - 4), std::ldexp(im[j][k], l - 4));
                oursRight[j][k] = Cd(std::ldexp(right[k], l - 4), std::ldexp(right[64 + k], l - 4));
            }
        }
        PsDecoder_RestoreLookahead(h.ps, reRows, imRows, kKx);
        // The look-ahead low band is back at the low-band exponent, less the bits shifted out.
        for (int r = 0; r < 6; ++r) {
            for (int k = 0; k < kKx; ++k)
                ASSERT_NEAR(re[kSlots + r][k], lookaheadRe[64 * r + k], std::ldexp(1.0, h.ps->lookaheadShift)) << r;
        }
        std::vector<std::vector<Cd>> modelRight(kSlots, std::vector<Cd>(64));
        model.frame(rows, modelRight, h.ps);
        worst = std::min({worst, snr(ours, rows, kSlots), snr(oursRight, modelRight, kSlots)});
    }
    std::printf("block exponents followed: %.1f dB (worst frame and channel)\n", worst);
    EXPECT_GT(worst, 40.0);
}

TEST(ParametricStereo, IdentityParametersCopyTheMonoSignalToBothChannels)
{
    PsHandle h(960);
    PsData d;
    d.iccMode = 1;
    d.iid = {std::vector<int>(20, 0)};
    parse(h.ps, write(d));
    Ps_DecodeParameters(h.ps, 30);
    std::vector<std::vector<Cd>> mono(kMaxSlotRows, std::vector<Cd>(64));
    for (int row = 0; row < kMaxSlotRows; ++row) {
        for (int k = 3; k < 40; ++k)
            mono[row][k] = Cd((row * 13 + k * 7) % 17 - 8.0, (row * 5 + k * 3) % 11 - 5.0);
    }
    std::vector<std::vector<Cd>> left, right;
    processFrame(h.ps, mono, 30, 40, left, right);
    for (int row = 0; row < 30; ++row) {
        for (int k = 3; k < 40; ++k) {
            ASSERT_NEAR(left[row][k].real(), mono[row][k].real(), 1e-3) << row << " " << k;
            ASSERT_NEAR(right[row][k].real(), mono[row][k].real(), 1e-3) << row << " " << k;
            ASSERT_NEAR(right[row][k].imag(), mono[row][k].imag(), 1e-3) << row << " " << k;
        }
    }
}

/// A mono SBR channel with its parametric-stereo partner, before any SBR header (kx = usb = 32), driven
/// frame by frame through the signal path.
struct StereoPath {
    static constexpr int kCore = 1024;
    std::unique_ptr<SbrChannel> left = std::make_unique<SbrChannel>();
    std::unique_ptr<SbrChannel> right = std::make_unique<SbrChannel>();
    PsHandle h{kCore};
    SbrHeaderData header;
    SbrFrameData frame;
    SbrLppSettings settings;
    std::vector<std::int32_t> mpsRe = std::vector<std::int32_t>(kMaxSlotRows * 128);
    std::vector<std::int32_t> mpsIm = std::vector<std::int32_t>(kMaxSlotRows * 128);

    StereoPath()
    {
        SbrChannel_Init(left.get());
        SbrChannel_Init(right.get());
        header.numberTimeSlots = 16;
        PsData d;
        d.iid = {std::vector<int>(20, 0)};
        parse(h.ps, write(d));
    }

    /// The surround decoder's interleaved rows take the QMF output of both channels.
    void handOver()
    {
        for (int c = 0; c < 2; ++c) {
            SbrChannel* channel = c == 0 ? left.get() : right.get();
            channel->mpsOutput = true;
            for (int j = 0; j < kMaxSlotRows; ++j) {
                channel->mpsRe[j] = mpsRe.data() + 128 * j + c;
                channel->mpsIm[j] = mpsIm.data() + 128 * j + c;
            }
        }
    }

    /// One frame of core PCM; out holds 2 x 2048 interleaved samples. Without stereo, the mono signal.
    void run(const std::vector<std::int16_t>& core, std::vector<std::int16_t>& out, bool stereo)
    {
        out.assign(4 * kCore, 0);
        Ps_DecodeParameters(h.ps, 32);
        SbrChannel_ProcessFrame(left.get(), core.data(), out.data(), right.get(), out.data() + 1, 1, 2, &header, &frame,
                                &settings, false, h.ps, stereo, false);
    }
};

std::vector<std::int16_t> toneFrame(int frame, double amplitude)
{
    std::vector<std::int16_t> core(StereoPath::kCore);
    for (int n = 0; n < StereoPath::kCore; ++n)
        core[n] = static_cast<std::int16_t>(std::lround(
            amplitude * std::sin(2 * std::numbers::pi * 3000.0 * (frame * StereoPath::kCore + n) / 24000.0)));
    return core;
}

// Slot by slot through both synthesis banks: with identity parameters both channels are the mono decode
// (a 3 kHz tone, clear of the hybrid bands); the mono channel's dynamic range control reaches both, its
// exponent made up for by the banks' output scale (0.5 halves the PCM, 0.5 x 2^1 keeps it, 0.5 x 2^3
// quadruples it).
TEST(ParametricStereo, BothChannelsAreSynthesisedWithTheMonoGains)
{
    struct Case {
        int exponent;
        double factor;
    };
    for (const Case c : {Case{-1, 1.0}, Case{0, 0.5}, Case{1, 1.0}, Case{3, 4.0}}) {
        StereoPath mono, stereo;
        double worst = 0;
        for (int frame = 0; frame < 6; ++frame) {
            const std::vector<std::int16_t> core = toneFrame(frame, 3000.0);
            if (c.exponent >= 0) {
                ::SbrQmfGain& g = stereo.left->qmfGain;
                g.numBands = 1;
                g.gain[2][0] = 0x40000000;
                g.bandTop[0] = 255;
                g.exponent[2] = c.exponent;
                g.enabled = true;
            }
            std::vector<std::int16_t> a, b;
            mono.run(core, a, false);
            stereo.run(core, b, true);
            if (frame < 3)
                continue; // the gains of the first frames are still being interpolated in
            for (int n = 0; n < 2 * StereoPath::kCore; ++n) {
                worst = std::max(worst, std::abs(b[2 * n] - c.factor * a[2 * n]));
                worst = std::max(worst, std::abs(b[2 * n + 1] - c.factor * a[2 * n]));
            }
        }
        EXPECT_LE(worst, 2.0 * c.factor) << c.exponent;
    }
}

// Handed over to the surround decoder, the stereo slots carry the signal that the synthesis would give,
// in both channels of the interleaved rows, and no PCM is written.
TEST(ParametricStereo, HandedOverSlotsCarryBothChannels)
{
    StereoPath plain, handed;
    KsvQmfBank banks[2];
    std::vector<std::int32_t> states[2] = {std::vector<std::int32_t>(576), std::vector<std::int32_t>(576)};
    for (int c = 0; c < 2; ++c)
        ASSERT_EQ(KsvTools_QmfInitSynthesis(&banks[c], states[c].data(), 1, 64, 64, 64, 0), 0);
    double worst = 0;
    for (int frame = 0; frame < 5; ++frame) {
        const std::vector<std::int16_t> core = toneFrame(frame, 6000.0);
        std::vector<std::int16_t> a, b;
        plain.run(core, a, true);
        handed.handOver();
        handed.run(core, b, true);
        EXPECT_EQ(b, std::vector<std::int16_t>(b.size(), 0)) << frame;
        std::int32_t work[128];
        for (int slot = 0; slot < 32; ++slot) {
            for (int c = 0; c < 2; ++c) {
                std::int32_t re[64], im[64];
                for (int k = 0; k < 64; ++k) {
                    re[k] = handed.mpsRe[128 * slot + 2 * k + c];
                    im[k] = handed.mpsIm[128 * slot + 2 * k + c];
                }
                std::int16_t out[64];
                KsvTools_QmfSynthesisSlot(&banks[c], re, im, 0, 0, out, 1, work);
                for (int i = 0; i < 64; ++i)
                    worst = std::max(worst, std::abs(out[i] - a[2 * (64 * slot + i) + c]) + 0.0);
            }
        }
    }
    EXPECT_LE(worst, 2.0);
}

TEST(ParametricStereo, StateAtTheEdges)
{
    PsHandle h(1024);
    // Silence: the transient gains stay defined (smoothPower 0) and the output is silent.
    std::int32_t rows[38][64]{}, imag[38][64]{};
    std::int32_t* re[38];
    std::int32_t* im[38];
    for (int r = 0; r < 38; ++r) {
        re[r] = rows[r];
        im[r] = imag[r];
    }
    Ps_DecodeParameters(h.ps);
    const codec::sbr::SbrQmfScale scale;
    EXPECT_EQ(PsDecoder_PrepareFrame(h.ps, re, im, &scale, 20), 8);
    PsDecoder_UpdateMixing(h.ps, 0, 30);
    std::int32_t right[128];
    for (int j = 0; j < 32; ++j) {
        PsDecoder_ProcessSlot(h.ps, re + j, im + j, right);
        for (int k = 0; k < 128; ++k)
            ASSERT_EQ(right[k], 0);
    }
    // A usb that grows from 30 to 40 clears bands 30..39 only.
    std::fill(&h.ps->delay14Re[0][0], &h.ps->delay14Re[0][0] + kLongDelay * kDelay14Bands, 5);
    std::fill(&h.ps->linkRe[0][0], &h.ps->linkRe[0][0] + kAllpassUnits * kLinkValues, 5);
    PsDecoder_UpdateMixing(h.ps, 0, 40);
    for (int k = 23; k < 35; ++k)
        EXPECT_EQ(h.ps->delay14Re[3][k - kDelay14Start], k >= 30 ? 0 : 5) << k;
    EXPECT_EQ(h.ps->linkRe[kHybridGroups + 22 - 3][0], 5);
    // Back after frames without parametric stereo: the histories start from the six look-back rows.
    for (int r = 0; r < 7; ++r)
        rows[r][0] = 1000 * (r + 1);
    h.ps->linkRe[0][0] = 0;
    PsDecoder_MarkRestart(h.ps);
    PsDecoder_ProcessSlot(h.ps, re, im, right);
    EXPECT_EQ(h.ps->restartState, 0);
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(h.ps->hybridRe[0][n], 1000 * (7 - n)) << n;
    for (int n = 7; n < kHybridHistory; ++n)
        EXPECT_EQ(h.ps->hybridRe[0][n], 0) << n;
    // The block exponent follows the state's headroom.
    h.ps->linkRe[0][0] = 1 << 20;
    EXPECT_EQ(PsDecoder_Headroom(h.ps), 9);
    PsDecoder_Rescale(h.ps, 3);
    EXPECT_EQ(h.ps->linkRe[0][0], 1 << 23);
    // Only 960- and 1024-sample frames carry parametric stereo.
    EXPECT_EQ(PsDecoder_Init(&h.ps, 2048), -1);
    EXPECT_EQ(h.ps, nullptr);
}

} // namespace
