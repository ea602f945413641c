#pragma once

// QMF-domain input and output stages of the surround decoder: PCM into the hybrid domain through a QMF analysis,
// a five-slot ring and the hybrid analysis; the output channels back through the hybrid synthesis and a QMF
// synthesis with the channel gains. In real-valued processing the imaginary part of QMF bands 0..7 is estimated
// from the real part before the hybrid analysis and folded back before the synthesis (ISO/IEC 23003-1).

#include <cstdint>

#include "hybrid_filterbank.h"
#include "mps_qmf.h"

struct MpsSpatialDecoder;

inline constexpr int kMpsRingSlots = 5;
inline constexpr int kMpsLowBands = 8;
inline constexpr int kMpsHistorySlots = 11;

struct MpsQmfStages {
    MpsQmfAnalysis analysis[2];
    MpsHybridAnalysis hybrid[2];
    MpsQmfSynthesis synthesis[6]; ///< by PCM position
    std::int32_t inRingRe[2][kMpsRingSlots][kMpsQmfSlotBands];
    std::int32_t inRingIm[2][kMpsRingSlots][kMpsQmfSlotBands];
    std::int32_t inRingIndex;
    std::int32_t r2c[2][kMpsHistorySlots][kMpsLowBands];      ///< real values of QMF bands 0..7, oldest first
    std::int32_t r2cAhead[2][kMpsHistorySlots][kMpsLowBands]; ///< the same six slots ahead (QMF-domain input)
    std::int32_t c2r[6][kMpsHistorySlots][kMpsLowBands];      ///< imaginary values, by output vector
    std::int32_t outRing[6][kMpsRingSlots][kMpsQmfSlotBands];
    std::int32_t outRingIndex;
};

/// Clears every bank, ring and history for a new set-up.
void MpsStages_Reset(MpsSpatialDecoder* d);
/// One slot of PCM (slot k of the block) of every input channel into the hybrid rows hybRe/hybIm[channel].
void MpsInput_TimeDomainSlot(MpsSpatialDecoder* d, const std::int16_t* pcm, int inputChannels, int frameSize, int slot,
                             int interleaved, std::int32_t (*hybRe)[kMpsMaxHybridBands],
                             std::int32_t (*hybIm)[kMpsMaxHybridBands]);
/// One slot of every input channel from QMF-domain rows (band b of channel c at element 2 b + c of a row; slot k of
/// the block in row k): with look-ahead, QMF bands 0..2 come from row k + 6 and pass the hybrid analysis without
/// its delay.
void MpsInput_QmfDomainSlot(MpsSpatialDecoder* d, std::int32_t* const* qmfRe, std::int32_t* const* qmfIm,
                            int inputChannels, int slot, bool lookAhead, std::int32_t (*hybRe)[kMpsMaxHybridBands],
                            std::int32_t (*hybIm)[kMpsMaxHybridBands]);
/// One slot of every output vector's hybrid rows (changed in place) into PCM slot k of the six channels.
void MpsOutput_Slot(MpsSpatialDecoder* d, std::int32_t (*hybRe)[kMpsMaxHybridBands],
                    std::int32_t (*hybIm)[kMpsMaxHybridBands], std::int16_t* pcm, int frameSize, int slot,
                    int interleaved);
/// The real-to-complex estimate of bands 0..7 at the centre of an 11-slot history: outputs 3..7 from `history`,
/// outputs 0..2 from `lowHistory` (the same history, or the look-ahead one).
void MpsLowPower_RealToComplex(const std::int32_t (*history)[kMpsLowBands],
                               const std::int32_t (*lowHistory)[kMpsLowBands], std::int32_t* imag);
/// The complex-to-real correction of bands 0..7 from an 11-slot history of imaginary values.
void MpsLowPower_ComplexToReal(const std::int32_t (*history)[kMpsLowBands], std::int32_t* real);
