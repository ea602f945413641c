#include "residual_decoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "ksv/fix_ops.h"
#include "spatial_decoder.h"
#include "surround/mps_decoder.h"

namespace {

constexpr int kSlotBands = 64;
constexpr int kMaxLines = kSlotBands * 32; ///< 64 bands of 32 lines: the spectrum of a 32-slot residual frame
constexpr int kMaxPoints = 32;             ///< lines per band of a long 32-slot frame
/// The segment's largest value after normalisation: keeps every sum of the transform inside 64 bits.
constexpr int kSegmentBits = 27;
/// Brings AAC units (a line's value in 16-bit PCM steps, at the residual's own sampling rate) to the scale of the
/// decoder's QMF analysis: a band's output is 16 sqrt(2) times its kernel sum (sqrt(2) in the rotations).
constexpr int kAacToQmfShift = 4;
/// Short windows carry an eighth of a long window's line values for the same signal.
constexpr int kShortGainShift = 3;

// ISO/IEC 23003-1 residual coding, MDCT-to-QMF conversion: spectral windows E (Q14), first half of the symmetric
// windows of long sequences and whole windows of eight short sequences, for residual frames of 16 and 32 slots.
constexpr std::int16_t kLongE16[16] = {271,   762,   1621,  2898,  4568,  6528,  8615,  10647,
                                       12460, 13937, 15027, 15744, 16147, 16327, 16380, 16385};
constexpr std::int16_t kLongE32[32] = {195,   364,   608,   939,   1368,  1901,  2540,  3282,  4118,  5037,  6019,
                                       7045,  8091,  9135,  10154, 11126, 12034, 12863, 13603, 14246, 14791, 15240,
                                       15597, 15871, 16071, 16209, 16298, 16349, 16374, 16383, 16385, 16384};
constexpr std::int16_t kShortE16[4] = {3689, 15979, 15979, 3689};
constexpr std::int16_t kShortE32[8] = {1141, 7567, 14531, 16364, 16364, 14531, 7567, 1141};

/// Slots per residual frame that have window pairs; only 16 and 32 have transforms of a power-of-two length.
constexpr int kPairedLengths[] = {15, 16, 18, 24, 30, 32};

/// Tables that follow from formulas, built once: the band kernels, the output windows and the band rotations.
struct Tables {
    // exp(j pi (j - P/2 + 1/2)(n - 3P/2) / P) for segment line j and output n, Q29, P = 2, 4, 8, 16, 32 at index
    // log2(P) - 1: the lines of a band and its half neighbours into 2P slots centred on the band's MDCT block.
    std::int32_t kernelRe[5][2 * kMaxPoints][2 * kMaxPoints];
    std::int32_t kernelIm[5][2 * kMaxPoints][2 * kMaxPoints];
    // Output window D, Q28: [L 16 or 32][sequence 0, 1, 3 -> 0, 1, 2][2L]; short windows [L][L/4].
    std::int32_t longD[2][3][64];
    std::int32_t shortD[2][8];
    // Band rotations with the magnitude sqrt(2), Q29: complex processing, then real-valued processing.
    std::int32_t rotation[2][kSlotBands][2];

    Tables()
    {
        const double pi = std::numbers::pi;
        for (int p = 0; p < 5; ++p) {
            const int points = 2 << p;
            for (int n = 0; n < 2 * points; ++n)
                for (int j = 0; j < 2 * points; ++j) {
                    const double angle = pi * (j - 0.5 * points + 0.5) * (n - 1.5 * points) / points;
                    kernelRe[p][n][j] = q(std::cos(angle), 29);
                    kernelIm[p][n][j] = q(std::sin(angle), 29);
                }
        }
        for (int l = 0; l < 2; ++l) {
            const int slots = l == 0 ? 16 : 32;
            const int n = 2 * slots;
            double start[64] = {};
            for (int i = 0; i < slots; ++i)
                start[i] = std::sin(pi * (i + 0.5) / n);
            for (int i = 0; i < 7 * slots / 16; ++i)
                start[slots + i] = 1.0;
            for (int m = slots / 8; m < slots / 4; ++m)
                start[slots + 7 * slots / 16 + m - slots / 8] = std::sin(pi * (m + 0.5) / (0.25 * slots));
            for (int i = 0; i < n; ++i) {
                longD[l][0][i] = q(q14(std::sin(pi * (i + 0.5) / n)), 28);
                longD[l][1][i] = q(q14(start[i]), 28);
                longD[l][2][i] = q(q14(start[n - 1 - i]), 28);
            }
            const int f = slots / 4;
            for (int i = 0; i < f; ++i)
                shortD[l][i] = q(q14(std::sin(pi * (i + 0.5) / f)), 28);
        }
        const double root2 = std::numbers::sqrt2;
        for (int k = 0; k < kSlotBands; ++k) {
            // Complex bank: exp(j pi (k - 1/2)) exp(-j (2k + 1) pi / 128); real-valued bank (whose real part the
            // real-valued analysis gives): -exp(-j (2k + 1) pi / 4) exp(-j (2k + 1) pi / 256).
            const double complexAngle = pi * (k - 0.5) - (2 * k + 1) * pi / 128;
            const double realAngle = pi - (2 * k + 1) * pi / 4 - (2 * k + 1) * pi / 256;
            rotation[0][k][0] = q(root2 / 2 * std::cos(complexAngle), 30);
            rotation[0][k][1] = q(root2 / 2 * std::sin(complexAngle), 30);
            rotation[1][k][0] = q(root2 / 2 * std::cos(realAngle), 30);
            rotation[1][k][1] = q(root2 / 2 * std::sin(realAngle), 30);
        }
    }
    static std::int32_t q(double x, int bits) { return static_cast<std::int32_t>(std::lround(x * (1 << bits))); }
    /// The output windows are Q14 values.
    static double q14(double x) { return std::round(x * 16384.0) / 16384.0; }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

constexpr std::int32_t kSamplingFrequencies[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                   22050, 16000, 12000, 11025, 8000,  7350};

int log2Points(int points)
{
    int p = 0;
    while ((2 << p) < points)
        ++p;
    return p;
}

int bitLength(std::uint64_t x)
{
    return static_cast<int>(std::bit_width(x));
}

std::int32_t shiftSat(std::int64_t x, int shift)
{
    if (shift <= 0)
        return KsvFix_Saturate32(-shift >= 63 ? (x < 0 ? -1 : 0) : x >> -shift);
    if (shift >= 32)
        return x > 0 ? INT32_MAX : (x < 0 ? INT32_MIN : 0);
    const std::int64_t limit = std::int64_t{1} << (62 - shift);
    if (x >= limit)
        return INT32_MAX;
    if (x <= -limit)
        return INT32_MIN;
    return KsvFix_Saturate32(x * (std::int64_t{1} << shift));
}

/// One band's conversion before its rotation: 2 x points complex outputs in slots of the MDCT block, and the block
/// exponent they carry.
struct BandOutput {
    std::int64_t re[2 * kMaxPoints];
    std::int64_t im[2 * kMaxPoints];
    int shift;
};

/// Band `band` of lines (points per band): the band's lines and half of each neighbour's, weighted by the spectral
/// window e (Q14, 2 points), through the band kernel and the output window d (Q28).
void convertBand(const std::int32_t* lines, int totalLines, int points, int band, const std::int16_t* e,
                 const std::int32_t* d, BandOutput* out)
{
    const int n = 2 * points;
    const int first = band * points - points / 2;
    std::int64_t w[2 * kMaxPoints];
    std::uint64_t peak = 0;
    for (int j = 0; j < n; ++j) {
        int i = first + j;
        std::int64_t sign = 1;
        if (i < 0) {
            i = -1 - i; // even about DC
        } else if (i >= totalLines) {
            i = 2 * totalLines - 1 - i; // odd about the top
            sign = -1;
        }
        w[j] = sign * ((e[j] * static_cast<std::int64_t>(lines[i])) >> 14);
        peak = std::max<std::uint64_t>(peak, static_cast<std::uint64_t>(w[j] < 0 ? -w[j] : w[j]));
    }
    const int norm = bitLength(peak) - kSegmentBits;
    for (int j = 0; j < n; ++j)
        w[j] = norm >= 0 ? w[j] >> norm : w[j] * (std::int64_t{1} << -norm);
    const Tables& t = tables();
    const int p = log2Points(points);
    const int centre = 3 * points / 2;
    for (int m = 0; m < n; ++m) {
        std::int64_t sr = 0;
        std::int64_t si = 0;
        for (int j = 0; j < n; ++j) {
            sr += w[j] * t.kernelRe[p][m][j];
            si += w[j] * t.kernelIm[p][m][j];
        }
        // exp(j pi band (m - centre)): the band's own modulation.
        const std::int64_t sign = (static_cast<std::int64_t>(band) * (m + centre)) % 2 == 0 ? 1 : -1;
        out->re[m] = sign * (((sr >> 29) * d[m]) >> 29);
        out->im[m] = sign * (((si >> 29) * d[m]) >> 29);
    }
    out->shift = norm + 1;
}

/// Adds (or assigns) output value i of a band, rotated, into one QMF slot value.
void store(const BandOutput& o, int i, const std::int32_t* rotation, int shift, bool assign, std::int32_t* re,
           std::int32_t* im)
{
    const std::int64_t x = (o.re[i] * rotation[0] - o.im[i] * rotation[1]) >> 29;
    const std::int64_t y = (o.re[i] * rotation[1] + o.im[i] * rotation[0]) >> 29;
    const std::int32_t vr = shiftSat(x, shift + o.shift);
    const std::int32_t vi = shiftSat(y, shift + o.shift);
    *re = assign ? vr : KsvFix_AddSat(*re, vr);
    *im = assign ? vi : KsvFix_AddSat(*im, vi);
}

} // namespace

std::int32_t MpsResidual_MdctToQmf(int qmfBands, int slots, const AacResidualStream& stream,
                                   std::int32_t (*re)[kMpsMaxQmfBands], std::int32_t (*im)[kMpsMaxQmfBands], int part,
                                   int fillBands, bool realValued, int downShift)
{
    if (qmfBands != kSlotBands)
        return kMpsResidualBands;
    if (stream.windowSequence < 0 || stream.windowSequence > 3)
        return kMpsResidualWindowSequence;
    if (std::find(std::begin(kPairedLengths), std::end(kPairedLengths), slots) == std::end(kPairedLengths))
        return kMpsResidualNoWindows;
    if (slots != 16 && slots != 32) {
        KsvTools_PrintFormatted("\nQMF length %d not supported\n", slots);
        return kMpsResidualTransformLength;
    }
    fillBands = std::clamp(fillBands, 0, kSlotBands);
    if (fillBands == 0)
        return kMpsOk;
    const Tables& t = tables();
    const std::int32_t(*rotation)[2] = t.rotation[realValued ? 1 : 0];
    const int l = slots == 16 ? 0 : 1;
    std::int32_t lines[kMaxLines] = {};
    BandOutput out;

    if (stream.windowSequence != 2) {
        std::memcpy(lines, stream.spectrum, sizeof(stream.spectrum));
        std::int16_t e[2 * kMaxPoints];
        const std::int16_t* first = l == 0 ? kLongE16 : kLongE32;
        for (int i = 0; i < slots; ++i)
            e[i] = e[2 * slots - 1 - i] = first[i];
        const int sequence = stream.windowSequence == 3 ? 2 : stream.windowSequence;
        const int shift = stream.windowExponent[0] - 30 + kAacToQmfShift - downShift;
        for (int k = 0; k < fillBands; ++k) {
            convertBand(lines, kSlotBands * slots, slots, k, e, t.longD[l][sequence], &out);
            for (int n = 0; n < slots; ++n)
                store(out, part == 1 ? slots + n : n, rotation[k], shift, part == 1, &re[n][k], &im[n][k]);
        }
        return kMpsOk;
    }

    // Eight short windows: each window's 128 lines, zero-padded to 8 slots x 64 bands, converted with transforms of
    // length slots / 4 and laid out 1/8 frame apart; each part takes its share of windows 3 and 4.
    const int points = slots / 8;
    const int f = 2 * points;
    if (part == 1)
        for (int n = 0; n < slots; ++n)
            for (int k = 0; k < fillBands; ++k)
                re[n][k] = im[n][k] = 0;
    const std::int16_t* e = l == 0 ? kShortE16 : kShortE32;
    for (int w = 0; w < 8; ++w) {
        int from = 0;
        int to = f;
        if (part == 0) {
            to = w < 3 ? f : (w == 3 ? 3 * f / 4 : (w == 4 ? f / 4 : 0));
        } else {
            from = w > 4 ? 0 : (w == 4 ? f / 4 : (w == 3 ? 3 * f / 4 : f));
        }
        if (from >= to)
            continue;
        std::memset(lines, 0, sizeof(std::int32_t) * static_cast<std::size_t>(kSlotBands * points));
        std::memcpy(lines, stream.spectrum + kAacResidualShortLines * w, sizeof(std::int32_t) * kAacResidualShortLines);
        const int base = 7 * slots / 16 + w * slots / 8 - (part == 1 ? slots : 0);
        const int shift = stream.windowExponent[w] - 30 + kAacToQmfShift + kShortGainShift - downShift;
        for (int k = 0; k < fillBands; ++k) {
            convertBand(lines, kSlotBands * points, points, k, e, t.shortD[l], &out);
            for (int n = from; n < to; ++n)
                store(out, n, rotation[k], shift, false, &re[base + n][k], &im[base + n][k]);
        }
    }
    return kMpsOk;
}

int MpsResidual_ReadIcs(MpsResidualState* state, MpsBitReader* reader)
{
    if (state->read == nullptr)
        return -1;
    return state->read(&reader->reader, state->samplingFrequencyIndex, &state->stream);
}

void MpsResidual_Setup(MpsResidualState* state, const MpsSetup& s)
{
    state->samplingFrequencyIndex = 3;
    for (int i = 0; i < 13; ++i)
        if (kSamplingFrequencies[i] == s.config.residualSamplingFrequency)
            state->samplingFrequencyIndex = i;
    state->counter = 0;
    state->slot = 0;
    for (auto& box : state->position)
        std::fill(std::begin(box), std::end(box), -1);
    std::memset(state->qmfRe, 0, sizeof(state->qmfRe));
    std::memset(state->qmfIm, 0, sizeof(state->qmfIm));
    std::memset(state->hybRe, 0, sizeof(state->hybRe));
    std::memset(state->hybIm, 0, sizeof(state->hybIm));
    // Real-valued processing keeps residuals in the complex QMF bands 0..7 only.
    for (auto& hybrid : state->hybrid)
        MpsHybrid_Reset(&hybrid, s.realMode ? kMpsLowBands : kMpsQmfBands, false);
}

namespace {

/// Unary code: the count of 0 bits before a 1, at most 7 (the seventh 0 ends the code).
int readUnary(MpsBitReader* r)
{
    int count = 0;
    while (count < 7 && MpsBits_Read(r, 1) == 0)
        ++count;
    return count;
}

bool eightShortSpansTwo(int slots)
{
    return slots == 18 || slots == 24 || slots == 30;
}

} // namespace

std::int32_t MpsFrame_ParseResidualData(MpsSpatialDecoder* d, MpsSpatialFrame* f)
{
    const MpsSetup& s = d->setup;
    const SpatialSpecificConfig& c = s.config;
    MpsResidualState* state = &d->residual;
    std::memset(f->iccDifference, 0, sizeof(f->iccDifference));
    state->counter = 0;
    for (auto& box : state->position)
        std::fill(std::begin(box), std::end(box), -1);
    if (!c.residualCoding)
        return kMpsOk;
    MpsBitReader r;
    MpsBits_Init(&r, f->residual, 8 * f->residualBytes);
    const int frames = std::min(s.residualFramesPerSpatialFrame, kMpsMaxResidualFrames);
    const int boxes = c.numOttBoxes + c.numTttBoxes;
    for (int box = 0; box < boxes && box < kMpsMaxBoxes; ++box) {
        const int bands = c.residualPresent[box] ? c.residualBands[box] : 0;
        if (bands <= 0)
            continue;
        if (box < c.numOttBoxes) {
            for (int set = 0; set < f->numParamSets; ++set) {
                if (MpsBits_Read(&r, 1) == 0)
                    continue;
                for (int b = 0; b < bands; ++b) {
                    const int difference = readUnary(&r);
                    // In real-valued processing the differences stop with the box's residual bands.
                    if (b < s.residualBands[box])
                        f->iccDifference[box][set][b] = static_cast<std::int8_t>(difference);
                }
            }
        }
        for (int frame = 0; frame < frames; ++frame) {
            state->position[box][frame] = MpsBits_Position(&r);
            const int sequence = MpsResidual_ReadIcs(state, &r);
            if (sequence < 0)
                return kMpsTruncated;
            if (sequence == 2 && eightShortSpansTwo(s.slotsPerResidualFrame) && MpsResidual_ReadIcs(state, &r) < 0)
                return kMpsTruncated;
        }
    }
    return MpsBits_Overrun(&r) ? kMpsTruncated : kMpsOk;
}

namespace {

/// Reads box's stream of residual frame `frame` again and converts one half of it.
std::int32_t convertFrame(MpsSpatialDecoder* d, int box, int frame, int part)
{
    MpsResidualState* state = &d->residual;
    const MpsSetup& s = d->setup;
    if (frame < 0 || frame >= kMpsMaxResidualFrames || state->position[box][frame] < 0)
        return kMpsResidualReadError;
    MpsBitReader r;
    MpsBits_Init(&r, d->frame.residual, 8 * d->frame.residualBytes);
    MpsBits_SeekTo(&r, state->position[box][frame]);
    if (MpsResidual_ReadIcs(state, &r) < 0)
        return kMpsResidualReadError;
    const int fill = std::max(s.paramBandBorders[std::clamp(s.residualBands[box], 0, kMpsMaxParamBands)] - 7, 3);
    return MpsResidual_MdctToQmf(kMpsQmfBands, s.slotsPerResidualFrame, state->stream, state->qmfRe[box],
                                 state->qmfIm[box], part, s.realMode ? std::min(fill, kMpsLowBands) : fill,
                                 s.realMode != 0, s.downmixGain.shift);
}

} // namespace

std::int32_t MpsResidual_DecodeFrame(MpsSpatialDecoder* d)
{
    MpsResidualState* state = &d->residual;
    const MpsSetup& s = d->setup;
    const int frames = s.residualFramesPerSpatialFrame;
    const int c = state->counter;
    for (int box = 0; box < kMpsMaxBoxes; ++box) {
        if (s.residualBands[box] <= 0)
            continue;
        if (c > 0) {
            const std::int32_t status = convertFrame(d, box, c - 1, 1);
            if (status != kMpsOk)
                return status;
        }
        if (c < frames) {
            const std::int32_t status = convertFrame(d, box, c, 0);
            if (status != kMpsOk)
                return status;
        }
    }
    state->slot += s.slotsPerResidualFrame;
    state->counter = c >= frames ? 0 : c + 1;
    return kMpsOk;
}

void MpsResidual_HybridAnalysis(MpsSpatialDecoder* d, int slot)
{
    MpsResidualState* state = &d->residual;
    const MpsSetup& s = d->setup;
    const int row = slot - std::max(0, (state->counter - 1) * s.slotsPerResidualFrame);
    if (row < 0 || row >= kMpsResidualRows)
        return;
    for (int box = 0; box < kMpsMaxBoxes; ++box)
        if (s.residualBands[box] > 0)
            MpsHybrid_AnalyseSlot(&state->hybrid[box], state->qmfRe[box][row], state->qmfIm[box][row], false,
                                  state->hybRe[box], state->hybIm[box]);
}
