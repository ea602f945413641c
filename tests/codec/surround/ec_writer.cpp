#include "ec_writer.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "support/files.h"

namespace mpstest {

namespace {

struct Code {
    int length;
    std::uint32_t bits;
};

Code parseCode(const std::string& word)
{
    std::uint32_t bits = 0;
    for (char ch : word)
        bits = (bits << 1) | static_cast<std::uint32_t>(ch == '1');
    return {static_cast<int>(word.size()), bits};
}

std::vector<std::vector<std::string>> readTsv(const std::string& name)
{
    std::ifstream in(test::dataPath("surround/" + name));
    if (!in)
        throw std::runtime_error("missing " + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

const char* kTypes[3] = {"CLD", "ICC", "CPC"};
const char* kDirections[3] = {"DF", "DT", "PILOT"};
const int kLav[3][4] = {{3, 5, 7, 9}, {1, 3, 5, 7}, {3, 6, 9, 12}};
const int kOffset[3][2] = {{15, 7}, {0, 0}, {20, 10}};
const int kPcmLevels[3][2] = {{31, 15}, {8, 4}, {51, 26}};
constexpr int kEscape = -1;

struct Tables {
    std::map<std::tuple<std::string, std::string, int>, Code> oneD; // type, table, value
    std::map<std::tuple<std::string, std::string, std::string, int, int, int>, Code>
        twoD; // type, direction, pairing, lav, x, y (escape: x = y = -1)
    std::map<int, Code> lav;
    std::map<std::pair<int, int>, Code> reshape; // value, run

    Tables()
    {
        for (const auto& r : readTsv("huffman-1d.tsv"))
            oneD[{r[0], r[1], std::stoi(r[2])}] = parseCode(r[4]);
        for (const char* type : kTypes) {
            std::string lower = type;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            for (const auto& r : readTsv("huffman-2d-" + lower + ".tsv")) {
                const bool esc = r[3] == "ESC";
                twoD[{type, r[0], r[1], std::stoi(r[2]), esc ? kEscape : std::stoi(r[3]),
                      esc ? kEscape : std::stoi(r[4])}] = parseCode(r[6]);
            }
        }
        for (const auto& r : readTsv("huffman-lav-index.tsv"))
            lav[std::stoi(r[0])] = parseCode(r[5]);
        for (const auto& r : readTsv("huffman-reshape.tsv"))
            reshape[{std::stoi(r[0]), std::stoi(r[1])}] = parseCode(r[3]);
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

void put(BitWriter& w, const Code& c)
{
    w.put(c.bits, c.length);
}

void putFirst(BitWriter& w, int type, int value)
{
    put(w, tables().oneD.at({kTypes[type], "FIRST", value}));
}

void put1D(BitWriter& w, int type, int direction, int value)
{
    put(w, tables().oneD.at({kTypes[type], kDirections[direction], std::abs(value)}));
    if (value != 0)
        w.put(value < 0 ? 1 : 0, 1);
}

int bitsFor(unsigned long long x)
{
    int n = 0;
    for (; x > 0; x >>= 1)
        ++n;
    return n;
}

int groupSize(int levels)
{
    static const std::map<int, int> sizes = {{3, 5}, {4, 1},  {8, 1},  {15, 1}, {26, 1}, {31, 1},
                                             {7, 6}, {11, 2}, {13, 4}, {19, 4}, {51, 4}, {25, 3}};
    return sizes.at(levels);
}

void putGroupedPcm(BitWriter& w, const std::vector<int>& values, int levels)
{
    const int size = groupSize(levels);
    for (std::size_t start = 0; start < values.size(); start += static_cast<std::size_t>(size)) {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), values.size() - start);
        unsigned long long word = 0;
        unsigned long long span = 1;
        for (std::size_t i = 0; i < n; ++i) {
            word = word * static_cast<unsigned long long>(levels) + static_cast<unsigned long long>(values[start + i]);
            span *= static_cast<unsigned long long>(levels);
        }
        const int bits = bitsFor(span - 1);
        if (bits > 24) {
            w.put(static_cast<std::uint32_t>(word >> 24), bits - 24);
            w.put(static_cast<std::uint32_t>(word & 0xFFFFFF), 24);
        } else {
            w.put(static_cast<std::uint32_t>(word), bits);
        }
    }
}

/// The stored pair and its sign and swap bits that give (a, b); false when the table lists none.
bool findPair(int type, int direction, const char* pairing, int lav, int a, int b, BitWriter& w)
{
    for (int x = 0; x <= lav; ++x) {
        for (int y = 0; y <= lav; ++y) {
            auto it = tables().twoD.find({kTypes[type], kDirections[direction], pairing, lav, x, y});
            if (it == tables().twoD.end())
                continue;
            // The pair as the symmetry restores it (ISO/IEC 23003-1): fold, then optional negation and swap.
            const int p = x + y > lav ? 2 * lav - x - y + 1 : x + y;
            const int q = x + y > lav ? y - x : x - y;
            for (int negate = 0; negate < (p + q != 0 ? 2 : 1); ++negate) {
                for (int swap = 0; swap < (p != q ? 2 : 1); ++swap) {
                    int u = negate ? -p : p;
                    int v = negate ? -q : q;
                    if (swap)
                        std::swap(u, v);
                    if (u == a && v == b) {
                        put(w, it->second);
                        if (p + q != 0)
                            w.put(static_cast<std::uint32_t>(negate), 1);
                        if (p != q)
                            w.put(static_cast<std::uint32_t>(swap), 1);
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

int chooseLav(int type, const std::vector<std::pair<int, int>>& pairs)
{
    int largest = 0;
    for (auto [a, b] : pairs)
        largest = std::max({largest, std::abs(a), std::abs(b)});
    for (int i = 0; i < 4; ++i)
        if (kLav[type][i] >= largest)
            return i;
    return -1;
}

bool putPairs(BitWriter& w, int type, int direction, const char* pairing, const std::vector<std::pair<int, int>>& pairs,
              int lavIndex)
{
    const int lav = kLav[type][lavIndex];
    std::vector<int> escaped;
    for (auto [a, b] : pairs) {
        if (!findPair(type, direction, pairing, lav, a, b, w)) {
            put(w, tables().twoD.at({kTypes[type], kDirections[direction], pairing, lav, kEscape, kEscape}));
            escaped.push_back(a + lav);
            escaped.push_back(b + lav);
        }
    }
    if (!escaped.empty())
        putGroupedPcm(w, escaped, 2 * lav + 1);
    return true;
}

std::vector<int> freqDiff(const std::vector<int>& a)
{
    std::vector<int> d(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        d[i] = i == 0 ? a[0] : a[i] - a[i - 1];
    return d;
}

} // namespace

bool writeEcDataPair(BitWriter& w, const EcCase& c)
{
    const int sets = c.pair ? 2 : 1;
    const int n = c.bands;
    const int offset = kOffset[c.type][c.coarse ? 1 : 0];
    if (c.scheme == Scheme::Pcm) {
        w.put(1, 1);
        if (n > 4)
            w.put(0, 1);
        std::vector<int> flat;
        for (int i = 0; i < n; ++i)
            for (int s = 0; s < sets; ++s)
                flat.push_back(c.values[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)] + offset);
        putGroupedPcm(w, flat, kPcmLevels[c.type][c.coarse ? 1 : 0]);
        return true;
    }
    const bool fineCpc = c.type == 2 && !c.coarse;
    const int huffOffset = fineCpc ? 10 : offset;
    std::array<std::vector<int>, 2> absolute;
    for (int s = 0; s < sets; ++s)
        for (int i = 0; i < n; ++i) {
            const int v = c.values[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)];
            absolute[static_cast<std::size_t>(s)].push_back(fineCpc ? (v + 20) >> 1 : v + huffOffset);
        }
    const bool pilot =
        c.scheme == Scheme::Pilot1D || c.scheme == Scheme::Pilot2DFreq || c.scheme == Scheme::Pilot2DTime;
    const bool twoD = c.scheme != Scheme::Pilot1D && c.scheme != Scheme::Huff1D;
    const bool timePairs = c.scheme == Scheme::Pilot2DTime || c.scheme == Scheme::Huff2DTime;
    std::array<int, 2> dir = pilot ? std::array<int, 2>{2, 2} : c.direction;
    if (!c.pair)
        dir[1] = 0;
    std::array<std::vector<int>, 2> d;
    bool readBackwardBit = false;
    if (pilot) {
        w.put(1, 1);
        w.put(1, 1);
        const int p = absolute[0][0];
        putFirst(w, c.type, p);
        for (int s = 0; s < sets; ++s)
            for (int i = 0; i < n; ++i)
                d[static_cast<std::size_t>(s)].push_back(
                    absolute[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)] - p);
    } else {
        w.put(0, 1);
        if (c.allowTime || c.pair)
            w.put(static_cast<std::uint32_t>(dir[0]), 1);
        else
            dir[0] = 0;
        if (c.pair) {
            if (dir[0] == 0 || c.allowTime)
                w.put(static_cast<std::uint32_t>(dir[1]), 1);
            else
                dir[1] = 0;
        }
        const bool anyTime = dir[0] == 1 || dir[1] == 1;
        bool backwards = false;
        if (c.pair && anyTime) {
            if (dir[0] == 1 && !c.allowTime)
                backwards = true;
            else if (dir[1] != 1) {
                backwards = c.backwards;
                readBackwardBit = true;
            }
        }
        std::vector<int> reference;
        for (int i = 0; i < n; ++i) {
            const int v = c.previous[static_cast<std::size_t>(i)] + offset;
            reference.push_back(fineCpc ? v >> 1 : v);
        }
        auto timeDiff = [&](const std::vector<int>& a, const std::vector<int>& ref, int sign) {
            std::vector<int> out(a.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                out[i] = sign * (a[i] - ref[i]);
            return out;
        };
        if (backwards) {
            d[1] = freqDiff(absolute[1]);
            d[0] = dir[0] == 1 ? timeDiff(absolute[0], absolute[1], -1) : freqDiff(absolute[0]);
        } else {
            d[0] = dir[0] == 1 ? timeDiff(absolute[0], reference, 1) : freqDiff(absolute[0]);
            if (c.pair)
                d[1] = dir[1] == 1 ? timeDiff(absolute[1], absolute[0], 1) : freqDiff(absolute[1]);
        }
        if (timePairs && dir[0] != dir[1]) // the first bands are coded as they stand
            for (int s = 0; s < 2; ++s)
                d[static_cast<std::size_t>(s)][0] = absolute[static_cast<std::size_t>(s)][0];
    }
    w.put(twoD ? 1 : 0, 1);
    if (twoD && c.pair)
        w.put(timePairs ? 1 : 0, 1);
    if (timePairs) {
        const bool anyFreq = !pilot && (dir[0] == 0 || dir[1] == 0);
        const int start = anyFreq ? 1 : 0;
        std::vector<std::pair<int, int>> pairs;
        for (int i = start; i < n; ++i)
            pairs.emplace_back(d[0][static_cast<std::size_t>(i)], d[1][static_cast<std::size_t>(i)]);
        const int lavIndex = chooseLav(c.type, pairs);
        if (lavIndex < 0)
            return false;
        put(w, tables().lav.at(lavIndex));
        if (anyFreq) {
            putFirst(w, c.type, d[0][0]);
            putFirst(w, c.type, d[1][0]);
        }
        const int direction = pilot ? 2 : (dir[0] == 1 || dir[1] == 1 ? 1 : 0);
        putPairs(w, c.type, direction, "TP", pairs, lavIndex);
    } else {
        for (int s = 0; s < sets; ++s) {
            const auto& ds = d[static_cast<std::size_t>(s)];
            const int direction = dir[static_cast<std::size_t>(s)];
            const int start = direction == 0 ? 1 : 0;
            if (!twoD) {
                if (start == 1)
                    putFirst(w, c.type, ds[0]);
                for (int i = start; i < n; ++i)
                    put1D(w, c.type, direction, ds[static_cast<std::size_t>(i)]);
                continue;
            }
            std::vector<std::pair<int, int>> pairs;
            int i = start;
            for (; i + 1 < n; i += 2)
                pairs.emplace_back(ds[static_cast<std::size_t>(i)], ds[static_cast<std::size_t>(i + 1)]);
            const int lavIndex = chooseLav(c.type, pairs);
            if (lavIndex < 0)
                return false;
            put(w, tables().lav.at(lavIndex));
            if (start == 1)
                putFirst(w, c.type, ds[0]);
            putPairs(w, c.type, direction, "FP", pairs, lavIndex);
            if (i < n)
                put1D(w, c.type, direction, ds[static_cast<std::size_t>(i)]);
        }
    }
    if (readBackwardBit)
        w.put(c.backwards ? 1 : 0, 1);
    if (fineCpc)
        for (int s = 0; s < sets; ++s)
            for (int i = 0; i < n; ++i)
                w.put(static_cast<std::uint32_t>(
                          (c.values[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)] + 20) & 1),
                      1);
    return true;
}

void writeReshape(BitWriter& w, const std::vector<int>& indices)
{
    std::size_t i = 0;
    while (i < indices.size()) {
        std::size_t run = 1;
        while (i + run < indices.size() && run < 8 && indices[i + run] == indices[i])
            ++run;
        put(w, tables().reshape.at({indices[i], static_cast<int>(run)}));
        i += run;
    }
}

} // namespace mpstest

namespace mpstest {

bool writeEcData(BitWriter& w, const EcData& data)
{
    for (int mode : data.modes)
        w.put(static_cast<std::uint32_t>(mode), 2);
    for (const EcRead& read : data.reads) {
        w.put(read.pair ? 1 : 0, 1);
        w.put(static_cast<std::uint32_t>(read.coarse), 1);
        w.put(static_cast<std::uint32_t>(read.strideCode), 2);
        EcCase c = read.data;
        c.pair = read.pair;
        c.coarse = read.coarse != 0;
        if (!writeEcDataPair(w, c))
            return false;
    }
    return true;
}

} // namespace mpstest
