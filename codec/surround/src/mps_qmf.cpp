#include "mps_qmf.h"

#include <cstring>

namespace {

constexpr int M = kMpsQmfSlotBands;

std::uint32_t flagsFor(bool realValued)
{
    return realValued ? kKsvQmfRealValued : 0u;
}

} // namespace

void MpsQmf_InitAnalysis(MpsQmfAnalysis* bank, bool realValued)
{
    std::memset(bank->states, 0, sizeof(bank->states));
    KsvTools_QmfInitAnalysis(&bank->bank, bank->states, 1, M, M, M, flagsFor(realValued));
}

void MpsQmf_InitSynthesis(MpsQmfSynthesis* bank, bool realValued, int scale, std::int32_t gain)
{
    std::memset(bank->states, 0, sizeof(bank->states));
    KsvTools_QmfInitSynthesis(&bank->bank, bank->states, 1, M, M, M, flagsFor(realValued));
    KsvTools_QmfChangeOutScale(&bank->bank, scale);
    KsvTools_QmfSetSynthesisGain(&bank->bank, gain);
}

void MpsQmf_AnalyseSlot(MpsQmfAnalysis* bank, const std::int16_t* pcm, int stride, std::int32_t* re, std::int32_t* im)
{
    std::int32_t work[2 * M];
    KsvTools_QmfAnalysisSlot(&bank->bank, re, im, pcm, stride, work);
}

void MpsQmf_SynthesiseSlot(MpsQmfSynthesis* bank, const std::int32_t* re, const std::int32_t* im, std::int16_t* pcm,
                           int stride)
{
    std::int32_t work[2 * M];
    KsvTools_QmfSynthesisSlot(&bank->bank, re, im, 0, 0, pcm, stride, work);
}
