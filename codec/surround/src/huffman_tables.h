#pragma once

// Huffman code trees of ISO/IEC 23003-1, Annex A (generated into huffman_tables.cpp by tables/make_huffman.py).
// A tree is an array of node pairs: from node 0, bit b leads to entry 2 node + b; a positive entry is the next node,
// 0 or below a leaf with the symbol ~entry. Two-dimensional symbols are 16 x + y, the leaf 0 the escape.

#include <cstdint>

enum MpsParamType : int { kMpsCld = 0, kMpsIcc = 1, kMpsCpc = 2 };
enum MpsDirection : int { kMpsDf = 0, kMpsDt = 1, kMpsPilot = 2 };
enum MpsPairing : int { kMpsFreqPair = 0, kMpsTimePair = 1 };

struct MpsHuffmanTables {
    const std::int16_t* first[3];         ///< [type]: first value, also the pilot value
    const std::int16_t* oneD[3][3];       ///< [type][direction]: magnitudes, a sign bit follows all but 0
    const std::int16_t* twoD[3][4][3][2]; ///< [type][LAV index][direction][pairing]
    const std::int16_t* lavIndex;
    const std::int16_t* reshape; ///< 16 value + run - 1
};

extern const MpsHuffmanTables kMpsHuffman;
