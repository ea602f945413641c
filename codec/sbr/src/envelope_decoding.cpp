// SBR envelope and noise-floor decoding: delta decoding, dequantisation and the level/balance form of a
// coupled pair (ISO/IEC 14496-3, 4.6.18.3.5), with the concealment of missing or bad frames.

#include <algorithm>
#include <cstring>

#include "ksv/fixed_point.h"
#include "sbr_internal.h"

namespace codec::sbr {
namespace {

constexpr int kNoiseFloorOffset = 6;
constexpr int kPanOffset = 12;
constexpr int kNoiseMax = 35;

int envelopeLimit(int ampResolution)
{
    return ampResolution == 1 ? 35 : 70;
}

/// A synthetic frame of one envelope that moves every value a step towards silence (or towards the
/// centre for a balance channel) and holds the noise floor.
void concealFrame(const SbrHeaderData* header, SbrFrameData* frame, const SbrPrevFrameData* prev)
{
    frame->ampResolutionFrame = prev->ampResPrev;
    frame->coupling = prev->couplingPrev;
    std::memcpy(frame->invfMode, prev->invfModePrev, sizeof(frame->invfMode));
    SbrFrameInfo& info = frame->frameInfo;
    info = SbrFrameInfo{};
    info.nEnvelopes = 1;
    info.nNoiseEnvelopes = 1;
    info.borders[0] = std::clamp(prev->stopPos - header->numberTimeSlots, 0, 3);
    info.borders[1] = header->numberTimeSlots;
    info.bordersNoise[0] = info.borders[0];
    info.bordersNoise[1] = info.borders[1];
    info.freqRes[0] = 1;
    info.tranEnv = -1;
    frame->domainVec[0] = 1;
    frame->domainVecNoise[0] = 1;
    frame->nScaleFactors = header->numSfb[1];
    const bool fine = header->ampResolution == 0;
    const int target = (prev->couplingPrev == 2 ? 12 : 0) * (fine ? 2 : 1);
    const int step = fine ? 2 : 1;
    for (int b = 0; b < header->numSfb[1]; ++b)
        frame->iEnvelope[b] = static_cast<std::int16_t>(prev->sfbNrgPrev[b] > target ? -step : step);
    for (int b = 0; b < header->numNoiseBands; ++b)
        frame->noiseLevel[b] = 0;
    std::memset(frame->addHarmonic, 0, sizeof(frame->addHarmonic));
}

/// Undoes the delta coding against the history, which then holds the last envelope.
void deltaDecode(const SbrHeaderData* header, SbrFrameData* frame, SbrPrevFrameData* prev)
{
    const int offset = 2 * header->numSfb[0] - header->numSfb[1];
    int index = 0;
    for (int e = 0; e < frame->frameInfo.nEnvelopes; ++e) {
        const int res = frame->frameInfo.freqRes[e];
        const int bands = header->numSfb[res];
        for (int b = 0; b < bands; ++b) {
            const int history = res == 1 ? b : (b < offset ? b : 2 * b - offset);
            int value = frame->iEnvelope[index + b];
            if (frame->domainVec[e] != 0)
                value += prev->sfbNrgPrev[history];
            else if (b > 0)
                value += frame->iEnvelope[index + b - 1];
            value = std::clamp(value, -32768, 32767);
            frame->iEnvelope[index + b] = static_cast<std::int16_t>(value);
            if (res == 1 || b < offset) {
                prev->sfbNrgPrev[b] = static_cast<std::int16_t>(value);
            } else {
                prev->sfbNrgPrev[history] = static_cast<std::int16_t>(value);
                if (history + 1 < kMaxHighBands)
                    prev->sfbNrgPrev[history + 1] = static_cast<std::int16_t>(value);
            }
        }
        index += bands;
    }
}

/// false when a value is out of range; the history is clamped in any case.
bool checkRange(const SbrHeaderData* header, const SbrFrameData* frame, SbrPrevFrameData* prev)
{
    const int limit = envelopeLimit(frame->ampResolutionFrame);
    bool ok = true;
    for (int i = 0; i < frame->nScaleFactors; ++i)
        ok = ok && frame->iEnvelope[i] >= 0 && frame->iEnvelope[i] <= limit;
    for (int b = 0; b < header->numSfb[1]; ++b)
        prev->sfbNrgPrev[b] = static_cast<std::int16_t>(std::clamp<int>(prev->sfbNrgPrev[b], 0, limit));
    return ok;
}

/// Stretches the first envelope back to where the previous frame ended, after bad frames.
void adjustFirstEnvelope(const SbrHeaderData* header, SbrFrameData* frame, const SbrPrevFrameData* prev)
{
    SbrFrameInfo& info = frame->frameInfo;
    const int a = info.borders[1];
    const int b = info.borders[0];
    const int p = prev->stopPos - header->numberTimeSlots;
    if (a - p <= 0 || p < 0 || p == b)
        return;
    info.borders[0] = p;
    info.bordersNoise[0] = p;
    if (frame->coupling == 2 || frame->domainVec[0] != 0)
        return;
    // round(log2((a - b) / (a - p)) x resolution), the logarithms in Q25.
    const std::int32_t octaves =
        (KsvTools_FixLog2Int(a - b) - KsvTools_FixLog2Int(a - p)) * (frame->ampResolutionFrame == 1 ? 1 : 2);
    const int add = octaves >= 0 ? (octaves + (1 << 24)) >> 25 : -((-octaves + (1 << 24)) >> 25);
    const int bands = header->numSfb[info.freqRes[0]];
    for (int i = 0; i < bands; ++i)
        frame->iEnvelope[i] = static_cast<std::int16_t>(frame->iEnvelope[i] + add);
}

void decodeChannel(SbrHeaderData* header, SbrFrameData* frame, SbrPrevFrameData* prev, const SbrPrevFrameData* other)
{
    if (!header->prevFrameError && header->frameError) {
        concealFrame(header, frame, prev);
        deltaDecode(header, frame, prev);
        return;
    }
    if (!header->prevFrameError && !header->frameError &&
        frame->frameInfo.borders[0] != prev->stopPos - header->numberTimeSlots)
        header->frameError = true;
    if (header->frameError) {
        concealFrame(header, frame, prev);
        deltaDecode(header, frame, prev);
        return;
    }
    if (header->prevFrameError)
        adjustFirstEnvelope(header, frame, prev);
    if (frame->coupling != prev->couplingPrev) {
        for (int b = 0; b < header->numSfb[1]; ++b) {
            if (prev->couplingPrev == 2 && other != nullptr)
                prev->sfbNrgPrev[b] = other->sfbNrgPrev[b];
            else if (frame->coupling == 1 && other != nullptr)
                prev->sfbNrgPrev[b] = static_cast<std::int16_t>((prev->sfbNrgPrev[b] + other->sfbNrgPrev[b]) >> 1);
            else if (frame->coupling == 2)
                prev->sfbNrgPrev[b] = 12;
        }
    }
    std::int16_t saved[kMaxHighBands];
    std::memcpy(saved, prev->sfbNrgPrev, sizeof(saved));
    deltaDecode(header, frame, prev);
    if (!checkRange(header, frame, prev)) {
        header->frameError = true;
        std::memcpy(prev->sfbNrgPrev, saved, sizeof(saved));
        concealFrame(header, frame, prev);
        deltaDecode(header, frame, prev);
    }
}

void decodeNoise(const SbrHeaderData* header, SbrFrameData* frame, SbrPrevFrameData* prev)
{
    const int q = header->numNoiseBands;
    for (int e = 0; e < frame->frameInfo.nNoiseEnvelopes; ++e) {
        std::int16_t* values = frame->noiseLevel + e * q;
        const std::int16_t* reference = e == 0 ? prev->prevNoiseLevel : frame->noiseLevel;
        for (int b = 0; b < q; ++b) {
            int value = values[b];
            if (frame->domainVecNoise[e] != 0)
                value += reference[b];
            else if (b > 0)
                value += values[b - 1];
            values[b] = static_cast<std::int16_t>(std::clamp(value, -1000, 1000));
        }
    }
    const int count = q * frame->frameInfo.nNoiseEnvelopes;
    for (int i = 0; i < count; ++i)
        frame->noiseLevel[i] = static_cast<std::int16_t>(std::clamp<int>(frame->noiseLevel[i], 0, kNoiseMax));
    std::memcpy(prev->prevNoiseLevel, frame->noiseLevel + (frame->frameInfo.nNoiseEnvelopes - 1) * q,
                sizeof(std::int16_t) * q);
}

/// 2^(value / resolution) for resolution 1 or 2, as a level.
SbrLevel powerOfTwo(int value, int resolution)
{
    if (resolution == 1)
        return SbrLevel{0x40000000, value + 1};
    const int whole = value >> 1; // rounded down, also for negative values
    return (value & 1) != 0 ? SbrLevel{0x5A82799A, whole + 1} : SbrLevel{0x40000000, whole + 1};
}

void dequantise(const SbrHeaderData* header, SbrFrameData* frame)
{
    // Envelope energies 64 x 2^(e / a), noise-floor ratios 2^(6 - q).
    const int a = frame->ampResolutionFrame == 1 ? 1 : 2;
    for (int i = 0; i < frame->nScaleFactors; ++i)
        frame->envelope[i] = powerOfTwo(frame->iEnvelope[i] + 6 * a, a);
    const int count = header->numNoiseBands * frame->frameInfo.nNoiseEnvelopes;
    for (int i = 0; i < count; ++i)
        frame->noise[i] = powerOfTwo(kNoiseFloorOffset - frame->noiseLevel[i], 1);
}

/// Level (channel 0) and balance (channel 1) into left and right: common / (1 + 2^pan) and
/// common / (1 + 2^-pan).
void uncouple(const SbrHeaderData* header, SbrFrameData* level, SbrFrameData* balance)
{
    const int a = level->ampResolutionFrame == 1 ? 1 : 2;
    for (int i = 0; i < level->nScaleFactors; ++i) {
        const SbrLevel common = powerOfTwo(level->iEnvelope[i] + 7 * a, a);
        const int pan = kPanOffset * a - balance->iEnvelope[i];
        level->envelope[i] = SbrLevel_Divide(common, SbrLevel_Add(kSbrLevelOne, powerOfTwo(pan, a)));
        balance->envelope[i] = SbrLevel_Divide(common, SbrLevel_Add(kSbrLevelOne, powerOfTwo(-pan, a)));
    }
    const int count = header->numNoiseBands * level->frameInfo.nNoiseEnvelopes;
    for (int i = 0; i < count; ++i) {
        const SbrLevel common = powerOfTwo(kNoiseFloorOffset - level->noiseLevel[i] + 1, 1);
        const int pan = kPanOffset - balance->noiseLevel[i];
        level->noise[i] = SbrLevel_Divide(common, SbrLevel_Add(kSbrLevelOne, powerOfTwo(pan, 1)));
        balance->noise[i] = SbrLevel_Divide(common, SbrLevel_Add(kSbrLevelOne, powerOfTwo(-pan, 1)));
    }
}

} // namespace

void SbrEnv_DecodeElement(SbrHeaderData* header, SbrFrameData* frame0, SbrPrevFrameData* prev0, SbrFrameData* frame1,
                          SbrPrevFrameData* prev1)
{
    const SbrPrevFrameData saved0 = *prev0;
    decodeChannel(header, frame0, prev0, prev1);
    decodeNoise(header, frame0, prev0);
    if (frame1 != nullptr) {
        const bool errorBefore = header->frameError;
        decodeChannel(header, frame1, prev1, &saved0);
        decodeNoise(header, frame1, prev1);
        if (header->frameError && !errorBefore) {
            // Both channels conceal together: channel 0 again, envelope and noise.
            *prev0 = saved0;
            decodeChannel(header, frame0, prev0, prev1);
            decodeNoise(header, frame0, prev0);
        }
    }
    if (frame1 != nullptr && frame0->coupling == 1 && frame1->coupling == 2) {
        uncouple(header, frame0, frame1);
    } else {
        dequantise(header, frame0);
        if (frame1 != nullptr)
            dequantise(header, frame1);
    }
}

} // namespace codec::sbr
