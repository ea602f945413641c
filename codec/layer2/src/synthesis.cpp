// Requantisation and the polyphase synthesis filter bank of ISO/IEC 11172-3 (2.4.3.3.4, Annex A): a fast
// 32-point DCT gives the matrixing output of a slot in compact form; the window D[i] of Table B.3 is applied
// to the last 16 slots.
//
// Formats: subband samples are Q31 at 1/8 of the standard's value. The DCT works on them pre-scaled by 1/32
// and keeps that scale, so its output is the standard's matrixing output / 256, within +-2^29 (the standard's
// output is at most 64). The window is the standard's halved, Q31. The windowed sum of the full 64-bit
// products (at most 2^61, as the window's taps for one sample sum to less than 2.5) is the standard's sample
// x 2^53, so PCM = sum >> 38 with saturation.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "ksv/fix_ops.h"
#include "layer2_core.h"
#include "layer2_tables.h"

namespace {

constexpr int kDctPrescale = 5;
constexpr int kPcmShift = 38;
constexpr std::int64_t kPcmLimit = std::int64_t{1} << (kPcmShift + 15);
constexpr std::int32_t kMatrixingLimit = 1 << 29;

// 1 / (2 cos((2k + 1) pi / 2N)) in Q27 for the butterflies of Lee's DCT of sizes N = 32, 16, 8, 4, 2.
struct DctCoefficients {
    std::int32_t c32[16], c16[8], c8[4], c4[2], c2[1];
};

const DctCoefficients& dctCoefficients()
{
    static const DctCoefficients table = [] {
        DctCoefficients t{};
        auto fill = [](std::int32_t* out, int n) {
            for (int k = 0; k < n / 2; ++k)
                out[k] = static_cast<std::int32_t>(
                    std::lround(134217728.0 / (2.0 * std::cos((2 * k + 1) * std::numbers::pi / (2.0 * n)))));
        };
        fill(t.c32, 32);
        fill(t.c16, 16);
        fill(t.c8, 8);
        fill(t.c4, 4);
        fill(t.c2, 2);
        return t;
    }();
    return table;
}

// Products of the butterflies; they wrap only for input no encoder can produce (bounded at the output).
inline std::int32_t mulQ27(std::int32_t a, std::int32_t c)
{
    return KsvFix_Wrap32((static_cast<std::int64_t>(a) * c) >> 27);
}

template <int N>
[[gnu::always_inline]] inline void dct(const std::int32_t* in, std::int32_t* out,
                                       const std::int32_t* const* coefficients)
{
    if constexpr (N == 1) {
        out[0] = in[0];
    } else {
        constexpr int half = N / 2;
        std::int32_t even[half];
        std::int32_t odd[half];
        const std::int32_t* c = coefficients[0];
        for (int k = 0; k < half; ++k) {
            const std::int32_t a = in[k];
            const std::int32_t b = in[N - 1 - k];
            even[k] = KsvFix_AddWrap(a, b);
            odd[k] = mulQ27(KsvFix_SubWrap(a, b), c[k]);
        }
        std::int32_t evenOut[half];
        std::int32_t oddOut[half];
        dct<half>(even, evenOut, coefficients + 1);
        dct<half>(odd, oddOut, coefficients + 1);
        for (int m = 0; m < half; ++m) {
            out[2 * m] = evenOut[m];
            out[2 * m + 1] = m + 1 < half ? KsvFix_AddWrap(oddOut[m], oddOut[m + 1]) : oddOut[m];
        }
    }
}

// Window coefficients by output sample j and tap m: a[j][m] = D[64m + j] for V[j] of slot t - 2m,
// b[j][m] = D[64m + 32 + j] for V[32 + j] of slot t - 2m - 1; the standard's D halved, in Q31.
struct Window {
    std::int64_t a[32][8];
    std::int64_t b[32][8];
};

const Window& window()
{
    static const Window table = [] {
        Window t{};
        for (int j = 0; j < 32; ++j) {
            for (int m = 0; m < 8; ++m) {
                t.a[j][m] = std::int64_t{kLayer2SynthesisWindow65536[64 * m + j]} * 16384;
                t.b[j][m] = std::int64_t{kLayer2SynthesisWindow65536[64 * m + 32 + j]} * 16384;
            }
        }
        return t;
    }();
    return table;
}

// The standard's V[0..63] from the DCT output X: V[i] = X[16 + i] (i < 16), 0 (16), -X[48 - i] (17..48),
// -X[i - 48] (49..63).
void matrixing(const std::int32_t* x, std::int32_t* v)
{
    for (int i = 0; i < 16; ++i)
        v[i] = x[16 + i];
    v[16] = 0;
    for (int i = 17; i <= 48; ++i)
        v[i] = KsvFix_SubWrap(0, x[48 - i]);
    for (int i = 49; i < 64; ++i)
        v[i] = KsvFix_SubWrap(0, x[i - 48]);
}

inline std::int16_t toPcm(std::int64_t sum)
{
    if (sum >= kPcmLimit)
        return 32767;
    if (sum < -kPcmLimit)
        return -32768;
    return static_cast<std::int16_t>(sum >> kPcmShift);
}

} // namespace

void Layer2Synthesis_Dct32(const std::int32_t* in, std::int32_t* out)
{
    const DctCoefficients& c = dctCoefficients();
    const std::int32_t* const coefficients[5] = {c.c32, c.c16, c.c8, c.c4, c.c2};
    dct<32>(in, out, coefficients);
}

void Layer2Synthesis_Reset(Layer2Synthesis* synthesis)
{
    std::memset(synthesis->a, 0, sizeof synthesis->a);
    std::memset(synthesis->b, 0, sizeof synthesis->b);
    synthesis->index = 0;
}

namespace {

// Matrixing of one channel's slot into the rings at position p.
void matrixSlot(Layer2Synthesis* synthesis, int ch, const std::int32_t* subbands, int p)
{
    std::int32_t scaled[kLayer2Subbands];
    for (int k = 0; k < kLayer2Subbands; ++k)
        scaled[k] = subbands[k] >> kDctPrescale;
    std::int32_t x[kLayer2Subbands];
    Layer2Synthesis_Dct32(scaled, x);
    std::int32_t v[64];
    for (int k = 0; k < kLayer2Subbands; ++k)
        x[k] = std::clamp(x[k], -kMatrixingLimit, kMatrixingLimit);
    matrixing(x, v);
    for (int j = 0; j < 32; ++j) {
        synthesis->a[ch][j][p] = synthesis->a[ch][j][p + 16] = v[j];
        synthesis->b[ch][j][p] = synthesis->b[ch][j][p + 16] = v[32 + j];
    }
}

// out[j] = sum over m of D[64m + j] V_{t-2m}[j] + D[64m + 32 + j] V_{t-2m-1}[32 + j] (Annex A).
inline std::int64_t windowSum(const Window& w, const std::int64_t* a, const std::int64_t* b, int j)
{
    std::int64_t sum = 0;
#pragma GCC unroll 8
    for (int m = 0; m < 8; ++m)
        sum += w.a[j][m] * a[2 * m] + w.b[j][m] * b[2 * m + 1];
    return sum;
}

} // namespace

void Layer2Synthesis_Slot(Layer2Synthesis* synthesis, int channels,
                          const std::int32_t (*subbands)[kLayer2Slots][kLayer2Subbands], int slot, std::int16_t* out0,
                          std::int16_t* out1, int stride)
{
    synthesis->index = (synthesis->index + 15) & 15; // the newest slot moves one place back
    const int p = synthesis->index;
    for (int ch = 0; ch < channels; ++ch)
        matrixSlot(synthesis, ch, subbands[ch][slot], p);
    const Window& w = window();
    if (channels == 2) {
        for (int j = 0; j < 32; ++j) {
            std::int64_t sum0 = 0;
            std::int64_t sum1 = 0;
            const std::int64_t* a0 = &synthesis->a[0][j][p];
            const std::int64_t* b0 = &synthesis->b[0][j][p];
            const std::int64_t* a1 = &synthesis->a[1][j][p];
            const std::int64_t* b1 = &synthesis->b[1][j][p];
#pragma GCC unroll 8
            for (int m = 0; m < 8; ++m) {
                const std::int64_t wa = w.a[j][m];
                const std::int64_t wb = w.b[j][m];
                sum0 += wa * a0[2 * m] + wb * b0[2 * m + 1];
                sum1 += wa * a1[2 * m] + wb * b1[2 * m + 1];
            }
            out0[j * stride] = toPcm(sum0);
            out1[j * stride] = toPcm(sum1);
        }
        return;
    }
    for (int j = 0; j < 32; ++j)
        out0[j * stride] = toPcm(windowSum(w, &synthesis->a[0][j][p], &synthesis->b[0][j][p], j));
}

std::uint32_t Layer2Core_Synthesis(Layer2Core* core, std::int16_t* pcm, int decoded, int)
{
    static constexpr std::int32_t kRates[] = {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
    const Layer2Header& header = core->input->header;
    bool rateOk = false;
    for (std::int32_t rate : kRates)
        rateOk = rateOk || rate == header.sampleRate;
    if (!rateOk)
        return kLayer2UnsupportedRate;
    if (header.layer != 2)
        return kLayer2NotLayer2;
    const int channels = core->info.channels;

    if (decoded) {
        // sample = (s + D) C x scale factor of the part (2.4.3.3.4), in the halved formats of the tables.
        const Layer2FrameData& f = core->frame;
        for (int ch = 0; ch < channels; ++ch) {
            for (int sb = 0; sb < kLayer2Subbands; ++sb) {
                if (sb >= f.sblimit || f.allocation[ch][sb] == 0) {
                    for (int slot = 0; slot < kLayer2Slots; ++slot)
                        core->subband[ch][slot][sb] = 0;
                    continue;
                }
                const std::int32_t c = f.c[ch][sb];
                const std::int32_t d = f.d[ch][sb];
                for (int part = 0; part < 3; ++part) {
                    const std::int32_t scale = f.scaleFactor[ch][sb][part];
                    for (int slot = 12 * part; slot < 12 * part + 12; ++slot) {
                        const std::int32_t s = KsvFix_AddWrap(f.samples[ch][sb][slot], d);
                        core->subband[ch][slot][sb] = KsvFix_MulQ31(KsvFix_MulQ31(s, c), scale);
                    }
                }
            }
        }
    }

    const std::int32_t(*frame)[kLayer2Slots][kLayer2Subbands] = core->subband;
    if (Layer2Conceal_Apply(&core->concealment, channels, core->subband, decoded))
        core->subband = core->subband == core->subbandBuffers[0] ? core->subbandBuffers[1] : core->subbandBuffers[0];

    std::int16_t* out0 = pcm;
    std::int16_t* out1 = pcm + (core->interleaved ? 1 : kLayer2FrameSamples);
    const int stride = core->interleaved ? channels : 1;
    for (int slot = 0; slot < kLayer2Slots; ++slot) {
        Layer2Synthesis_Slot(&core->synthesis, channels, frame, slot, out0, out1, stride);
        out0 += 32 * stride;
        out1 += 32 * stride;
    }
    return kLayer2Ok;
}
