// SBR frequency band tables: ISO/IEC 14496-3, 4.6.18.3.2 (master, envelope and noise-floor band tables),
// in integer arithmetic: logarithms from the integer logarithm table, geometric band widths from a
// fixed-point root found by bisection.

#include <algorithm>
#include <cstdint>

#include "ksv/fixed_point.h"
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

} // namespace

int SbrFreq_Log2Ratio(int a, int b)
{
    // log2(b) - log2(a), Q25 down to Q12.
    return (KsvTools_FixLog2Int(b) - KsvTools_FixLog2Int(a)) >> 13;
}

int SbrFreq_NumBands(int a, int bandsPerOctave, int b, int warp)
{
    // bands per octave in Q11; x = bands x log2(b / a) in Q8, divided by 1.3 with warp; 2 x round(x / 2).
    const std::int64_t l = SbrFreq_Log2Ratio(a, b);
    std::int64_t x = (l * bandsPerOctave) >> 15;
    if (warp != 0)
        x = (x * 50400) >> 16;
    return static_cast<int>(2 * ((x + 256) >> 9));
}

std::int32_t SbrFreq_GeometricRatio(int b, int a, int n)
{
    // r in Q30 with b r^n = a, by bisection; the step halves when the comparison turns.
    const std::int64_t target = static_cast<std::int64_t>(a) << 24;
    std::int64_t r = std::int64_t{1} << 29;
    std::int64_t step = std::int64_t{1} << 28;
    bool previousBelow = false;
    for (int iteration = 0; iteration < 101 && step > 0; ++iteration) {
        std::int64_t v = static_cast<std::int64_t>(b) << 24;
        for (int i = 0; i < n; ++i)
            v = (v * r) >> 30;
        const bool below = v < target;
        if (iteration > 0 && below != previousBelow)
            step >>= 1;
        r += below ? step : -step;
        previousBelow = below;
    }
    return static_cast<std::int32_t>(r >> 15);
}

void SbrFreq_BandWidths(int a, int b, int* widths, int n)
{
    // The points b r^k, rounded, from the top: b, b r, ..., b r^n = a.
    const std::int64_t r = SbrFreq_GeometricRatio(b, a, n);
    std::int64_t e = static_cast<std::int64_t>(b) << 8;
    int previous = b;
    for (int i = n - 1; i >= 0; --i) {
        e = (r * e) >> 15;
        const auto point = static_cast<int>((e + 128) >> 8);
        widths[i] = previous - point;
        previous = point;
    }
}

void SbrFreq_SortBytes(int* values, int n)
{
    // Gaps 1, 4, 13, 40, ...: the largest below n first; the next one down by repeated subtraction.
    int gap = 1;
    while (3 * gap + 1 < n)
        gap = 3 * gap + 1;
    for (; gap > 0;) {
        for (int i = gap; i < n; ++i) {
            const int value = values[i];
            int j = i;
            for (; j >= gap && values[j - gap] > value; j -= gap)
                values[j] = values[j - gap];
            values[j] = value;
        }
        // (gap - 1) / 3 without a division.
        int next = 0;
        for (int rest = gap - 1; rest >= 3; rest -= 3)
            ++next;
        gap = next;
    }
}

void SbrFreq_Cumulate(std::uint8_t* table, int n, int start, const int* widths)
{
    table[0] = static_cast<std::uint8_t>(start);
    for (int k = 0; k < n; ++k)
        table[k + 1] = static_cast<std::uint8_t>(table[k] + widths[k]);
}

void SbrFreq_AdjustWidths(int largest, int n, int* widths)
{
    if (n < 1 || widths[0] >= largest)
        return;
    const int change = std::min(largest - widths[0], (widths[n - 1] - widths[0]) / 2);
    widths[0] += change;
    widths[n - 1] -= change;
    SbrFreq_SortBytes(widths, n);
}

namespace {

/// Widths of n bands from a to b on a geometric scale, sorted ascending.
void sortedWidths(int a, int b, int n, int* widths)
{
    SbrFreq_BandWidths(a, b, widths, n);
    SbrFreq_SortBytes(widths, n);
}

/// The upper border k2 of the master table, before the limit of 64.
int stopChannel(const RateRow& row, int k0, int stopFreq)
{
    if (stopFreq == 14)
        return 2 * k0;
    if (stopFreq == 15)
        return 3 * k0;
    int widths[13];
    sortedWidths(row.stopMin, 64, 13, widths);
    int k2 = row.stopMin;
    for (int i = 0; i < stopFreq; ++i)
        k2 += widths[i];
    return k2;
}

/// Linear master table of (k2 - k0) bands of one or two QMF bands each.
int linearBands(std::uint8_t* masterTable, int k0, int k2, int alterScale)
{
    const int width = alterScale != 0 ? 2 : 1;
    int n = alterScale != 0 ? ((k2 - k0) / 2 + 1) & ~1 : (k2 - k0) & ~1;
    n = std::min(n, 63);
    if (n <= 0)
        return 0;
    int widths[64];
    for (int k = 0; k < n; ++k)
        widths[k] = width;
    int deviation = k2 - (k0 + n * width);
    int k = deviation < 0 ? 0 : n - 1;
    while (deviation != 0 && k >= 0 && k < n) {
        if (deviation < 0) {
            widths[k] -= 1;
            ++k;
            ++deviation;
        } else {
            widths[k] += 1;
            --k;
            --deviation;
        }
    }
    SbrFreq_Cumulate(masterTable, n, k0, widths);
    return n;
}

/// Logarithmic master table; 0 when the parameters give no bands.
int logarithmicBands(std::uint8_t* masterTable, int k0, int k2, int freqScale, int alterScale)
{
    // 12, 10 or 8 bands per octave, Q11.
    const int bands = freqScale == 1 ? 0x6000 : freqScale == 2 ? 0x5000 : 0x4000;
    int widths0[64];
    int widths1[64];
    if (k2 * 1000 <= k0 * 2245) {
        const int n = SbrFreq_NumBands(k0, bands, k2, 0);
        if (n <= 0 || n > 48)
            return 0;
        sortedWidths(k0, k2, n, widths0);
        if (widths0[0] < 1)
            return 0;
        SbrFreq_Cumulate(masterTable, n, k0, widths0);
        return n;
    }
    // Two regions, split an octave above k0 (k2 / k0 > 2.245).
    const int k1 = 2 * k0;
    const int n0 = SbrFreq_NumBands(k0, bands, k1, 0);
    const int n1 = SbrFreq_NumBands(k1, bands, k2, alterScale);
    if (n0 <= 0 || n1 <= 0 || n0 + n1 > 48)
        return 0;
    sortedWidths(k0, k1, n0, widths0);
    if (widths0[0] < 1)
        return 0;
    SbrFreq_Cumulate(masterTable, n0, k0, widths0);
    sortedWidths(k1, k2, n1, widths1);
    SbrFreq_AdjustWidths(widths0[n0 - 1], n1, widths1);
    if (widths1[0] < 1)
        return 0;
    SbrFreq_Cumulate(masterTable + n0, n1, k1, widths1);
    return n0 + n1;
}

} // namespace

int SbrFreq_MasterTable(std::uint8_t* masterTable, int* numMaster, int sbrSampleRate, const SbrHeaderData* header)
{
    const RateRow* row = rateRow(sbrSampleRate);
    if (row == nullptr)
        return kSbrUnsupported;
    const int k0 = SbrFreq_StartChannel(sbrSampleRate, header->startFreq);
    const int k2 = std::min(stopChannel(*row, k0, header->stopFreq), 64);
    if (k2 - k0 > 48 || k0 >= k2)
        return kSbrUnsupported;
    if (sbrSampleRate == 44100 && k2 - k0 > 35)
        return kSbrUnsupported;
    if (sbrSampleRate >= 48000 && k2 - k0 > 32)
        return kSbrUnsupported;
    *numMaster = header->freqScale > 0 ? logarithmicBands(masterTable, k0, k2, header->freqScale, header->alterScale)
                                       : linearBands(masterTable, k0, k2, header->alterScale);
    return *numMaster > 0 ? kSbrOk : kSbrUnsupported;
}

void SbrFreq_LowResTable(int numHigh, int* numLow, const std::uint8_t* tableHi, std::uint8_t* tableLo)
{
    if ((numHigh & 1) != 0) {
        *numLow = (numHigh + 1) / 2;
        tableLo[0] = tableHi[0];
        for (int i = 1; i <= *numLow; ++i)
            tableLo[i] = tableHi[2 * i - 1];
    } else {
        *numLow = numHigh / 2;
        for (int i = 0; i <= *numLow; ++i)
            tableLo[i] = tableHi[2 * i];
    }
}

void SbrFreq_NoiseTable(std::uint8_t* noiseTable, int numNoise, const std::uint8_t* tableLo, int numLow)
{
    int index = 0;
    noiseTable[0] = tableLo[0];
    for (int k = 1; k <= numNoise; ++k) {
        // (numLow - index) / (numNoise + 1 - k) by repeated doubling.
        int quotient = 0;
        int rest = numLow - index;
        const int divisor = numNoise + 1 - k;
        while (rest >= divisor) {
            int multiple = divisor;
            int count = 1;
            while (rest >= 2 * multiple) {
                multiple *= 2;
                count *= 2;
            }
            rest -= multiple;
            quotient += count;
        }
        index += quotient;
        noiseTable[k] = tableLo[index];
    }
}

int SbrFreq_StartChannel(int sbrSampleRate, int startFreq)
{
    const RateRow* row = rateRow(sbrSampleRate);
    return row != nullptr ? row->startChannel[startFreq & 15] : 0;
}

int SbrFreq_Reset(SbrHeaderData* h)
{
    h->tablesValid = false;
    if (SbrFreq_MasterTable(h->masterTable, &h->numMaster, h->sbrSampleRate, h) != kSbrOk)
        return kSbrUnsupported;
    if (h->numMaster < h->xoverBand)
        return kSbrUnsupported;
    const int high = h->numMaster - h->xoverBand;
    if (high > kMaxHighBands || high <= 0)
        return kSbrUnsupported;
    h->numSfb[1] = high;
    for (int i = 0; i <= high; ++i)
        h->tableHi[i] = h->masterTable[h->xoverBand + i];
    int low = 0;
    SbrFreq_LowResTable(high, &low, h->tableHi, h->tableLo);
    h->numSfb[0] = low;
    if (low == 0 || low >= 25)
        return kSbrUnsupported;
    const int kx = h->tableLo[0];
    if (kx > 32 || kx >= h->tableLo[low] || h->tableLo[low] > 64)
        return kSbrUnsupported;
    int noise = 1;
    if (h->noiseBands > 0) {
        const int octaves = SbrFreq_Log2Ratio(h->tableHi[0], h->tableHi[high]); // Q12
        noise = std::max((h->noiseBands * (octaves >> 2) + 512) >> 10, 1);
    }
    if (noise > kMaxNoiseBands)
        return kSbrUnsupported;
    h->numNoiseBands = noise;
    h->numInvfBands = noise;
    SbrFreq_NoiseTable(h->noiseBandTable, noise, h->tableLo, low);
    h->lowSubband = kx;
    h->highSubband = h->tableLo[low];
    h->tablesValid = true;
    return kSbrOk;
}

} // namespace codec::sbr
