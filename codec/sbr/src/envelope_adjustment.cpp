// SBR envelope adjustment: energy estimation, gains, noise and sinusoid levels, limiter and boost,
// gain smoothing and the assembly of the high band (ISO/IEC 14496-3, 4.6.18.7), and the limiter band
// table (4.6.18.3.2.3).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sbr_internal.h"
#include "sbr_tables.h"

namespace codec::sbr {
namespace {

constexpr float kEpsilon = 1e-12f;
constexpr float kMaxGain = 1e10f;
constexpr float kMaxBoost = 2.51188643f; // 1.584893192 squared: the boost limit in the energy domain
// Limiter gains 0.70795, 1.0, 1.41254 and 10^10, squared (ISO/IEC 14496-3, Table 4.176).
constexpr float kLimiterGain[4] = {0.50118723f, 1.0f, 1.99526231f, 1e10f};
// ISO/IEC 14496-3, 4.6.18.7.6: smoothing window, newest slot first.
constexpr float kSmooth[5] = {0.33333333333333f, 0.30150283239582f, 0.21816949906249f, 0.11516383427084f,
                              0.03183050093751f};
constexpr float kLimiterBandsPerOctave[4] = {0.0f, 1.2f, 2.0f, 3.0f};

bool isPatchBorder(int band, const int* borders, int count)
{
    for (int i = 0; i <= count; ++i) {
        if (borders[i] == band)
            return true;
    }
    return false;
}

/// Real-valued mode: gains of neighbouring bands that alias into each other are drawn towards their
/// common mean, keeping the group's energy (ISO/IEC 14496-3, 4.6.18.7.5).
void reduceAliasing(const float* deg, int kx, int m, const float* eCurr, const bool* hasSine, float* gain)
{
    const auto degreeAt = [&](int k) { return k < kQmfBands ? deg[k] : 0.0f; };
    const auto closeGroup = [&](int start, int end) {
        if (end - start < 2)
            return;
        float sumCurr = 0.0f, sumGain = 0.0f;
        for (int j = start; j < end; ++j) {
            sumCurr += eCurr[j];
            sumGain += eCurr[j] * gain[j];
        }
        const float average = sumGain / (sumCurr + kEpsilon);
        float sumNew = 0.0f;
        for (int j = start; j < end; ++j) {
            const int k = j + kx;
            const float a = j == m - 1 ? degreeAt(k) : std::max(degreeAt(k), degreeAt(k + 1));
            gain[j] = (1.0f - a) * gain[j] + a * average;
            sumNew += eCurr[j] * gain[j];
        }
        const float keep = (sumGain + kEpsilon) / (sumNew + kEpsilon);
        for (int j = start; j < end; ++j)
            gain[j] *= keep;
    };
    int start = -1;
    for (int j = 0; j < m; ++j) {
        const bool qualifies = degreeAt(j + kx + 1) > 0.0f && !hasSine[j];
        if (qualifies) {
            if (start < 0) {
                start = j;
            } else if (j - start == 4) {
                closeGroup(start, j);
                start = j;
            }
        } else if (start >= 0) {
            closeGroup(start, hasSine[j] ? j : j + 1);
            start = -1;
        }
    }
    if (start >= 0)
        closeGroup(start, m);
}

/// Real-valued mode: gains, noise and sinusoids of one envelope, without smoothing; a sinusoid in phase
/// 1 or 3 leaks into the neighbouring bands instead (ISO/IEC 14496-3, 4.6.18.7.6).
void applyReal(SbrChannel* channel, SbrEnvCalc* state, int kx, int m, int first, int last, bool transient,
               const float* gain, const float* noiseLevel, const float* sineLevel)
{
    constexpr float kLeakage = 0.00815f;
    constexpr int kMaxLeakingSines = 16;
    for (int row = first; row < last; ++row) {
        float* x = channel->re[row + kHistorySlots];
        const int phase = state->phaseIndex;
        for (int j = 0; j < m; ++j) {
            const int noiseIndex = (state->noiseIndex + j + 1) & 511;
            float y = x[j + kx] * gain[j];
            if (sineLevel[j] != 0.0f) {
                if (phase == 0)
                    y += sineLevel[j];
                else if (phase == 2)
                    y -= sineLevel[j];
            } else if (!transient) {
                y += noiseLevel[j] * kSbrNoiseTable[noiseIndex][0];
            }
            x[j + kx] = y;
        }
        if ((phase & 1) != 0) {
            const auto sine = [&](int k) { return k >= kx && k < kx + m ? sineLevel[k - kx] : 0.0f; };
            const int top = kx + m < 63 ? kx + m : kx + m - 1;
            int sines = 0;
            for (int k = kx - 1; k <= top && k < kQmfBands; ++k) {
                if (sine(k) != 0.0f && ++sines > kMaxLeakingSines)
                    break;
                const float sign = (((k + (phase == 1 ? 1 : 0)) & 1) != 0) ? -1.0f : 1.0f;
                x[k] += sign * kLeakage * (sine(k - 1) - sine(k + 1));
            }
        }
        state->noiseIndex = (state->noiseIndex + m) & 511;
        state->phaseIndex = (state->phaseIndex + 1) & 3;
    }
}

} // namespace

int SbrEnvCalc_ResetLimiterBands(SbrHeaderData* h, const SbrLppSettings* settings)
{
    const int kx = h->lowSubband;
    if (h->limiterBands == 0 || settings->numPatches == 0) {
        h->numLimiterBands = 1;
        h->limiterBandTable[0] = static_cast<std::uint8_t>(kx);
        h->limiterBandTable[1] = static_cast<std::uint8_t>(h->highSubband);
        return kSbrOk;
    }
    int borders[kMaxPatches + 2];
    borders[0] = kx;
    for (int p = 0; p < settings->numPatches; ++p)
        borders[p + 1] = borders[p] + settings->patches[p].numBands;
    int table[32 + kMaxPatches + 2];
    int count = h->numSfb[0];
    for (int i = 0; i <= count; ++i)
        table[i] = h->tableLo[i];
    for (int p = 1; p < settings->numPatches; ++p)
        table[++count] = borders[p];
    std::sort(table, table + count + 1);
    const float perOctave = kLimiterBandsPerOctave[h->limiterBands];
    int k = 1;
    while (k <= count) {
        const float octaves = std::log2(static_cast<float>(table[k]) / static_cast<float>(table[k - 1]));
        if (octaves * perOctave < 0.49f) {
            int remove;
            if (table[k] == table[k - 1]) {
                remove = k;
            } else if (isPatchBorder(table[k], borders, settings->numPatches)) {
                if (isPatchBorder(table[k - 1], borders, settings->numPatches)) {
                    ++k;
                    continue;
                }
                remove = k - 1;
            } else {
                remove = k;
            }
            for (int i = remove; i < count; ++i)
                table[i] = table[i + 1];
            --count;
        } else {
            ++k;
        }
    }
    count = std::min(count, kMaxLimiterBands);
    h->numLimiterBands = count;
    for (int i = 0; i <= count; ++i)
        h->limiterBandTable[i] = static_cast<std::uint8_t>(table[i]);
    return kSbrOk;
}

void SbrEnvCalc_Adjust(SbrChannel* channel, const SbrHeaderData* h, const SbrFrameData* frame)
{
    SbrEnvCalc& state = channel->envCalc;
    const SbrFrameInfo& info = frame->frameInfo;
    const int kx = h->lowSubband;
    const int usb = h->highSubband;
    const int m = usb - kx;
    if (m <= 0)
        return;
    // The sinusoid flags mapped to QMF bands: one at the middle of each flagged high-resolution band.
    std::uint8_t sineMapped[kQmfBands]{};
    for (int b = 0; b < h->numSfb[1]; ++b) {
        if (frame->addHarmonic[b] != 0) {
            const int middle = (h->tableHi[b] + h->tableHi[b + 1]) >> 1;
            sineMapped[middle - kx] = 1;
        }
    }
    std::uint8_t highBandOf[kQmfBands]{};
    for (int b = 0; b < h->numSfb[1]; ++b) {
        for (int k = h->tableHi[b]; k < h->tableHi[b + 1]; ++k)
            highBandOf[k - kx] = static_cast<std::uint8_t>(b);
    }
    std::uint8_t noiseBandOf[kQmfBands]{};
    for (int b = 0; b < h->numNoiseBands; ++b) {
        for (int k = h->noiseBandTable[b]; k < h->noiseBandTable[b + 1]; ++k)
            noiseBandOf[k - kx] = static_cast<std::uint8_t>(b);
    }
    const bool transientCarry = state.lastEnvelopeWasTransient;
    int envelopeOffset = 0;
    for (int e = 0; e < info.nEnvelopes; ++e) {
        const int res = info.freqRes[e];
        const std::uint8_t* bandTable = res == 1 ? h->tableHi : h->tableLo;
        const int numBands = h->numSfb[res];
        const int first = kTimeStep * info.borders[e];
        const int last = kTimeStep * info.borders[e + 1];
        const int noiseEnvelope = (info.nNoiseEnvelopes > 1 && info.borders[e] >= info.bordersNoise[1]) ? 1 : 0;
        const bool transient = e == info.tranEnv || (e == 0 && transientCarry);

        float eOrig[kQmfBands], eCurr[kQmfBands], qOrig[kQmfBands], sIndex[kQmfBands];
        bool sMapped[kQmfBands];
        // Energies and levels per QMF band of the envelope.
        for (int b = 0; b < numBands; ++b) {
            const int low = bandTable[b] - kx;
            const int high = bandTable[b + 1] - kx;
            bool anySine = false;
            for (int j = low; j < high; ++j) {
                // A sinusoid starts in the transient envelope or later, or continues from the last frame.
                const bool on =
                    sineMapped[j] != 0 && (info.tranEnv < 0 || e >= info.tranEnv || state.sinePrev[highBandOf[j]] != 0);
                sIndex[j] = on ? 1.0f : 0.0f;
                anySine = anySine || on;
            }
            double bandEnergy = 0.0;
            for (int j = low; j < high; ++j) {
                double sum = 0.0;
                for (int row = first; row < last; ++row) {
                    const float xr = channel->re[row + kHistorySlots][j + kx];
                    const float xi = channel->im[row + kHistorySlots][j + kx];
                    sum += static_cast<double>(xr) * xr + static_cast<double>(xi) * xi;
                }
                if (channel->lowPowerActive)
                    sum *= 2.0; // each real sample counts twice
                eCurr[j] = static_cast<float>(sum / (last - first));
                bandEnergy += sum;
            }
            if (h->interpolFreq == 0) {
                const float mean = static_cast<float>(bandEnergy / ((last - first) * (high - low)));
                for (int j = low; j < high; ++j)
                    eCurr[j] = mean;
            }
            for (int j = low; j < high; ++j) {
                eOrig[j] = frame->envelope[envelopeOffset + b];
                sMapped[j] = anySine;
                qOrig[j] = frame->noise[noiseEnvelope * h->numNoiseBands + noiseBandOf[j]];
            }
        }
        envelopeOffset += numBands;

        float gain[kQmfBands], noiseLevel[kQmfBands], sineLevel[kQmfBands];
        for (int j = 0; j < m; ++j) {
            const float q = qOrig[j];
            const float ratio = 1.0f / (1.0f + q);
            sineLevel[j] = eOrig[j] * sIndex[j] * ratio;
            noiseLevel[j] = transient ? 0.0f : eOrig[j] * q * ratio;
            if (!sMapped[j])
                gain[j] = transient ? eOrig[j] / (1.0f + eCurr[j]) : eOrig[j] / ((1.0f + eCurr[j]) * (1.0f + q));
            else
                gain[j] = eOrig[j] / (1.0f + eCurr[j]) * q * ratio;
        }
        // Limiter and boost per limiter band.
        for (int l = 0; l < h->numLimiterBands; ++l) {
            const int low = h->limiterBandTable[l] - kx;
            const int high = h->limiterBandTable[l + 1] - kx;
            float sumOrig = 0.0f, sumCurr = 0.0f;
            for (int j = low; j < high; ++j) {
                sumOrig += eOrig[j];
                sumCurr += eCurr[j];
            }
            float maxGain = (kEpsilon + sumOrig) / (kEpsilon + sumCurr) * kLimiterGain[h->limiterGains];
            maxGain = std::min(maxGain, kMaxGain);
            float sumAdjusted = 0.0f;
            for (int j = low; j < high; ++j) {
                if (gain[j] > maxGain) {
                    noiseLevel[j] = noiseLevel[j] * maxGain / gain[j];
                    gain[j] = maxGain;
                }
                sumAdjusted += eCurr[j] * gain[j] + sineLevel[j];
                if (sineLevel[j] == 0.0f && !transient)
                    sumAdjusted += noiseLevel[j];
            }
            const float boost = std::min((kEpsilon + sumOrig) / (kEpsilon + sumAdjusted), kMaxBoost);
            for (int j = low; j < high; ++j) {
                gain[j] *= boost;
                noiseLevel[j] *= boost;
                sineLevel[j] *= boost;
            }
        }
        if (channel->lowPowerActive)
            reduceAliasing(channel->degreeOfAliasing, kx, m, eCurr, sMapped, gain);
        for (int j = 0; j < m; ++j) {
            gain[j] = std::sqrt(gain[j]);
            noiseLevel[j] = std::sqrt(noiseLevel[j]);
            sineLevel[j] = std::sqrt(sineLevel[j]);
        }
        if (channel->lowPowerActive) {
            applyReal(channel, &state, kx, m, first, last, transient, gain, noiseLevel, sineLevel);
            continue;
        }
        // Smoothing and assembly, slot by slot.
        const bool smooth = h->smoothingMode == 0 && !transient;
        if (state.firstFrame) {
            for (int i = 0; i < 4; ++i) {
                std::memcpy(state.gainHistory[i], gain, sizeof(float) * m);
                std::memcpy(state.noiseHistory[i], noiseLevel, sizeof(float) * m);
            }
            state.firstFrame = false;
        }
        for (int row = first; row < last; ++row) {
            float* xr = channel->re[row + kHistorySlots] + kx;
            float* xi = channel->im[row + kHistorySlots] + kx;
            const float phiRe = state.phaseIndex == 0 ? 1.0f : state.phaseIndex == 2 ? -1.0f : 0.0f;
            const float phiIm = state.phaseIndex == 1 ? 1.0f : state.phaseIndex == 3 ? -1.0f : 0.0f;
            float g[kQmfBands], q[kQmfBands];
            if (smooth) {
                // gainHistory[ring] is the oldest of the last four slots, gainHistory[ring + 3] the newest.
                const int r = state.historyRing;
                const float* g0 = state.gainHistory[r & 3];
                const float* g1 = state.gainHistory[(r + 1) & 3];
                const float* g2 = state.gainHistory[(r + 2) & 3];
                const float* g3 = state.gainHistory[(r + 3) & 3];
                const float* q0 = state.noiseHistory[r & 3];
                const float* q1 = state.noiseHistory[(r + 1) & 3];
                const float* q2 = state.noiseHistory[(r + 2) & 3];
                const float* q3 = state.noiseHistory[(r + 3) & 3];
                for (int j = 0; j < m; ++j) {
                    g[j] = kSmooth[0] * gain[j] + kSmooth[1] * g3[j] + kSmooth[2] * g2[j] + kSmooth[3] * g1[j] +
                           kSmooth[4] * g0[j];
                    q[j] = kSmooth[0] * noiseLevel[j] + kSmooth[1] * q3[j] + kSmooth[2] * q2[j] + kSmooth[3] * q1[j] +
                           kSmooth[4] * q0[j];
                }
            } else {
                std::memcpy(g, gain, sizeof(float) * m);
                std::memcpy(q, noiseLevel, sizeof(float) * m);
            }
            for (int j = 0; j < m; ++j) {
                float yr = xr[j] * g[j];
                float yi = xi[j] * g[j];
                if (sineLevel[j] != 0.0f) {
                    const float sign = ((j + kx) & 1) != 0 ? -1.0f : 1.0f;
                    yr += sineLevel[j] * phiRe;
                    yi += sign * sineLevel[j] * phiIm;
                } else if (!transient) {
                    const int noiseIndex = (state.noiseIndex + j + 1) & 511;
                    yr += q[j] * kSbrNoiseTable[noiseIndex][0];
                    yi += q[j] * kSbrNoiseTable[noiseIndex][1];
                }
                xr[j] = yr;
                xi[j] = yi;
            }
            state.noiseIndex = (state.noiseIndex + m) & 511;
            state.phaseIndex = (state.phaseIndex + 1) & 3;
            // The oldest entry becomes the newest.
            std::memcpy(state.gainHistory[state.historyRing], gain, sizeof(float) * m);
            std::memcpy(state.noiseHistory[state.historyRing], noiseLevel, sizeof(float) * m);
            state.historyRing = (state.historyRing + 1) & 3;
        }
    }
    state.lastEnvelopeWasTransient = info.tranEnv == info.nEnvelopes;
    for (int b = 0; b < h->numSfb[1]; ++b)
        state.sinePrev[b] = frame->addHarmonic[b];
}

} // namespace codec::sbr
