// SBR HF generation: patch construction, chirp factors and the second-order linear prediction of each
// low band by the covariance method (ISO/IEC 14496-3, 4.6.18.6).

#include <algorithm>
#include <cmath>
#include <complex>

#include "sbr_internal.h"

namespace codec::sbr {
namespace {

using Complex = std::complex<double>;

constexpr int kMaxPatchPasses = 64;

/// Target chirp factor by inverse-filtering mode and the previous one (ISO/IEC 14496-3, Table 4.158).
float targetChirp(int mode, int previous)
{
    switch (mode) {
    case 0:
        return previous == 1 ? 0.6f : 0.0f;
    case 1:
        return previous == 0 ? 0.6f : 0.75f;
    case 2:
        return 0.9f;
    default:
        return 0.98f;
    }
}

struct Predictor {
    Complex alpha0;
    Complex alpha1;
};

/// alpha0 and alpha1 of one band from x[-2..length-1] (ISO/IEC 14496-3, 4.6.18.6.2).
Predictor predict(const float (*re)[kQmfBands], const float (*im)[kQmfBands], int band, int length)
{
    // Rows are offset by the two history slots: x[n] is row n + 2.
    Complex phi01 = 0, phi02 = 0, phi12 = 0;
    double phi11 = 0, phi22 = 0;
    for (int n = 0; n < length; ++n) {
        const Complex x0(re[n + 2][band], im[n + 2][band]);
        const Complex x1(re[n + 1][band], im[n + 1][band]);
        const Complex x2(re[n][band], im[n][band]);
        phi01 += x0 * std::conj(x1);
        phi02 += x0 * std::conj(x2);
        phi12 += x1 * std::conj(x2);
        phi11 += std::norm(x1);
        phi22 += std::norm(x2);
    }
    Predictor p{};
    const double det = phi11 * phi22 - std::norm(phi12) / (1.0 + 1e-6);
    if (det != 0.0)
        p.alpha1 = (phi01 * phi12 - phi02 * phi11) / det;
    if (phi11 != 0.0)
        p.alpha0 = -(phi01 + p.alpha1 * std::conj(phi12)) / phi11;
    if (std::abs(p.alpha0) >= 4.0 || std::abs(p.alpha1) >= 4.0)
        p = Predictor{};
    return p;
}

struct RealPredictor {
    double alpha0 = 0;
    double alpha1 = 0;
    double reflection = 0; ///< -phi01 / phi11, within -1..1
};

/// The real-valued predictor and first reflection coefficient of one band.
RealPredictor predictReal(const float (*re)[kQmfBands], int band, int length)
{
    double phi01 = 0, phi02 = 0, phi12 = 0, phi11 = 0, phi22 = 0;
    for (int n = 0; n < length; ++n) {
        const double x0 = re[n + 2][band], x1 = re[n + 1][band], x2 = re[n][band];
        phi01 += x0 * x1;
        phi02 += x0 * x2;
        phi12 += x1 * x2;
        phi11 += x1 * x1;
        phi22 += x2 * x2;
    }
    RealPredictor p;
    const double det = phi11 * phi22 - phi12 * phi12 / (1.0 + 1e-6);
    if (det != 0.0)
        p.alpha1 = (phi01 * phi12 - phi02 * phi11) / det;
    if (phi11 != 0.0) {
        p.alpha0 = -(phi01 + p.alpha1 * phi12) / phi11;
        p.reflection = std::clamp(-phi01 / phi11, -1.0, 1.0);
    }
    if (std::abs(p.alpha0) >= 4.0 || std::abs(p.alpha1) >= 4.0) {
        p.alpha0 = 0;
        p.alpha1 = 0;
    }
    return p;
}

/// Real-valued HF generation with the degree of aliasing of every band (ISO/IEC 14496-3, 4.6.18.6.5).
void generateReal(SbrChannel* channel, const SbrLppSettings* settings, const SbrHeaderData* header, const float* bw,
                  int start, int stop, int length)
{
    float(*re)[kQmfBands] = channel->re;
    float* deg = channel->degreeOfAliasing;
    std::fill(deg, deg + kQmfBands, 0.0f);
    const int kx = header->lowSubband;
    int lpcStart = kx;
    for (int p = 0; p < settings->numPatches; ++p)
        lpcStart = std::min(lpcStart, settings->patches[p].sourceStart);
    RealPredictor predictors[32];
    double reflection[32]{};
    for (int k = std::max(1, lpcStart - 2); k < kx; ++k) {
        predictors[k] = predictReal(re, k, length);
        const double r = predictors[k].reflection;
        reflection[k] = r;
        if (k < 2)
            continue;
        const double r1 = reflection[k - 1], r2 = reflection[k - 2];
        const bool even = (k & 1) == 0;
        if ((even && r < 0) || (!even && r > 0)) {
            const bool previousSame = even ? r1 < 0 : r1 > 0;
            const bool beforeOpposite = even ? r2 > 0 : r2 < 0;
            if (previousSame) {
                deg[k] = 1.0f;
                if (beforeOpposite)
                    deg[k - 1] = static_cast<float>(1.0 - r1 * r1);
            } else if (beforeOpposite) {
                deg[k] = static_cast<float>(1.0 - r1 * r1);
            }
        }
    }
    int target = kx;
    for (int p = 0; p < settings->numPatches; ++p) {
        const SbrPatch& patch = settings->patches[p];
        for (int x = 0; x < patch.numBands; ++x, ++target) {
            const int source = patch.sourceStart + x;
            if (target >= header->highSubband)
                break;
            // The degree of aliasing travels with the band, except into the first band of a patch.
            if (target != patch.targetStart)
                deg[target] = deg[source];
            int noiseBand = 0;
            while (noiseBand + 1 < header->numNoiseBands && target >= header->noiseBandTable[noiseBand + 1])
                ++noiseBand;
            const float chirp = bw[noiseBand];
            const float a0 = chirp > 0.0f ? static_cast<float>(predictors[source].alpha0 * chirp) : 0.0f;
            const float a1 = chirp > 0.0f ? static_cast<float>(predictors[source].alpha1 * chirp * chirp) : 0.0f;
            for (int row = start; row < stop; ++row) {
                const int r = row + kHistorySlots;
                re[r][target] = re[r][source] + a0 * re[r - 1][source] + a1 * re[r - 2][source];
            }
        }
    }
}

} // namespace

int SbrLpp_Reset(SbrLppSettings* settings, const SbrHeaderData* header)
{
    settings->numPatches = 0;
    const int kx = header->lowSubband;
    const int highEnd = header->highSubband;
    if (kx >= highEnd)
        return kSbrOk;
    const int k0 = header->masterTable[0];
    if (k0 <= 4)
        return kSbrUnsupported;
    const int rate = header->sbrSampleRate;
    const int goalSb = rate == 44100 ? 46 : rate == 48000 ? 43 : (rate >= 16000 && rate <= 32000) ? 64 : -1;
    if (goalSb < 0)
        return kSbrUnsupported;
    const std::uint8_t* master = header->masterTable;
    const int numMaster = header->numMaster;
    int k = numMaster;
    if (goalSb < highEnd) {
        k = 0;
        for (int i = 0; i < numMaster && master[i] < goalSb; ++i)
            k = i + 1;
    }
    int msb = k0;
    int usb = kx;
    int count = 0;
    int sb = 0;
    for (int pass = 0;; ++pass) {
        if (pass >= kMaxPatchPasses)
            return kSbrUnsupported;
        int j = k + 1;
        int odd;
        do {
            --j;
            sb = master[j];
            odd = (sb - 2 + k0) % 2;
        } while (sb > k0 - 1 + msb - odd && j > 0);
        const int bands = std::max(sb - usb, 0);
        if (bands > 0) {
            if (count > kMaxPatches)
                return kSbrUnsupported;
            settings->patches[count] = SbrPatch{k0 - odd - bands, bands, usb};
            ++count;
            usb = sb;
            msb = sb;
        } else {
            msb = kx;
        }
        if (master[k] - sb < 3)
            k = numMaster;
        if (sb == highEnd)
            break;
    }
    if (count > 1 && settings->patches[count - 1].numBands < 3)
        --count;
    if (count > kMaxPatches)
        return kSbrUnsupported;
    for (int p = 0; p < count; ++p) {
        if (settings->patches[p].sourceStart < 1 ||
            settings->patches[p].sourceStart + settings->patches[p].numBands > kx)
            return kSbrUnsupported;
    }
    settings->numPatches = count;
    return kSbrOk;
}

void SbrLpp_Generate(SbrChannel* channel, const SbrLppSettings* settings, const SbrHeaderData* header,
                     const SbrFrameData* frame)
{
    const int slots = kTimeStep * header->numberTimeSlots;
    const int length = slots + kOverlapSlots;
    const int start = kTimeStep * frame->frameInfo.borders[0];
    const int stop = kTimeStep * frame->frameInfo.borders[frame->frameInfo.nEnvelopes];
    float(*re)[kQmfBands] = channel->re;
    float(*im)[kQmfBands] = channel->im;

    // Chirp factors per noise band (ISO/IEC 14496-3, 4.6.18.6.2).
    float bw[kMaxNoiseBands];
    for (int i = 0; i < header->numNoiseBands; ++i) {
        const float target = targetChirp(frame->invfMode[i], channel->prev.invfModePrev[i]);
        const float previous = channel->bwPrev[i];
        float value = target < previous ? 0.75f * target + 0.25f * previous : 0.90625f * target + 0.09375f * previous;
        if (value < 0.015625f)
            value = 0.0f;
        value = std::min(value, 0.99609375f);
        bw[i] = value;
        channel->bwPrev[i] = value;
    }

    for (int row = start; row < stop; ++row) {
        for (int k = header->lowSubband; k < kQmfBands; ++k) {
            re[row + kHistorySlots][k] = 0.0f;
            im[row + kHistorySlots][k] = 0.0f;
        }
    }
    if (channel->lowPowerActive) {
        generateReal(channel, settings, header, bw, start, stop, length);
        return;
    }
    // One predictor per source band, shared by the patches that use it.
    Predictor predictors[32];
    bool computed[32]{};
    int target = header->lowSubband;
    for (int p = 0; p < settings->numPatches; ++p) {
        const SbrPatch& patch = settings->patches[p];
        for (int x = 0; x < patch.numBands; ++x, ++target) {
            const int source = patch.sourceStart + x;
            if (target >= header->highSubband)
                break;
            int noiseBand = 0;
            while (noiseBand + 1 < header->numNoiseBands && target >= header->noiseBandTable[noiseBand + 1])
                ++noiseBand;
            const float chirp = bw[noiseBand];
            if (chirp > 0.0f && !computed[source]) {
                predictors[source] = predict(re, im, source, length);
                computed[source] = true;
            }
            const Predictor predictor = chirp > 0.0f ? predictors[source] : Predictor{};
            const Complex a0 = predictor.alpha0 * static_cast<double>(chirp);
            const Complex a1 = predictor.alpha1 * static_cast<double>(chirp * chirp);
            const float a0r = static_cast<float>(a0.real()), a0i = static_cast<float>(a0.imag());
            const float a1r = static_cast<float>(a1.real()), a1i = static_cast<float>(a1.imag());
            for (int row = start; row < stop; ++row) {
                const int r = row + kHistorySlots;
                const float xr = re[r][source], xi = im[r][source];
                const float x1r = re[r - 1][source], x1i = im[r - 1][source];
                const float x2r = re[r - 2][source], x2i = im[r - 2][source];
                re[r][target] = xr + a0r * x1r - a0i * x1i + a1r * x2r - a1i * x2i;
                im[r][target] = xi + a0r * x1i + a0i * x1r + a1r * x2i + a1i * x2r;
            }
        }
    }
}

} // namespace codec::sbr
