#pragma once

#include <cstdint>

// Complex-exponential modulated QMF banks of ISO/IEC 14496-3, 4.6.18.4 (SBR) in single precision: a
// 32-band analysis of the core signal and a 64-band synthesis at twice its rate. A subband sample of the
// analysis is in PCM units times 2 x 32 (the standard's scaling); the synthesis inverts it, so that an
// analysis followed by a synthesis reproduces the signal at the doubled rate, delayed by 578 samples
// (the analysis-synthesis chain without modification).

inline constexpr int kKsvQmfMaxBands = 64;

/// One analysis or synthesis filter bank; zero-filled it is a valid, silent bank.
struct KsvQmfBank {
    int bands = 0;        ///< 32 (analysis) or 64 (synthesis)
    int offset = 0;       ///< start of the delay line in states; it moves down one block per slot
    float states[2304]{}; ///< delay line, newest first: x[320] (analysis) or v[1280] (synthesis), with room
                          ///< below it so that it is moved only every few slots
};

/// A bank of 32 analysis bands (ISO/IEC 14496-3, 4.6.18.4.1) with cleared states.
void KsvTools_QmfInitAnalysis(KsvQmfBank* bank);

/// A bank of 64 synthesis bands (ISO/IEC 14496-3, 4.6.18.4.2) with cleared states.
void KsvTools_QmfInitSynthesis(KsvQmfBank* bank);

/// One slot of analysis: 32 new samples (pcm[i x stride]) into 32 complex subband samples.
void KsvTools_QmfAnalysisSlot(KsvQmfBank* bank, const std::int16_t* pcm, int stride, float* re, float* im);

/// One slot of synthesis: 64 complex subband samples into 64 output samples, rounded and limited to
/// +-32767, written to pcm[i x stride].
void KsvTools_QmfSynthesisSlot(KsvQmfBank* bank, const float* re, const float* im, std::int16_t* pcm, int stride);

/// One slot of the real-valued (low-power) analysis: 32 new samples into 32 real subband samples, scaled
/// so that twice their energy matches the energy of the complex analysis.
void KsvTools_QmfAnalysisSlotReal(KsvQmfBank* bank, const std::int16_t* pcm, int stride, float* re);

/// One slot of the real-valued synthesis: 64 real subband samples into 64 output samples.
void KsvTools_QmfSynthesisSlotReal(KsvQmfBank* bank, const float* re, std::int16_t* pcm, int stride);
