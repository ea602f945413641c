// The signal path of one SBR channel: QMF analysis of the core output, HF generation, envelope
// adjustment and QMF synthesis at twice the core rate, with the slots that reach into the next frame.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "sbr_internal.h"

namespace codec::sbr {

void SbrChannel_ResetPrevFrame(SbrPrevFrameData* prev, int numberTimeSlots)
{
    *prev = SbrPrevFrameData{};
    prev->stopPos = numberTimeSlots;
}

void SbrChannel_Init(SbrChannel* channel)
{
    std::memset(channel->analysisStates, 0, sizeof(channel->analysisStates));
    std::memset(channel->synthesisStates, 0, sizeof(channel->synthesisStates));
    KsvTools_QmfInitAnalysis(&channel->analysisBank, channel->analysisStates, 1, 32, 32, 32, 0);
    KsvTools_QmfInitSynthesis(&channel->synthesisBank, channel->synthesisStates, 1, 64, 64, 64, 0);
    channel->envCalc = SbrEnvCalc{};
    SbrQmfGain_Init(&channel->qmfGain);
    std::fill(std::begin(channel->bwPrev), std::end(channel->bwPrev), 0.0f);
    std::memset(channel->re, 0, sizeof(channel->re));
    std::memset(channel->im, 0, sizeof(channel->im));
}

namespace {

/// Subband samples of the fixed-point banks are the standard's values times 2^9.
constexpr float kFixedScale = 512.0f;

void setRealValued(KsvQmfBank* bank, bool real)
{
    bank->flags = real ? (bank->flags | kKsvQmfRealValued) : (bank->flags & ~kKsvQmfRealValued);
}

std::int32_t toFixed(float x)
{
    const float scaled = x * kFixedScale;
    if (!(scaled == scaled))
        return 0;
    return static_cast<std::int32_t>(std::clamp(scaled, -2147483520.0f, 2147483520.0f));
}

} // namespace

void SbrChannel_Analyse(SbrChannel* channel, const std::int16_t* pcm, int stride, int slots)
{
    setRealValued(&channel->analysisBank, channel->lowPowerActive);
    for (int s = 0; s < slots; ++s) {
        const int row = kHistorySlots + kOverlapSlots + s;
        std::int32_t re[32], im[32], work[64];
        KsvTools_QmfAnalysisSlot(&channel->analysisBank, re, channel->lowPowerActive ? nullptr : im,
                                 pcm + 32 * s * stride, stride, work);
        for (int k = 0; k < 32; ++k) {
            channel->re[row][k] = static_cast<float>(re[k]) / kFixedScale;
            channel->im[row][k] = channel->lowPowerActive ? 0.0f : static_cast<float>(im[k]) / kFixedScale;
        }
        std::fill(channel->re[row] + 32, channel->re[row] + kQmfBands, 0.0f);
        std::fill(channel->im[row] + 32, channel->im[row] + kQmfBands, 0.0f);
    }
}

void SbrChannel_Process(SbrChannel* channel, const SbrLppSettings* settings, SbrHeaderData* header,
                        const SbrFrameData* frame, bool applySbr, int slots)
{
    if (!applySbr) {
        // Without SBR data only the core's bands below kx sound.
        for (int s = 0; s < slots + kOverlapSlots; ++s) {
            std::fill(channel->re[kHistorySlots + s] + header->lowSubband, channel->re[kHistorySlots + s] + kQmfBands,
                      0.0f);
            std::fill(channel->im[kHistorySlots + s] + header->lowSubband, channel->im[kHistorySlots + s] + kQmfBands,
                      0.0f);
        }
        return;
    }
    SbrLpp_Generate(channel, settings, header, frame);
    SbrEnvCalc_Adjust(channel, header, frame);
    SbrPrevFrameData& prev = channel->prev;
    std::memcpy(prev.invfModePrev, frame->invfMode, sizeof(prev.invfModePrev));
    prev.couplingPrev = frame->coupling;
    prev.stopPos = frame->frameInfo.borders[frame->frameInfo.nEnvelopes];
    prev.ampResPrev = frame->ampResolutionFrame;
}

void SbrChannel_Synthesise(SbrChannel* channel, const ::SbrQmfGain* gain, std::int16_t* pcm, int stride, int slots)
{
    setRealValued(&channel->synthesisBank, channel->lowPowerActive);
    for (int s = 0; s < slots; ++s) {
        float* rowRe = channel->re[kHistorySlots + s];
        float* rowIm = channel->im[kHistorySlots + s];
        SbrQmfGain_ApplySlot(gain, rowRe, channel->lowPowerActive ? nullptr : rowIm, s, slots);
        std::int32_t re[64], im[64], work[128];
        for (int k = 0; k < 64; ++k) {
            re[k] = toFixed(rowRe[k]);
            im[k] = toFixed(rowIm[k]);
        }
        KsvTools_QmfSynthesisSlot(&channel->synthesisBank, re, im, 0, 0, pcm + 64 * s * stride, stride, work);
    }
}

void SbrChannel_CopySynthesis(const SbrChannel* from, SbrChannel* to)
{
    std::memcpy(to->synthesisStates, from->synthesisStates, sizeof(to->synthesisStates));
    to->synthesisBank = from->synthesisBank;
    to->synthesisBank.states = to->synthesisStates;
}

void SbrChannel_EndFrame(SbrChannel* channel, int slots)
{
    SbrQmfGain_NextFrame(&channel->qmfGain);
    // Rows slots-2 .. slots+5 become the history and the overlap rows of the next frame.
    constexpr int kKept = kHistorySlots + kOverlapSlots;
    std::memmove(channel->re[0], channel->re[slots], sizeof(channel->re[0]) * kKept);
    std::memmove(channel->im[0], channel->im[slots], sizeof(channel->im[0]) * kKept);
}

} // namespace codec::sbr
