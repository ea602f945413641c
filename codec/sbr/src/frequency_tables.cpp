// SBR frequency band tables: ISO/IEC 14496-3, 4.6.18.3.2 (master, envelope and noise-floor band tables).

#include <algorithm>
#include <cmath>

#include "sbr_internal.h"

namespace codec::sbr {
namespace {

struct RateRow {
    int sbrSampleRate;
    int startChannel[16];
    int stopMin;
};

// ISO/IEC 14496-3, 4.6.18.3.2.1: startMin + offset for bs_start_freq 0..15, and stopMin, by SBR rate.
constexpr RateRow kRates[] = {
    {16000, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}, 48},
    {22050, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 28, 30}, 35},
    {24000, {11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 27, 29, 32}, 32},
    {32000, {10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 27, 29, 32}, 32},
    {44100, {8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 23, 25, 28, 32}, 23},
    {48000, {7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 27, 31}, 21},
};

const RateRow* rateRow(int sbrSampleRate)
{
    for (const RateRow& row : kRates) {
        if (row.sbrSampleRate == sbrSampleRate)
            return &row;
    }
    return nullptr;
}

int roundHalfUp(double x)
{
    return static_cast<int>(std::floor(x + 0.5));
}

/// 2 x round(bands x log2(b / a) / (2 warp)).
int numBands(int a, int bands, int b, double warp)
{
    return 2 * roundHalfUp(bands * std::log2(static_cast<double>(b) / a) / (2.0 * warp));
}

/// Widths of n bands from a to b on a geometric scale, sorted ascending.
void bandWidths(int a, int b, int n, int* widths)
{
    int previous = a;
    for (int k = 0; k < n; ++k) {
        const int next = roundHalfUp(a * std::pow(static_cast<double>(b) / a, static_cast<double>(k + 1) / n));
        widths[k] = next - previous;
        previous = next;
    }
    std::sort(widths, widths + n);
}

void cumulate(std::uint8_t* table, int start, const int* widths, int n)
{
    table[0] = static_cast<std::uint8_t>(start);
    for (int k = 0; k < n; ++k)
        table[k + 1] = static_cast<std::uint8_t>(table[k] + widths[k]);
}

/// Result 0, or 16 for parameters without a valid master table.
int masterTable(SbrHeaderData* h)
{
    const RateRow* row = rateRow(h->sbrSampleRate);
    if (row == nullptr)
        return kSbrUnsupported;
    const int k0 = row->startChannel[h->startFreq];
    int k2;
    if (h->stopFreq == 14) {
        k2 = 2 * k0;
    } else if (h->stopFreq == 15) {
        k2 = 3 * k0;
    } else {
        int widths[13];
        bandWidths(row->stopMin, 64, 13, widths);
        k2 = row->stopMin;
        for (int i = 0; i < h->stopFreq; ++i)
            k2 += widths[i];
    }
    k2 = std::min(k2, 64);
    if (k2 - k0 > 48 || k0 >= k2)
        return kSbrUnsupported;
    if (h->sbrSampleRate == 44100 && k2 - k0 > 35)
        return kSbrUnsupported;
    if (h->sbrSampleRate >= 48000 && k2 - k0 > 32)
        return kSbrUnsupported;

    int widths0[64], widths1[64];
    if (h->freqScale > 0) {
        const int bands = h->freqScale == 1 ? 12 : h->freqScale == 2 ? 10 : 8;
        const double warp = h->alterScale != 0 ? 1.3 : 1.0;
        if (k2 * 1000 > k0 * 2245) {
            const int k1 = 2 * k0;
            const int n0 = numBands(k0, bands, k1, 1.0);
            const int n1 = numBands(k1, bands, k2, warp);
            if (n0 <= 0 || n1 <= 0 || n0 + n1 > 48)
                return kSbrUnsupported;
            bandWidths(k0, k1, n0, widths0);
            if (widths0[0] < 1)
                return kSbrUnsupported;
            cumulate(h->masterTable, k0, widths0, n0);
            bandWidths(k1, k2, n1, widths1);
            if (widths1[0] < widths0[n0 - 1]) {
                const int change = std::min(widths0[n0 - 1] - widths1[0], (widths1[n1 - 1] - widths1[0]) / 2);
                widths1[0] += change;
                widths1[n1 - 1] -= change;
                std::sort(widths1, widths1 + n1);
            }
            if (widths1[0] < 1)
                return kSbrUnsupported;
            cumulate(h->masterTable + n0, k1, widths1, n1);
            h->numMaster = n0 + n1;
        } else {
            const int n = numBands(k0, bands, k2, 1.0);
            if (n <= 0 || n > 48)
                return kSbrUnsupported;
            bandWidths(k0, k2, n, widths0);
            if (widths0[0] < 1)
                return kSbrUnsupported;
            cumulate(h->masterTable, k0, widths0, n);
            h->numMaster = n;
        }
    } else {
        const int width = h->alterScale != 0 ? 2 : 1;
        int n = h->alterScale != 0 ? ((k2 - k0) / 2 + 1) & ~1 : (k2 - k0) & ~1;
        n = std::min(n, 63);
        if (n <= 0)
            return kSbrUnsupported;
        for (int k = 0; k < n; ++k)
            widths0[k] = width;
        int deviation = k2 - (k0 + n * width);
        int k = deviation < 0 ? 0 : n - 1;
        while (deviation != 0 && k >= 0 && k < n) {
            if (deviation < 0) {
                widths0[k] -= 1;
                ++k;
                ++deviation;
            } else {
                widths0[k] += 1;
                --k;
                --deviation;
            }
        }
        cumulate(h->masterTable, k0, widths0, n);
        h->numMaster = n;
    }
    return h->numMaster > 0 ? kSbrOk : kSbrUnsupported;
}

} // namespace

int SbrFreq_StartChannel(int sbrSampleRate, int startFreq)
{
    const RateRow* row = rateRow(sbrSampleRate);
    return row != nullptr ? row->startChannel[startFreq & 15] : 0;
}

int SbrFreq_Reset(SbrHeaderData* h)
{
    h->tablesValid = false;
    if (masterTable(h) != kSbrOk)
        return kSbrUnsupported;
    if (h->numMaster < h->xoverBand)
        return kSbrUnsupported;
    const int high = h->numMaster - h->xoverBand;
    if (high > kMaxHighBands || high <= 0)
        return kSbrUnsupported;
    h->numSfb[1] = high;
    for (int i = 0; i <= high; ++i)
        h->tableHi[i] = h->masterTable[h->xoverBand + i];
    int low;
    if ((high & 1) != 0) {
        low = (high + 1) / 2;
        h->tableLo[0] = h->tableHi[0];
        for (int i = 1; i <= low; ++i)
            h->tableLo[i] = h->tableHi[2 * i - 1];
    } else {
        low = high / 2;
        for (int i = 0; i <= low; ++i)
            h->tableLo[i] = h->tableHi[2 * i];
    }
    h->numSfb[0] = low;
    if (low == 0 || low >= 25)
        return kSbrUnsupported;
    const int kx = h->tableLo[0];
    if (kx > 32 || kx >= h->tableLo[low] || h->tableLo[low] > 64)
        return kSbrUnsupported;
    int noise = 1;
    if (h->noiseBands > 0) {
        noise = roundHalfUp(h->noiseBands * std::log2(static_cast<double>(h->tableHi[high]) / kx));
        noise = std::max(noise, 1);
    }
    if (noise > kMaxNoiseBands)
        return kSbrUnsupported;
    h->numNoiseBands = noise;
    int index = 0;
    h->noiseBandTable[0] = h->tableLo[0];
    for (int k = 1; k <= noise; ++k) {
        index += (low - index) / (noise + 1 - k);
        h->noiseBandTable[k] = h->tableLo[index];
    }
    h->lowSubband = kx;
    h->highSubband = h->tableLo[low];
    h->tablesValid = true;
    return kSbrOk;
}

} // namespace codec::sbr
