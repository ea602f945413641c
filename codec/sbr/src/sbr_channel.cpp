// The signal path of one SBR channel: QMF analysis of the core output, HF generation, envelope
// adjustment and QMF synthesis at twice the core rate, with the slots that reach into the next frame.
// The slot matrix is block floating point: the low band of the new rows is normalised after the
// analysis, and every region's exponent travels in the channel's SbrQmfScale record.

#include <algorithm>
#include <cstring>

#include "ksv/fix_ops.h"
#include "ps_decoder.h"
#include "sbr_internal.h"

namespace codec::sbr {

int SbrQmf_Headroom(std::int32_t* const* re, std::int32_t* const* im, int firstBand, int endBand, int firstSlot,
                    int endSlot)
{
    std::uint32_t folded = 0;
    for (int s = firstSlot; s < endSlot; ++s) {
        for (int k = firstBand; k < endBand; ++k) {
            const std::int32_t r = re[s][k];
            folded |= static_cast<std::uint32_t>(r ^ (r >> 31));
            if (im != nullptr) {
                const std::int32_t i = im[s][k];
                folded |= static_cast<std::uint32_t>(i ^ (i >> 31));
            }
        }
    }
    // The redundant sign bits of the OR: every value tolerates that left shift.
    return folded == 0 ? 31 : KsvFix_Norm(static_cast<std::int32_t>(folded));
}

void SbrQmf_ShiftRegion(std::int32_t* const* re, std::int32_t* const* im, int firstBand, int endBand, int firstSlot,
                        int endSlot, int shift)
{
    if (shift == 0)
        return;
    const int n = std::clamp(shift, -31, 31);
    for (int s = firstSlot; s < endSlot; ++s) {
        for (int k = firstBand; k < endBand; ++k) {
            re[s][k] = KsvFix_ShiftWrap(re[s][k], n);
            if (im != nullptr)
                im[s][k] = KsvFix_ShiftWrap(im[s][k], n);
        }
    }
}

void SbrChannel_ResetPrevFrame(SbrPrevFrameData* prev, int numberTimeSlots)
{
    *prev = SbrPrevFrameData{};
    prev->stopPos = numberTimeSlots;
}

int SbrChannel_Init(SbrChannel* channel, SbrHeaderData* header, SbrLppSettings* lppSettings, int rateMode,
                    bool lowPower, int channelIndex)
{
    channel->qmfScale = ::SbrQmfScale{-7, -7, -7, -7};
    channel->mpsOutput = false;
    const int status = SbrEnv_Init(&channel->envCalc, header, channelIndex);
    if (status != kSbrOk)
        return status;
    const int slots = kTimeStep * header->numberTimeSlots;
    const int kx = header->lowSubband;
    const int usb = header->highSubband;
    const std::uint32_t flags = lowPower ? kKsvQmfRealValued : 0u;
    std::memset(channel->analysisStates, 0, sizeof(channel->analysisStates));
    KsvTools_QmfInitAnalysis(&channel->analysisBank, channel->analysisStates, slots, kx, usb, 32, flags);
    // Twice the core rate through 64 synthesis bands; single rate through 32.
    const int synthesisBands = rateMode == 2 ? 32 : 64;
    std::memset(channel->synthesisStates, 0, sizeof(channel->synthesisStates));
    KsvTools_QmfInitSynthesis(&channel->synthesisBank, channel->synthesisStates, slots, kx, usb, synthesisBands, flags);
    SbrChannel_ResetPrevFrame(&channel->prev, header->numberTimeSlots);
    channel->lppState = SbrLppState{};
    if (lppSettings != nullptr) {
        const int lpp = SbrLpp_Init(&channel->lppState, lppSettings, kx, header->masterTable, header->numMaster, usb,
                                    header->numberTimeSlots, slots, header->noiseBandTable + 1, header->numNoiseBands,
                                    header->sbrSampleRate, channelIndex, kOverlapSlots);
        if (lpp != kSbrOk)
            return lpp;
    }
    SbrQmfGain_Init(&channel->qmfGain);
    if (channel->sectionBuffer0 == nullptr || channel->sectionBuffer1 == nullptr) {
        // A channel set up outside a decoder takes the shared sections itself.
        SbrChannel_ReleaseSections(channel);
        channel->sectionBuffer0 = KsvTools_GetSectionBuffer(kSbrSectionBytes, 0, kSbrSection0Tag);
        channel->sectionBuffer1 = KsvTools_GetSectionBuffer(kSbrSectionBytes, 1, kSbrSection1Tag);
        channel->ownsSections = true;
        if (channel->sectionBuffer0 == nullptr || channel->sectionBuffer1 == nullptr) {
            SbrChannel_ReleaseSections(channel);
            return kSbrOutOfMemory;
        }
    }
    std::memset(channel->overlapRows, 0, sizeof(channel->overlapRows));
    SbrChannel_SetLowPower(channel, lowPower);
    return kSbrOk;
}

int SbrChannel_Init(SbrChannel* channel, int rateMode)
{
    // Before any header: the defaults' kx = usb = 32, tables and patches left to the element.
    SbrHeaderData defaults;
    defaults.lowSubband = defaults.highSubband = 32;
    return SbrChannel_Init(channel, &defaults, nullptr, rateMode, false, 1);
}

SbrChannel::~SbrChannel()
{
    SbrChannel_ReleaseSections(this);
}

void SbrChannel_ReleaseSections(SbrChannel* channel)
{
    if (channel->ownsSections) {
        KsvTools_ReleaseSectionBuffer(channel->sectionBuffer0);
        KsvTools_ReleaseSectionBuffer(channel->sectionBuffer1);
        channel->sectionBuffer0 = channel->sectionBuffer1 = nullptr;
    }
    channel->ownsSections = false;
}

void SbrChannel_Free(SbrChannel* channel)
{
    // The overlap slots and filter states live in the channel itself; what points elsewhere is let go.
    for (int r = 0; r < kMaxSlotRows; ++r) {
        channel->qmfRe[r] = channel->qmfIm[r] = nullptr;
        channel->mpsRe[r] = channel->mpsIm[r] = nullptr;
    }
    channel->mpsOutput = false;
    channel->lppState.settings = nullptr;
    SbrChannel_ReleaseSections(channel);
    SbrEnv_Close(&channel->envCalc);
}

namespace {

/// Slots of 64 real and 64 imaginary values in one shared section.
constexpr int kSlotsPerSection = static_cast<int>(kSbrSectionBytes / (2 * kQmfBands * sizeof(std::int32_t)));
static_assert(kOverlapSlots + 2 * kSlotsPerSection >= kMaxSlotRows);

/// Rows 0..5 in the channel's overlap slots, the rows after them in sections 0 and 1; each slot holds its
/// real values followed by its imaginary ones.
void mapRows(SbrChannel* channel)
{
    std::int32_t* re[kMaxSlotRows];
    for (int r = 0; r < kOverlapSlots; ++r)
        re[r] = channel->overlapRows[r];
    auto* section0 = static_cast<std::int32_t*>(channel->sectionBuffer0);
    auto* section1 = static_cast<std::int32_t*>(channel->sectionBuffer1);
    SbrDecoder_SetRowPointers(re + kOverlapSlots, section0, kSlotsPerSection, 2 * kQmfBands);
    SbrDecoder_SetRowPointers(re + kOverlapSlots + kSlotsPerSection, section1,
                              kMaxSlotRows - kOverlapSlots - kSlotsPerSection, 2 * kQmfBands);
    for (int r = 0; r < kMaxSlotRows; ++r) {
        channel->qmfRe[r] = re[r];
        channel->qmfIm[r] = re[r] + kQmfBands;
    }
}

} // namespace

void SbrChannel_MapRowsComplex(SbrChannel* channel)
{
    mapRows(channel);
}

void SbrChannel_MapRowsReal(SbrChannel* channel)
{
    // The same layout: the imaginary rows stay mapped, untouched by real-valued processing, so that a switch
    // back to complex mode finds its overlap slots where they were.
    mapRows(channel);
}

namespace {

/// The first c overlap rows of the bands between the old and the new kx join the other group (low band
/// when kx grew, high band when it shrank): both come to one exponent, the smaller, after the moving
/// bands have been normalised.
void regroupMovedBands(SbrChannel* channel, int oldKx, int newKx, int c)
{
    const bool grew = newKx > oldKx;
    const int low = std::min(oldKx, newKx);
    const int high = std::max(oldKx, newKx);
    std::int32_t* const* re = channel->qmfRe;
    std::int32_t* const* im = channel->lowPowerActive ? nullptr : channel->qmfIm;
    ::SbrQmfScale& scale = channel->qmfScale;
    int& groupExponent = grew ? scale.ovLbScale : scale.ovHbScale;
    int moving = grew ? scale.ovHbScale : scale.ovLbScale;
    const int h = SbrQmf_Headroom(re, im, low, high, 0, c);
    const int t = std::min(std::max(0, h - 1), 31 - moving);
    SbrQmf_ShiftRegion(re, im, low, high, 0, c, t);
    moving += t;
    // The group's own bands: below the old kx, or from it up.
    const int groupLow = grew ? 0 : high;
    const int groupHigh = grew ? low : kQmfBands;
    if (groupExponent > moving) {
        SbrQmf_ShiftRegion(re, im, groupLow, groupHigh, 0, kOverlapSlots, moving - groupExponent);
        groupExponent = moving;
    } else {
        SbrQmf_ShiftRegion(re, im, low, high, 0, c, groupExponent - moving);
    }
}

} // namespace

void SbrChannel_ResetForHeader(SbrChannel* channel, int oldKx, int newKx, int usb)
{
    oldKx = std::clamp(oldKx, 0, kQmfBands);
    newKx = std::clamp(newKx, 0, kQmfBands);
    const int low = std::min(oldKx, newKx);
    const int high = std::max(oldKx, newKx);
    // Overlap rows from where the last frame's envelopes ended hold nothing of the bands that change
    // sides; the rows before that are brought to their new group's exponent.
    const int slots = static_cast<int>(channel->synthesisBank.timeSlots);
    const int c = std::clamp(channel->prev.stopPos * kTimeStep - slots, 0, kOverlapSlots);
    for (int r = c; r < kOverlapSlots; ++r) {
        std::fill(channel->overlapRows[r] + low, channel->overlapRows[r] + high, 0);
        std::fill(channel->overlapRows[r] + kQmfBands + low, channel->overlapRows[r] + kQmfBands + high, 0);
    }
    if (c > 0 && low < high)
        regroupMovedBands(channel, oldKx, newKx, c);
    for (int h = 0; h < kHistorySlots; ++h) {
        std::fill(channel->lppState.historyRe[h] + std::min(low, 32),
                  channel->lppState.historyRe[h] + std::min(high, 32), 0);
        std::fill(channel->lppState.historyIm[h] + std::min(low, 32),
                  channel->lppState.historyIm[h] + std::min(high, 32), 0);
    }
    SbrEnv_Restart(&channel->envCalc);
    for (KsvQmfBank* bank : {&channel->analysisBank, &channel->synthesisBank}) {
        bank->lsb = newKx;
        bank->usb = std::min(usb, static_cast<int>(bank->bands));
    }
}

int SbrChannel_ResetForHeader(SbrChannel* channel, SbrHeaderData* header, SbrLppSettings* settings, bool lowPower)
{
    SbrChannel_SetLowPower(channel, lowPower);
    SbrChannel_ResetForHeader(channel, channel->synthesisBank.lsb, header->lowSubband, header->highSubband);
    channel->lppState.settings = settings;
    const int status = SbrLpp_Reset(settings, header);
    return status != kSbrOk ? status : SbrEnvCalc_ResetLimiterBands(header, settings);
}

void SbrChannel_Analyse(SbrChannel* channel, const std::int16_t* pcm, int stride, int slots, int kx)
{
    const bool real = channel->lowPowerActive;
    KsvQmfBank& bank = channel->analysisBank;
    bank.timeSlots = slots;
    std::int32_t work[2 * kKsvQmfMaxBands];
    std::int32_t* const* re = channel->qmfRe + kOverlapSlots;
    std::int32_t* const* im = real ? nullptr : channel->qmfIm + kOverlapSlots;
    KsvTools_QmfAnalysis(&bank, re, channel->qmfIm + kOverlapSlots, &channel->qmfScale, pcm, stride, work);
    // The low band to full headroom, every value below 2^30 in magnitude.
    ::SbrQmfScale& scale = channel->qmfScale;
    const int h = SbrQmf_Headroom(re, im, 0, kx, 0, slots);
    const int t = std::min(std::max(0, h - 1), 31 - scale.lbScale);
    SbrQmf_ShiftRegion(re, im, 0, kx, 0, slots, t);
    scale.lbScale += t;
    for (int s = 0; s < slots; ++s) {
        std::fill(re[s] + 32, re[s] + kQmfBands, 0);
        std::fill(channel->qmfIm[kOverlapSlots + s] + (real ? 0 : 32), channel->qmfIm[kOverlapSlots + s] + kQmfBands,
                  0);
    }
}

namespace {

/// Rows slots-2 and slots-1 precede the next frame's row 0: their low band is the transposer history.
void keepHistory(SbrChannel* channel, int slots, int kx)
{
    const auto low = static_cast<unsigned>(std::clamp(kx, 0, 32));
    for (int h = 0; h < kHistorySlots; ++h) {
        std::memcpy(channel->lppState.historyRe[h], channel->qmfRe[slots - kHistorySlots + h],
                    sizeof(std::int32_t) * low);
        std::memcpy(channel->lppState.historyIm[h], channel->qmfIm[slots - kHistorySlots + h],
                    sizeof(std::int32_t) * low);
    }
}

} // namespace

void SbrChannel_Process(SbrChannel* channel, const SbrLppSettings* settings, SbrHeaderData* header,
                        const SbrFrameData* frame, bool applySbr, int slots)
{
    if (!applySbr) {
        // The whole 32-band core signal is the low band (the caller analysed it so).
        channel->qmfScale.hbScale = channel->qmfScale.lbScale;
        channel->qmfScale.ovHbScale = channel->qmfScale.lbScale;
    } else {
        const SbrFrameInfo& info = frame->frameInfo;
        channel->lppState.settings = settings;
        SbrLpp_Generate(&channel->lppState, &channel->qmfScale, channel->qmfRe, channel->degreeOfAliasing,
                        channel->qmfIm, channel->lowPowerActive, kTimeStep, info.borders[0],
                        info.borders[info.nEnvelopes] - header->numberTimeSlots, header->numNoiseBands, frame->invfMode,
                        channel->prev.invfModePrev);
        SbrEnv_Adjust(&channel->qmfScale, &channel->envCalc, header, frame, channel->qmfRe, channel->qmfIm,
                      channel->lowPowerActive, channel->degreeOfAliasing);
        SbrPrevFrameData& prev = channel->prev;
        std::memcpy(prev.invfModePrev, frame->invfMode, sizeof(prev.invfModePrev));
        prev.couplingPrev = frame->coupling;
        prev.stopPos = frame->frameInfo.borders[frame->frameInfo.nEnvelopes];
        prev.ampResPrev = frame->ampResolutionFrame;
    }
    keepHistory(channel, slots, applySbr ? header->lowSubband : kCoreBands);
}

void SbrChannel_Synthesise(SbrChannel* channel, const ::SbrQmfGain* gain, std::int16_t* pcm, int stride, int slots,
                           int kx, int usb)
{
    const bool real = channel->lowPowerActive;
    std::int32_t* const* im = real ? nullptr : channel->qmfIm;
    if (channel->mpsOutput) {
        SbrChannel_CopyFrameToMps(channel, slots, kx, usb);
        return;
    }
    int exponent = 0;
    SbrQmfGain_Apply(gain, channel->qmfRe, im, slots, &exponent);
    KsvQmfBank& bank = channel->synthesisBank;
    bank.timeSlots = slots;
    bank.lsb = kx;
    bank.usb = std::min(usb, static_cast<int>(bank.bands));
    KsvTools_QmfChangeOutScale(&bank, exponent);
    std::int32_t work[2 * kKsvQmfMaxBands];
    KsvTools_QmfSynthesis(&bank, channel->qmfRe, channel->qmfIm, &channel->qmfScale, kOverlapSlots, pcm, stride, work);
}

namespace {

/// Row `row` of source's slot matrix into destination's surround rows (the two may be one channel).
void copySlotToMps(const SbrChannel* source, const SbrChannel* destination, int row, int lowShift, int highShift,
                   int kx, int usb)
{
    // The surround decoder interleaves two channels in its rows.
    constexpr int kMpsStride = 2;
    const bool real = source->lowPowerActive;
    std::int32_t* re = destination->mpsRe[row];
    std::int32_t* im = destination->mpsIm[row];
    for (int k = 0; k < kQmfBands; ++k) {
        const int shift = k < kx ? lowShift : highShift;
        re[kMpsStride * k] = k < usb ? KsvFix_ShiftWrap(source->qmfRe[row][k], shift) : 0;
        if (!real)
            im[kMpsStride * k] = k < usb ? KsvFix_ShiftWrap(source->qmfIm[row][k], shift) : 0;
    }
}

} // namespace

void SbrChannel_CopySlotToMps(const SbrChannel* channel, int row, int lowShift, int highShift, int kx, int usb)
{
    copySlotToMps(channel, channel, row, lowShift, highShift, kx, usb);
}

void SbrChannel_CopyLookaheadToMps(const SbrChannel* source, const SbrChannel* destination, int slots, int lowExponent,
                                   int highExponent, int kx, int usb)
{
    const int outScale = source->synthesisBank.outScale - 8;
    for (int r = slots; r < slots + kOverlapSlots; ++r)
        copySlotToMps(source, destination, r, outScale - (lowExponent + 7), outScale - (highExponent + 7), kx, usb);
}

void SbrChannel_CopyFrameToMps(const SbrChannel* channel, int slots, int kx, int usb)
{
    // Rows 0..slots+5 at the analysis exponent, shifted right by 8 - outScale of the synthesis bank.
    const int outScale = channel->synthesisBank.outScale - 8;
    const ::SbrQmfScale& scale = channel->qmfScale;
    for (int r = 0; r < slots + kOverlapSlots; ++r) {
        const int low = (r < kOverlapSlots ? scale.ovLbScale : scale.lbScale) + 7;
        const int high = (r < slots ? scale.hbScale : scale.ovHbScale) + 7;
        SbrChannel_CopySlotToMps(channel, r, outScale - low, outScale - high, kx, usb);
    }
}

void SbrChannel_SetLowPower(SbrChannel* channel, bool lowPower)
{
    // The banks change mode, their states carry on.
    channel->lowPowerActive = lowPower;
    for (KsvQmfBank* bank : {&channel->analysisBank, &channel->synthesisBank})
        bank->flags = lowPower ? (bank->flags | kKsvQmfRealValued) : (bank->flags & ~kKsvQmfRealValued);
    if (lowPower)
        SbrChannel_MapRowsReal(channel);
    else
        SbrChannel_MapRowsComplex(channel);
}

namespace {

/// Shift of a slot's values at the parametric-stereo exponent into the surround rows: the synthesis shift
/// and the bank's output scale (which carries the per-slot exponents).
int stereoMpsShift(const SbrChannel* channel, int synthesisShift)
{
    return synthesisShift + channel->synthesisBank.outScale - 8;
}

/// Parametric stereo, slot by slot: the mono channel's rows become the left channel, the right one is
/// mixed into a slot buffer, and each slot goes through both synthesis banks (or to the surround rows).
void processStereoSlots(SbrChannel* left, SbrChannel* right, PsDecoder* ps, std::int16_t* pcmLeft,
                        std::int16_t* pcmRight, int stride, int slots, int kx, int usb)
{
    ps->active = 1;
    ps->numSlots = static_cast<std::uint8_t>(slots);
    if (ps->restartState == 1)
        SbrChannel_CopySynthesis(left, right);
    // The rows come to the decoder's common exponent l; the synthesis input of both channels is then the
    // mixed output shifted by l - 7, and its further 1/8 goes into the banks' output scale.
    const ::SbrQmfScale kept = left->qmfScale;
    const SbrQmfScale scale{kept.lbScale, kept.ovLbScale, kept.hbScale, kept.ovHbScale};
    const int l = PsDecoder_PrepareFrame(ps, left->qmfRe, left->qmfIm, &scale, kx);
    const int synthesisShift = l - 7;
    KsvQmfBank& leftBank = left->synthesisBank;
    leftBank.timeSlots = slots;
    leftBank.lsb = kx;
    leftBank.usb = std::min(usb, static_cast<int>(leftBank.bands));
    SbrChannel_SetLowPower(right, false);
    KsvQmfBank& rightBank = right->synthesisBank;
    rightBank.timeSlots = leftBank.timeSlots;
    rightBank.lsb = leftBank.lsb;
    rightBank.usb = leftBank.usb;
    constexpr int kStereoOutScale = 3;
    const int samplesPerSlot = stride * leftBank.bands;
    std::int32_t mixed[2 * kQmfBands];
    std::int32_t work[2 * kKsvQmfMaxBands];
    int envelope = 0;
    for (int j = 0; j < slots; ++j) {
        if (envelope < ps->numEnv && j == ps->borders[envelope])
            PsDecoder_UpdateMixing(ps, envelope++, usb);
        PsDecoder_ProcessSlot(ps, left->qmfRe + j, left->qmfIm + j, mixed);
        // Both channels take the mono channel's dynamic range control.
        const int rightExponent =
            kStereoOutScale + SbrQmfGain_ApplySlot(&left->qmfGain, mixed, mixed + kQmfBands, j, slots);
        const int leftExponent =
            kStereoOutScale + SbrQmfGain_ApplySlot(&left->qmfGain, left->qmfRe[j], left->qmfIm[j], j, slots);
        KsvTools_QmfChangeOutScale(&rightBank, rightExponent);
        KsvTools_QmfChangeOutScale(&leftBank, leftExponent);
        // The left slot first: the right channel's new rows are the same shared rows.
        if (left->mpsOutput) {
            const int shift = stereoMpsShift(left, synthesisShift);
            SbrChannel_CopySlotToMps(left, j, shift, shift, kx, usb);
        } else {
            KsvTools_QmfSynthesisSlot(&leftBank, left->qmfRe[j], left->qmfIm[j], synthesisShift, synthesisShift,
                                      pcmLeft + j * samplesPerSlot, stride, work);
        }
        if (right->mpsOutput) {
            std::memcpy(right->qmfRe[j], mixed, sizeof(std::int32_t) * kQmfBands);
            std::memcpy(right->qmfIm[j], mixed + kQmfBands, sizeof(std::int32_t) * kQmfBands);
            const int shift = stereoMpsShift(right, synthesisShift);
            SbrChannel_CopySlotToMps(right, j, shift, shift, kx, usb);
        } else {
            KsvTools_QmfSynthesisSlot(&rightBank, mixed, mixed + kQmfBands, synthesisShift, synthesisShift,
                                      pcmRight + j * samplesPerSlot, stride, work);
        }
    }
    PsDecoder_RestoreLookahead(ps, left->qmfRe, left->qmfIm, kx);
    if (left->mpsOutput) {
        // The look-ahead rows were not mixed: their low band is back at the analysis exponent, and the
        // right channel, which has no look-ahead of its own yet, reads the same mono rows. They carry
        // neither the stereo output scale nor a gain.
        const int offset = leftBank.outScale - 8;
        SbrChannel_CopyLookaheadToMps(left, left, slots, kept.lbScale + offset, kept.ovHbScale + offset, kx, usb);
        if (right->mpsOutput)
            SbrChannel_CopyLookaheadToMps(left, right, slots, kept.lbScale + offset, kept.ovHbScale + offset, kx, usb);
    }
}

} // namespace

void SbrChannel_ProcessFrame(SbrChannel* channel, const std::int16_t* pcmIn, std::int16_t* pcmOut,
                             SbrChannel* secondChannel, std::int16_t* pcmOut2, int strideIn, int strideOut,
                             SbrHeaderData* header, const SbrFrameData* frameData, const SbrLppSettings* settings,
                             bool applySbr, PsDecoder* psDecoder, bool psActive, bool lowPower)
{
    if (lowPower != channel->lowPowerActive)
        SbrChannel_SetLowPower(channel, lowPower);
    const int slots = kTimeStep * header->numberTimeSlots;
    // A frame without SBR passes the whole core, also when a reset kept the crossover of an old header:
    // all 32 bands are analysed, normalised and synthesised as the low band. The rows kept from a frame
    // with SBR hold generated or unfinished bands from its crossover up: those are let go.
    const int kx = applySbr ? header->lowSubband : kCoreBands;
    const int usb = applySbr ? header->highSubband : kCoreBands;
    if (!applySbr && channel->analysisBank.lsb < kCoreBands) {
        const int from = std::max(0, channel->analysisBank.lsb);
        for (int r = 0; r < kOverlapSlots; ++r) {
            std::fill(channel->overlapRows[r] + from, channel->overlapRows[r] + kQmfBands, 0);
            std::fill(channel->overlapRows[r] + kQmfBands + from, channel->overlapRows[r] + 2 * kQmfBands, 0);
        }
    }
    channel->analysisBank.lsb = kx;
    SbrChannel_Analyse(channel, pcmIn, strideIn, slots, kx);
    SbrChannel_Process(channel, settings, header, frameData, applySbr, slots);
    if (psActive && psDecoder != nullptr && secondChannel != nullptr) {
        processStereoSlots(channel, secondChannel, psDecoder, pcmOut, pcmOut2, strideOut, slots, kx, usb);
    } else {
        if (psDecoder != nullptr)
            PsDecoder_MarkRestart(psDecoder);
        SbrChannel_Synthesise(channel, &channel->qmfGain, pcmOut, strideOut, slots, kx, usb);
    }
    SbrChannel_EndFrame(channel, slots);
}

void SbrChannel_EndFrame(SbrChannel* channel, int slots)
{
    SbrQmfGain_NextFrame(&channel->qmfGain);
    // Rows slots..slots+5 become the overlap rows; the new rows are the next channel's to use. Real-valued
    // processing leaves the imaginary rows of the shared sections as another user left them: their overlap
    // slots start from zero.
    for (int r = 0; r < kOverlapSlots; ++r) {
        std::memcpy(channel->qmfRe[r], channel->qmfRe[slots + r], sizeof(std::int32_t) * kQmfBands);
        if (channel->lowPowerActive)
            std::memset(channel->qmfIm[r], 0, sizeof(std::int32_t) * kQmfBands);
        else
            std::memcpy(channel->qmfIm[r], channel->qmfIm[slots + r], sizeof(std::int32_t) * kQmfBands);
    }
    channel->qmfScale.ovLbScale = channel->qmfScale.lbScale;
}

void SbrChannel_CopySynthesis(const SbrChannel* from, SbrChannel* to)
{
    std::memcpy(to->synthesisStates, from->synthesisStates, sizeof(to->synthesisStates));
    to->synthesisBank = from->synthesisBank;
    to->synthesisBank.states = to->synthesisStates;
}

} // namespace codec::sbr
