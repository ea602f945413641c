// SBR HF generation: patch construction, chirp factors and the second-order linear prediction of each
// low band by the covariance method (ISO/IEC 14496-3, 4.6.18.6), in integer arithmetic: every band is
// block-normalised once, its covariances are 64-bit sums brought to 30 bits, the predictor coefficients
// Q13 values.

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iterator>

#include "ksv/fix_ops.h"
#include "sbr_internal.h"

namespace codec::sbr {
namespace {

constexpr int kMaxPatchPasses = 64;
constexpr int kLength = kHistorySlots + kMaxSlotRows;

/// Target chirp factors 0, 0.6, 0.75, 0.9 and 0.98, Q31 with 24 significant bits (as in SbrLppSettings).
constexpr std::int32_t kChirp[5] = {0, 0x4CCCCD00, 0x60000000, 0x73333300, 0x7D70A400};

/// Target chirp factor by inverse-filtering mode and the previous one (ISO/IEC 14496-3, Table 4.158).
std::int32_t targetChirp(const std::int32_t* table, int mode, int previous)
{
    switch (mode) {
    case 0:
        return previous == 1 ? table[1] : table[0];
    case 1:
        return previous == 0 ? table[1] : table[2];
    case 2:
        return table[3];
    default:
        return table[4];
    }
}

/// One band's time signal x[-2..length-1] at one exponent, its predictor (Q13) and reflection (Q31).
struct Band {
    std::int32_t re[kLength];
    std::int32_t im[kLength];
    int shift = 0; ///< K: x is the stored signal times 2^K relative to the common low-band exponent
    bool done = false;
    std::int32_t a0r = 0, a0i = 0, a1r = 0, a1i = 0;
    std::int32_t reflection = 0;
};

std::int64_t divideQ13(std::int64_t num, std::int64_t den)
{
    // Both are brought below 2^47 so that the shifted numerator fits.
    const std::uint64_t largest = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::llabs(num)),
                                                          static_cast<std::uint64_t>(std::llabs(den)));
    int drop = 0;
    while ((largest >> drop) >= (std::uint64_t{1} << 47))
        ++drop;
    num >>= drop;
    den >>= drop;
    if (den == 0)
        return 0;
    return (num * 8192) / den;
}

/// Down to 30 bits for the predictor's products; the number of bits dropped.
int dropToThirtyBits(SbrCovariance* c)
{
    const std::uint64_t largest = static_cast<std::uint64_t>(c->p11 | c->p22) |
                                  std::uint64_t(std::llabs(c->p01r) | std::llabs(c->p01i)) |
                                  std::uint64_t(std::llabs(c->p02r) | std::llabs(c->p02i)) |
                                  std::uint64_t(std::llabs(c->p12r) | std::llabs(c->p12i));
    // The OR has the same highest bit as the largest magnitude.
    const int bits = 64 - std::countl_zero(largest);
    const int drop = std::max(0, bits - 30);
    if (drop > 0) {
        c->p01r >>= drop, c->p01i >>= drop, c->p02r >>= drop, c->p02i >>= drop;
        c->p12r >>= drop, c->p12i >>= drop, c->p11 >>= drop, c->p22 >>= drop;
    }
    return drop;
}

/// Gathers band k over history and rows, normalised to a common exponent with headroom for the
/// covariance sums, and computes the predictor.
void analyseBand(const SbrLppState& lpp, const ::SbrQmfScale& scale, std::int32_t* const* rowsRe,
                 std::int32_t* const* rowsIm, int k, int length, int overlapRows, bool real, Band* band)
{
    const int m = std::min(scale.lbScale, scale.ovLbScale);
    const int dOv = scale.ovLbScale - m;
    const int dNew = scale.lbScale - m;
    std::int32_t* xr = band->re;
    std::int32_t* xi = band->im;
    for (int h = 0; h < kHistorySlots; ++h) {
        xr[h] = lpp.historyRe[h][k];
        xi[h] = real ? 0 : lpp.historyIm[h][k];
    }
    for (int r = 0; r < length; ++r) {
        xr[r + kHistorySlots] = rowsRe[r][k];
        xi[r + kHistorySlots] = real ? 0 : rowsIm[r][k];
    }
    const int split = kHistorySlots + overlapRows;
    const int total = kHistorySlots + length;
    std::uint32_t orA = 0, orB = 0;
    for (int n = 0; n < total; ++n) {
        const auto folded = static_cast<std::uint32_t>((xr[n] ^ (xr[n] >> 31)) | (xi[n] ^ (xi[n] >> 31)));
        (n < split ? orA : orB) |= folded;
    }
    const int hA = orA == 0 ? 31 : KsvFix_Norm(static_cast<std::int32_t>(orA));
    const int hB = orB == 0 ? 31 : KsvFix_Norm(static_cast<std::int32_t>(orB));
    // Values below 2^25 after the shift: 38 squared terms of the high word shifted by 5 stay in 32 bits.
    // (A negative K shifts loud bands right.)
    const int headroom = 6;
    const int kShift = std::min({29, hA - headroom + dOv, hB - headroom + dNew});
    band->shift = kShift;
    for (int n = 0; n < total; ++n) {
        const int s = n < split ? kShift - dOv : kShift - dNew;
        xr[n] = KsvFix_ShiftWrap(xr[n], s);
        xi[n] = KsvFix_ShiftWrap(xi[n], s);
    }
    SbrCovariance c;
    if (real)
        SbrLpp_CovarianceReal(&c, xr, length);
    else
        SbrLpp_CovarianceComplex(&c, xr, xi, length);
    const std::int64_t p01r = c.p01r, p01i = c.p01i, p02r = c.p02r, p02i = c.p02i, p12r = c.p12r, p12i = c.p12i,
                       p11 = c.p11, p22 = c.p22;
    band->a0r = band->a0i = band->a1r = band->a1i = 0;
    band->reflection = 0;
    if (real && p11 != 0) {
        // r = -phi01 / phi11, within -1..1.
        if (std::llabs(p01r) >= p11)
            band->reflection = p01r > 0 ? -0x7FFFFFFF : 0x7FFFFFFF;
        else
            band->reflection = static_cast<std::int32_t>(-(p01r * 2147483648LL) / p11);
    }
    // det = phi11 phi22 - |phi12|^2 / (1 + 1e-6).
    const std::int64_t norm12 = p12r * p12r + p12i * p12i;
    const std::int64_t det = p11 * p22 - norm12 + (norm12 >> 20);
    std::int64_t a1r = 0, a1i = 0;
    if (det > 0) {
        // alpha1 = (phi01 phi12 - phi02 phi11) / det
        const std::int64_t nr = (p01r * p12r - p01i * p12i) - p02r * p11;
        const std::int64_t ni = (p01r * p12i + p01i * p12r) - p02i * p11;
        if (std::llabs(nr) >= 4 * det || std::llabs(ni) >= 4 * det)
            return;
        a1r = divideQ13(nr, det);
        a1i = divideQ13(ni, det);
    }
    std::int64_t a0r = 0, a0i = 0;
    if (p11 != 0) {
        // alpha0 = -(phi01 + alpha1 conj(phi12)) / phi11, in Q13
        const std::int64_t nr = -(p01r * 8192 + (a1r * p12r + a1i * p12i));
        const std::int64_t ni = -(p01i * 8192 + (a1i * p12r - a1r * p12i));
        if (std::llabs(nr) >= 4 * 8192 * p11 || std::llabs(ni) >= 4 * 8192 * p11)
            return;
        a0r = nr / p11;
        a0i = ni / p11;
    }
    // |alpha| >= 4 leaves the band without prediction.
    if (a0r * a0r + a0i * a0i >= (std::int64_t{1} << 30) || a1r * a1r + a1i * a1i >= (std::int64_t{1} << 30))
        return;
    band->a0r = static_cast<std::int32_t>(a0r);
    band->a0i = static_cast<std::int32_t>(a0i);
    band->a1r = static_cast<std::int32_t>(a1r);
    band->a1i = static_cast<std::int32_t>(a1i);
}

/// The degree of aliasing of band k from the reflection coefficients of k, k - 1 and k - 2 (low-power
/// SBR, ISO/IEC 14496-3): deg[k] is the share of bands k - 1 and k that one component at their common edge
/// takes. The signs say where a band's energy lies: in the real-valued bank an even band is upright and an
/// odd one mirrored, so r < 0 in an even band, or r > 0 in an odd one, points at its lower edge. The signs
/// alone are right for a tone at the edge (|r| near 1 in both bands) but point at random for noise-like
/// bands, where the adjuster would then pull the gains of unrelated bands together; so the degree is
/// weighted by the smaller |r| of the two bands that point at the edge, near 1 for the tone and near 0 for
/// noise.
void degreeOfAliasing(const std::int32_t* r, int k, std::int32_t* deg)
{
    if (k < 2)
        return;
    const bool even = (k & 1) == 0;
    if (!((even && r[k] < 0) || (!even && r[k] > 0)))
        return;
    const bool previousSame = even ? r[k - 1] < 0 : r[k - 1] > 0;
    const bool beforeOpposite = even ? r[k - 2] > 0 : r[k - 2] < 0;
    const auto magnitude = [](std::int32_t v) { return v < 0 ? KsvFix_SubSat(0, v) : v; };
    const std::int32_t oneMinusSquare = KsvFix_SubSat(0x7FFFFFFF, KsvFix_MulQ31(r[k - 1], r[k - 1]));
    // Both neighbours of band k - 1 point at it.
    const std::int32_t threeBands = KsvFix_MulQ31(oneMinusSquare, std::min(magnitude(r[k]), magnitude(r[k - 2])));
    if (previousSame) {
        deg[k] = std::min(magnitude(r[k]), magnitude(r[k - 1]));
        if (beforeOpposite)
            deg[k - 1] = threeBands;
    } else if (beforeOpposite) {
        deg[k] = threeBands;
    }
}

} // namespace

int SbrLpp_CovarianceReal(SbrCovariance* out, const std::int32_t* x, int length)
{
    // phi(1, 2) is phi(0, 1) one sample earlier and phi(2, 2) is phi(1, 1) one sample earlier: each follows
    // from the other by its end terms, exactly in 64 bits.
    const int h = kHistorySlots;
    const int total = h + length;
    std::int64_t p01 = 0, p02 = 0, p11 = 0;
    for (int n = h; n < total; ++n) {
        const std::int64_t x0 = x[n], x1 = x[n - 1], x2 = x[n - 2];
        p01 += x0 * x1;
        p02 += x0 * x2;
        p11 += x1 * x1;
    }
    SbrCovariance c;
    c.p01r = p01;
    c.p02r = p02;
    c.p11 = p11;
    c.p12r = p01 - std::int64_t{x[total - 1]} * x[total - 2] + std::int64_t{x[h - 1]} * x[h - 2];
    c.p22 = p11 - std::int64_t{x[total - 2]} * x[total - 2] + std::int64_t{x[h - 2]} * x[h - 2];
    *out = c;
    return dropToThirtyBits(out);
}

int SbrLpp_CovarianceComplex(SbrCovariance* out, const std::int32_t* xr, const std::int32_t* xi, int length)
{
    const int h = kHistorySlots;
    const int total = h + length;
    SbrCovariance c;
    for (int n = h; n < total; ++n) {
        const std::int64_t x0r = xr[n], x0i = xi[n];
        const std::int64_t x1r = xr[n - 1], x1i = xi[n - 1];
        const std::int64_t x2r = xr[n - 2], x2i = xi[n - 2];
        c.p01r += x0r * x1r + x0i * x1i;
        c.p01i += x0i * x1r - x0r * x1i;
        c.p02r += x0r * x2r + x0i * x2i;
        c.p02i += x0i * x2r - x0r * x2i;
        c.p11 += x1r * x1r + x1i * x1i;
    }
    const auto product = [&](int a, int b, std::int64_t& re, std::int64_t& im) {
        re = std::int64_t{xr[a]} * xr[b] + std::int64_t{xi[a]} * xi[b];
        im = std::int64_t{xi[a]} * xr[b] - std::int64_t{xr[a]} * xi[b];
    };
    std::int64_t lastR, lastI, firstR, firstI;
    product(total - 1, total - 2, lastR, lastI);
    product(h - 1, h - 2, firstR, firstI);
    c.p12r = c.p01r - lastR + firstR;
    c.p12i = c.p01i - lastI + firstI;
    const auto power = [&](int a) { return std::int64_t{xr[a]} * xr[a] + std::int64_t{xi[a]} * xi[a]; };
    c.p22 = c.p11 - power(total - 2) + power(h - 2);
    *out = c;
    return dropToThirtyBits(out);
}

int SbrLpp_Init(SbrLppState* state, SbrLppSettings* settings, int kx, const std::uint8_t* masterTable, int numMaster,
                int usb, int numberTimeSlots, int slotsPerFrame, const std::uint8_t* noiseBorders, int numNoiseBands,
                int sbrSampleRate, int channelIndex, int overlapSlots)
{
    state->settings = settings;
    settings->overlapSlots = overlapSlots;
    settings->slotsPerFrame = slotsPerFrame;
    if (numberTimeSlots != 15 && numberTimeSlots != 16)
        return kSbrUnsupported;
    if (channelIndex != 0)
        return kSbrOk;
    return SbrLpp_Reset(settings, kx, masterTable, numMaster, noiseBorders, numNoiseBands, usb, sbrSampleRate);
}

int SbrLpp_Reset(SbrLppSettings* settings, int kx, const std::uint8_t* master, int numMaster,
                 const std::uint8_t* noiseBorders, int numNoiseBands, int usb, int sbrSampleRate)
{
    settings->numPatches = 0;
    settings->lpcStartBand = settings->lpcStopBand = kx;
    settings->numInvfBands = std::clamp(numNoiseBands, 0, kMaxNoiseBands);
    for (int i = 0; i < settings->numInvfBands; ++i)
        settings->invfBandBorders[i] = noiseBorders[i];
    std::copy(std::begin(kChirp), std::end(kChirp), settings->chirpTable);
    if (kx >= usb)
        return kSbrOk; // no high band, no patch
    if (numMaster <= 0 || numMaster >= 64)
        return kSbrUnsupported;
    const int highEnd = std::min<int>(usb, master[numMaster]);
    if (kx >= highEnd)
        return kSbrOk;
    const int k0 = master[0];
    if (k0 <= 4)
        return kSbrUnsupported;
    const int rate = sbrSampleRate;
    const int goalSb = rate == 44100                                                        ? 46
                       : rate == 48000                                                      ? 43
                       : (rate == 16000 || rate == 22050 || rate == 24000 || rate == 32000) ? 64
                                                                                            : -1;
    if (goalSb < 0)
        return kSbrUnsupported;
    int k = numMaster;
    if (goalSb < highEnd) {
        k = 0;
        for (int i = 0; i < numMaster && master[i] < goalSb; ++i)
            k = i + 1;
    }
    int msb = k0;
    int target = kx;
    int count = 0;
    int sb = 0;
    for (int pass = 0;; ++pass) {
        // A construction that makes no progress ends.
        if (pass >= kMaxPatchPasses)
            return kSbrUnsupported;
        int j = k + 1;
        int odd;
        do {
            --j;
            sb = master[j];
            odd = (sb - 2 + k0) % 2;
        } while (sb > k0 - 1 + msb - odd && j > 0);
        const int bands = std::max(sb - target, 0);
        if (bands > 0) {
            if (count > kMaxPatches)
                return kSbrUnsupported;
            SbrPatch& patch = settings->patches[count];
            patch.numBands = bands;
            patch.sourceStart = k0 - odd - bands;
            patch.sourceStop = patch.sourceStart + bands;
            patch.targetStart = patch.firstTarget = target;
            patch.shift = target - patch.sourceStart;
            ++count;
            target = sb;
            msb = sb;
        } else {
            msb = kx;
        }
        if (master[k] - sb < 3)
            k = numMaster;
        if (sb == highEnd)
            break;
    }
    // A short last patch after others is dropped.
    if (count > 1 && settings->patches[count - 1].numBands < 3)
        --count;
    if (count > kMaxPatches)
        return kSbrUnsupported;
    int lpcStart = kx, lpcStop = 0;
    for (int p = 0; p < count; ++p) {
        const SbrPatch& patch = settings->patches[p];
        if (patch.sourceStart < 1 || patch.sourceStop > kx)
            return kSbrUnsupported;
        lpcStart = std::min(lpcStart, patch.sourceStart);
        lpcStop = std::max(lpcStop, patch.sourceStop);
    }
    settings->numPatches = count;
    settings->lpcStartBand = lpcStart;
    settings->lpcStopBand = lpcStop;
    return kSbrOk;
}

int SbrLpp_Reset(SbrLppSettings* settings, const SbrHeaderData* header)
{
    settings->slotsPerFrame = kTimeStep * header->numberTimeSlots;
    settings->overlapSlots = kOverlapSlots;
    return SbrLpp_Reset(settings, header->lowSubband, header->masterTable, header->numMaster,
                        header->noiseBandTable + 1, header->numNoiseBands, header->highSubband, header->sbrSampleRate);
}

void SbrLpp_ChirpFactors(int numInvfBands, std::int32_t* out, const int* invfMode, const SbrLppState* state,
                         const int* invfModePrev)
{
    // ISO/IEC 14496-3, 4.6.18.6.2, with the products as high words: Q30 here.
    const std::int32_t* table = state->settings != nullptr ? state->settings->chirpTable : kChirp;
    for (int i = 0; i < std::min(numInvfBands, kMaxNoiseBands); ++i) {
        const std::int32_t target = targetChirp(table, invfMode[i], invfModePrev[i]);
        const std::int32_t previous = state->bwPrev[i];
        const std::int32_t value = target < previous
                                       ? KsvFix_MulHigh(target, 0x60000000) + KsvFix_MulHigh(previous, 0x20000000)
                                       : KsvFix_MulHigh(target, 0x74000000) + KsvFix_MulHigh(previous, 0x0C000000);
        // Below 1/64 the factor is 0; it is limited to 0.99609375.
        out[i] = value <= 0xFFFFFF ? 0 : std::min(KsvFix_ShlSat(value, 1), 0x7F800000);
    }
}

void SbrLpp_Generate(SbrLppState* lpp, ::SbrQmfScale* scale, std::int32_t* const* rowsRe, std::int32_t* deg,
                     std::int32_t* const* rowsIm, bool lowPower, int timeStep, int firstBorder,
                     int lastBorderMinusSlots, int numInvfBands, const int* invfMode, const int* invfModePrev)
{
    const SbrLppSettings* settings = lpp->settings;
    const int slots = settings->slotsPerFrame;
    const int length = slots + settings->overlapSlots;
    const int start = timeStep * firstBorder;
    const int stop = std::min(slots + timeStep * lastBorderMinusSlots, length);
    const bool real = lowPower;
    const int numPatches = settings->numPatches;
    const int kx = numPatches > 0 ? settings->patches[0].targetStart : kQmfBands;

    std::int32_t bw[kMaxNoiseBands]{};
    numInvfBands = std::clamp(numInvfBands, 0, kMaxNoiseBands);
    SbrLpp_ChirpFactors(numInvfBands, bw, invfMode, lpp, invfModePrev);

    for (int row = start; row < stop; ++row) {
        std::fill(rowsRe[row] + kx, rowsRe[row] + kQmfBands, 0);
        if (!real)
            std::fill(rowsIm[row] + kx, rowsIm[row] + kQmfBands, 0);
    }
    const int m = std::min(scale->lbScale, scale->ovLbScale);
    scale->hbScale = m - 2;

    const int lpcStart = settings->lpcStartBand;
    std::fill(deg, deg + kQmfBands, 0);
    std::int32_t reflection[32]{};
    // One analysis per source band, shared by the patches that use it.
    Band bands[32];
    // Real-valued mode: every low band from lpcStart - 2 gets a reflection coefficient first.
    if (real) {
        for (int k = std::max(1, lpcStart - 2); k < kx && k < 32; ++k) {
            analyseBand(*lpp, *scale, rowsRe, rowsIm, k, length, settings->overlapSlots, true, &bands[k]);
            bands[k].done = true;
            reflection[k] = bands[k].reflection;
            degreeOfAliasing(reflection, k, deg);
        }
    }
    for (int p = 0; p < numPatches; ++p) {
        const SbrPatch& patch = settings->patches[p];
        int invfBand = 0;
        for (int source = patch.sourceStart; source < patch.sourceStop; ++source) {
            const int target = source + patch.shift;
            if (target >= kQmfBands)
                break;
            if (real && target != patch.firstTarget)
                deg[target] = deg[source];
            while (invfBand + 1 < numInvfBands && target >= settings->invfBandBorders[invfBand])
                ++invfBand;
            const std::int32_t chirp = bw[invfBand] >> 16; // Q15
            if (source < 0 || source >= 32)
                continue;
            Band& b = bands[source];
            if (!b.done) {
                analyseBand(*lpp, *scale, rowsRe, rowsIm, source, length, settings->overlapSlots, real, &b);
                b.done = true;
            }
            // Coefficients alpha0 bw and alpha1 bw^2 in Q28.
            const std::int64_t bw2 = (static_cast<std::int64_t>(chirp) * chirp) >> 15;
            const std::int64_t c0r = chirp > 0 ? (b.a0r * static_cast<std::int64_t>(chirp)) : 0;
            const std::int64_t c0i = chirp > 0 ? (b.a0i * static_cast<std::int64_t>(chirp)) : 0;
            const std::int64_t c1r = chirp > 0 ? (b.a1r * bw2) : 0;
            const std::int64_t c1i = chirp > 0 ? (b.a1i * bw2) : 0;
            // x >> (K + 2): the new band lies two bits below the normalised low band.
            const int down = 30 + b.shift;
            for (int row = start; row < stop; ++row) {
                const int n = row + kHistorySlots;
                const std::int64_t x1r = b.re[n - 1], x1i = b.im[n - 1];
                const std::int64_t x2r = b.re[n - 2], x2i = b.im[n - 2];
                const std::int64_t pr = c0r * x1r - c0i * x1i + c1r * x2r - c1i * x2i;
                rowsRe[row][target] =
                    KsvFix_Saturate32((static_cast<std::int64_t>(b.re[n]) << 28 >> down) + (pr >> down));
                if (!real) {
                    const std::int64_t pi = c0r * x1i + c0i * x1r + c1r * x2i + c1i * x2r;
                    rowsIm[row][target] =
                        KsvFix_Saturate32((static_cast<std::int64_t>(b.im[n]) << 28 >> down) + (pi >> down));
                }
            }
        }
    }
    std::copy(bw, bw + numInvfBands, lpp->bwPrev);
}

} // namespace codec::sbr
