#pragma once

// Hybrid filter bank of ISO/IEC 23003-1: QMF band 0 split into 8 complex sub-bands merged to 6, QMF bands 1 and 2
// split in two, the other QMF bands delayed by the filters' 6 slots. 64 QMF bands give 71 hybrid bands.

#include <cstdint>

inline constexpr int kMpsHybridTaps = 13;
inline constexpr int kMpsHybridDelay = 6;
inline constexpr int kMpsMaxQmfBands = 64;
inline constexpr int kMpsMaxHybridBands = kMpsMaxQmfBands + 7;

struct MpsHybridAnalysis {
    std::int32_t historyRe[3][kMpsHybridTaps]; ///< QMF bands 0..2, index 12 newest
    std::int32_t historyIm[3][kMpsHybridTaps];
    std::int32_t delayRe[kMpsHybridDelay][kMpsMaxQmfBands - 3];
    std::int32_t delayIm[kMpsHybridDelay][kMpsMaxQmfBands - 3];
    std::int32_t delayIndex;
    std::int32_t qmfBands;
    std::int32_t complexQmfBands; ///< 8 in real-valued processing
};

/// QMF band of a hybrid band.
int MpsHybrid_QmfBandOf(int hybridBand);
void MpsHybrid_Reset(MpsHybridAnalysis* state, int qmfBands, bool realValued);
/// One slot: qmfRe holds qmfBands values, qmfIm complexQmfBands; writes hybrid bands 0..qmfBands+6 of hybRe and
/// 0..complexQmfBands+6 of hybIm. With noDelay the unsplit bands pass in the same slot.
void MpsHybrid_AnalyseSlot(MpsHybridAnalysis* state, const std::int32_t* qmfRe, const std::int32_t* qmfIm, bool noDelay,
                           std::int32_t* hybRe, std::int32_t* hybIm);
/// In place: afterwards element 7 + b of each array holds QMF band b. Elements 0..6 are left as they were.
void MpsHybrid_SynthesiseSlot(std::int32_t* hybRe, std::int32_t* hybIm);
