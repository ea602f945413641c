#include "low_power_borders.h"

#include <algorithm>
#include <cstring>

#include "ksv/fix_ops.h"
#include "matrix_blend.h"
#include "spatial_decoder.h"

namespace {

constexpr int kFirstBorderBand = 14;
constexpr std::int32_t kSqrtHalf = 0x5A827980;
constexpr std::int32_t kDecay = 0x783EAFEF;     // 0.9394
constexpr std::int32_t kThreshold = 0x46E3AAE8; // 0.5538

template <typename T>
T mean(T x, T y)
{
    return static_cast<T>(x / 2 + y / 2);
}

/// The border walk shared by both coefficient widths: Blend(previous, current) gives a band's value.
template <typename T, typename Blend, typename Store>
void correct(const MpsBorderState& state, const std::int8_t* paramBandOf, int set, const T* previous, const T* current,
             Blend blend, Store store)
{
    const int s = std::clamp(set, 0, kMpsBorderFlags - 2);
    T usedPrevious = 0;
    T usedCurrent = 0;
    int usedBand = -1;
    for (int i = 0; i < state.count; ++i) {
        const int lo = state.band[i] + 7;
        const int hi = lo + 1;
        T cLo = previous[paramBandOf[lo]];
        T dLo = current[paramBandOf[lo]];
        if (lo == usedBand) {
            cLo = usedPrevious;
            dLo = usedCurrent;
        }
        const T cHi = previous[paramBandOf[hi]];
        const T dHi = current[paramBandOf[hi]];
        const bool flatPrevious = state.flags[i][s] != 0;
        const bool flatCurrent = state.flags[i][s + 1] != 0;
        const T pLo = flatPrevious ? mean(cLo, cHi) : cLo;
        const T pHi = flatPrevious ? mean(cLo, cHi) : cHi;
        const T qLo = flatCurrent ? mean(dLo, dHi) : dLo;
        const T qHi = flatCurrent ? mean(dLo, dHi) : dHi;
        store(lo, blend(pLo, qLo));
        store(hi, blend(pHi, qHi));
        usedPrevious = pHi;
        usedCurrent = qHi;
        usedBand = hi;
    }
}

} // namespace

void MpsLowPower_FindBorders(const MpsSetup& s, MpsBorderState* state)
{
    std::memset(state, 0, sizeof(*state));
    for (int k = kFirstBorderBand; k < kMpsHybridBands && state->count < kMpsMaxBorders; ++k)
        if (s.paramBandOfHybridBand[k] != s.paramBandOfHybridBand[k - 1])
            state->band[state->count++] = k - 8;
}

void MpsLowPower_DetectAliasing(MpsBorderState* state, const std::int32_t (*inRe)[kMpsMaxHybridBands], int inputs,
                                bool frameStart, bool setSlot, int set)
{
    if (frameStart) {
        const int last = std::clamp(state->decidedSets, 0, kMpsBorderFlags - 2);
        for (int i = 0; i < state->count; ++i) {
            state->flags[i][0] = state->flags[i][last];
            state->flags[i][1] = state->flags[i][last + 1];
        }
        state->decidedSets = 0;
    }
    const MpsFloat decay = MpsFloat_Q31(kDecay);
    const MpsFloat threshold = MpsFloat_Q31(kThreshold);
    for (int i = 0; i < state->count; ++i) {
        std::int32_t x[2];
        for (int j = 0; j < 2; ++j) {
            const int band = state->band[i] + 7 + j;
            std::int64_t sum = 0;
            for (int c = 0; c < inputs; ++c)
                sum += inRe[c][band];
            if (inputs == 1)
                sum *= 2;
            x[j] = KsvFix_MulQ31(KsvFix_Saturate32(sum), kSqrtHalf);
        }
        for (int j = 0; j < 2; ++j) {
            const MpsFloat product = MpsFloat_From(static_cast<std::int64_t>(x[j]) * state->previous[i][j]);
            state->correlation[i][j] = MpsFloat_Add(MpsFloat_Mul(decay, state->correlation[i][j]), product);
            state->previous[i][j] = x[j];
        }
        if (!setSlot || set + 2 >= kMpsBorderFlags)
            continue;
        // The correlations measured against the slot's level: values normalised by the smaller headroom of the two.
        const int headroom = std::min(KsvFix_Norm(x[0]), KsvFix_Norm(x[1]));
        bool aliased = true;
        for (int j = 0; j < 2; ++j) {
            MpsFloat c = state->correlation[i][j];
            c.e += 2 * headroom - 62;
            const bool odd = state->band[i] % 2 != 0;
            aliased = aliased && c.m != 0 &&
                      (odd ? MpsFloat_Less(threshold, c) : MpsFloat_Less(c, {-threshold.m, threshold.e}));
        }
        state->flags[i][set + 2] = aliased ? 1 : 0;
    }
    if (setSlot)
        state->decidedSets = std::min(set + 1, kMpsBorderFlags - 2);
}

void MpsLowPower_BorderCoeffs(const MpsBorderState& state, const std::int8_t* paramBandOf, int set,
                              const std::int32_t* previous, const std::int32_t* current, std::int32_t w,
                              std::int32_t w1, std::int32_t* coefficients)
{
    correct<std::int32_t>(
        state, paramBandOf, set, previous, current,
        [&](std::int32_t p, std::int32_t c) { return MpsBlend32(p, c, w, w1); },
        [&](int band, std::int32_t value) { coefficients[band] = value; });
}

void MpsLowPower_BorderCoeffs16(const MpsBorderState& state, const std::int8_t* paramBandOf, int set,
                                const std::int16_t* previous, const std::int16_t* current, std::int32_t w,
                                std::int32_t w1, std::int32_t* coefficients)
{
    correct<std::int16_t>(
        state, paramBandOf, set, previous, current,
        [&](std::int16_t p, std::int16_t c) { return MpsBlend16(p, c, w, w1); },
        [&](int band, std::int16_t value) { coefficients[band] = static_cast<std::int32_t>(value) * 65536; });
}
