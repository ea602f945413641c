// SBR HF generation: patch construction, chirp factors and the second-order linear prediction of each
// low band by the covariance method (ISO/IEC 14496-3, 4.6.18.6), in integer arithmetic: every band is
// block-normalised once, its covariances are 32-bit sums, the predictor coefficients Q13 values.

#include <algorithm>
#include <cstdlib>

#include "ksv/fix_ops.h"
#include "sbr_internal.h"

namespace codec::sbr {
namespace {

constexpr int kMaxPatchPasses = 64;
constexpr int kLength = kHistorySlots + kMaxSlotRows;

/// Target chirp factors 0, 0.6, 0.75, 0.9 and 0.98, Q31 with 24 significant bits.
constexpr std::int32_t kChirp[5] = {0, 0x4CCCCD00, 0x60000000, 0x73333300, 0x7D70A400};

/// Target chirp factor by inverse-filtering mode and the previous one (ISO/IEC 14496-3, Table 4.158).
std::int32_t targetChirp(int mode, int previous)
{
    switch (mode) {
    case 0:
        return previous == 1 ? kChirp[1] : kChirp[0];
    case 1:
        return previous == 0 ? kChirp[1] : kChirp[2];
    case 2:
        return kChirp[3];
    default:
        return kChirp[4];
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

/// Gathers band k over history and rows, normalised to a common exponent with headroom for the
/// covariance sums, and computes the predictor.
void analyseBand(const SbrChannel* channel, int k, int length, int overlapRows, bool real, Band* band)
{
    const SbrQmfScale& scale = channel->qmfScale;
    const int m = std::min(scale.lbScale, scale.ovLbScale);
    const int dOv = scale.ovLbScale - m;
    const int dNew = scale.lbScale - m;
    std::int32_t* xr = band->re;
    std::int32_t* xi = band->im;
    for (int h = 0; h < kHistorySlots; ++h) {
        xr[h] = channel->lppState.historyRe[h][k];
        xi[h] = real ? 0 : channel->lppState.historyIm[h][k];
    }
    for (int r = 0; r < length; ++r) {
        xr[r + kHistorySlots] = channel->qmfRe[r][k];
        xi[r + kHistorySlots] = real ? 0 : channel->qmfIm[r][k];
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
    // Covariances phi(i, j) = sum x[n - i] conj(x[n - j]), n = 0..length-1, in 64 bits.
    std::int64_t p01r = 0, p01i = 0, p02r = 0, p02i = 0, p12r = 0, p12i = 0, p11 = 0, p22 = 0;
    // phi(1, 2) is phi(0, 1) one sample earlier and phi(2, 2) is phi(1, 1) one sample earlier: each follows
    // from the other by its end terms, exactly in 64 bits.
    const int h = kHistorySlots;
    if (real) {
        for (int n = h; n < total; ++n) {
            const std::int64_t x0 = xr[n], x1 = xr[n - 1], x2 = xr[n - 2];
            p01r += x0 * x1;
            p02r += x0 * x2;
            p11 += x1 * x1;
        }
        p12r = p01r - std::int64_t{xr[total - 1]} * xr[total - 2] + std::int64_t{xr[h - 1]} * xr[h - 2];
        p22 = p11 - std::int64_t{xr[total - 2]} * xr[total - 2] + std::int64_t{xr[h - 2]} * xr[h - 2];
    } else {
        for (int n = h; n < total; ++n) {
            const std::int64_t x0r = xr[n], x0i = xi[n];
            const std::int64_t x1r = xr[n - 1], x1i = xi[n - 1];
            const std::int64_t x2r = xr[n - 2], x2i = xi[n - 2];
            p01r += x0r * x1r + x0i * x1i;
            p01i += x0i * x1r - x0r * x1i;
            p02r += x0r * x2r + x0i * x2i;
            p02i += x0i * x2r - x0r * x2i;
            p11 += x1r * x1r + x1i * x1i;
        }
        const auto product = [&](int a, int b, std::int64_t& re, std::int64_t& im) {
            re = std::int64_t{xr[a]} * xr[b] + std::int64_t{xi[a]} * xi[b];
            im = std::int64_t{xi[a]} * xr[b] - std::int64_t{xr[a]} * xi[b];
        };
        std::int64_t lastR, lastI, firstR, firstI;
        product(total - 1, total - 2, lastR, lastI);
        product(h - 1, h - 2, firstR, firstI);
        p12r = p01r - lastR + firstR;
        p12i = p01i - lastI + firstI;
        const auto power = [&](int a) { return std::int64_t{xr[a]} * xr[a] + std::int64_t{xi[a]} * xi[a]; };
        p22 = p11 - power(total - 2) + power(h - 2);
    }
    // Down to 30 bits for the products below.
    const std::uint64_t largest = static_cast<std::uint64_t>(
        std::max<std::int64_t>({p11, p22, std::llabs(p01r), std::llabs(p01i), std::llabs(p02r), std::llabs(p02i),
                                std::llabs(p12r), std::llabs(p12i)}));
    int drop = 0;
    while ((largest >> drop) >= (std::uint64_t{1} << 30))
        ++drop;
    p01r >>= drop, p01i >>= drop, p02r >>= drop, p02i >>= drop, p12r >>= drop, p12i >>= drop, p11 >>= drop,
        p22 >>= drop;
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

/// The degree of aliasing of band k from the reflection coefficients of k, k - 1 and k - 2.
void degreeOfAliasing(const std::int32_t* r, int k, std::int32_t* deg)
{
    if (k < 2)
        return;
    const bool even = (k & 1) == 0;
    if (!((even && r[k] < 0) || (!even && r[k] > 0)))
        return;
    const bool previousSame = even ? r[k - 1] < 0 : r[k - 1] > 0;
    const bool beforeOpposite = even ? r[k - 2] > 0 : r[k - 2] < 0;
    const std::int32_t oneMinusSquare = KsvFix_SubSat(0x7FFFFFFF, KsvFix_MulQ31(r[k - 1], r[k - 1]));
    if (previousSame) {
        deg[k] = 0x7FFFFFFF;
        if (beforeOpposite)
            deg[k - 1] = oneMinusSquare;
    } else if (beforeOpposite) {
        deg[k] = oneMinusSquare;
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
    const bool real = channel->lowPowerActive;
    const int kx = header->lowSubband;
    SbrLppState& lpp = channel->lppState;

    // Chirp factors per noise band, Q31 (ISO/IEC 14496-3, 4.6.18.6.2).
    std::int32_t bw[kMaxNoiseBands]{};
    for (int i = 0; i < header->numNoiseBands; ++i) {
        const std::int32_t target = targetChirp(frame->invfMode[i], channel->prev.invfModePrev[i]);
        const std::int32_t previous = lpp.bwPrev[i];
        std::int32_t value = target < previous
                                 ? KsvFix_MulHigh(target, 0x60000000) + KsvFix_MulHigh(previous, 0x20000000)
                                 : KsvFix_MulHigh(target, 0x74000000) + KsvFix_MulHigh(previous, 0x0C000000);
        // Q30 here: below 1/64 the factor is 0, and it is limited to 0.99609375.
        value = value < 0x1000000 ? 0 : std::min(KsvFix_ShlSat(value, 1), 0x7F800000);
        bw[i] = value;
        lpp.bwPrev[i] = value;
    }

    for (int row = start; row < stop; ++row) {
        std::fill(channel->qmfRe[row] + kx, channel->qmfRe[row] + kQmfBands, 0);
        if (!real)
            std::fill(channel->qmfIm[row] + kx, channel->qmfIm[row] + kQmfBands, 0);
    }
    const int m = std::min(channel->qmfScale.lbScale, channel->qmfScale.ovLbScale);
    channel->qmfScale.hbScale = m - 2;

    int lpcStart = kx;
    for (int p = 0; p < settings->numPatches; ++p)
        lpcStart = std::min(lpcStart, settings->patches[p].sourceStart);
    std::int32_t* deg = channel->degreeOfAliasing;
    std::fill(deg, deg + kQmfBands, 0);
    std::int32_t reflection[32]{};
    // One analysis per source band, shared by the patches that use it.
    Band bands[32];
    // Real-valued mode: every low band from lpcStart - 2 gets a reflection coefficient first.
    if (real) {
        for (int k = std::max(1, lpcStart - 2); k < kx && k < 32; ++k) {
            analyseBand(channel, k, length, kOverlapSlots, true, &bands[k]);
            bands[k].done = true;
            reflection[k] = bands[k].reflection;
            degreeOfAliasing(reflection, k, deg);
        }
    }
    int target = kx;
    for (int p = 0; p < settings->numPatches; ++p) {
        const SbrPatch& patch = settings->patches[p];
        for (int x = 0; x < patch.numBands; ++x, ++target) {
            const int source = patch.sourceStart + x;
            if (target >= header->highSubband)
                break;
            if (real && target != patch.targetStart)
                deg[target] = deg[source];
            int noiseBand = 0;
            while (noiseBand + 1 < header->numNoiseBands && target >= header->noiseBandTable[noiseBand + 1])
                ++noiseBand;
            const std::int32_t chirp = bw[noiseBand] >> 16; // Q15
            if (source < 0 || source >= 32)
                continue;
            Band& b = bands[source];
            if (!b.done) {
                analyseBand(channel, source, length, kOverlapSlots, real, &b);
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
                channel->qmfRe[row][target] =
                    KsvFix_Saturate32((static_cast<std::int64_t>(b.re[n]) << 28 >> down) + (pr >> down));
                if (!real) {
                    const std::int64_t pi = c0r * x1i + c0i * x1r + c1r * x2i + c1i * x2r;
                    channel->qmfIm[row][target] =
                        KsvFix_Saturate32((static_cast<std::int64_t>(b.im[n]) << 28 >> down) + (pi >> down));
                }
            }
        }
    }
}

} // namespace codec::sbr
