#include "parameter_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "entropy_decoding.h"
#include "spatial_decoder.h"
#include "surround/mps_decoder.h"

namespace {

constexpr int kStrides[4] = {1, 2, 5, 28};
constexpr int kSmoothTimes[4] = {64, 128, 256, 512};
constexpr int kDefaultSmoothTime = 256;
// Coarse CLD values -7..7 to fine table indices (ISO/IEC 23003-1).
constexpr std::int8_t kCoarseCldIndex[15] = {0, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 30};
// CLD of each table index, dB (ISO/IEC 23003-1).
constexpr int kCldDb[31] = {-150, -45, -40, -35, -30, -25, -22, -19, -16, -13, -10, -8, -6, -4, -2, 0,
                            2,    4,   6,   8,   10,  13,  16,  19,  22,  25,  30,  35, 40, 45, 150};
constexpr std::int64_t kQ23 = 1 << 23;
constexpr std::int64_t kQ28 = 1 << 28;

/// Level drop of the first child, 10 log10(10^(CLD/10) / (1 + 10^(CLD/10))) dB in Q23, per CLD index.
struct LevelDrop {
    std::int32_t q23[31];
    LevelDrop()
    {
        for (int i = 0; i < 31; ++i) {
            const double r = std::pow(10.0, kCldDb[i] / 10.0);
            q23[i] = static_cast<std::int32_t>(std::lround(10.0 * std::log10(r / (1.0 + r)) * kQ23));
        }
    }
};
const LevelDrop& levelDrop()
{
    static const LevelDrop table;
    return table;
}

int toFine(int value, int kind)
{
    if (kind == kMpsCld && (value == 7 || value == -7))
        return 2 * value + (value > 0 ? 1 : -1);
    return 2 * value;
}

int indexOf(int value, int kind, bool coarse)
{
    switch (kind) {
    case kMpsCld:
        return coarse ? kCoarseCldIndex[std::clamp(value, -7, 7) + 7] : std::clamp(value, -15, 15) + 15;
    case kMpsIcc:
        return coarse ? 2 * std::clamp(value, 0, 3) : std::clamp(value, 0, 7);
    default:
        return coarse ? 2 * std::clamp(value, -10, 15) + 20 : std::clamp(value, -20, 30) + 20;
    }
}

/// Where one mapping reads from and writes to.
struct KindJob {
    int kind;
    int modeRow;  ///< data modes and coded values
    int carryRow; ///< the row carried across frames
    int start;
    int stop;
    int defaultValue;
    std::int8_t (*out)[kMpsMaxParamBands]; ///< [set][band]
    /// Energy-dependent quantisation: the parent's levels in, the children's out (null when not wanted).
    const std::int32_t (*levelIn)[kMpsMaxParamBands];
    std::int32_t (*levelOut1)[kMpsMaxParamBands];
    std::int32_t (*levelOut2)[kMpsMaxParamBands];
};

std::int32_t MpsParams_MapKind(const MpsSetup& s, const MpsSpatialFrame& f, MpsMappedParams* p, const KindJob& job)
{
    const int sets = f.numParamSets;
    if (sets > kMpsParamSetsMax)
        return kMpsMapError;
    const MpsDataModes& m = f.modes[job.kind];
    MpsMappedRow& carried = p->carried[job.kind][job.carryRow];
    // The row before the first set: the last set of the previous frame, at slot -1.
    const MpsMappedRow before = carried;
    int values[kMpsParamSetsMax][kMpsMaxParamBands] = {};
    bool coarse[kMpsParamSetsMax] = {};
    bool interpolated[kMpsParamSetsMax] = {};
    int read = 0;
    for (int i = 0; i < sets; ++i) {
        switch (m.mode[job.modeRow][i]) {
        case kMpsDefault:
            for (int b = job.start; b < job.stop; ++b)
                carried.values[b] = static_cast<std::int8_t>(job.defaultValue);
            carried.coarse = 0;
            break;
        case kMpsRead: {
            if (read >= m.readSets[job.modeRow])
                return kMpsMapError;
            int borders[kMpsMaxParamBands + 1];
            const int groups =
                MpsParams_StrideGroups(kStrides[m.stride[job.modeRow][read]], job.start, job.stop, borders);
            for (int g = 0; g < groups; ++g)
                for (int b = borders[g]; b < borders[g + 1]; ++b)
                    carried.values[b] = f.coded[job.kind][job.modeRow][read][job.start + g];
            carried.coarse = m.coarse[job.modeRow][read];
            ++read;
            break;
        }
        case kMpsInterpolate:
            interpolated[i] = true;
            break;
        default: // keep
            break;
        }
        for (int b = job.start; b < job.stop; ++b)
            values[i][b] = carried.values[b];
        coarse[i] = carried.coarse != 0;
        // The ICC differences of a box with residual offset its values; the carried row stays without them.
        if (job.kind == kMpsIcc && job.carryRow < kMpsMaxOttBoxes && job.out == p->iccIndex[job.carryRow])
            for (int b = job.start; b < job.stop; ++b)
                values[i][b] += f.iccDifference[job.carryRow][i][b];
    }

    const bool energyDependent = job.kind == kMpsCld && s.config.quantMode != 0 && job.levelIn != nullptr;
    for (int i = 0; i < sets; ++i) {
        if (interpolated[i])
            continue;
        for (int b = job.start; b < job.stop; ++b) {
            if (!energyDependent) {
                job.out[i][b] = static_cast<std::int8_t>(indexOf(values[i][b], job.kind, coarse[i]));
                continue;
            }
            if (coarse[i])
                values[i][b] = toFine(values[i][b], job.kind);
            values[i][b] = MpsParams_RequantCld(s.config.quantMode, values[i][b], job.levelIn[i][b]);
            job.out[i][b] = static_cast<std::int8_t>(values[i][b] + 15);
        }
        if (energyDependent)
            coarse[i] = false;
    }

    for (int i = 0; i < sets; ++i) {
        if (!interpolated[i])
            continue;
        int left = i - 1;
        while (left >= 0 && interpolated[left])
            --left;
        int right = i + 1;
        while (right < sets && interpolated[right])
            ++right;
        if (right == sets)
            return kMpsMapError;
        const int leftSlot = left >= 0 ? f.paramSlot[left] : -1;
        const int span = f.paramSlot[right] - leftSlot;
        for (int b = job.start; b < job.stop; ++b) {
            int l = left >= 0 ? values[left][b] : before.values[b];
            const bool leftCoarse = left >= 0 ? coarse[left] : before.coarse != 0;
            int r = values[right][b];
            if (leftCoarse)
                l = toFine(l, job.kind);
            if (coarse[right])
                r = toFine(r, job.kind);
            const int v = l + (r - l) * (f.paramSlot[i] - leftSlot) / span;
            values[i][b] = v;
            job.out[i][b] = static_cast<std::int8_t>(indexOf(v, job.kind, false));
        }
        coarse[i] = false;
    }

    if (energyDependent) {
        for (int i = 0; i < sets; ++i)
            for (int b = job.start; b < job.stop; ++b) {
                const int c = job.out[i][b];
                if (job.levelOut1 != nullptr)
                    job.levelOut1[i][b] = job.levelIn[i][b] + levelDrop().q23[c];
                if (job.levelOut2 != nullptr)
                    job.levelOut2[i][b] = job.levelIn[i][b] + levelDrop().q23[30 - c];
            }
    }
    if (p->extendFrame && sets < kMpsParamSetsMax)
        for (int b = job.start; b < job.stop; ++b)
            job.out[sets][b] = job.out[sets - 1][b];
    return kMpsOk;
}

using Levels = std::int32_t[kMpsParamSetsMax][kMpsMaxParamBands];

std::int32_t MpsParams_MapOtt(const MpsSetup& s, const MpsSpatialFrame& f, MpsMappedParams* p)
{
    const SpatialSpecificConfig& c = s.config;
    // Energy-dependent quantisation passes levels from parent to child boxes in trees 0 and 1 (root at 0 dB).
    static const Levels zero = {};
    Levels levels[4] = {};
    struct Link {
        const Levels* in;
        Levels* out1;
        Levels* out2;
    };
    Link links[kMpsMaxOttBoxes] = {};
    if (c.treeConfig == 0) {
        links[0] = {&zero, &levels[0], &levels[1]};
        links[1] = {&levels[0], &levels[2], nullptr};
        links[2] = {&levels[1], nullptr, nullptr};
        links[3] = {&levels[2], nullptr, nullptr};
        links[4] = {&zero, nullptr, nullptr};
    } else if (c.treeConfig == 1) {
        links[0] = {&zero, &levels[0], nullptr};
        links[1] = {&levels[0], &levels[1], &levels[2]};
        links[2] = {&zero, nullptr, nullptr};
        links[3] = {&levels[1], nullptr, nullptr};
        links[4] = {&levels[2], nullptr, nullptr};
    }
    for (int box = 0; box < c.numOttBoxes; ++box) {
        const Link& l = links[box];
        const KindJob job{kMpsCld,
                          box,
                          box,
                          0,
                          s.ottBands[box],
                          s.ottDefaultCld[box],
                          p->cldIndex[box],
                          l.in != nullptr ? *l.in : nullptr,
                          l.out1 != nullptr ? *l.out1 : nullptr,
                          l.out2 != nullptr ? *l.out2 : nullptr};
        const std::int32_t status = MpsParams_MapKind(s, f, p, job);
        if (status != kMpsOk)
            return status;
    }
    for (int box = 0; box < c.numOttBoxes; ++box) {
        if (s.ottLfe[box])
            continue;
        const KindJob job{kMpsIcc, c.oneIcc ? 0 : box, box,     0,       c.oneIcc ? c.numParamBands : s.ottBands[box],
                          0,       p->iccIndex[box],   nullptr, nullptr, nullptr};
        const std::int32_t status = MpsParams_MapKind(s, f, p, job);
        if (status != kMpsOk)
            return status;
    }
    return kMpsOk;
}

std::int32_t MpsParams_MapTtt(const MpsSetup& s, const MpsSpatialFrame& f, MpsMappedParams* p)
{
    const SpatialSpecificConfig& c = s.config;
    for (int box = 0; box < c.numTttBoxes; ++box) {
        const int lowStop = c.tttDualMode ? c.tttBandsLow : c.numParamBands;
        const int regions[2][3] = {{c.tttModeLow, 0, lowStop}, {c.tttModeHigh, lowStop, c.numParamBands}};
        for (int region = 0; region < 2; ++region) {
            const auto [mode, start, stop] = regions[region];
            if (start >= stop)
                continue;
            const int row = c.numOttBoxes + 4 * box + 2 * region;
            const KindJob energy[2] = {
                {kMpsCld, row, row, start, stop, s.tttDefaultCld1, p->tttCld1Index, nullptr, nullptr, nullptr},
                {kMpsCld, row + 1, row + 1, start, stop, s.tttDefaultCld2, p->tttCld2Index, nullptr, nullptr, nullptr}};
            const KindJob prediction[3] = {
                {kMpsCpc, row, row, start, stop, 10, p->tttCpc1Index, nullptr, nullptr, nullptr},
                {kMpsCpc, row + 1, row + 1, start, stop, 10, p->tttCpc2Index, nullptr, nullptr, nullptr},
                {kMpsIcc, row, row, start, stop, 0, p->tttIccIndex, nullptr, nullptr, nullptr}};
            const KindJob* jobs = mode >= 2 ? energy : prediction;
            for (int j = 0; j < (mode >= 2 ? 2 : 3); ++j) {
                const std::int32_t status = MpsParams_MapKind(s, f, p, jobs[j]);
                if (status != kMpsOk)
                    return status;
            }
        }
    }
    return kMpsOk;
}

std::int32_t MpsParams_MapAdg(const MpsSetup& s, const MpsSpatialFrame& f, MpsMappedParams* p)
{
    const SpatialSpecificConfig& c = s.config;
    for (int ch = 0; ch < c.numInChan; ++ch) {
        const int row = c.numOttBoxes + 4 * c.numTttBoxes + ch;
        const KindJob job{kMpsCld, row, row, 0, c.numParamBands, 0, p->adgIndex[ch], nullptr, nullptr, nullptr};
        const std::int32_t status = MpsParams_MapKind(s, f, p, job);
        if (status != kMpsOk)
            return status;
    }
    return kMpsOk;
}

std::int32_t MpsParams_MapSmoothing(const MpsSetup& s, const MpsSpatialFrame& f, MpsMappedParams* p)
{
    const int bands = s.config.numParamBands;
    if (f.numParamSets > kMpsParamSetsMax)
        return kMpsMapError;
    if (bands > kMpsMaxParamBands)
        return kMpsMapTooManyBands;
    for (int i = 0; i < f.numParamSets; ++i) {
        switch (f.smoothMode[i]) {
        case 0:
            p->smoothTime[i] = kDefaultSmoothTime;
            std::memset(p->smoothFlag[i], 0, sizeof(p->smoothFlag[i]));
            break;
        case 1:
            p->smoothTime[i] = i == 0 ? p->lastSmoothTime : p->smoothTime[i - 1];
            std::memcpy(p->smoothFlag[i], i == 0 ? p->lastSmoothFlag : p->smoothFlag[i - 1], sizeof(p->smoothFlag[i]));
            break;
        case 2:
            p->smoothTime[i] = kSmoothTimes[f.smoothTime[i]];
            std::memset(p->smoothFlag[i], 1, sizeof(p->smoothFlag[i]));
            break;
        default: {
            p->smoothTime[i] = kSmoothTimes[f.smoothTime[i]];
            int borders[kMpsMaxParamBands + 1];
            const int groups = MpsParams_StrideGroups(kStrides[f.smoothStride[i]], 0, bands, borders);
            for (int g = 0; g < groups; ++g)
                for (int b = borders[g]; b < borders[g + 1]; ++b)
                    p->smoothFlag[i][b] = f.smoothFlags[i][g];
            break;
        }
        }
    }
    const int last = f.numParamSets - 1;
    p->lastSmoothTime = p->smoothTime[last];
    std::memcpy(p->lastSmoothFlag, p->smoothFlag[last], sizeof(p->lastSmoothFlag));
    if (p->extendFrame && f.numParamSets < kMpsParamSetsMax) {
        p->smoothTime[f.numParamSets] = p->smoothTime[last];
        std::memcpy(p->smoothFlag[f.numParamSets], p->smoothFlag[last], sizeof(p->smoothFlag[last]));
    }
    return kMpsOk;
}

} // namespace

int MpsParams_StrideGroups(int stride, int start, int stop, int* borders)
{
    const int n = (stop - start - 1) / stride + 1;
    borders[0] = start;
    for (int i = 1; i <= n; ++i)
        borders[i] = borders[i - 1] + stride;
    int o = 0;
    while (borders[n] > stop) {
        if (o < n)
            ++o;
        for (int i = o; i <= n; ++i)
            --borders[i];
    }
    return n;
}

int MpsParams_RequantCld(int quantMode, int value, std::int32_t level)
{
    // Factor f (Q28) over the parent's attenuation x = -level dB (ISO/IEC 23003-1, energy-dependent quantisation).
    const std::int64_t x = -static_cast<std::int64_t>(std::min(level, 0)); // Q23 dB
    std::int64_t f = kQ28;
    if (quantMode == 1)
        f = x <= kQ23 ? kQ28 : (x <= 21 * kQ23 ? kQ28 + (x - kQ23) * kQ28 / (5 * kQ23) : 5 * kQ28);
    else if (quantMode == 2)
        f = x <= kQ23 ? kQ28 : (x <= 25 * kQ23 ? kQ28 + (x - kQ23) * 7 * kQ28 / (24 * kQ23) : 8 * kQ28);
    // c = trunc(value x f + 15.5), limited to 0..30.
    const std::int64_t scaled = static_cast<std::int64_t>(value) * f + 31 * (kQ28 / 2);
    const auto c = static_cast<int>(std::clamp<std::int64_t>(scaled / kQ28, 0, 30));
    return c - 15;
}

void MpsParams_Reset(MpsMappedParams* p)
{
    std::memset(p->carried, 0, sizeof(p->carried));
    p->lastSmoothTime = kDefaultSmoothTime;
    std::memset(p->lastSmoothFlag, 0, sizeof(p->lastSmoothFlag));
}

std::int32_t MpsSpatialDecoder_MapFrameParameters(const MpsSetup& s, const MpsSpatialFrame& f, MpsMappedParams* p)
{
    const int sets = f.numParamSets;
    if (sets < 1 || sets > kMpsParamSetsMax)
        return kMpsMapError;
    p->extendFrame = f.paramSlot[sets - 1] + 1 != s.config.numSlots ? 1 : 0;
    std::int32_t status = MpsParams_MapOtt(s, f, p);
    if (status == kMpsOk)
        status = MpsParams_MapTtt(s, f, p);
    if (status == kMpsOk)
        status = MpsParams_MapSmoothing(s, f, p);
    if (status == kMpsOk && s.config.arbitraryDownmix)
        status = MpsParams_MapAdg(s, f, p);
    if (status != kMpsOk)
        return status;
    p->numParamSets = sets;
    std::copy(f.paramSlot, f.paramSlot + sets, p->paramSlot);
    if (p->extendFrame) {
        p->numParamSets = std::min(sets + 1, kMpsParamSetsMax);
        p->paramSlot[p->numParamSets - 1] = s.config.numSlots - 1;
    }
    return kMpsOk;
}
