#pragma once

// The 64-band QMF banks of the surround decoder's input and output stages: the complex-exponential modulated bank of
// ISO/IEC 14496-3 (4.6.18.4) in fixed point, complex-valued or real-valued (low power), one slot per call.

#include <cstdint>

inline constexpr int kMpsQmfSlotBands = 64;

/// ISO/IEC 14496-3 QMF window, round(32768 c[i]).
extern const std::int16_t kMpsQmfWindow[640];

struct MpsQmfAnalysis {
    std::int16_t states[10 * kMpsQmfSlotBands]; ///< oldest sample first
    bool realValued;
};

struct MpsQmfSynthesis {
    std::int32_t states[kMpsQmfSlotBands][9]; ///< transposed polyphase partial sums
    std::int32_t outScale;                    ///< PCM = partial sum >> (15 - outScale)
    std::int32_t outGain;                     ///< Q31; 0x80000000: no gain stage
    bool realValued;
};

inline constexpr std::int32_t kMpsNoGain = static_cast<std::int32_t>(0x80000000);

void MpsQmf_InitAnalysis(MpsQmfAnalysis* bank, bool realValued);
/// Output scale: 8 + scale; the gain Q31 or kMpsNoGain.
void MpsQmf_InitSynthesis(MpsQmfSynthesis* bank, bool realValued, int scale, std::int32_t gain);
/// 64 samples pcm[j x stride] into 64 subband samples (im not written in real-valued mode).
void MpsQmf_AnalyseSlot(MpsQmfAnalysis* bank, const std::int16_t* pcm, int stride, std::int32_t* re, std::int32_t* im);
/// 64 subband samples (re, and im in complex mode) into 64 samples pcm[j x stride], limited to +-32767.
void MpsQmf_SynthesiseSlot(MpsQmfSynthesis* bank, const std::int32_t* re, const std::int32_t* im, std::int16_t* pcm,
                           int stride);
