#include "qmf_stages.h"

#include <cstring>

#include "ksv/fix_ops.h"
#include "spatial_decoder.h"

namespace {

// Real-to-complex kernels over the 11-slot history (ISO/IEC 23003-1 low-power processing), Q31.
constexpr std::int32_t kBeta[kMpsHistorySlots] = {1883550,   20808284,  100300323, 259419598, 435028933, 512973192,
                                                  435028933, 259419598, 100300323, 20808284,  1883550};
constexpr std::int32_t kAlpha[kMpsHistorySlots] = {8067516,     0, 153757867,  0, 1218565623, 0,
                                                   -1218565623, 0, -153757867, 0, -8067516};
constexpr std::int32_t kSqrt2Half = 0x5A827980;
// PCM position of each output vector (ISO/IEC 23003-1 tree order to L, R, C, LFE, Ls, Rs), trees 0, 1, 2.
constexpr int kPosition[3][6] = {{0, 1, 2, 3, 4, 5}, {0, 4, 1, 5, 2, 3}, {0, 4, 1, 5, 2, 3}};

std::int32_t gamma(int t)
{
    return t % 2 == 0 ? kBeta[t] : -kBeta[t];
}

/// Doubled sum of halving products of a kernel with one band's history.
std::int64_t kernel(const std::int32_t (*history)[kMpsLowBands], int band, std::int32_t (*k)(int))
{
    std::int64_t sum = 0;
    for (int t = 0; t < kMpsHistorySlots; ++t)
        sum += KsvFix_MulHigh(k(t), history[t][band]);
    return sum;
}

std::int32_t alphaK(int t)
{
    return kAlpha[t];
}

std::int32_t betaK(int t)
{
    return kBeta[t];
}

void rotate(std::int32_t (*history)[kMpsLowBands], const std::int32_t* newest)
{
    std::memmove(history[0], history[1], sizeof(std::int32_t) * kMpsLowBands * (kMpsHistorySlots - 1));
    std::memcpy(history[kMpsHistorySlots - 1], newest, sizeof(std::int32_t) * kMpsLowBands);
}

} // namespace

void MpsLowPower_RealToComplex(const std::int32_t (*history)[kMpsLowBands],
                               const std::int32_t (*lowHistory)[kMpsLowBands], std::int32_t* imag)
{
    for (int k = 0; k < kMpsLowBands; ++k) {
        const std::int32_t(*x)[kMpsLowBands] = k < 3 ? lowHistory : history;
        const int below = k == 0 ? 0 : k - 1;
        const int above = k == kMpsLowBands - 1 ? kMpsLowBands - 1 : k + 1;
        std::int64_t sum = 0;
        if (k % 2 == 1)
            sum = -kernel(x, k, alphaK) + kernel(x, below, gamma) + kernel(x, above, betaK);
        else
            sum = kernel(x, k, alphaK) - kernel(x, below, betaK) - kernel(x, above, gamma);
        imag[k] = KsvFix_Saturate32(2 * sum);
    }
}

void MpsLowPower_ComplexToReal(const std::int32_t (*y)[kMpsLowBands], std::int32_t* real)
{
    for (int k = 0; k < kMpsLowBands; ++k) {
        // The mirrored neighbours are negated: y(-1) = -y(0), y(8) = -y(7).
        const int below = k == 0 ? 0 : k - 1;
        const int above = k == kMpsLowBands - 1 ? kMpsLowBands - 1 : k + 1;
        const std::int64_t signBelow = k == 0 ? -1 : 1;
        const std::int64_t signAbove = k == kMpsLowBands - 1 ? -1 : 1;
        std::int64_t sum = 0;
        if (k % 2 == 1)
            sum = kernel(y, k, alphaK) - signBelow * kernel(y, below, gamma) - signAbove * kernel(y, above, betaK);
        else
            sum = -kernel(y, k, alphaK) + signBelow * kernel(y, below, betaK) + signAbove * kernel(y, above, gamma);
        real[k] = KsvFix_Saturate32(2 * sum);
    }
}

void MpsStages_Reset(MpsSpatialDecoder* d)
{
    MpsQmfStages& q = d->stages;
    const MpsSetup& s = d->setup;
    const bool real = s.realMode != 0;
    for (auto& bank : q.analysis)
        MpsQmf_InitAnalysis(&bank, real);
    for (auto& hybrid : q.hybrid)
        MpsHybrid_Reset(&hybrid, kMpsQmfSlotBands, real);
    for (int position = 0; position < 6; ++position) {
        MpsGain gain{kMpsNoGain, 0};
        if (position == 3)
            gain = s.lfeGain;
        else if (position == 4 || position == 5)
            gain = s.surroundGain;
        const int scale = s.downmixGain.shift + gain.shift - (real ? 1 : 0);
        MpsQmf_InitSynthesis(&q.synthesis[position], real, scale, gain.mantissa);
    }
    std::memset(q.inRingRe, 0, sizeof(q.inRingRe));
    std::memset(q.inRingIm, 0, sizeof(q.inRingIm));
    std::memset(q.r2c, 0, sizeof(q.r2c));
    std::memset(q.r2cAhead, 0, sizeof(q.r2cAhead));
    std::memset(q.c2r, 0, sizeof(q.c2r));
    std::memset(q.outRing, 0, sizeof(q.outRing));
    q.inRingIndex = 0;
    q.outRingIndex = 0;
}

void MpsInput_TimeDomainSlot(MpsSpatialDecoder* d, const std::int16_t* pcm, int inputChannels, int frameSize, int slot,
                             int interleaved, std::int32_t (*hybRe)[kMpsMaxHybridBands],
                             std::int32_t (*hybIm)[kMpsMaxHybridBands])
{
    MpsQmfStages& q = d->stages;
    const MpsSetup& s = d->setup;
    const bool real = s.realMode != 0;
    const int r = q.inRingIndex;
    const int stride = interleaved ? inputChannels : 1;
    const std::int32_t gain = s.downmixGain.mantissa;
    for (int c = 0; c < inputChannels; ++c) {
        const std::int16_t* in =
            pcm + (interleaved ? c + kMpsQmfSlotBands * stride * slot : c * frameSize + kMpsQmfSlotBands * slot);
        std::int32_t qmfRe[kMpsQmfSlotBands];
        std::int32_t qmfIm[kMpsQmfSlotBands] = {};
        std::memcpy(qmfRe, q.inRingRe[c][r], sizeof(qmfRe));
        if (real) {
            for (int b = kMpsLowBands; b < kMpsQmfSlotBands; ++b)
                qmfRe[b] = KsvFix_Saturate32(4 * static_cast<std::int64_t>(KsvFix_MulHigh(qmfRe[b], kSqrt2Half)));
            std::int32_t* ring = q.inRingRe[c][r];
            MpsQmf_AnalyseSlot(&q.analysis[c], in, stride, ring, nullptr);
            for (int b = 0; b < kMpsQmfSlotBands; ++b)
                ring[b] = KsvFix_MulQ31(ring[b], gain);
            rotate(q.r2c[c], ring);
            MpsLowPower_RealToComplex(q.r2c[c], q.r2c[c], qmfIm);
        } else {
            std::memcpy(qmfIm, q.inRingIm[c][r], sizeof(qmfIm));
            MpsQmf_AnalyseSlot(&q.analysis[c], in, stride, q.inRingRe[c][r], q.inRingIm[c][r]);
            for (int b = 0; b < kMpsQmfSlotBands; ++b) {
                qmfRe[b] = KsvFix_MulQ31(qmfRe[b], gain);
                qmfIm[b] = KsvFix_MulQ31(qmfIm[b], gain);
            }
        }
        MpsHybrid_AnalyseSlot(&q.hybrid[c], qmfRe, qmfIm, false, hybRe[c], hybIm[c]);
    }
    q.inRingIndex = (r + 1) % kMpsRingSlots;
}

void MpsInput_QmfDomainSlot(MpsSpatialDecoder* d, std::int32_t* const* qmfRe, std::int32_t* const* qmfIm,
                            int inputChannels, int slot, bool lookAhead, std::int32_t (*hybRe)[kMpsMaxHybridBands],
                            std::int32_t (*hybIm)[kMpsMaxHybridBands])
{
    MpsQmfStages& q = d->stages;
    const MpsSetup& s = d->setup;
    const bool real = s.realMode != 0;
    const int r = q.inRingIndex;
    const std::int32_t gain = s.downmixGain.mantissa;
    const int lowFrom = lookAhead ? slot + kMpsHybridDelay : slot;
    for (int c = 0; c < inputChannels; ++c) {
        std::int32_t outRe[kMpsQmfSlotBands];
        std::int32_t outIm[kMpsQmfSlotBands] = {};
        std::memcpy(outRe, q.inRingRe[c][r], sizeof(outRe));
        if (!real)
            std::memcpy(outIm, q.inRingIm[c][r], sizeof(outIm));
        std::int32_t* ringRe = q.inRingRe[c][r];
        std::int32_t* ringIm = q.inRingIm[c][r];
        for (int b = 0; b < kMpsQmfSlotBands; ++b) {
            const int row = b < 3 ? lowFrom : slot;
            ringRe[b] = qmfRe[row][2 * b + c];
            ringIm[b] = real || qmfIm == nullptr ? 0 : qmfIm[row][2 * b + c];
        }
        if (real) {
            for (int b = kMpsLowBands; b < kMpsQmfSlotBands; ++b)
                outRe[b] = KsvFix_Saturate32(4 * static_cast<std::int64_t>(KsvFix_MulHigh(outRe[b], kSqrt2Half)));
            // The histories hold bands 0..7 of one slot each: this slot, and the slot six ahead.
            std::int32_t now[kMpsLowBands];
            std::int32_t ahead[kMpsLowBands];
            for (int b = 0; b < kMpsQmfSlotBands; ++b)
                ringRe[b] = KsvFix_MulQ31(ringRe[b], gain);
            for (int b = 0; b < kMpsLowBands; ++b) {
                now[b] = KsvFix_MulQ31(qmfRe[slot][2 * b + c], gain);
                ahead[b] = lookAhead ? KsvFix_MulQ31(qmfRe[lowFrom][2 * b + c], gain) : now[b];
            }
            rotate(q.r2c[c], now);
            rotate(q.r2cAhead[c], ahead);
            MpsLowPower_RealToComplex(q.r2c[c], q.r2cAhead[c], outIm);
        } else {
            for (int b = 0; b < kMpsQmfSlotBands; ++b) {
                outRe[b] = KsvFix_MulQ31(outRe[b], gain);
                outIm[b] = KsvFix_MulQ31(outIm[b], gain);
            }
        }
        MpsHybrid_AnalyseSlot(&q.hybrid[c], outRe, outIm, lookAhead, hybRe[c], hybIm[c]);
    }
    q.inRingIndex = (r + 1) % kMpsRingSlots;
}

void MpsOutput_Slot(MpsSpatialDecoder* d, std::int32_t (*hybRe)[kMpsMaxHybridBands],
                    std::int32_t (*hybIm)[kMpsMaxHybridBands], std::int16_t* pcm, int frameSize, int slot,
                    int interleaved)
{
    MpsQmfStages& q = d->stages;
    const MpsSetup& s = d->setup;
    const bool real = s.realMode != 0;
    const int stride = interleaved ? kMpsOutputVectors : 1;
    const int r = q.outRingIndex;
    for (int o = 0; o < kMpsOutputVectors; ++o) {
        const int position = kPosition[s.config.treeConfig][o];
        std::int16_t* out = pcm + (interleaved ? position + kMpsQmfSlotBands * stride * slot
                                               : position * frameSize + kMpsQmfSlotBands * slot);
        MpsHybrid_SynthesiseSlot(hybRe[o], hybIm[o]);
        const std::int32_t* qmfRe = hybRe[o] + 7;
        const std::int32_t* qmfIm = hybIm[o] + 7;
        if (!real) {
            MpsQmf_SynthesiseSlot(&q.synthesis[position], qmfRe, qmfIm, out, stride);
            continue;
        }
        rotate(q.c2r[o], qmfIm);
        std::int32_t correction[kMpsLowBands];
        MpsLowPower_ComplexToReal(q.c2r[o], correction);
        std::int32_t sent[kMpsQmfSlotBands];
        const std::int32_t* delayed = q.outRing[o][r];
        for (int b = 0; b < kMpsQmfSlotBands; ++b)
            sent[b] = b < kMpsLowBands
                          ? KsvFix_AddSat(correction[b], delayed[b])
                          : KsvFix_Saturate32(4 * static_cast<std::int64_t>(KsvFix_MulHigh(delayed[b], kSqrt2Half)));
        MpsQmf_SynthesiseSlot(&q.synthesis[position], sent, nullptr, out, stride);
        std::memcpy(q.outRing[o][r], qmfRe, sizeof(std::int32_t) * kMpsQmfSlotBands);
    }
    if (real)
        q.outRingIndex = (r + 1) % kMpsRingSlots;
}
