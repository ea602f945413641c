#pragma once

// The 64-band QMF banks of the surround decoder's input and output stages: thin wrappers over the tool
// library's fixed-point banks (ksv/qmf.h) with all 64 bands used, complex-valued or real-valued (low
// power), one slot per call.

#include <cstdint>

#include "ksv/qmf.h"

inline constexpr int kMpsQmfSlotBands = 64;

struct MpsQmfAnalysis {
    KsvQmfBank bank;
    std::int16_t states[10 * kMpsQmfSlotBands]; ///< oldest sample first
};

struct MpsQmfSynthesis {
    KsvQmfBank bank;
    std::int32_t states[9 * kMpsQmfSlotBands]; ///< transposed polyphase partial sums
};

inline constexpr std::int32_t kMpsNoGain = kKsvQmfNoGain;

void MpsQmf_InitAnalysis(MpsQmfAnalysis* bank, bool realValued);
/// Output scale: 8 + scale; the gain Q31 or kMpsNoGain.
void MpsQmf_InitSynthesis(MpsQmfSynthesis* bank, bool realValued, int scale, std::int32_t gain);
/// 64 samples pcm[j x stride] into 64 subband samples (im not written in real-valued mode).
void MpsQmf_AnalyseSlot(MpsQmfAnalysis* bank, const std::int16_t* pcm, int stride, std::int32_t* re, std::int32_t* im);
/// 64 subband samples (re, and im in complex mode) into 64 samples pcm[j x stride], limited to +-32767.
void MpsQmf_SynthesiseSlot(MpsQmfSynthesis* bank, const std::int32_t* re, const std::int32_t* im, std::int16_t* pcm,
                           int stride);
