// Parametric stereo (ISO/IEC 14496-3, 8.6.4, baseline: 10 or 20 stereo bands, 34 mapped to 20, IPD/OPD
// skipped): the ps_data parser, the parameter decoding, the hybrid filter bank, the decorrelator with its
// transient detector, and the mixing of the mono signal and its decorrelated copy into two channels.

#include "ps_decoder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <iterator>
#include <new>
#include <numbers>

#include "ps_tables.h"
#include "sbr_huffman_tables.h"

namespace codec::sbr {
namespace {

std::uint32_t bits(KsvBitReader* reader, int n)
{
    return KsvTools_BitReaderReadBits(reader, static_cast<std::uint32_t>(n));
}

void setUpBand(AllpassBand* band, float centre, float slope)
{
    band->phiFract = std::polar(1.0f, -std::numbers::pi_v<float> * kPsQPhi * centre);
    for (int m = 0; m < 3; ++m) {
        band->q[m] = std::polar(1.0f, -std::numbers::pi_v<float> * kPsAllpassQ[m] * centre);
        band->a[m] = kPsAllpassA[m] * slope;
    }
}

void resetState(PsDecoder* ps)
{
    for (auto& band : ps->hybridHistory)
        std::fill(std::begin(band), std::end(band), Complex{});
    for (int g = 0; g < kHybridSubbands; ++g) {
        ps->hybridBands[g] = AllpassBand{};
        // Subbands 4 and 5 are merged into 3 and 2; the others take the centre of their group.
        int group = 0;
        for (int i = 0; i < kHybridGroups; ++i) {
            if (kGroupSubband[i] == g)
                group = i;
        }
        setUpBand(&ps->hybridBands[g], kPsHybridCentre[group], 1.0f);
    }
    for (int k = 0; k < kAllpassBands; ++k) {
        ps->qmfBands[k] = AllpassBand{};
        const float slope = std::clamp(1.0f - 0.05f * static_cast<float>(k - 3), 0.0f, 1.0f);
        setUpBand(&ps->qmfBands[k], static_cast<float>(k) + 0.5f, k <= 3 ? 1.0f : slope);
    }
    for (auto& row : ps->longDelay)
        std::fill(std::begin(row), std::end(row), Complex{});
    std::fill(std::begin(ps->shortDelay), std::end(ps->shortDelay), Complex{});
    ps->longDelayPosition = 0;
    std::fill(std::begin(ps->peakDecay), std::end(ps->peakDecay), 0.0f);
    std::fill(std::begin(ps->smoothPeakDiff), std::end(ps->smoothPeakDiff), 0.0f);
    std::fill(std::begin(ps->smoothPower), std::end(ps->smoothPower), 0.0f);
}

/// 34 stereo bands to 20 (ISO/IEC 14496-3, 8.6.4.6.1).
void map34To20(std::int8_t* a)
{
    std::int8_t b[kParBands];
    b[0] = static_cast<std::int8_t>((2 * a[0] + a[1]) / 3);
    b[1] = static_cast<std::int8_t>((a[1] + 2 * a[2]) / 3);
    b[2] = static_cast<std::int8_t>((2 * a[3] + a[4]) / 3);
    b[3] = static_cast<std::int8_t>((a[4] + 2 * a[5]) / 3);
    b[4] = static_cast<std::int8_t>((a[6] + a[7]) / 2);
    b[5] = static_cast<std::int8_t>((a[8] + a[9]) / 2);
    b[6] = a[10];
    b[7] = a[11];
    b[8] = static_cast<std::int8_t>((a[12] + a[13]) / 2);
    b[9] = static_cast<std::int8_t>((a[14] + a[15]) / 2);
    b[10] = a[16];
    b[11] = a[17];
    b[12] = a[18];
    b[13] = a[19];
    b[14] = static_cast<std::int8_t>((a[20] + a[21]) / 2);
    b[15] = static_cast<std::int8_t>((a[22] + a[23]) / 2);
    b[16] = static_cast<std::int8_t>((a[24] + a[25]) / 2);
    b[17] = static_cast<std::int8_t>((a[26] + a[27]) / 2);
    b[18] = static_cast<std::int8_t>((a[28] + a[29] + a[30] + a[31]) / 4);
    b[19] = static_cast<std::int8_t>((a[32] + a[33]) / 2);
    std::memcpy(a, b, sizeof(b));
}

/// One envelope's indices in 20 bands from the parsed ones (count 10, 20 or 34).
void to20(const std::int8_t* in, int count, std::int8_t* out)
{
    std::int8_t work[kMaxParams]{};
    std::memcpy(work, in, static_cast<std::size_t>(count));
    if (count == 34) {
        map34To20(work);
    } else if (count == 10) {
        for (int b = kParBands - 1; b >= 0; --b)
            work[b] = work[b / 2];
    }
    std::memcpy(out, work, kParBands);
}

/// Delta decoding of one envelope against the reference (time) or along frequency.
void deltaDecode(std::int8_t* values, const std::int8_t* reference, bool timeDelta, int count, int low, int high)
{
    for (int b = 0; b < count; ++b) {
        int v = values[b];
        if (timeDelta)
            v += reference[b];
        else if (b > 0)
            v += values[b - 1];
        values[b] = static_cast<std::int8_t>(std::clamp(v, low, high));
    }
}

/// Mixing coefficients of one parameter pair (ISO/IEC 14496-3, 8.6.4.6.2, rotation mixing).
void mixing(const PsDecoder* ps, int iidIndex, int iccIndex, float* h11, float* h12, float* h21, float* h22)
{
    const float* grid = ps->fineIid ? kPsIidFineDb : kPsIidCoarseDb;
    const int centre = ps->fineIid ? 15 : 7;
    const int index = std::clamp(iidIndex, -centre, centre);
    const float iidDb = grid[index + centre];
    const float c1 = std::sqrt(2.0f / (1.0f + std::pow(10.0f, iidDb / 10.0f)));
    const float c2 = std::sqrt(2.0f / (1.0f + std::pow(10.0f, -iidDb / 10.0f)));
    const float alpha = 0.5f * std::acos(kPsIccRho[std::clamp(iccIndex, 0, 7)]);
    const float beta = alpha * (c1 - c2) / std::numbers::sqrt2_v<float>;
    *h11 = c2 * std::cos(beta + alpha);
    *h12 = c1 * std::cos(beta - alpha);
    *h21 = c2 * std::sin(beta + alpha);
    *h22 = c1 * std::sin(beta - alpha);
}

/// The 8-band hybrid filters G_q[n] = g8[n] exp(j 2 pi / 8 (q + 0.5)(n - 6)).
struct Hybrid8 {
    Complex g[8][kHybridTaps];
    Hybrid8()
    {
        for (int q = 0; q < 8; ++q) {
            for (int n = 0; n < kHybridTaps; ++n) {
                const double phase = 2.0 * std::numbers::pi / 8.0 * (q + 0.5) * (n - 6);
                g[q][n] = Complex(static_cast<float>(kPsHybridG8[n] * std::cos(phase)),
                                  static_cast<float>(kPsHybridG8[n] * std::sin(phase)));
            }
        }
    }
};

const Hybrid8 kHybrid8;

/// 12 hybrid subbands of one slot from the newest samples of QMF bands 0..2.
void hybridAnalysis(PsDecoder* ps, const Complex* input, Complex* out)
{
    for (int band = 0; band < 3; ++band) {
        Complex* x = ps->hybridHistory[band];
        std::memmove(x + 1, x, sizeof(Complex) * (kHybridTaps - 1));
        x[0] = input[band]; // x[n]: n slots ago
    }
    const Complex* x0 = ps->hybridHistory[0];
    for (int q = 0; q < 8; ++q) {
        Complex sum = 0;
        for (int n = 0; n < kHybridTaps; ++n)
            sum += kHybrid8.g[q][n] * x0[n];
        out[q] = sum;
    }
    for (int band = 1; band < 3; ++band) {
        const Complex* x = ps->hybridHistory[band];
        Complex low = 0, high = 0;
        for (int n = 0; n < kHybridTaps; ++n) {
            low += kPsHybridG2[n] * x[n];
            high += kPsHybridG2[n] * ((n - 6) % 2 == 0 ? 1.0f : -1.0f) * x[n];
        }
        out[8 + 2 * (band - 1)] = low;
        out[9 + 2 * (band - 1)] = high;
    }
    out[3] += out[4];
    out[2] += out[5];
    out[4] = 0;
    out[5] = 0;
}

Complex allpass(AllpassBand* band, Complex input, int toggle)
{
    Complex x = band->fract[toggle];
    band->fract[toggle] = input;
    x *= band->phiFract;
    for (int m = 0; m < 3; ++m) {
        Link& link = band->links[m];
        const Complex delayed = link.ring[link.position];
        const Complex out = band->q[m] * delayed - band->a[m] * x;
        link.ring[link.position] = x + band->a[m] * out;
        link.position = link.position + 1 == kLinkDelays[m] ? 0 : link.position + 1;
        x = out;
    }
    return x;
}

void transientGains(PsDecoder* ps, const float* power, float* gain)
{
    for (int b = 0; b < kParBands; ++b) {
        ps->peakDecay[b] = std::max(ps->peakDecay[b] * kPsPeakDecay, power[b]);
        ps->smoothPeakDiff[b] += kPsSmoothing * (ps->peakDecay[b] - power[b] - ps->smoothPeakDiff[b]);
        ps->smoothPower[b] = std::max(0.0f, ps->smoothPower[b] + kPsSmoothing * (power[b] - ps->smoothPower[b]));
        const float peak = kPsTransientImpact * ps->smoothPeakDiff[b];
        gain[b] = peak > ps->smoothPower[b] ? ps->smoothPower[b] / peak : 1.0f;
    }
}

} // namespace

int PsDecoder_Init(PsDecoder** slot, int coreFrameLength)
{
    if (coreFrameLength != 960 && coreFrameLength != 1024) {
        PsDecoder_Free(slot);
        return -1;
    }
    if (*slot == nullptr) {
        *slot = new (std::nothrow) PsDecoder;
        if (*slot == nullptr)
            return -1;
    }
    PsDecoder* ps = *slot;
    *ps = PsDecoder{};
    ps->numSlots = coreFrameLength == 960 ? 30 : 32;
    for (int g = 0; g < kGroups; ++g) {
        ps->h[0][g] = 1.0f;
        ps->h[1][g] = 1.0f;
    }
    resetState(ps);
    return 0;
}

void PsDecoder_Free(PsDecoder** slot)
{
    if (slot == nullptr)
        return;
    delete *slot;
    *slot = nullptr;
}

int Ps_Parse(PsDecoder* ps, KsvBitReader* reader, int bitsAvailable)
{
    if (ps == nullptr)
        return 0;
    const std::int32_t start = KsvTools_BitReaderGetValidBits(reader);
    if (bits(reader, 1) != 0) {
        ps->headerSeen = true;
        ps->enableIid = bits(reader, 1) != 0;
        if (ps->enableIid)
            ps->iidMode = static_cast<int>(bits(reader, 3));
        ps->enableIcc = bits(reader, 1) != 0;
        if (ps->enableIcc)
            ps->iccMode = static_cast<int>(bits(reader, 3));
        ps->enableExt = bits(reader, 1) != 0;
    }
    ps->frameClass = static_cast<int>(bits(reader, 1));
    const int index = static_cast<int>(bits(reader, 2));
    ps->numEnv = ps->frameClass == 0 ? kFixedEnvelopes[index] : index + 1;
    if (ps->frameClass == 1) {
        for (int e = 1; e <= ps->numEnv; ++e)
            ps->borders[e] = static_cast<int>(bits(reader, 5)) + 1;
    }
    const auto consumed = [&] { return static_cast<int>(start - KsvTools_BitReaderGetValidBits(reader)); };
    if (ps->iidMode > 5 || ps->iccMode > 5 || !ps->headerSeen) {
        ps->newData = false;
        while (bitsAvailable - consumed() >= 8)
            bits(reader, 8);
        return consumed();
    }
    const bool fine = ps->iidMode >= 3;
    const int numIid = kNumParams[ps->iidMode % 3];
    const int numIcc = kNumParams[ps->iccMode % 3];
    if (ps->enableIid) {
        for (int e = 0; e < ps->numEnv; ++e) {
            ps->iidDt[e] = static_cast<std::uint8_t>(bits(reader, 1));
            HuffmanTree tree =
                ps->iidDt[e] != 0 ? (fine ? kPsIidDtFine : kPsIidDtCoarse) : (fine ? kPsIidDfFine : kPsIidDfCoarse);
            for (int b = 0; b < numIid; ++b)
                ps->iid[e][b] = static_cast<std::int8_t>(SbrHuffman_Decode(tree, reader));
        }
    }
    if (ps->enableIcc) {
        for (int e = 0; e < ps->numEnv; ++e) {
            ps->iccDt[e] = static_cast<std::uint8_t>(bits(reader, 1));
            HuffmanTree tree = ps->iccDt[e] != 0 ? kPsIccDt : kPsIccDf;
            for (int b = 0; b < numIcc; ++b)
                ps->icc[e][b] = static_cast<std::int8_t>(SbrHuffman_Decode(tree, reader));
        }
    }
    if (ps->enableExt) {
        int size = static_cast<int>(bits(reader, 4));
        if (size == 15)
            size += static_cast<int>(bits(reader, 8));
        for (int i = 0; i < size; ++i)
            bits(reader, 8);
    }
    ps->newData = true;
    return consumed();
}

bool PsDecoder_HasNewData(const PsDecoder* ps)
{
    return ps->newData;
}

bool PsDecoder_WasActive(const PsDecoder* ps)
{
    return ps->active;
}

void PsDecoder_ClearAfterError(PsDecoder* ps)
{
    ps->newData = false;
    ps->headerSeen = false;
}

void PsDecoder_MarkRestart(PsDecoder* ps)
{
    ps->restart = true;
    ps->active = false;
}

void Ps_DecodeParameters(PsDecoder* ps, int slots)
{
    const bool fresh = ps->newData;
    ps->newData = false;
    ps->active = true;
    ps->fineIid = ps->iidMode >= 3;
    const int numIid = kNumParams[ps->iidMode % 3];
    const int numIcc = kNumParams[ps->iccMode % 3];
    const int iidLimit = ps->fineIid ? 15 : 7;
    int envelopes = fresh ? ps->numEnv : 0;
    for (int e = 0; e < envelopes; ++e) {
        if (ps->enableIid)
            deltaDecode(ps->iid[e], e == 0 ? ps->prevIid : ps->iid[e - 1], ps->iidDt[e] != 0, numIid, -iidLimit,
                        iidLimit);
        else
            std::memset(ps->iid[e], 0, sizeof(ps->iid[e]));
        if (ps->enableIcc)
            deltaDecode(ps->icc[e], e == 0 ? ps->prevIcc : ps->icc[e - 1], ps->iccDt[e] != 0, numIcc, 0, 7);
        else
            std::memset(ps->icc[e], 0, sizeof(ps->icc[e]));
    }
    if (envelopes == 0) {
        // No new parameters: the last ones hold over the frame.
        std::memcpy(ps->iid[0], ps->prevIid, sizeof(ps->prevIid));
        std::memcpy(ps->icc[0], ps->prevIcc, sizeof(ps->prevIcc));
        envelopes = 1;
        ps->envBorders[0] = 0;
        ps->envBorders[1] = slots;
    } else if (ps->frameClass == 0) {
        for (int e = 0; e <= envelopes; ++e)
            ps->envBorders[e] = e * slots / envelopes;
    } else {
        // Transmitted borders, made increasing and leaving a slot for every later envelope.
        ps->envBorders[0] = 0;
        const int count = envelopes;
        for (int e = 1; e <= count; ++e)
            ps->envBorders[e] = std::min(std::max(ps->borders[e], ps->envBorders[e - 1] + 1), slots - (count - e));
        if (ps->envBorders[count] < slots && count < kMaxPsEnvelopes) {
            // The last parameters hold to the end of the frame.
            std::memcpy(ps->iid[count], ps->iid[count - 1], kMaxParams);
            std::memcpy(ps->icc[count], ps->icc[count - 1], kMaxParams);
            ++envelopes;
        }
    }
    ps->envelopes = std::min(envelopes, kMaxPsEnvelopes);
    ps->envBorders[ps->envelopes] = slots;
    for (int e = 0; e < ps->envelopes; ++e) {
        const int source = std::min(e, kMaxPsEnvelopes - 1);
        to20(ps->iid[source], numIid, ps->iid20[e]);
        to20(ps->icc[source], numIcc, ps->icc20[e]);
    }
    const int last = std::min(fresh ? ps->numEnv : 1, kMaxPsEnvelopes) - 1;
    if (last >= 0) {
        std::memcpy(ps->prevIid, ps->iid[last], sizeof(ps->prevIid));
        std::memcpy(ps->prevIcc, ps->icc[last], sizeof(ps->prevIcc));
    }
}

void PsDecoder_ApplyFrame(PsDecoder* ps, SbrChannel* left, SbrChannel* right, int slots, int usb)
{
    float(*lRe)[kQmfBands] = left->re + kHistorySlots;
    float(*lIm)[kQmfBands] = left->im + kHistorySlots;
    float(*rRe)[kQmfBands] = right->re + kHistorySlots;
    float(*rIm)[kQmfBands] = right->im + kHistorySlots;
    if (ps->restart) {
        resetState(ps);
        right->synthesisBank = left->synthesisBank;
        // Fill the hybrid histories with the six look-ahead rows before slot 0.
        Complex scratch[kHybridSubbands];
        for (int row = 0; row < 6; ++row) {
            const Complex input[3] = {
                {lRe[row][0], lIm[row][0]}, {lRe[row][1], lIm[row][1]}, {lRe[row][2], lIm[row][2]}};
            hybridAnalysis(ps, input, scratch);
        }
        ps->restart = false;
    }
    if (usb > ps->prevUsb && ps->prevUsb != 0) {
        for (int k = ps->prevUsb; k < std::min(usb, kAllpassBands); ++k) {
            const AllpassBand fresh = [&] {
                AllpassBand b = ps->qmfBands[k];
                b.fract[0] = b.fract[1] = 0;
                for (Link& l : b.links)
                    std::fill(std::begin(l.ring), std::end(l.ring), Complex{});
                return b;
            }();
            ps->qmfBands[k] = fresh;
        }
        for (int k = std::max(ps->prevUsb, kDelay14Start); k < std::min(usb, kDelay1Start); ++k) {
            for (auto& row : ps->longDelay)
                row[k - kDelay14Start] = 0;
        }
        for (int k = std::max(ps->prevUsb, kDelay1Start); k < usb; ++k)
            ps->shortDelay[k - kDelay1Start] = 0;
    }
    ps->prevUsb = usb;

    float start[4][kGroups], step[4][kGroups];
    int envelope = -1;
    for (int j = 0; j < slots; ++j) {
        if (envelope + 1 < ps->envelopes && j == ps->envBorders[envelope + 1]) {
            ++envelope;
            const float length = static_cast<float>(ps->envBorders[envelope + 1] - ps->envBorders[envelope]);
            for (int g = 0; g < kGroups; ++g) {
                const int b = kGroupParBand[g];
                float target[4];
                mixing(ps, ps->iid20[envelope][b], ps->icc20[envelope][b], &target[0], &target[1], &target[2],
                       &target[3]);
                for (int i = 0; i < 4; ++i) {
                    start[i][g] = ps->h[i][g];
                    step[i][g] = (target[i] - start[i][g]) / length;
                    ps->h[i][g] = target[i];
                }
            }
        }
        for (int i = 0; i < 4; ++i) {
            for (int g = 0; g < kGroups; ++g)
                start[i][g] += step[i][g];
        }
        // Hybrid analysis of the row six slots ahead gives the subbands of slot j.
        Complex sub[kHybridSubbands];
        const Complex input[3] = {
            {lRe[j + 6][0], lIm[j + 6][0]}, {lRe[j + 6][1], lIm[j + 6][1]}, {lRe[j + 6][2], lIm[j + 6][2]}};
        hybridAnalysis(ps, input, sub);

        // Powers per parameter band and the transient gains.
        float power[kParBands]{};
        for (int g = 0; g < kHybridGroups; ++g)
            power[kGroupParBand[g]] += std::norm(sub[kGroupSubband[g]]);
        for (int g = kHybridGroups; g < kGroups; ++g) {
            for (int k = kGroupStart[g - kHybridGroups]; k < kGroupStart[g - kHybridGroups + 1]; ++k)
                power[kGroupParBand[g]] += lRe[j][k] * lRe[j][k] + lIm[j][k] * lIm[j][k];
        }
        float gain[kParBands];
        transientGains(ps, power, gain);
        const int toggle = j & 1;

        // Hybrid groups: decorrelate and mix.
        Complex leftSub[kHybridSubbands]{}, rightSub[kHybridSubbands]{};
        for (int g = 0; g < kHybridGroups; ++g) {
            const int s = kGroupSubband[g];
            const Complex d = allpass(&ps->hybridBands[s], sub[s], toggle) * gain[kGroupParBand[g]];
            leftSub[s] = start[0][g] * sub[s] + start[2][g] * d;
            rightSub[s] = start[1][g] * sub[s] + start[3][g] * d;
        }
        // QMF groups.
        for (int g = kHybridGroups; g < kGroups; ++g) {
            const float transient = gain[kGroupParBand[g]];
            for (int k = kGroupStart[g - kHybridGroups]; k < kGroupStart[g - kHybridGroups + 1]; ++k) {
                const Complex s(lRe[j][k], lIm[j][k]);
                Complex d;
                if (k < kAllpassBands) {
                    d = allpass(&ps->qmfBands[k], s, toggle);
                } else if (k < kDelay1Start) {
                    Complex& cell = ps->longDelay[ps->longDelayPosition][k - kDelay14Start];
                    d = cell;
                    cell = s;
                } else {
                    Complex& cell = ps->shortDelay[k - kDelay1Start];
                    d = cell;
                    cell = s;
                }
                d *= transient;
                const Complex l = start[0][g] * s + start[2][g] * d;
                const Complex r = start[1][g] * s + start[3][g] * d;
                lRe[j][k] = l.real();
                lIm[j][k] = l.imag();
                rRe[j][k] = r.real();
                rIm[j][k] = r.imag();
            }
        }
        ps->longDelayPosition = ps->longDelayPosition + 1 == kLongDelay ? 0 : ps->longDelayPosition + 1;
        // Hybrid synthesis: each of QMF bands 0..2 is the sum of its subbands.
        Complex l0 = 0, r0 = 0;
        for (int q = 0; q < 8; ++q) {
            l0 += leftSub[q];
            r0 += rightSub[q];
        }
        const Complex l1 = leftSub[8] + leftSub[9], r1 = rightSub[8] + rightSub[9];
        const Complex l2 = leftSub[10] + leftSub[11], r2 = rightSub[10] + rightSub[11];
        lRe[j][0] = l0.real();
        lIm[j][0] = l0.imag();
        rRe[j][0] = r0.real();
        rIm[j][0] = r0.imag();
        lRe[j][1] = l1.real();
        lIm[j][1] = l1.imag();
        rRe[j][1] = r1.real();
        rIm[j][1] = r1.imag();
        lRe[j][2] = l2.real();
        lIm[j][2] = l2.imag();
        rRe[j][2] = r2.real();
        rIm[j][2] = r2.imag();
    }
}

} // namespace codec::sbr
