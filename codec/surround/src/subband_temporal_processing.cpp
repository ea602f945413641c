#include "subband_temporal_processing.h"

#include <algorithm>
#include <iterator>

#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include "spatial_decoder.h"

namespace {

constexpr int kWeightBands = 25;
constexpr int kStpBands = 35; // QMF bands 1..34 carry the estimates
// ISO/IEC 23003-1 subband temporal processing weights per QMF band, Q15 (temporal-processing-weights.tsv):
// A the band-pass factor, B and C its product with the spectral flattening factor, and that squared.
constexpr std::int16_t kWeightA[kWeightBands] = {0,     16,    301,   1923,  8454,  24222, 32083, 32745, 32767,
                                                 32767, 32767, 32767, 32765, 32716, 32467, 31585, 29334, 25267,
                                                 20077, 15103, 11112, 8169,  6056,  4545,  3450};
constexpr std::int16_t kWeightB[kWeightBands] = {0,     0,     0,     0,     0,     0,     3,     217,   969,
                                                 2258,  4295,  7258,  10653, 15075, 19671, 25360, 29608, 32342,
                                                 32698, 30886, 29166, 27577, 26700, 26344, 26641};
constexpr std::int16_t kWeightC[kWeightBands] = {0,     0,     0,     0,     0,     0,     0,     1,     29,
                                                 156,   563,   1608,  3463,  6936,  11809, 19626, 26752, 31922,
                                                 32629, 29112, 25960, 23209, 21756, 21179, 21659};
constexpr std::int32_t kSilence = static_cast<std::int32_t>(0x80000001);
constexpr std::int32_t kMinRatio = static_cast<std::int32_t>(0xC2000000);      // -31.0 in Q25
constexpr std::int32_t kSilentDiffuse = static_cast<std::int32_t>(0xC52D1800); // about -29.4
constexpr std::int32_t kLowRatio = static_cast<std::int32_t>(0xCCCCCCC0);      // about -25.6
constexpr std::int32_t kUnity16 = 0x10000;
// Shaped-channel index per output vector (ISO/IEC 23003-1), trees 0, 1, 2.
constexpr std::int8_t kShaped[3][8] = {
    {0, 1, 2, -1, 3, 4, -1, -1}, {0, 3, 1, 4, 2, -1, -1, -1}, {0, 2, 1, 3, -1, -1, -1, -1}};

std::int32_t weight(const std::int16_t* table, int q)
{
    return q < kWeightBands ? static_cast<std::int32_t>(table[q]) * 65536 : 0;
}

std::int32_t mul(std::int32_t a, std::int32_t b)
{
    return KsvFix_MulQ31(a, b);
}

/// QMF-band view of one hybrid row.
void toQmf(const std::int32_t* hybrid, std::int32_t* qmf, int bands)
{
    std::int64_t band0 = 0;
    for (int i = 0; i < 6; ++i)
        band0 += hybrid[i];
    qmf[0] = KsvFix_Saturate32(band0);
    qmf[1] = KsvFix_Saturate32(static_cast<std::int64_t>(hybrid[6]) + hybrid[7]);
    qmf[2] = KsvFix_Saturate32(static_cast<std::int64_t>(hybrid[8]) + hybrid[9]);
    for (int q = 3; q < bands; ++q)
        qmf[q] = hybrid[q + 7];
}

std::int32_t square2(std::int32_t x)
{
    return KsvFix_Shl(KsvFix_MulHigh(x, x), 1);
}

std::int32_t smoothEnergy(std::int32_t previous, std::int32_t e)
{
    return KsvFix_AddSat(mul(previous, 0x79999980), mul(e, 0x6666668));
}

std::int32_t logRatio(std::int32_t e, std::int32_t longTerm)
{
    if (e <= 0)
        return kSilence;
    return std::max(KsvFix_SubSat(KsvTools_FixLog2(e), longTerm), kMinRatio);
}

} // namespace

int MpsSpatialDecoder_ShapedChannel(int treeConfig, int vector)
{
    return treeConfig >= 0 && treeConfig <= 2 && vector >= 0 && vector < 8 ? kShaped[treeConfig][vector] : -1;
}

void MpsStp_Create(MpsStpState* s)
{
    *s = MpsStpState{};
    std::fill(std::begin(s->dmxLogLongTerm), std::end(s->dmxLogLongTerm), 0x18000000);
    std::fill(std::begin(s->diffLogLongTerm), std::end(s->diffLogLongTerm), 0x2C000000);
    std::fill(std::begin(s->scale), std::end(s->scale), 0x20000000); // 1.0 in Q29
}

void MpsSpatialDecoder_ApplyStp(MpsStpState* s, const MpsSetup& setup, const std::int8_t* enable, MpsUpmixRows* rows)
{
    const int tree = setup.config.treeConfig;
    const bool real = setup.realMode != 0;
    const int complexQmf = real ? 8 : kStpBands;
    const int complexHybrid = real ? kMpsRealComplexBands : kMpsHybridBands;
    const int inputs = setup.config.numInChan;
    const int gainShift = 2 * setup.downmixGain.shift;

    // Below the start band the diffuse part is added as it is.
    for (int o = 0; o < kMpsOutputVectors; ++o)
        for (int k = 0; k < kMpsStpStartBand; ++k) {
            rows->directRe[o][k] = KsvFix_AddWrap(rows->directRe[o][k], rows->diffuseRe[o][k]);
            if (k < complexHybrid)
                rows->directIm[o][k] = KsvFix_AddWrap(rows->directIm[o][k], rows->diffuseIm[o][k]);
        }

    if (s->slotCounter == 32) {
        s->slotCounter = 1;
        for (int c = 0; c < 2; ++c)
            s->dmxLogLongTerm[c] = KsvTools_FixLog2(KsvFix_AddSat(s->dmxEnergy[c], 8796));
        for (int k = 0; k < kMpsOutputVectors; ++k)
            s->diffLogLongTerm[k] = KsvTools_FixLog2(KsvFix_AddSat(s->diffEnergy[k], 9007199));
    } else {
        ++s->slotCounter;
    }

    // Channel roles in the tree's vector order.
    const bool tree0 = tree == 0;
    const int left = 0, right = tree0 ? 1 : 2, centre = tree0 ? 2 : 4, lfe = tree0 ? 3 : 5;
    const int leftSurround = tree0 ? 4 : 1, rightSurround = tree0 ? 5 : 3;

    std::int32_t directRe[kMpsOutputVectors][kMpsMaxQmfBands];
    std::int32_t directIm[kMpsOutputVectors][kMpsMaxQmfBands];
    for (int o = 0; o < kMpsOutputVectors; ++o) {
        toQmf(rows->directRe[o], directRe[o], kStpBands);
        toQmf(rows->directIm[o], directIm[o], kStpBands);
    }
    // Downmix estimates and their energies.
    std::int32_t rd[2] = {kSilence, kSilence};
    for (int c = 0; c < inputs && c < 2; ++c) {
        std::int64_t energy = 0;
        std::int64_t low = 0;
        for (int q = 1; q < kStpBands; ++q) {
            auto sum = [&](std::int32_t(*v)[kMpsMaxQmfBands]) {
                std::int64_t x = 0;
                if (tree == 2) {
                    x = c == 0 ? static_cast<std::int64_t>(v[left][q]) + v[leftSurround][q]
                               : static_cast<std::int64_t>(v[right][q]) + v[rightSurround][q];
                } else {
                    x = static_cast<std::int64_t>(v[left][q]) + v[right][q] + v[centre][q] + v[leftSurround][q] +
                        v[rightSurround][q];
                }
                return mul(KsvFix_Saturate32(x), weight(kWeightB, q));
            };
            const std::int32_t re = sum(directRe);
            const std::int32_t im = q < complexQmf ? sum(directIm) : 0;
            const std::int64_t e = static_cast<std::int64_t>(square2(re)) + square2(im);
            if (real && q < 8)
                low += e;
            else
                energy += e;
        }
        energy += real ? low / 2 : low;
        const std::int32_t e = KsvFix_ShlSat(KsvFix_Saturate32(energy), gainShift);
        s->dmxEnergy[c] = smoothEnergy(s->dmxEnergy[c], e);
        rd[c] = logRatio(e, s->dmxLogLongTerm[c]);
    }

    std::int32_t gain[kMpsOutputVectors];
    for (int k = 0; k < kMpsOutputVectors; ++k) {
        gain[k] = kUnity16;
        if (k == lfe || (tree == 2 && k == centre))
            continue;
        std::int32_t re[kMpsMaxQmfBands], im[kMpsMaxQmfBands];
        toQmf(rows->diffuseRe[k], re, kStpBands);
        toQmf(rows->diffuseIm[k], im, kStpBands);
        std::int64_t energy = 0;
        std::int64_t low = 0;
        for (int q = 1; q < kStpBands; ++q) {
            const std::int32_t r = KsvFix_ShlSat(re[q], 5);
            const std::int32_t i = q < complexQmf ? KsvFix_ShlSat(im[q], 5) : 0;
            const std::int64_t e =
                mul(KsvFix_Saturate32(static_cast<std::int64_t>(square2(r)) + square2(i)), weight(kWeightC, q));
            if (real && q < 8)
                low += e;
            else
                energy += e;
        }
        energy += real ? low / 2 : low;
        const std::int32_t e = KsvFix_ShlSat(KsvFix_Saturate32(energy), gainShift);
        s->diffEnergy[k] = smoothEnergy(s->diffEnergy[k], e);
        std::int32_t rk = logRatio(e, s->diffLogLongTerm[k]);
        if (rk != kSilence && rk <= kLowRatio)
            rk = KsvFix_SubSat(KsvTools_FixLog2(KsvFix_AddSat(KsvTools_FixPow2(rk), 3)), 0x624DD3);
        // The shaped channels follow their downmix: tree 2 pairs the left and the right side with its channels.
        const int shaped = MpsSpatialDecoder_ShapedChannel(tree, k);
        if (shaped < 0)
            continue;
        const int c = tree == 2 && (k == right || k == rightSurround) ? 1 : 0;
        gain[k] = 0;
        if (rd[c] == kSilence)
            continue;
        if (rk == kSilence)
            rk = kSilentDiffuse;
        const std::int32_t x = KsvFix_SubSat((KsvFix_SubSat(rd[c], rk)) >> 1, 0x1E000000);
        gain[k] = x >= 0 ? kUnity16 : KsvTools_FixPow2(x);
    }

    for (int k = 0; k < kMpsOutputVectors; ++k) {
        std::int32_t g = KsvFix_AddSat(mul(gain[k], 0x73333300), 0x1999);
        g = std::clamp(g, 23240, 184812);
        g = KsvFix_ShlSat(g, 13);
        s->scale[k] = KsvFix_AddSat(mul(g, 0x39999980), mul(s->scale[k], 0x46666680));
        const int shaped = MpsSpatialDecoder_ShapedChannel(tree, k);
        const bool shape = shaped >= 0 && enable[shaped] != 0;
        for (int b = kMpsStpStartBand; b < kMpsHybridBands; ++b) {
            std::int32_t re = rows->diffuseRe[k][b];
            std::int32_t im = b < complexHybrid ? rows->diffuseIm[k][b] : 0;
            if (shape) {
                const std::int32_t bandGain =
                    b < 16 ? mul(s->scale[k], weight(kWeightA, MpsHybrid_QmfBandOf(b))) : s->scale[k];
                re = KsvFix_ShlSat(mul(re, bandGain), 2);
                im = KsvFix_ShlSat(mul(im, bandGain), 2);
            }
            rows->directRe[k][b] = KsvFix_AddSat(rows->directRe[k][b], re);
            if (b < complexHybrid)
                rows->directIm[k][b] = KsvFix_AddSat(rows->directIm[k][b], im);
        }
    }
}
