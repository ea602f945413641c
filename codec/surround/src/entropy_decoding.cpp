#include "entropy_decoding.h"

#include <algorithm>

#include "surround/mps_decoder.h"

namespace {

struct TypeRange {
    int offset;
    int pcmLevels;
};
// Quantiser offsets and PCM level counts per type, fine then coarse (ISO/IEC 23003-1).
constexpr TypeRange kRanges[3][2] = {{{15, 31}, {7, 15}}, {{0, 8}, {0, 4}}, {{20, 51}, {10, 26}}};
constexpr int kLavs[3][4] = {{3, 5, 7, 9}, {1, 3, 5, 7}, {3, 6, 9, 12}};
constexpr int kMaxTreeDepth = 32;

int bitsFor(std::uint64_t x)
{
    int n = 0;
    while (x > 0) {
        ++n;
        x >>= 1;
    }
    return n;
}

int valuesPerGroup(int levels)
{
    switch (levels) {
    case 3:
        return 5;
    case 4:
    case 8:
    case 15:
    case 26:
    case 31:
        return 1;
    case 7:
        return 6;
    case 11:
        return 2;
    case 13:
    case 19:
    case 51:
        return 4;
    case 25:
        return 3;
    default:
        return 0;
    }
}

/// The symbol of one codeword, or false for a walk that does not end in a leaf.
bool MpsEc_HuffDecode(MpsBitReader* r, const std::int16_t* tree, int* symbol)
{
    int node = 0;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        const std::int16_t entry = tree[2 * node + static_cast<int>(MpsBits_Read(r, 1))];
        if (entry <= 0) {
            *symbol = ~entry;
            return true;
        }
        node = entry;
    }
    return false;
}

bool signed1D(MpsBitReader* r, const std::int16_t* tree, int* value)
{
    int magnitude = 0;
    if (!MpsEc_HuffDecode(r, tree, &magnitude))
        return false;
    *value = magnitude != 0 && MpsBits_Read(r, 1) ? -magnitude : magnitude;
    return true;
}

void MpsEc_SymmetricPair(MpsBitReader* r, int lav, int* x, int* y)
{
    int a = *x;
    int b = *y;
    if (a + b > lav) {
        const int sum = a + b;
        a = 2 * lav - sum + 1;
        b = *y - *x;
    } else {
        const int sum = a + b;
        b = a - b;
        a = sum;
    }
    if (a + b != 0 && MpsBits_Read(r, 1)) {
        a = -a;
        b = -b;
    }
    if (a != b && MpsBits_Read(r, 1))
        std::swap(a, b);
    *x = a;
    *y = b;
}

/// The coded differences of one or two sets (values carry the type's offset where they are absolute).
struct Differences {
    int d[2][kMpsMaxDataBands];
    int direction[2];
    bool timePairs; ///< two-dimensional pairs across the two sets
};

struct Pending {
    int* first;
    int* second;
};

/// The escaped pairs of one run: grouped PCM of 2 LAV + 1 levels, alternating first and second value.
bool readEscapes(MpsBitReader* r, const Pending* pending, int count, int lav)
{
    if (count == 0)
        return true;
    int values[2 * kMpsMaxDataBands];
    if (MpsEc_GroupedPcm(r, values, 2 * count, 2 * lav + 1) != 0)
        return false;
    for (int i = 0; i < count; ++i) {
        *pending[i].first = values[2 * i] - lav;
        *pending[i].second = values[2 * i + 1] - lav;
    }
    return true;
}

bool readPair(MpsBitReader* r, const std::int16_t* tree, int lav, int* first, int* second, Pending* pending,
              int* escapes)
{
    int symbol = 0;
    if (!MpsEc_HuffDecode(r, tree, &symbol))
        return false;
    if (symbol == ~0) { // the leaf 0: escape
        pending[(*escapes)++] = {first, second};
        return true;
    }
    int x = symbol >> 4;
    int y = symbol & 15;
    MpsEc_SymmetricPair(r, lav, &x, &y);
    *first = x;
    *second = y;
    return true;
}

bool MpsEc_Huff1D(MpsBitReader* r, int type, int direction, int bands, int* d)
{
    int start = 0;
    if (direction == kMpsDf) {
        if (!MpsEc_HuffDecode(r, kMpsHuffman.first[type], &d[0]))
            return false;
        start = 1;
    }
    for (int i = start; i < bands; ++i)
        if (!signed1D(r, kMpsHuffman.oneD[type][direction], &d[i]))
            return false;
    return true;
}

int readLav(MpsBitReader* r, int type, int* lavIndex)
{
    if (!MpsEc_HuffDecode(r, kMpsHuffman.lavIndex, lavIndex) || *lavIndex > 3)
        return -1;
    return kLavs[type][*lavIndex];
}

bool huff2DFreqPairs(MpsBitReader* r, int type, int direction, int bands, int* d)
{
    int lavIndex = 0;
    const int lav = readLav(r, type, &lavIndex);
    if (lav < 0)
        return false;
    int start = 0;
    if (direction == kMpsDf) {
        if (!MpsEc_HuffDecode(r, kMpsHuffman.first[type], &d[0]))
            return false;
        start = 1;
    }
    const std::int16_t* tree = kMpsHuffman.twoD[type][lavIndex][direction][kMpsFreqPair];
    Pending pending[kMpsMaxDataBands];
    int escapes = 0;
    int i = start;
    for (; i + 1 < bands; i += 2)
        if (!readPair(r, tree, lav, &d[i], &d[i + 1], pending, &escapes))
            return false;
    if (!readEscapes(r, pending, escapes, lav))
        return false;
    if (i < bands && !signed1D(r, kMpsHuffman.oneD[type][direction], &d[i]))
        return false;
    return true;
}

bool huff2DTimePairs(MpsBitReader* r, int type, bool pilot, Differences* diff, int bands)
{
    int lavIndex = 0;
    const int lav = readLav(r, type, &lavIndex);
    if (lav < 0)
        return false;
    const bool anyFreq = !pilot && (diff->direction[0] == kMpsDf || diff->direction[1] == kMpsDf);
    int start = 0;
    if (anyFreq) {
        for (int set = 0; set < 2; ++set)
            if (!MpsEc_HuffDecode(r, kMpsHuffman.first[type], &diff->d[set][0]))
                return false;
        start = 1;
    }
    const int direction =
        pilot ? kMpsPilot : (diff->direction[0] == kMpsDt || diff->direction[1] == kMpsDt ? kMpsDt : kMpsDf);
    const std::int16_t* tree = kMpsHuffman.twoD[type][lavIndex][direction][kMpsTimePair];
    Pending pending[kMpsMaxDataBands];
    int escapes = 0;
    for (int i = start; i < bands; ++i)
        if (!readPair(r, tree, lav, &diff->d[0][i], &diff->d[1][i], pending, &escapes))
            return false;
    return readEscapes(r, pending, escapes, lav);
}

bool MpsEc_HuffData(MpsBitReader* r, int type, bool pilot, int sets, int bands, Differences* diff)
{
    const bool twoDimensional = MpsBits_Read(r, 1) != 0;
    diff->timePairs = false;
    if (twoDimensional && sets == 2)
        diff->timePairs = MpsBits_Read(r, 1) != 0;
    if (diff->timePairs)
        return huff2DTimePairs(r, type, pilot, diff, bands);
    for (int set = 0; set < sets; ++set) {
        const int direction = pilot ? kMpsPilot : diff->direction[set];
        const bool ok = twoDimensional ? huff2DFreqPairs(r, type, direction, bands, diff->d[set])
                                       : MpsEc_Huff1D(r, type, direction, bands, diff->d[set]);
        if (!ok)
            return false;
    }
    return true;
}

void MpsEc_IntegrateFreq(const int* d, int* out, int bands)
{
    out[0] = d[0];
    for (int i = 1; i < bands; ++i)
        out[i] = out[i - 1] + d[i];
}

void integrateTime(const int* reference, const int* d, int* out, int bands, bool firstAsCoded, int sign)
{
    for (int i = 0; i < bands; ++i)
        out[i] = i == 0 && firstAsCoded ? d[0] : reference[i] + sign * d[i];
}

} // namespace

std::int32_t MpsEc_GroupedPcm(MpsBitReader* r, int* values, int count, int levels)
{
    const int perGroup = valuesPerGroup(levels);
    if (perGroup == 0)
        return -1;
    for (int start = 0; start < count; start += perGroup) {
        const int n = std::min(perGroup, count - start);
        std::uint64_t span = 1;
        for (int i = 0; i < n; ++i)
            span *= static_cast<std::uint64_t>(levels);
        auto word = static_cast<std::uint64_t>(MpsBits_Read(r, bitsFor(span - 1)));
        if (word >= span)
            return -1;
        for (int i = n - 1; i >= 0; --i) {
            values[start + i] = static_cast<int>(word % static_cast<std::uint64_t>(levels));
            word /= static_cast<std::uint64_t>(levels);
        }
    }
    return 0;
}

std::int32_t MpsEc_DataPair(MpsBitReader* r, const MpsEcRequest& q, std::int8_t out[2][kMpsMaxDataBands])
{
    if (q.type < 0 || q.type > 2)
        return kMpsEcType;
    const int sets = q.pair ? 2 : 1;
    const int bands = q.bands;
    const TypeRange range = kRanges[q.type][q.coarse ? 1 : 0];
    int values[2][kMpsMaxDataBands] = {};

    bool pcm = MpsBits_Read(r, 1) != 0;
    bool pilot = false;
    if (pcm && bands > 4) {
        pilot = MpsBits_Read(r, 1) != 0;
        pcm = !pilot;
    }
    if (pcm) {
        int flat[2 * kMpsMaxDataBands];
        if (MpsEc_GroupedPcm(r, flat, sets * bands, range.pcmLevels) != 0)
            return kMpsGroupedPcmError;
        for (int i = 0; i < sets * bands; ++i)
            values[q.pair ? i % 2 : 0][q.pair ? i / 2 : i] = flat[i] - range.offset;
    } else {
        // Huffman-coded CPC values are at the coarse resolution; fine ones get a refinement bit each.
        const bool fineCpc = q.type == kMpsCpc && !q.coarse;
        const int huffOffset = fineCpc ? kRanges[kMpsCpc][1].offset : range.offset;
        Differences diff{};
        int pilotValue = 0;
        if (pilot) {
            if (!MpsEc_HuffDecode(r, kMpsHuffman.first[q.type], &pilotValue))
                return kMpsHuffmanError;
        } else {
            if (q.allowTime || q.pair)
                diff.direction[0] = static_cast<int>(MpsBits_Read(r, 1));
            if (q.pair)
                diff.direction[1] =
                    diff.direction[0] == kMpsDf || q.allowTime ? static_cast<int>(MpsBits_Read(r, 1)) : kMpsDf;
        }
        if (!MpsEc_HuffData(r, q.type, pilot, sets, bands, &diff))
            return kMpsHuffmanError;

        int coded[2][kMpsMaxDataBands] = {};
        if (pilot) {
            for (int set = 0; set < sets; ++set)
                for (int i = 0; i < bands; ++i)
                    coded[set][i] = pilotValue + diff.d[set][i];
        } else {
            const bool anyTime = diff.direction[0] == kMpsDt || (q.pair && diff.direction[1] == kMpsDt);
            bool backwards = false;
            if (anyTime && q.pair) {
                if (diff.direction[0] == kMpsDt && !q.allowTime)
                    backwards = true;
                else if (diff.direction[1] != kMpsDt)
                    backwards = MpsBits_Read(r, 1) != 0;
            }
            const bool firstAsCoded = q.pair && diff.timePairs && diff.direction[0] != diff.direction[1];
            if (backwards) {
                MpsEc_IntegrateFreq(diff.d[1], coded[1], bands);
                if (diff.direction[0] == kMpsDt)
                    integrateTime(coded[1], diff.d[0], coded[0], bands, firstAsCoded, -1);
                else
                    MpsEc_IntegrateFreq(diff.d[0], coded[0], bands);
            } else {
                int reference[kMpsMaxDataBands];
                for (int i = 0; i < bands; ++i) {
                    const int v = q.previous[i] + range.offset;
                    reference[i] = fineCpc ? v >> 1 : v;
                }
                for (int set = 0; set < sets; ++set) {
                    if (diff.direction[set] == kMpsDt)
                        integrateTime(set == 0 ? reference : coded[0], diff.d[set], coded[set], bands, firstAsCoded, 1);
                    else
                        MpsEc_IntegrateFreq(diff.d[set], coded[set], bands);
                }
            }
        }
        for (int set = 0; set < sets; ++set) {
            for (int i = 0; i < bands; ++i) {
                int v = coded[set][i];
                if (fineCpc)
                    v = (v << 1) | static_cast<int>(MpsBits_Read(r, 1));
                values[set][i] = fineCpc ? v - range.offset : v - huffOffset;
            }
        }
    }
    for (int set = 0; set < sets; ++set)
        for (int i = 0; i < bands; ++i)
            out[set][i] = static_cast<std::int8_t>(std::clamp(values[set][i], -128, 127));
    return kMpsOk;
}

std::int32_t MpsEc_ReshapeRunLength(MpsBitReader* r, std::int8_t* out, int count)
{
    int written = 0;
    while (written < count) {
        int symbol = 0;
        if (!MpsEc_HuffDecode(r, kMpsHuffman.reshape, &symbol))
            return kMpsHuffmanError;
        // Leaf 0 stands for a run of two zeros; every other leaf holds 16 x value + run - 1.
        const bool twoZeros = symbol == ~0;
        const int value = twoZeros ? 0 : symbol >> 4;
        const int run = twoZeros ? 2 : (symbol & 15) + 1;
        for (int i = 0; i < run && written < count; ++i)
            out[written++] = static_cast<std::int8_t>(value);
    }
    return kMpsOk;
}
