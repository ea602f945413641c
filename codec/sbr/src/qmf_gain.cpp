// Dynamic range control in the QMF domain: the AAC decoder's band gains applied per QMF band and slot of
// the SBR output, interpolated from frame to frame.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "sbr_internal.h"

namespace codec::sbr {
namespace {

/// Slot offsets within the half frame at which the interpolation schemes 1..8 switch.
constexpr int kSwitch32[8] = {0, 4, 8, 12, 16, 20, 24, 28};
constexpr int kSwitch30[8] = {0, 4, 8, 12, 16, 19, 22, 26};
constexpr int kEightShort = 2;

/// Weight of the newer gains at position x of a transition.
float weight(int scheme, int x, int slots)
{
    if (scheme <= 0)
        return static_cast<float>(x) / static_cast<float>(slots);
    const int* table = slots == 30 ? kSwitch30 : kSwitch32;
    return x < table[std::min(scheme, 8) - 1] ? 0.0f : 1.0f;
}

void scaleBands(float* re, float* im, int low, int high, float gain)
{
    for (int k = std::max(low, 0); k < std::min(high, kQmfBands); ++k) {
        re[k] *= gain;
        if (im != nullptr)
            im[k] *= gain;
    }
}

} // namespace

void SbrQmfGain_Init(::SbrQmfGain* g)
{
    *g = ::SbrQmfGain{};
    for (auto& set : g->gain)
        std::fill(std::begin(set), std::end(set), 1.0f);
}

void SbrQmfGain_NextFrame(::SbrQmfGain* g)
{
    if (!g->enabled)
        return;
    std::copy(std::begin(g->gain[1]), std::end(g->gain[1]), std::begin(g->gain[0]));
    std::copy(std::begin(g->gain[2]), std::end(g->gain[2]), std::begin(g->gain[1]));
    g->prevWindowSequence = g->windowSequence;
    g->prevScheme = g->scheme;
}

void SbrQmfGain_ApplySlot(const ::SbrQmfGain* g, float* re, float* im, int slot, int slots)
{
    if (!g->enabled || g->numBands <= 0)
        return;
    const int half = slots / 2;
    const int b = slot + slots - half - 10;
    const int bands = std::min(g->numBands, kMaxDrcBands);
    if (g->windowSequence != kEightShort) {
        int start = 0;
        for (int i = 0; i < bands; ++i) {
            const int top = (4 * g->bandTop[i] + 4) / 32 * 32;
            const int end = i == bands - 1 ? kQmfBands : top / slots;
            float gain;
            if (b < half) {
                const float w = weight(g->prevScheme, half + b, slots);
                gain = w * g->gain[1][i] + (1.0f - w) * g->gain[0][i];
            } else {
                const float w = weight(g->scheme, b - half, slots);
                gain = w * g->gain[2][i] + (1.0f - w) * g->gain[1][i];
            }
            scaleBands(re, im, start, end, gain);
            start = std::max(start, end);
        }
        return;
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
        float gain;
        if (b < half) {
            gain = b < ks ? g->gain[0][i] : b < ke ? g->gain[1][i] : 1.0f;
        } else {
            const float w = weight(g->scheme, b - half, slots);
            gain = w * g->gain[2][i] + (1.0f - w) * g->gain[1][i];
        }
        if (i == 0 && l > 0 && start < l && !(b > ks && b % 4 == 0)) {
            scaleBands(re, im, start, l, g->gain[0][i]);
            start = l;
        }
        scaleBands(re, im, start, f, gain);
        start = std::max(start, f);
    }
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
    const float scale = std::ldexp(1.0f, std::clamp(exponent, -64, 64) - 31);
    for (int i = 0; i < g.numBands; ++i) {
        g.gain[2][i] = static_cast<float>(gains[i]) * scale;
        g.bandTop[i] = bandTop[i];
    }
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
