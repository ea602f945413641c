#pragma once

// Decorrelators of ISO/IEC 23003-1: per hybrid band a pre-delay and an all-pass filter by frequency region, then an
// energy correction per parameter band (energy adjustment in complex processing, transient ducking in real-valued
// processing). One decorrelator per decorrelated signal, one slot per call, in place.

#include <cstdint>

#include "hybrid_filterbank.h"

inline constexpr int kMpsDucktorBands = 28;
inline constexpr int kMpsRealComplexBands = 15; ///< hybrid bands with an imaginary part in real-valued processing
/// The highest first band (and band count) a decorrelator takes: the hybrid bands of 128 QMF bands, less one.
inline constexpr int kMpsMaxDecorrelatorBand = 134;

struct MpsDecorrelatorRegion {
    std::int32_t filterKind;   ///< 0 real-coefficient all-pass, 1 complex sparse all-pass
    std::int32_t endBand;      ///< first hybrid band after the region
    std::int32_t filterLength; ///< coefficients; 0 = delay only
    std::int32_t delay;        ///< slots
    std::int32_t position;     ///< slot of the delay ring in use
};

struct MpsDecorrelator {
    MpsDecorrelatorRegion regions[4];
    std::int8_t regionOf[kMpsMaxHybridBands];
    std::int32_t state[kMpsMaxHybridBands][2 * 21];     ///< filter states, real and imaginary interleaved
    std::int32_t delayLine[kMpsMaxHybridBands][2 * 14]; ///< pre-delay rings
    std::int32_t filterSet;
    std::int32_t hybridBands;
    std::int32_t realMode;
    bool sparse;
    // Energy correction, per parameter band of the 28-band grid; carried across set-ups.
    std::int64_t smoothIn[kMpsDucktorBands];
    std::int64_t smoothOut[kMpsDucktorBands];
    std::int64_t peak[kMpsDucktorBands];
    std::int64_t excess[kMpsDucktorBands];
};

/// 0, or kMpsRefused for a decorrelator configuration above 3.
std::int32_t MpsDecorrelator_Init(MpsDecorrelator* d, int hybridBands, int filterSet, bool sparse, int decorrConfig,
                                  bool realMode);
/// One slot in place from firstBand on: delay, all-pass and energy correction. 0, or kMpsDecorrelatorBand for a
/// first band above kMpsMaxDecorrelatorBand (after the delay and all-pass step, before the energy correction).
std::int32_t MpsDecorrelator_Apply(MpsDecorrelator* d, std::int32_t* re, std::int32_t* im, int firstBand);
/// The delay and all-pass step alone.
void MpsDecorrelator_Filter(MpsDecorrelator* d, std::int32_t* re, std::int32_t* im, int firstBand);
