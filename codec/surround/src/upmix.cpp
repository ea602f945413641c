#include "upmix.h"

#include <algorithm>
#include <cstring>

#include "decorrelator.h"
#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include "matrix_blend.h"
#include "spatial_decoder.h"
#include "surround/mps_decoder.h"

namespace {

constexpr std::int32_t kOne31 = 0x7FFFFFFF;
constexpr std::int32_t kSqrtHalf31 = 0x5A827B80;
// The OTT box of each matrix vector (-1: a direct vector), trees 0, 1, 2.
constexpr std::int8_t kBoxOfVector[3][8] = {
    {-1, 0, 1, 3, 2, 4, 0, 0}, {-1, 0, 1, 3, 4, 2, 0, 0}, {-1, -1, -1, 1, 2, 0, 0, 0}};

/// 1 - w for a Q31 weight: 2^31 - 2 floor(w / 2), 0 for w = 1.0.
std::int32_t oneMinus(std::int32_t w)
{
    if (w == kOne31)
        return 0;
    return KsvFix_Saturate32((std::int64_t{1} << 31) - 2 * static_cast<std::int64_t>(w / 2));
}

int complexBands(const MpsSetup& s)
{
    return s.realMode ? kMpsRealComplexBands : kMpsHybridBands;
}

int firstBandOfVector(const MpsSetup& s, int vector)
{
    const int box = kBoxOfVector[s.config.treeConfig][vector];
    return box < 0 ? 0 : s.paramBandBorders[std::clamp(s.residualBands[box], 0, kMpsMaxParamBands)];
}

/// Hybrid bands of the two-to-three box's decorrelated prediction, [from, to).
void predictionRange(const MpsSetup& s, int* from, int* to)
{
    const SpatialSpecificConfig& c = s.config;
    const int lowStop = c.tttDualMode ? c.tttBandsLow : c.numParamBands;
    const bool low = s.decorrelatedPrediction[0] != 0;
    const bool high = s.decorrelatedPrediction[1] != 0 && c.tttDualMode;
    *from = *to = 0;
    if (!low && !high)
        return;
    const int startBand = low ? 0 : lowStop;
    const int stopBand = high ? c.numParamBands : lowStop;
    *from = s.paramBandBorders[startBand];
    *to = s.paramBandBorders[stopBand];
}

} // namespace

std::int32_t MpsUpmix_Weight(std::int32_t a, std::int32_t b)
{
    if (b <= 0 || a >= b)
        return kOne31;
    return KsvTools_FixDivideQ31(std::max(a, 0), b);
}

void MpsUpmix_Reset(MpsUpmixHistory* history)
{
    std::memset(history, 0, sizeof(*history));
}

void MpsUpmix_ApplyPreMatrix(const MpsSpatialDecoder* d, std::int32_t w, MpsUpmixRows* rows)
{
    const MpsSetup& s = d->setup;
    const MpsMatrices& m = d->matrices;
    const MpsUpmixHistory& h = d->upmixHistory;
    const std::int32_t w1 = oneMinus(w);
    const int bands = kMpsHybridBands;
    const int cBands = complexBands(s);
    const bool plain = s.realMode && s.config.treeConfig <= 1 && s.config.arbitraryDownmix != 2;
    const int set = std::min(d->paramSetIndex, d->params.numParamSets - 1);
    for (int i = 0; i < s.numMatrixVectors && i < kMpsMatrixVectors; ++i) {
        std::int32_t* re = rows->vRe[i];
        std::int32_t* im = rows->vIm[i];
        const std::int32_t mode = m.m1RowMode[i];
        if (mode != kMpsRowComputed) {
            const int source = mode & 15;
            int from = 0;
            int to = bands;
            if ((mode & 0x1000) == 0)
                predictionRange(s, &from, &to);
            std::memset(re, 0, sizeof(rows->vRe[i]));
            std::memset(im, 0, sizeof(rows->vIm[i]));
            for (int k = from; k < to; ++k) {
                re[k] = rows->vRe[source][k];
                if (k < cBands)
                    im[k] = rows->vIm[source][k];
            }
            continue;
        }
        std::int64_t accRe[kMpsMaxHybridBands] = {};
        std::int64_t accIm[kMpsMaxHybridBands] = {};
        for (int j = 0; j < s.numMatrixInputs && j < kMpsMatrixInputs; ++j) {
            std::int32_t perBand[kMpsMaxParamBands];
            for (int p = 0; p < s.config.numParamBands; ++p)
                perBand[p] = plain ? m.m1Real[i][j][p] : MpsBlend32(h.m1Real[i][j][p], m.m1Real[i][j][p], w, w1);
            std::int32_t coefficient[kMpsMaxHybridBands];
            for (int k = 0; k < bands; ++k)
                coefficient[k] = perBand[s.paramBandOfHybridBand[k]];
            if (s.realMode)
                MpsLowPower_BorderCoeffs(d->borders, s.paramBandOfHybridBand, set, h.m1Real[i][j], m.m1Real[i][j],
                                         plain ? kOne31 : w, plain ? 0 : w1, coefficient);
            const std::int32_t* inRe = rows->inRe[j];
            const std::int32_t* inIm = rows->inIm[j];
            for (int k = 0; k < bands; ++k) {
                const std::int32_t c = coefficient[k];
                accRe[k] += KsvFix_MulHigh(inRe[k], c);
                if (k < cBands)
                    accIm[k] += KsvFix_MulHigh(inIm[k], c);
            }
        }
        // Q28 coefficients: the halved products come back with a shift by 4.
        for (int k = 0; k < bands; ++k) {
            re[k] = KsvFix_Saturate32(accRe[k] * 16);
            im[k] = k < cBands ? KsvFix_Saturate32(accIm[k] * 16) : 0;
        }
    }
}

std::int32_t MpsUpmix_Decorrelate(MpsSpatialDecoder* d, MpsUpmixRows* rows)
{
    const MpsSetup& s = d->setup;
    for (int j = 0; j < s.numDecorrelators && j < 4; ++j) {
        const int vector = s.numDirectVectors + j;
        const std::int32_t status = MpsDecorrelator_Apply(&d->decorrelators[j], rows->vRe[vector], rows->vIm[vector],
                                                          firstBandOfVector(s, vector));
        if (status != kMpsOk)
            return status;
    }
    int from = 0;
    int to = 0;
    predictionRange(s, &from, &to);
    if (s.config.treeConfig == 2 && to > from && s.numMatrixVectors > 5) {
        const int cBands = complexBands(s);
        for (int k = from; k < to; ++k) {
            rows->vRe[5][k] = KsvFix_AddWrap(KsvFix_AddWrap(rows->vRe[3][k], rows->vRe[4][k]),
                                             KsvFix_MulQ31(rows->vRe[5][k], kSqrtHalf31));
            if (k < cBands)
                rows->vIm[5][k] = KsvFix_AddWrap(KsvFix_AddWrap(rows->vIm[3][k], rows->vIm[4][k]),
                                                 KsvFix_MulQ31(rows->vIm[5][k], kSqrtHalf31));
        }
    }
    // Transmitted residuals replace the decorrelated signal below their box's residual band limit.
    const int cBands = complexBands(s);
    for (int vector = s.numDirectVectors; vector < s.numMatrixVectors && vector < kMpsMatrixVectors; ++vector) {
        const int box = kBoxOfVector[s.config.treeConfig][vector];
        if (box < 0 || s.residualBands[box] <= 0)
            continue;
        const int limit = s.paramBandBorders[std::min(s.residualBands[box], s.config.numParamBands)];
        const int reTo = std::min(limit, kMpsHybridBands);
        const int imTo = std::min(limit, cBands);
        std::memcpy(rows->vRe[vector], d->residual.hybRe[box], sizeof(std::int32_t) * static_cast<std::size_t>(reTo));
        std::memcpy(rows->vIm[vector], d->residual.hybIm[box], sizeof(std::int32_t) * static_cast<std::size_t>(imTo));
    }
    return kMpsOk;
}

void MpsUpmix_ApplyPostMatrix(const MpsSpatialDecoder* d, std::int32_t w, MpsUpmixRows* rows)
{
    const MpsSetup& s = d->setup;
    const MpsMatrices& m = d->matrices;
    const MpsUpmixHistory& h = d->upmixHistory;
    const std::int32_t w1 = oneMinus(w);
    const int bands = kMpsHybridBands;
    const int cBands = complexBands(s);
    const int set = std::min(d->paramSetIndex, d->params.numParamSets - 1);
    std::memset(rows->directRe, 0, sizeof(rows->directRe));
    std::memset(rows->directIm, 0, sizeof(rows->directIm));
    std::memset(rows->diffuseRe, 0, sizeof(rows->diffuseRe));
    std::memset(rows->diffuseIm, 0, sizeof(rows->diffuseIm));
    for (int o = 0; o < kMpsOutputVectors; ++o) {
        for (int j = 0; j < s.numMatrixVectors && j < kMpsMatrixVectors; ++j) {
            if (m.m2Layout != nullptr && m.m2Layout[o][j] == 0)
                continue;
            const bool direct = j < s.numDirectVectors;
            const int border = direct ? bands : firstBandOfVector(s, j);
            std::int32_t perBand[kMpsMaxParamBands];
            for (int p = 0; p < s.config.numParamBands; ++p)
                perBand[p] = MpsBlend16(h.m2Real[o][j][p], m.m2Real[o][j][p], w, w1) * 65536;
            std::int32_t coefficient[kMpsMaxHybridBands];
            for (int k = 0; k < bands; ++k)
                coefficient[k] = perBand[s.paramBandOfHybridBand[k]];
            if (s.realMode)
                MpsLowPower_BorderCoeffs16(d->borders, s.paramBandOfHybridBand, set, h.m2Real[o][j], m.m2Real[o][j], w,
                                           w1, coefficient);
            for (int k = 0; k < bands; ++k) {
                const std::int32_t c = coefficient[k];
                const std::int32_t re = KsvFix_Shl(KsvFix_MulHigh(rows->vRe[j][k], c), 1);
                const std::int32_t im = k < cBands ? KsvFix_Shl(KsvFix_MulHigh(rows->vIm[j][k], c), 1) : 0;
                if (direct) {
                    rows->directRe[o][k] = re;
                    rows->directIm[o][k] = im;
                } else if (k < border) {
                    rows->directRe[o][k] = KsvFix_AddWrap(rows->directRe[o][k], re);
                    rows->directIm[o][k] = KsvFix_AddWrap(rows->directIm[o][k], im);
                } else {
                    rows->diffuseRe[o][k] = KsvFix_AddWrap(rows->diffuseRe[o][k], re);
                    rows->diffuseIm[o][k] = KsvFix_AddWrap(rows->diffuseIm[o][k], im);
                }
            }
        }
    }
}

void MpsUpmix_SaveMatrices(MpsSpatialDecoder* d)
{
    std::memcpy(d->upmixHistory.m1Real, d->matrices.m1Real, sizeof(d->matrices.m1Real));
    std::memcpy(d->upmixHistory.m1Imag, d->matrices.m1Imag, sizeof(d->matrices.m1Imag));
    std::memcpy(d->upmixHistory.m2Real, d->matrices.m2Real, sizeof(d->matrices.m2Real));
}

void MpsUpmix_SmoothMatrices(MpsSpatialDecoder* d, int set)
{
    const MpsSetup& s = d->setup;
    const MpsMappedParams& p = d->params;
    MpsMatrices& m = d->matrices;
    const MpsUpmixHistory& h = d->upmixHistory;
    int from = 0;
    if (s.config.residualCoding)
        for (int box = 0; box < kMpsMaxBoxes; ++box)
            from = std::max(from, s.residualBands[box]);
    if (s.config.arbitraryDownmix == 2)
        from = std::max(from, s.config.arbDmxResidualBands);
    std::int32_t elapsed = p.paramSlot[set] - d->upmixHistory.smoothReferenceSlot;
    if (elapsed <= 0)
        elapsed += s.config.numSlots;
    const std::int32_t b = MpsUpmix_Weight(elapsed, p.smoothTime[set]);
    const std::int32_t c = oneMinus(b);
    for (int band = from; band < s.config.numParamBands; ++band) {
        if (!p.smoothFlag[set][band])
            continue;
        for (int v = 0; v < kMpsMatrixVectors; ++v)
            for (int in = 0; in < kMpsMatrixInputs; ++in) {
                m.m1Real[v][in][band] = MpsBlend32(h.m1Real[v][in][band], m.m1Real[v][in][band], b, c);
                m.m1Imag[v][in][band] = MpsBlend32(h.m1Imag[v][in][band], m.m1Imag[v][in][band], b, c);
            }
        for (int o = 0; o < kMpsOutputVectors; ++o)
            for (int v = 0; v < kMpsMatrixVectors; ++v)
                m.m2Real[o][v][band] = MpsBlend16(h.m2Real[o][v][band], m.m2Real[o][v][band], b, c);
    }
    d->upmixHistory.smoothReferenceSlot = p.paramSlot[set];
}
