// Hybrid analysis and synthesis of parametric stereo (ISO/IEC 14496-3, 8.6.4.3): QMF band 0 is split into
// 8 complex subbands, bands 1 and 2 into 2 real-modulated ones each, by 13-tap filters with a delay of 6
// slots; the synthesis adds the subbands of each band.

#include <cstring>

#include "ksv/fft.h"
#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include "ps_decoder.h"
#include "ps_tables.h"

namespace codec::sbr {
namespace {

constexpr std::int32_t kPiQ29 = 1686629760;

/// The newest value and the history as one window, n = 0 newest; the history then takes the new value.
void window(std::int32_t* history, std::int32_t value, std::int32_t* out)
{
    out[0] = value;
    std::memcpy(out + 1, history, sizeof(std::int32_t) * kHybridHistory);
    std::memmove(history + 1, history, sizeof(std::int32_t) * (kHybridHistory - 1));
    history[0] = value;
}

/// A 32-bit complex value times a Q15 (cosine, sine) pair, halved.
void rotate(std::int32_t re, std::int32_t im, const std::int16_t* cs, std::int32_t* outRe, std::int32_t* outIm)
{
    const std::int32_t c = static_cast<std::int32_t>(static_cast<std::uint32_t>(cs[0]) << 16);
    const std::int32_t s = static_cast<std::int32_t>(static_cast<std::uint32_t>(cs[1]) << 16);
    *outRe = KsvFix_MulHigh(re, c) - KsvFix_MulHigh(im, s);
    *outIm = KsvFix_MulHigh(re, s) + KsvFix_MulHigh(im, c);
}

} // namespace

void PsHybrid_Init(PsDecoder* ps)
{
    for (int r = 0; r < 8; ++r) {
        const std::int32_t angle = static_cast<std::int32_t>(static_cast<std::int64_t>(kPiQ29) * r / 8);
        const std::int32_t c = r == 0 ? 0x7FFFFFFF : SbrDecoder_FixCos(angle);
        const std::int32_t s = r == 0 ? 0 : SbrDecoder_FixSin(angle);
        ps->hybridRotation[r][0] = static_cast<std::int16_t>(c >> 16);
        ps->hybridRotation[r][1] = static_cast<std::int16_t>(s >> 16);
    }
    std::memset(ps->hybridRe, 0, sizeof(ps->hybridRe));
    std::memset(ps->hybridIm, 0, sizeof(ps->hybridIm));
}

void PsHybrid_Filter2(const std::int32_t* x, std::int32_t* low, std::int32_t* high)
{
    const std::int32_t centre = KsvFix_MulQ31(x[6], kPsHybrid2Q31[6]);
    const std::int32_t sum = KsvFix_MulQ31(x[5] + x[7], kPsHybrid2Q31[5]) +
                             KsvFix_MulQ31(x[3] + x[9], kPsHybrid2Q31[3]) +
                             KsvFix_MulQ31(x[1] + x[11], kPsHybrid2Q31[1]);
    *low = centre + sum;
    *high = centre - sum;
}

void PsHybrid_Filter8(const PsDecoder* ps, const std::int32_t* xRe, const std::int32_t* xIm, std::int32_t* outRe,
                      std::int32_t* outIm)
{
    // Taps n and n + 8 share a modulation phase up to the sign: v[r] = exp(j pi r / 8) x (t[r + 6] -
    // t[r - 2]), with t = g8 x; the 8 outputs are then the inverse DFT of v, taken as a forward FFT of
    // v in reversed order.
    std::int32_t tRe[13], tIm[13];
    for (int n = 0; n < 13; ++n) {
        tRe[n] = KsvFix_MulHigh(xRe[n], kPsHybrid8Q31[n]);
        tIm[n] = KsvFix_MulHigh(xIm[n], kPsHybrid8Q31[n]);
    }
    std::int32_t vRe[8], vIm[8];
    vRe[0] = tRe[6] >> 1;
    vIm[0] = tIm[6] >> 1;
    rotate(tRe[7], tIm[7], ps->hybridRotation[1], &vRe[1], &vIm[1]);
    for (int r = 2; r <= 6; ++r)
        rotate(tRe[r + 6] - tRe[r - 2], tIm[r + 6] - tIm[r - 2], ps->hybridRotation[r], &vRe[r], &vIm[r]);
    // Tap 5 has the phase -pi / 8: the conjugate rotation of tap 7.
    const std::int16_t conj[2] = {ps->hybridRotation[1][0], static_cast<std::int16_t>(-ps->hybridRotation[1][1])};
    rotate(tRe[5], tIm[5], conj, &vRe[7], &vIm[7]);
    std::int32_t data[16];
    for (int m = 0; m < 8; ++m) {
        const int r = (8 - m) & 7;
        data[2 * m] = vRe[r];
        data[2 * m + 1] = vIm[r];
    }
    KsvTools_FftRadix2(data, 3, KsvTools_QuarterSineTable(8), 8);
    for (int q = 0; q < 8; ++q) {
        outRe[q] = KsvFix_ShlSat(data[2 * q], 4);
        outIm[q] = KsvFix_ShlSat(data[2 * q + 1], 4);
    }
}

void PsHybrid_Analysis(PsDecoder* ps, const std::int32_t* newRe, const std::int32_t* newIm, std::int32_t* subRe,
                       std::int32_t* subIm)
{
    std::int32_t wRe[13], wIm[13];
    window(ps->hybridRe[0], newRe[0], wRe);
    window(ps->hybridIm[0], newIm[0], wIm);
    PsHybrid_Filter8(ps, wRe, wIm, subRe, subIm);
    for (int band = 1; band < kHybridQmfBands; ++band) {
        window(ps->hybridRe[band], newRe[band], wRe);
        window(ps->hybridIm[band], newIm[band], wIm);
        const int low = 8 + 2 * (band - 1);
        PsHybrid_Filter2(wRe, &subRe[low], &subRe[low + 1]);
        PsHybrid_Filter2(wIm, &subIm[low], &subIm[low + 1]);
    }
    // Subbands 4 and 5 join 3 and 2 (10 and 20 stereo bands).
    subRe[3] = KsvFix_AddSat(subRe[3], subRe[4]);
    subIm[3] = KsvFix_AddSat(subIm[3], subIm[4]);
    subRe[2] = KsvFix_AddSat(subRe[2], subRe[5]);
    subIm[2] = KsvFix_AddSat(subIm[2], subIm[5]);
    subRe[4] = subIm[4] = subRe[5] = subIm[5] = 0;
}

void PsHybrid_Prime(PsDecoder* ps, std::int32_t* const* rowsRe, std::int32_t* const* rowsIm)
{
    std::memset(ps->hybridRe, 0, sizeof(ps->hybridRe));
    std::memset(ps->hybridIm, 0, sizeof(ps->hybridIm));
    std::int32_t scratch[13];
    for (int row = 0; row < 6; ++row) {
        for (int band = 0; band < kHybridQmfBands; ++band) {
            window(ps->hybridRe[band], rowsRe[row][band], scratch);
            window(ps->hybridIm[band], rowsIm[row][band], scratch);
        }
    }
}

void PsHybrid_Synthesis(const std::int32_t* subRe, const std::int32_t* subIm, std::int32_t* re, std::int32_t* im)
{
    std::int32_t sumRe = 0, sumIm = 0;
    for (int q = 0; q < 8; ++q) {
        sumRe = KsvFix_AddSat(sumRe, subRe[q]);
        sumIm = KsvFix_AddSat(sumIm, subIm[q]);
    }
    re[0] = sumRe;
    im[0] = sumIm;
    re[1] = KsvFix_AddSat(subRe[8], subRe[9]);
    im[1] = KsvFix_AddSat(subIm[8], subIm[9]);
    re[2] = KsvFix_AddSat(subRe[10], subRe[11]);
    im[2] = KsvFix_AddSat(subIm[10], subIm[11]);
}

} // namespace codec::sbr
