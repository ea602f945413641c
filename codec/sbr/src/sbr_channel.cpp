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
    KsvTools_QmfInitAnalysis(&channel->analysisBank);
    KsvTools_QmfInitSynthesis(&channel->synthesisBank);
    channel->envCalc = SbrEnvCalc{};
    SbrQmfGain_Init(&channel->qmfGain);
    std::fill(std::begin(channel->bwPrev), std::end(channel->bwPrev), 0.0f);
    std::memset(channel->re, 0, sizeof(channel->re));
    std::memset(channel->im, 0, sizeof(channel->im));
}

void SbrChannel_Analyse(SbrChannel* channel, const std::int16_t* pcm, int stride, int slots)
{
    for (int s = 0; s < slots; ++s) {
        const int row = kHistorySlots + kOverlapSlots + s;
        if (channel->lowPowerActive) {
            KsvTools_QmfAnalysisSlotReal(&channel->analysisBank, pcm + 32 * s * stride, stride, channel->re[row]);
            std::fill(channel->im[row], channel->im[row] + 32, 0.0f);
        } else {
            KsvTools_QmfAnalysisSlot(&channel->analysisBank, pcm + 32 * s * stride, stride, channel->re[row],
                                     channel->im[row]);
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
    for (int s = 0; s < slots; ++s) {
        if (channel->lowPowerActive) {
            SbrQmfGain_ApplySlot(gain, channel->re[kHistorySlots + s], nullptr, s, slots);
            KsvTools_QmfSynthesisSlotReal(&channel->synthesisBank, channel->re[kHistorySlots + s],
                                          pcm + 64 * s * stride, stride);
            continue;
        }
        SbrQmfGain_ApplySlot(gain, channel->re[kHistorySlots + s], channel->im[kHistorySlots + s], s, slots);
        KsvTools_QmfSynthesisSlot(&channel->synthesisBank, channel->re[kHistorySlots + s],
                                  channel->im[kHistorySlots + s], pcm + 64 * s * stride, stride);
    }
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
