#include "upmix_matrix.h"

#include <algorithm>
#include <cstring>

#include "dequantisation.h"
#include "ksv/fix_ops.h"
#include "parameter_mapping.h"
#include "spatial_decoder.h"
#include "surround/mps_decoder.h"

namespace {

constexpr std::int32_t kOne31 = 0x7FFFFFFF;
constexpr std::int32_t kMinusOne31 = static_cast<std::int32_t>(0x80000001);
constexpr std::int32_t kOneM1 = 0x0FFFFFFF; // 1.0 as a Q31 value enters M1 (Q28)
constexpr std::int64_t kOne28 = std::int64_t{1} << 28;
constexpr std::int32_t kThird31 = 0x2AAAAAC0;
constexpr std::int32_t kSqrtHalf31 = 0x5A827980; // sqrt(2) / 2
constexpr std::int32_t kMinusSqrtHalf31 = static_cast<std::int32_t>(0xA57D8680);
constexpr std::int32_t kAdgStep = 0x2A3D70C0; // 0.33 per frame

// Which matrix vectors reach each output vector (ISO/IEC 23003-1 tree structure), trees 0, 1, 2.
constexpr std::int8_t kLayouts[3][kMpsOutputVectors][8] = {
    {{1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 1}, {1, 1, 0, 0, 1}},
    {{1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 0, 1}, {1, 1, 1, 0, 1}, {1, 1, 0, 0, 0}, {1, 0, 0, 0, 0}},
    {{1, 0, 0, 1, 0, 1},
     {1, 0, 0, 1, 0, 0},
     {0, 1, 0, 0, 1, 1},
     {0, 1, 0, 0, 1, 0},
     {0, 0, 1, 0, 0, 1},
     {0, 0, 1, 0, 0, 0}},
};
// The OTT box of each matrix vector (-1: a direct vector), trees 0, 1, 2.
constexpr std::int8_t kBoxOfVector[3][8] = {
    {-1, 0, 1, 3, 2, 4, 0, 0}, {-1, 0, 1, 3, 4, 2, 0, 0}, {-1, -1, -1, 1, 2, 0, 0, 0}};

using Row = std::int32_t[kMpsMaxParamBands];

/// Q31 product.
std::int32_t mul(std::int32_t a, std::int32_t b)
{
    return KsvFix_MulQ31(a, b);
}

std::int16_t toM2(std::int32_t q31)
{
    return static_cast<std::int16_t>(q31 >> 16);
}

std::int32_t toM1(std::int32_t q31)
{
    return q31 >> 3;
}

struct Ott {
    Row h11, h12, h21, h22, c1, c2;
};

void MpsMatrix_OttCoefficients(const MpsSetup& s, const MpsMappedParams& p, int set, int box, Ott* o)
{
    const int bands = s.config.numParamBands;
    for (int k = 0; k < bands; ++k) {
        if (k >= s.ottBands[box]) {
            o->h11[k] = o->h12[k] = o->h21[k] = o->h22[k] = 0;
            o->c1[k] = kOne31; // above its coded bands a box passes its input to its first output
            o->c2[k] = 0;
            continue;
        }
        const int i = p.cldIndex[box][set][k];
        const int j = s.ottLfe[box] ? 0 : p.iccIndex[box][set][k];
        MpsDequant_CldGains(i, &o->c1[k], &o->c2[k]);
        if (k < s.residualBands[box]) {
            o->h11[k] = MpsDequant_TableR(i, j) * 65536;
            o->h21[k] = MpsDequant_TableR(30 - i, j) * 65536;
            o->h12[k] = kOne31;
            o->h22[k] = kMinusOne31;
        } else {
            o->h11[k] = MpsDequant_TableP(i, j) * 65536;
            o->h21[k] = MpsDequant_TableP(30 - i, j) * 65536;
            o->h12[k] = MpsDequant_TableQ(i, j) * 65536;
            o->h22[k] = -MpsDequant_TableQ(30 - i, j) * 65536;
        }
    }
}

void MpsMatrix_AdgGains(const MpsSetup& s, const MpsMappedParams& p, const MpsMatrices& m, int set, int channel,
                        int band, std::int32_t* gain, int* exponent)
{
    std::int32_t mantissa = 0;
    *exponent = MpsDequant_AdgGain(p.adgIndex[channel][set][band], &mantissa);
    if (band < s.config.arbDmxResidualBands) {
        const bool previous = set == 0 && m.adgResidualMode[channel] == 1;
        *gain = mul(mantissa, previous ? m.adgPrevWeight[channel] : m.adgWeight[channel]);
    } else {
        *gain = mantissa;
    }
}

void MpsMatrix_AdgUpdateWeights(const MpsSetup& s, MpsMatrices* m)
{
    for (int c = 0; c < 2; ++c) {
        m->adgPrevWeight[c] = m->adgWeight[c];
        if (s.config.arbitraryDownmix == 2) {
            const std::int64_t w = static_cast<std::int64_t>(m->adgWeight[c]) +
                                   (m->adgResidualFlag[c] ? -std::int64_t{kAdgStep} : std::int64_t{kAdgStep});
            m->adgWeight[c] = static_cast<std::int32_t>(std::clamp<std::int64_t>(w, 0, kOne31));
        } else {
            m->adgWeight[c] = kOne31;
        }
    }
}

/// Real-valued processing moves the M1 gains of the vectors into M2 (saturating: a gain above 1 must not wrap).
void MpsMatrix_FoldM1(const MpsSetup& s, int tree, MpsMatrices* m)
{
    for (int v = 0; v < 5; ++v) {
        const int box = kBoxOfVector[tree][v];
        const int from = box < 0 ? 0 : s.residualBands[box];
        for (int k = from; k < s.config.numParamBands; ++k) {
            for (int o = 0; o < kMpsOutputVectors; ++o) {
                const std::int32_t product = KsvFix_MulHigh(m->m2Real[o][v][k] * 65536, m->m1Real[v][0][k]);
                m->m2Real[o][v][k] = toM2(KsvFix_ShlSat(product, 4));
            }
            m->m1Real[v][0][k] = 0x10000000;
        }
    }
}

void calc515(const MpsSetup& s, const MpsMappedParams& p, int set, MpsMatrices* m)
{
    const int tree = s.config.treeConfig;
    const int lfeBox = tree == 0 ? 4 : 2;
    Ott o[kMpsMaxOttBoxes];
    for (int box = 0; box < kMpsMaxOttBoxes; ++box)
        MpsMatrix_OttCoefficients(s, p, set, box, &o[box]);
    // The LFE box gives gains only.
    const Ott& f = o[lfeBox];
    const int a = 3;                 // the box splitting left and right (tree 0) or left and left surround (tree 1)
    const int b = tree == 0 ? 2 : 4; // the second pair's box
    for (int k = 0; k < s.config.numParamBands; ++k) {
        const std::int32_t c10 = o[0].c1[k];
        std::int32_t* v[5] = {&m->m1Real[0][0][k], &m->m1Real[1][0][k], &m->m1Real[2][0][k], &m->m1Real[3][0][k],
                              &m->m1Real[4][0][k]};
        *v[0] = kOneM1;
        *v[1] = kOneM1;
        *v[2] = toM1(c10);
        *v[3] = toM1(mul(c10, o[1].c1[k]));
        *v[4] = toM1(tree == 0 ? o[0].c2[k] : mul(c10, o[1].c2[k]));
        const std::int32_t h0 = o[0].h11[k], g0 = o[0].h12[k];
        const std::int32_t row01 = mul(h0, o[1].h11[k]), row01b = mul(g0, o[1].h11[k]);
        auto set2 = [&](int out, int vec, std::int32_t q31) { m->m2Real[out][vec][k] = toM2(q31); };
        // First pair: left and right (tree 0) or left and left surround (tree 1), through box 3.
        set2(0, 0, mul(row01, o[a].h11[k]));
        set2(0, 1, mul(row01b, o[a].h11[k]));
        set2(0, 2, mul(o[1].h12[k], o[a].h11[k]));
        set2(0, 3, o[a].h12[k]);
        set2(1, 0, mul(row01, o[a].h21[k]));
        set2(1, 1, mul(row01b, o[a].h21[k]));
        set2(1, 2, mul(o[1].h12[k], o[a].h21[k]));
        set2(1, 3, o[a].h22[k]);
        if (tree == 0) {
            const std::int32_t c = f.c1[k];
            set2(2, 0, mul(mul(h0, o[1].h21[k]), c));
            set2(2, 1, mul(mul(g0, o[1].h21[k]), c));
            set2(2, 2, mul(o[1].h22[k], c));
            set2(3, 0, mul(mul(c10, o[1].c2[k]), f.c2[k]));
            set2(4, 0, mul(o[0].h21[k], o[b].h11[k]));
            set2(4, 1, mul(o[0].h22[k], o[b].h11[k]));
            set2(4, 4, o[b].h12[k]);
            set2(5, 0, mul(o[0].h21[k], o[b].h21[k]));
            set2(5, 1, mul(o[0].h22[k], o[b].h21[k]));
            set2(5, 4, o[b].h22[k]);
        } else {
            const std::int32_t r0 = mul(h0, o[1].h21[k]), r1 = mul(g0, o[1].h21[k]);
            set2(2, 0, mul(r0, o[b].h11[k]));
            set2(2, 1, mul(r1, o[b].h11[k]));
            set2(2, 2, mul(o[1].h22[k], o[b].h11[k]));
            set2(2, 4, o[b].h12[k]);
            set2(3, 0, mul(r0, o[b].h21[k]));
            set2(3, 1, mul(r1, o[b].h21[k]));
            set2(3, 2, mul(o[1].h22[k], o[b].h21[k]));
            set2(3, 4, o[b].h22[k]);
            set2(4, 0, mul(o[0].h21[k], f.c1[k]));
            set2(4, 1, mul(o[0].h22[k], f.c1[k]));
            set2(5, 0, mul(o[0].c2[k], f.c2[k]));
        }
    }
    const int adg = s.config.arbitraryDownmix;
    if (adg != 0) {
        if (s.realMode && adg == 2)
            MpsMatrix_FoldM1(s, tree, m);
        for (int k = 0; k < s.config.numParamBands; ++k) {
            std::int32_t g = 0;
            int e = 0;
            MpsMatrix_AdgGains(s, p, *m, set, 0, k, &g, &e);
            for (int v = 0; v < 5; ++v) {
                if (adg == 2) {
                    m->m1Real[v][1][k] = m->m1Real[v][0][k];
                    m->m1Imag[v][1][k] = m->m1Imag[v][0][k];
                }
                m->m1Real[v][0][k] = KsvFix_ShlSat(mul(m->m1Real[v][0][k], g), e);
            }
        }
    }
    if (s.realMode && adg != 2)
        MpsMatrix_FoldM1(s, tree, m);
}

/// The TTT matrix of one band, Q28, or kMpsBadTree for the energy modes 2 and 3.
std::int32_t MpsMatrix_TttMatrix(const MpsSetup& s, const MpsMappedParams& p, int set, int band, int mode,
                                 std::int32_t t[3][3])
{
    std::int64_t x[3][3];
    if (mode <= 1) {
        const std::int64_t a = MpsDequant_Cpc(p.tttCpc1Index[set][band]);
        const std::int64_t b = MpsDequant_Cpc(p.tttCpc2Index[set][band]);
        const std::int64_t one = kOne28;
        const std::int64_t m[3][3] = {
            {a + 2 * one, b - one, one}, {a - one, b + 2 * one, one}, {one - a, one - b, -one}};
        std::memcpy(x, m, sizeof(x));
        if (band >= s.residualBands[s.config.numOttBoxes]) {
            const std::int64_t compensation = MpsDequant_IccCompensation(p.tttIccIndex[set][band]);
            for (auto& row : x)
                for (int c = 0; c < 2; ++c)
                    row[c] = row[c] * compensation / (1 << 13);
        }
    } else if (mode <= 3) {
        return kMpsBadTree;
    } else {
        std::int32_t e[4];
        MpsDequant_TttEnergy(p.tttCld1Index[set][band], p.tttCld2Index[set][band], e);
        const std::int64_t one = kOne28;
        const std::int64_t m[3][3] = {{e[0], 0, one}, {0, e[1], one}, {e[2], e[3], -one}};
        std::memcpy(x, m, sizeof(x));
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            std::int64_t v = x[r][c] * kThird31 / (std::int64_t{1} << 31);
            if (r == 2)
                v = v * kSqrtHalf31 / (std::int64_t{1} << 30);
            t[r][c] = KsvFix_Saturate32(v);
        }
    }
    return kMpsOk;
}

std::int32_t MpsMatrix_Calc525(const MpsSetup& s, const MpsMappedParams& p, int set, MpsMatrices* m)
{
    const SpatialSpecificConfig& c = s.config;
    Ott o[3];
    for (int box = 0; box < 3; ++box)
        MpsMatrix_OttCoefficients(s, p, set, box, &o[box]);
    const int lowStop = c.tttDualMode ? c.tttBandsLow : c.numParamBands;
    const int regions[2][3] = {{c.tttModeLow, 0, lowStop},
                               {c.tttDualMode ? c.tttModeHigh : 0, lowStop, c.numParamBands}};
    for (int region = 0; region < 2; ++region) {
        const auto [mode, start, stop] = regions[region];
        for (int k = start; k < stop; ++k) {
            std::int32_t t[3][3];
            const std::int32_t status = MpsMatrix_TttMatrix(s, p, set, k, mode, t);
            if (status != kMpsOk)
                return status;
            std::int32_t columns[3][5] = {};
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 3; ++col)
                    columns[r][col] = t[r][col];
            if (c.arbitraryDownmix) {
                for (int l = 0; l < 2; ++l) {
                    std::int32_t g = 0;
                    int e = 0;
                    MpsMatrix_AdgGains(s, p, *m, set, l, k, &g, &e);
                    for (int r = 0; r < 3; ++r) {
                        if (c.arbitraryDownmix == 2 && k < c.arbDmxResidualBands)
                            columns[r][l + 3] = t[r][l];
                        columns[r][l] = KsvFix_ShlSat(mul(t[r][l], g), e);
                    }
                }
            }
            if (c.audio3dMode || (c.matrixMode && (mode <= 2 || mode == 4)))
                return kMpsBadTree;
            // Columns: the two downmix channels, the residual (2), the arbitrary-downmix residuals (3, 4).
            for (int r = 0; r < 3; ++r) {
                for (int col = 0; col < kMpsMatrixInputs; ++col) {
                    const bool present =
                        col < 2 || (col == 2 && c.residualCoding) || (col >= 3 && c.arbitraryDownmix == 2);
                    m->m1Real[r][col][k] = present ? columns[r][col] : 0;
                    m->m1Imag[r][col][k] = 0;
                }
            }
        }
    }
    m->m1RowMode[3] = kMpsRowCopy0;
    m->m1RowMode[4] = kMpsRowCopy1;
    m->m1RowMode[5] = kMpsRowCopy2OverTtt;
    for (int k = 0; k < c.numParamBands; ++k) {
        for (auto& out : m->m2Real)
            for (auto& vec : out)
                vec[k] = 0;
        m->m2Real[0][0][k] = toM2(o[1].h11[k]);
        m->m2Real[0][3][k] = toM2(o[1].h12[k]);
        m->m2Real[1][0][k] = toM2(o[1].h21[k]);
        m->m2Real[1][3][k] = toM2(o[1].h22[k]);
        m->m2Real[2][1][k] = toM2(o[2].h11[k]);
        m->m2Real[2][4][k] = toM2(o[2].h12[k]);
        m->m2Real[3][1][k] = toM2(o[2].h21[k]);
        m->m2Real[3][4][k] = toM2(o[2].h22[k]);
        m->m2Real[4][2][k] = toM2(o[0].c1[k]);
        m->m2Real[5][2][k] = toM2(o[0].c2[k]);
    }
    // Decorrelated prediction (complex processing, TTT mode 0): a decorrelated vector V5 completes the prediction.
    for (int region = 0; region < 2; ++region) {
        const auto [mode, start, stop] = regions[region];
        if (mode > 1 || !s.decorrelatedPrediction[region])
            continue;
        for (int k = std::max(start, s.residualBands[c.numOttBoxes]); k < stop; ++k) {
            std::int32_t x = 0, y = 0;
            MpsDequant_IccPair(p.tttIccIndex[set][k], &x, &y);
            m->m2Real[0][0][k] = toM2(mul(m->m2Real[0][0][k] * 65536, x));
            m->m2Real[2][1][k] = toM2(mul(m->m2Real[2][1][k] * 65536, x));
            m->m2Real[4][2][k] = toM2(mul(m->m2Real[4][2][k] * 65536, x));
            m->m2Real[0][5][k] = toM2(KsvFix_ShlSat(mul(o[1].c1[k], y), 2));
            m->m2Real[2][5][k] = toM2(KsvFix_ShlSat(mul(o[2].c1[k], y), 2));
            m->m2Real[4][5][k] = toM2(KsvFix_ShlSat(mul(mul(kMinusSqrtHalf31, y), o[0].c1[k]), 3));
        }
    }
    return kMpsOk;
}

} // namespace

void MpsMatrix_Reset(MpsMatrices* m)
{
    std::memset(m, 0, sizeof(*m));
}

std::int32_t MpsSpatialDecoder_CalcMatrices(const MpsSetup& s, const MpsMappedParams& p, int set, MpsMatrices* m)
{
    if (s.config.arbitraryDownmix != 0 && set == 0)
        MpsMatrix_AdgUpdateWeights(s, m);
    std::memset(m->m1RowMode, 0, sizeof(m->m1RowMode));
    std::memset(m->m1Real, 0, sizeof(m->m1Real));
    std::memset(m->m1Imag, 0, sizeof(m->m1Imag));
    std::memset(m->m2Real, 0, sizeof(m->m2Real));
    m->m2Layout = nullptr;
    const int tree = s.config.treeConfig;
    std::int32_t status = kMpsOk;
    switch (tree) {
    case 0:
    case 1:
        calc515(s, p, set, m);
        break;
    case 2:
        status = MpsMatrix_Calc525(s, p, set, m);
        break;
    case 3:
    case 4:
        return kMpsBadTree;
    default:
        return kMpsMatrixTree;
    }
    if (status == kMpsOk)
        m->m2Layout = kLayouts[tree];
    return status;
}
