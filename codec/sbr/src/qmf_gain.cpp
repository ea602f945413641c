// Dynamic range control in the QMF domain: the AAC decoder's band gains applied per QMF band and slot of
// the SBR output, interpolated from frame to frame. The gains are Q31 mantissas with one exponent per
// frame; all three frames are brought to their common exponent d, so that the samples come out 2^-d
// times their value and the synthesis output scale makes up for it.

#include <algorithm>
#include <iterator>

#include "ksv/fix_ops.h"
#include "sbr_internal.h"

namespace codec::sbr {
namespace {

/// Slot offsets within the half frame at which the interpolation schemes 1..8 switch.
constexpr int kSwitch32[8] = {0, 4, 8, 12, 16, 20, 24, 28};
constexpr int kSwitch30[8] = {0, 4, 8, 12, 16, 19, 22, 26};
constexpr int kEightShort = 2;
constexpr std::int32_t kUnity = 0x7FFFFFFF;

/// Weight (Q31) of the newer gains at position x of a transition.
std::int32_t weight(int scheme, int x, int slots)
{
    if (scheme <= 0)
        return static_cast<std::int32_t>(std::clamp(x, 0, slots - 1) * (slots == 30 ? 0x4444444 : 0x4000000));
    const int* table = slots == 30 ? kSwitch30 : kSwitch32;
    return x < table[std::min(scheme, 8) - 1] ? 0 : kUnity;
}

/// w x newer + (1 - w) x older, Q31.
std::int32_t blend(std::int32_t w, std::int32_t newer, std::int32_t older)
{
    return KsvFix_AddSat(KsvFix_MulQ31(w, newer), KsvFix_MulQ31(KsvFix_SubSat(kUnity, w), older));
}

void scaleBands(std::int32_t* re, std::int32_t* im, int low, int high, std::int32_t gain)
{
    for (int k = std::max(low, 0); k < std::min(high, kQmfBands); ++k) {
        re[k] = KsvFix_MulQ31(re[k], gain);
        if (im != nullptr)
            im[k] = KsvFix_MulQ31(im[k], gain);
    }
}

int commonExponent(const ::SbrQmfGain* g)
{
    return std::clamp(std::max({0, g->exponent[0], g->exponent[1], g->exponent[2]}), 0, 31);
}

} // namespace

void SbrQmfGain_Init(::SbrQmfGain* g)
{
    *g = ::SbrQmfGain{};
    for (auto& set : g->gain)
        std::fill(std::begin(set), std::end(set), kUnity);
}

void SbrQmfGain_NextFrame(::SbrQmfGain* g)
{
    if (!g->enabled)
        return;
    std::copy(std::begin(g->gain[1]), std::end(g->gain[1]), std::begin(g->gain[0]));
    std::copy(std::begin(g->gain[2]), std::end(g->gain[2]), std::begin(g->gain[1]));
    g->exponent[0] = g->exponent[1];
    g->exponent[1] = g->exponent[2];
    g->prevWindowSequence = g->windowSequence;
    g->prevScheme = g->scheme;
}

int SbrQmfGain_ApplySlot(const ::SbrQmfGain* g, std::int32_t* re, std::int32_t* im, int slot, int slots)
{
    if (!g->enabled || g->numBands <= 0)
        return 0;
    const int d = commonExponent(g);
    const auto at = [&](int set, int band) {
        return KsvFix_Shr(g->gain[set][band], std::clamp(d - g->exponent[set], 0, 31));
    };
    const std::int32_t unity = KsvFix_Shr(kUnity, d);
    const int half = slots / 2;
    const int b = slot + slots - half - 10;
    const int bands = std::min(g->numBands, kMaxDrcBands);
    if (g->windowSequence != kEightShort) {
        int start = 0;
        for (int i = 0; i < bands; ++i) {
            const int top = (4 * g->bandTop[i] + 4) / 32 * 32;
            const int end = i == bands - 1 ? kQmfBands : top / slots;
            const std::int32_t gain = b < half ? blend(weight(g->prevScheme, half + b, slots), at(1, i), at(0, i))
                                               : blend(weight(g->scheme, b - half, slots), at(2, i), at(1, i));
            scaleBands(re, im, start, end, gain);
            start = std::max(start, end);
        }
        return d;
    }
    // Eight short windows: the band limits refer to the interleaved spectrum of 8 windows of 4n lines.
    const int window = 4 * slots;
    int start = 0;
    int low = 0;
    for (int i = 0; i < bands; ++i) {
        const int lo = low / 4 * 4;
        const int hi = (4 * g->bandTop[i] + 4) / 4 * 4;
        low = hi;
        const int ks = ((lo / window) % 8) * slots / 8;
        const int ke = (((hi + window - 1) / window) % 16) * slots / 8;
        const int l = (lo % window) * 32 / window;
        int f = (hi % window) * 32 / window;
        if (f == 0)
            f = kQmfBands;
        const std::int32_t gain = b < half ? (b < ks   ? at(0, i)
                                              : b < ke ? at(1, i)
                                                       : unity)
                                           : blend(weight(g->scheme, b - half, slots), at(2, i), at(1, i));
        if (i == 0 && l > 0 && start < l && !(b > ks && b % 4 == 0)) {
            scaleBands(re, im, start, l, at(0, i));
            start = l;
        }
        scaleBands(re, im, start, f, gain);
        start = std::max(start, f);
    }
    return d;
}

void SbrQmfGain_Apply(const ::SbrQmfGain* g, std::int32_t* const* re, std::int32_t* const* im, int slots, int* exponent)
{
    if (!g->enabled || g->numBands <= 0)
        return;
    for (int slot = 0; slot < slots; ++slot)
        SbrQmfGain_ApplySlot(g, re[slot], im != nullptr ? im[slot] : nullptr, slot, slots);
    *exponent += commonExponent(g);
}

} // namespace codec::sbr

using namespace codec::sbr;

int SbrDecoder_DrcFeed(SbrDecoder* d, int channel, int numBands, const std::int32_t* gains, int exponent, int scheme,
                       int windowSequence, const std::uint16_t* bandTop)
{
    if (d == nullptr)
        return kSbrNullHandle;
    if (channel < 0 || channel > 2 || gains == nullptr || bandTop == nullptr || numBands <= 0)
        return kSbrInvalidParameter;
    if (d->element == nullptr || channel >= 2 || d->element->channel[channel] == nullptr)
        return kSbrOk;
    SbrQmfGain& g = d->element->channel[channel]->qmfGain;
    g.numBands = std::min(numBands, kMaxDrcBands);
    for (int i = 0; i < g.numBands; ++i) {
        g.gain[2][i] = gains[i];
        g.bandTop[i] = bandTop[i];
    }
    g.exponent[2] = std::clamp(exponent, -31, 31);
    g.scheme = scheme;
    g.windowSequence = windowSequence;
    g.enabled = true;
    return kSbrOk;
}

SbrQmfGain* SbrDecoder_DrcDisable(SbrDecoder* d, int channel)
{
    if (d == nullptr || d->element == nullptr || channel < 0 || channel >= 2 || d->element->channel[channel] == nullptr)
        return nullptr;
    SbrQmfGain& g = d->element->channel[channel]->qmfGain;
    g.enabled = false;
    return &g;
}
