#include "spatial_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ksv/fix_ops.h"

#include "surround/mps_decoder.h"

namespace {

constexpr int kMinSamplingFrequency = 16000;
constexpr int kMaxSamplingFrequency = 96000;
constexpr int kMinSlots = 16;
constexpr int kMaxSlots = 36;
constexpr int kKernelBands = 135; // hybrid bands of up to 128 QMF bands, and a pad

// Hybrid bands per parameter band (ISO/IEC 23003-1, parameter band kernels); the last band takes the rest.
struct KernelRuns {
    int bands;
    std::array<std::int8_t, kMpsMaxParamBands> runs;
};
constexpr KernelRuns kKernelRuns[] = {
    {4, {8, 5, 17, 105}},
    {5, {6, 4, 6, 14, 105}},
    {7, {6, 2, 3, 4, 6, 9, 105}},
    {10, {4, 2, 2, 2, 2, 2, 2, 5, 9, 105}},
    {14, {4, 2, 1, 1, 2, 1, 2, 2, 3, 3, 4, 5, 12, 93}},
    {20, {2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 12, 93}},
    {28, {2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 5, 6, 7, 80}},
};
constexpr int kKernelCount = static_cast<int>(std::size(kKernelRuns));

using Kernel = std::array<std::int8_t, kKernelBands>;

constexpr std::array<Kernel, kKernelCount> makeKernels()
{
    std::array<Kernel, kKernelCount> kernels{};
    for (int k = 0; k < kKernelCount; ++k) {
        int band = 0;
        for (int p = 0; p < kKernelRuns[k].bands; ++p) {
            const int run = p == kKernelRuns[k].bands - 1 ? kKernelBands - 1 - band : kKernelRuns[k].runs[p];
            for (int i = 0; i < run && band < kKernelBands - 1; ++i)
                kernels[k][band++] = static_cast<std::int8_t>(p);
        }
        kernels[k][kKernelBands - 1] = 0; // pad
    }
    return kernels;
}
constexpr std::array<Kernel, kKernelCount> kKernels = makeKernels();

// Fixed gains of ISO/IEC 23003-1 (bsFixedGainSur, bsFixedGainLFE, bsFixedGainDMX): Q15 mantissa and left shift.
constexpr std::int16_t kSurroundGainMantissa[5] = {16384, 19484, 23170, 27554, 32767};
constexpr std::int16_t kLfeGainMantissa[5] = {32767, 25905, 20480, 32382, 25600};
constexpr std::int8_t kLfeGainShift[5] = {0, 2, 4, 5, 7};
constexpr std::int16_t kDownmixGainMantissa[8] = {32767, 19484, 23170, 27554, 32767, 19484, 23170, 32767};
constexpr std::int8_t kDownmixGainShift[8] = {0, 1, 1, 1, 1, 2, 2, 2};

// Residual bands in real-valued processing end at the parameter band holding band 12 of the 28-band grid.
constexpr int kRealResidualLimit(int bands)
{
    switch (bands) {
    case 4:
    case 5:
        return 2;
    case 7:
        return 3;
    case 10:
        return 6;
    case 14:
        return 7;
    default:
        return 12;
    }
}

MpsGain q15Gain(std::int16_t mantissa, int shift)
{
    return {static_cast<std::int32_t>(mantissa) << 16, shift};
}

std::int32_t MpsSpatialDecoder_CheckConfig(const SpatialSpecificConfig& c)
{
    if (c.treeConfig < 0 || c.treeConfig > 2)
        return kMpsRefused; // 7-2-7 and 7-5-7 trees exceed the decoder's level
    const MpsTree& tree = kMpsTrees[c.treeConfig];
    if (tree.inputs > kMpsMaxInputChannels || tree.outputs > kMpsOutputChannels)
        return kMpsRefused;
    return kMpsOk;
}

std::int32_t MpsSpatialDecoder_MapConfig(MpsSetup* s, const SpatialSpecificConfig& c)
{
    const int kernel = static_cast<int>(std::find_if(std::begin(kKernelRuns), std::end(kKernelRuns),
                                                     [&](const KernelRuns& k) { return k.bands == c.numParamBands; }) -
                                        std::begin(kKernelRuns));
    if (kernel == kKernelCount)
        return kMpsBadBands;
    s->paramBandOfHybridBand = kKernels[kernel].data();
    s->paramBandBorders[0] = 0;
    for (int i = 0; i < kMpsHybridBands; ++i)
        s->paramBandBorders[s->paramBandOfHybridBand[i] + 1] = i + 1;
    int group = 0;
    s->hybridGroupStart[0] = 0;
    for (int i = 1; i <= kMpsHybridBands; ++i) {
        if (i == kMpsHybridBands || s->paramBandOfHybridBand[i] != s->paramBandOfHybridBand[i - 1]) {
            s->hybridGroupLength[group] = i - s->hybridGroupStart[group];
            if (i < kMpsHybridBands)
                s->hybridGroupStart[++group] = i;
        }
    }

    s->surroundGain = {static_cast<std::int32_t>(kSurroundGainMantissa[c.fixedGainSur]) << 16, 1};
    s->lfeGain = q15Gain(kLfeGainMantissa[c.fixedGainLfe], kLfeGainShift[c.fixedGainLfe]);
    s->downmixGain = q15Gain(kDownmixGainMantissa[c.fixedGainDmx], kDownmixGainShift[c.fixedGainDmx]);
    s->numOutputVectors = c.numOutChan;

    const MpsTree& tree = kMpsTrees[c.treeConfig];
    for (int box = 0; box < kMpsMaxOttBoxes; ++box) {
        s->ottLfe[box] = box < tree.ottBoxes && tree.lfe[box] ? 1 : 0;
        s->ottBands[box] = s->ottLfe[box] ? c.ottBands[box] : c.numParamBands;
    }
    s->numResidualBoxes = 0;
    for (int box = 0; box < kMpsMaxBoxes; ++box) {
        s->residualBands[box] = 0;
        if (c.residualCoding && c.residualPresent[box]) {
            s->residualBands[box] = s->realMode ? std::min(c.residualBands[box], kRealResidualLimit(c.numParamBands))
                                                : c.residualBands[box];
            ++s->numResidualBoxes;
        }
    }
    s->residualFramesPerSpatialFrame = c.residualFrames + 1;
    s->slotsPerResidualFrame = c.numSlots / s->residualFramesPerSpatialFrame;
    s->tttDefaultCld1 = 15;
    s->tttDefaultCld2 = 0;

    if (c.audio3dMode && c.hrtfSet != 0)
        return kMpsHrtfSet;

    static constexpr std::int32_t kDefaultCld[3][kMpsMaxOttBoxes] = {
        {15, 15, 0, 0, 15}, {15, 0, 15, 15, 15}, {15, 15, 15, 0, 0}};
    std::copy(std::begin(kDefaultCld[c.treeConfig]), std::end(kDefaultCld[c.treeConfig]), s->ottDefaultCld);
    if (c.treeConfig == 2) {
        const int modes[2] = {c.tttModeLow, c.tttDualMode ? c.tttModeHigh : 0};
        bool anyMode0 = false;
        for (int region = 0; region < 2; ++region) {
            s->decorrelatedPrediction[region] = modes[region] == 0 && !s->realMode ? 1 : 0;
            anyMode0 = anyMode0 || (modes[region] == 0 && (region == 0 || c.tttDualMode));
            if (modes[region] >= 6 && c.tttModeLow <= 1)
                return kMpsTttMode;
        }
        s->numDirectVectors = 3;
        s->numDecorrelators = anyMode0 && !s->realMode ? 3 : 2;
        s->numMatrixInputs = c.arbitraryDownmix == 2 ? 5 : (c.residualCoding ? 3 : 2);
    } else {
        s->decorrelatedPrediction[0] = s->decorrelatedPrediction[1] = 0;
        s->numDirectVectors = 1;
        s->numDecorrelators = 4;
        s->numMatrixInputs = c.arbitraryDownmix == 2 ? 2 : 1;
    }
    s->numMatrixVectors = s->numDirectVectors + s->numDecorrelators;
    return kMpsOk;
}

// Filter sets of the decorrelators in real-valued processing, and the set that uses the sparse filter, per tree.
constexpr int kRealFilterSets[3][4] = {{0, 1, 2, 2}, {0, 2, 1, 1}, {0, 0, 2, 3}};
constexpr int kSparseFilterSet[3] = {2, 2, 0};

void initDecorrelators(MpsSpatialDecoder* d)
{
    const MpsSetup& s = d->setup;
    const int tree = s.config.treeConfig;
    for (int j = 0; j < s.numDecorrelators && j < 4; ++j) {
        const int set = s.realMode ? kRealFilterSets[tree][j] : j;
        const bool sparse = s.realMode && set == kSparseFilterSet[tree];
        if (MpsDecorrelator_Init(&d->decorrelators[j], kMpsHybridBands, set, sparse, s.config.decorrConfig,
                                 s.realMode != 0) != kMpsOk)
            break;
    }
}

} // namespace

std::int32_t MpsSpatialDecoder_Init(MpsSpatialDecoder* d, const SpatialSpecificConfig& config, std::int32_t realMode,
                                    std::int32_t operatingMode)
{
    if (operatingMode != 0)
        return kMpsRefused;
    if (config.samplingFrequency < kMinSamplingFrequency || config.samplingFrequency > kMaxSamplingFrequency)
        return kMpsBadSampleRate;
    if (config.numSlots < kMinSlots || config.numSlots > kMaxSlots)
        return kMpsBadSlots;
    std::int32_t status = MpsSpatialDecoder_CheckConfig(config);
    if (status != kMpsOk)
        return status;
    MpsSetup setup{};
    setup.config = config;
    setup.realMode = realMode ? 1 : 0;
    status = MpsSpatialDecoder_MapConfig(&setup, config);
    if (status != kMpsOk)
        return status;

    d->setup = setup;
    d->configured = true;
    d->nextSlot = 0;
    d->newFrame = 0;
    MpsSpatialFrame_Reset(&d->frame);
    MpsParams_Reset(&d->params);
    MpsMatrix_Reset(&d->matrices);
    MpsUpmix_Reset(&d->upmixHistory);
    MpsGes_Init(&d->ges, setup.downmixGain.shift);
    initDecorrelators(d);
    d->frameMapped = false;
    MpsStages_Reset(d);
    d->prevParamSlot = -1;
    d->paramSetIndex = 0;
    MpsResidual_Setup(&d->residual, d->setup);
    MpsLowPower_FindBorders(d->setup, &d->borders);
    return kMpsOk;
}

namespace {

/// One slot of the downmix copy: the downmix on its speakers (mono on the centre, stereo on left and right).
void MpsSpatialDecoder_CopyDownmixSlot(MpsSpatialDecoder* d, int inputChannels)
{
    const int tree = d->setup.config.treeConfig;
    const int complexBands = d->setup.realMode ? kMpsRealComplexBands : kMpsHybridBands;
    // Output vectors of left, right and centre in the tree's order.
    const int left = 0;
    const int right = tree == 0 ? 1 : 2;
    const int centre = tree == 0 ? 2 : 4;
    MpsUpmixRows& rows = d->rows;
    std::memset(rows.directRe, 0, sizeof(rows.directRe));
    std::memset(rows.directIm, 0, sizeof(rows.directIm));
    const int targets[2] = {inputChannels == 1 ? centre : left, right};
    for (int c = 0; c < inputChannels; ++c) {
        std::memcpy(rows.directRe[targets[c]], d->hybInRe[c], sizeof(std::int32_t) * kMpsHybridBands);
        std::memcpy(rows.directIm[targets[c]], d->hybInIm[c],
                    sizeof(std::int32_t) * static_cast<std::size_t>(complexBands));
    }
}

void addDiffuse(MpsSpatialDecoder* d)
{
    const int complexBands = d->setup.realMode ? kMpsRealComplexBands : kMpsHybridBands;
    MpsUpmixRows& rows = d->rows;
    for (int o = 0; o < kMpsOutputVectors; ++o)
        for (int k = 0; k < kMpsHybridBands; ++k) {
            rows.directRe[o][k] = KsvFix_AddSat(rows.directRe[o][k], rows.diffuseRe[o][k]);
            if (k < complexBands)
                rows.directIm[o][k] = KsvFix_AddSat(rows.directIm[o][k], rows.diffuseIm[o][k]);
        }
}

/// The upmix of one slot from the hybrid input rows into the direct rows. 0 or the decorrelators' error.
std::int32_t upmixSlot(MpsSpatialDecoder* d, int slot, std::int32_t w)
{
    const MpsSetup& s = d->setup;
    MpsUpmixRows& rows = d->rows;
    std::memset(rows.inRe, 0, sizeof(rows.inRe));
    std::memset(rows.inIm, 0, sizeof(rows.inIm));
    for (int c = 0; c < s.config.numInChan; ++c) {
        std::memcpy(rows.inRe[c], d->hybInRe[c], sizeof(rows.inRe[c]));
        std::memcpy(rows.inIm[c], d->hybInIm[c], sizeof(rows.inIm[c]));
    }
    // The two-to-three box's residual is matrix input 2, up to the hybrid band where its residual bands end.
    const int ttt = s.config.numOttBoxes;
    if (s.config.treeConfig == 2 && s.residualBands[ttt] > 0) {
        const int limit = std::min(s.paramBandBorders[s.residualBands[ttt]], kMpsHybridBands);
        const int complexLimit = std::min(limit, s.realMode ? kMpsRealComplexBands : kMpsHybridBands);
        std::memcpy(rows.inRe[2], d->residual.hybRe[ttt], sizeof(std::int32_t) * static_cast<std::size_t>(limit));
        std::memcpy(rows.inIm[2], d->residual.hybIm[ttt],
                    sizeof(std::int32_t) * static_cast<std::size_t>(complexLimit));
    }
    if (s.realMode) {
        const int set = std::min(d->paramSetIndex, d->params.numParamSets - 1);
        MpsLowPower_DetectAliasing(&d->borders, rows.inRe, s.config.numInChan, slot == 0,
                                   slot == d->params.paramSlot[set], set);
    }
    MpsUpmix_ApplyPreMatrix(d, w, &rows);
    const std::int32_t status = MpsUpmix_Decorrelate(d, &rows);
    if (status != kMpsOk)
        return status;
    MpsUpmix_ApplyPostMatrix(d, w, &rows);
    switch (s.config.tempShapeConfig) {
    case 1:
        MpsSpatialDecoder_ApplyStp(&d->stp, s, d->frame.stpEnable, &rows);
        break;
    case 2: {
        std::int32_t values[kMpsTempShapeChannels];
        for (int c = 0; c < kMpsTempShapeChannels; ++c)
            values[c] = d->frame.envelope[c][slot];
        MpsGes_ApplySlot(&d->ges, s, d->frame.gesEnable, values, &rows);
        addDiffuse(d);
        break;
    }
    default:
        addDiffuse(d);
        break;
    }
    return kMpsOk;
}

/// Where a block's downmix comes from: 16-bit PCM, or QMF-domain rows (with look-ahead of the low bands).
struct BlockInput {
    const std::int16_t* pcm;
    std::int32_t* const* qmfRe;
    std::int32_t* const* qmfIm;
    int channels;
    int frameSize;
    int interleaved;
    bool lookAhead;
};

void inputSlot(MpsSpatialDecoder* d, const BlockInput& in, int k)
{
    if (in.pcm != nullptr)
        MpsInput_TimeDomainSlot(d, in.pcm, in.channels, in.frameSize, k, in.interleaved, d->hybInRe, d->hybInIm);
    else
        MpsInput_QmfDomainSlot(d, in.qmfRe, in.qmfIm, in.channels, k, in.lookAhead, d->hybInRe, d->hybInIm);
}

void MpsSpatialDecoder_DownmixCopy(MpsSpatialDecoder* d, const BlockInput& in, std::int16_t* pcmOut)
{
    for (int k = 0; k < in.frameSize / kMpsQmfBands; ++k) {
        inputSlot(d, in, k);
        MpsSpatialDecoder_CopyDownmixSlot(d, in.channels);
        MpsOutput_Slot(d, d->rows.directRe, d->rows.directIm, pcmOut, in.frameSize, k, in.interleaved);
    }
}

std::int32_t MpsSpatialDecoder_ProcessSlots(MpsSpatialDecoder* d, const BlockInput& in, std::int16_t* pcmOut,
                                            bool downmixCopy)
{
    const MpsMappedParams& p = d->params;
    const bool residual = d->setup.numResidualBoxes > 0;
    const int slots = in.frameSize / kMpsQmfBands;
    for (int k = 0; k < slots; ++k) {
        const int s = d->nextSlot + k;
        const int set = std::min(d->paramSetIndex, p.numParamSets - 1);
        const int slotOfSet = p.paramSlot[set];
        if (s == d->prevParamSlot + 1 && !downmixCopy) {
            if (MpsSpatialDecoder_CalcMatrices(d->setup, p, set, &d->matrices) != kMpsOk)
                downmixCopy = true; // for the rest of the block
            else
                MpsUpmix_SmoothMatrices(d, set);
        }
        const std::int32_t w = MpsUpmix_Weight(s - d->prevParamSlot, slotOfSet - d->prevParamSlot);
        if (residual && s == d->residual.slot) {
            const std::int32_t status = MpsResidual_DecodeFrame(d);
            if (status != kMpsOk)
                return status;
        }
        inputSlot(d, in, k);
        if (residual)
            MpsResidual_HybridAnalysis(d, s);
        if (downmixCopy) {
            MpsSpatialDecoder_CopyDownmixSlot(d, in.channels);
        } else {
            const std::int32_t status = upmixSlot(d, s, w);
            if (status != kMpsOk)
                return status;
        }
        MpsOutput_Slot(d, d->rows.directRe, d->rows.directIm, pcmOut, in.frameSize, k, in.interleaved);
        if (s == slotOfSet) {
            MpsUpmix_SaveMatrices(d);
            ++d->paramSetIndex;
            d->prevParamSlot = slotOfSet;
        }
    }
    d->nextSlot += slots;
    // The frame's end finishes its last residual frame; the next frame starts the overlap from there.
    if (residual && d->nextSlot == d->setup.config.numSlots)
        MpsResidual_DecodeFrame(d);
    return kMpsOk;
}

/// The common path of both input kinds.
std::int32_t MpsSpatialDecoder_Apply(MpsSpatialDecoder* d, const BlockInput& in, std::int16_t* pcmOut, int flags)
{
    if (in.channels < 1 || in.channels > kMpsMaxInputChannels || in.frameSize < 0 || in.frameSize > kMpsMaxFrameSize ||
        in.frameSize % kMpsQmfBands != 0)
        return kMpsRefused;
    const int slots = in.frameSize / kMpsQmfBands;
    const int numSlots = d->setup.config.numSlots;
    bool bypass = (flags & kMpsFlagBypass) != 0;
    if (d->newFrame) {
        d->newFrame = 0;
        d->prevParamSlot = -1;
        d->nextSlot = 0;
        d->paramSetIndex = 0;
        d->residual.slot = 0;
        d->frameMapped = !bypass && MpsSpatialDecoder_MapFrameParameters(d->setup, d->frame, &d->params) == kMpsOk;
    } else if (slots + d->nextSlot > numSlots) {
        bypass = true; // the current frame has too few slots left for this block
    }
    // Only a parsed and mapped frame for the downmix the tree expects is upmixed; the copy covers the whole block.
    if (bypass || !d->frameMapped || in.channels != d->setup.config.numInChan || slots + d->nextSlot > numSlots) {
        MpsSpatialDecoder_DownmixCopy(d, in, pcmOut);
        return kMpsOk;
    }
    const std::int32_t status = MpsSpatialDecoder_ProcessSlots(d, in, pcmOut, (flags & kMpsFlagDownmixCopy) != 0);
    if (status != kMpsOk)
        MpsSpatialDecoder_DownmixCopy(d, in, pcmOut);
    return kMpsOk;
}

} // namespace

std::int32_t MpsSpatialDecoder_ApplyTimeDomain(MpsSpatialDecoder* d, const std::int16_t* pcmIn, int inputChannels,
                                               std::int16_t* pcmOut, int frameSize, int flags, int interleaved)
{
    return MpsSpatialDecoder_Apply(d, {pcmIn, nullptr, nullptr, inputChannels, frameSize, interleaved, false}, pcmOut,
                                   flags);
}

std::int32_t MpsSpatialDecoder_ApplyQmfDomain(MpsSpatialDecoder* d, std::int32_t* const* qmfRe,
                                              std::int32_t* const* qmfIm, int inputChannels, std::int16_t* pcmOut,
                                              int frameSize, int flags, int qmfFlag, int interleaved)
{
    // Every slot of the block, and the look-ahead, must lie inside the rows.
    if (qmfRe == nullptr || frameSize < 0 ||
        frameSize / kMpsQmfBands + (qmfFlag != 0 ? kMpsHybridDelay : 0) > kMpsQmfRows)
        return kMpsRefused;
    return MpsSpatialDecoder_Apply(d, {nullptr, qmfRe, qmfIm, inputChannels, frameSize, interleaved, qmfFlag != 0},
                                   pcmOut, flags);
}
