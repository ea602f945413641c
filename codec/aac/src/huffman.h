#pragma once

#include <cstdint>

#include "ksv/bit_buffer.h"

namespace codec::aac {

/// A Huffman codebook as a tree walked 2 bits at a time: a node is 4 consecutive entries selected by
/// the next 2 bits; entry bit 0 marks a leaf, bit 1 a leaf reached after the first of the 2 bits (one
/// bit is given back), bits 15..2 the next node or, at a leaf, the codeword's value.
struct HuffmanTree {
    const std::uint16_t* nodes;
    /// Codewords of up to 8 bits by the next 8 bits of the stream: value << 4 | length; 0 for longer ones.
    const std::uint16_t* shortCodes;
};

constexpr int kShortCodeBits = 8;

/// The same codebooks walked one bit at a time: node i has the children next[2 i] and next[2 i + 1];
/// a negative entry -(value + 1) is a leaf.
struct HuffmanBitTree {
    const std::int16_t* next;
};

/// Builds the code trees of every codebook once per process; later calls return at once.
void AacDecoder_InitCodebooks();

const HuffmanBitTree& AacDecoder_SpectralBitTree(int codebook);

/// Trees of the spectral codebooks 1..11 (index 0 unused) and of the scale-factor codebook.
const HuffmanTree& AacDecoder_SpectralTree(int codebook);
const HuffmanTree& AacDecoder_ScalefactorTree();

/// Decodes one codeword.
inline int AacDecoder_DecodeHuffman(KsvBitReader* reader, const HuffmanTree& tree)
{
    // The bits read ahead are still in the reader's cache word, so giving them back only moves its count.
    const std::uint16_t quick = tree.shortCodes[KsvTools_BitReaderReadBits(reader, kShortCodeBits)];
    if (quick != 0) {
        reader->bitsInCache += kShortCodeBits - (quick & 15);
        return quick >> 4;
    }
    reader->bitsInCache += kShortCodeBits;
    int node = 0;
    for (int steps = 0; steps < 16; ++steps) {
        const std::uint16_t entry = tree.nodes[4 * node + KsvTools_BitReaderReadBits(reader, 2)];
        if ((entry & 1) != 0) {
            // A leaf after the first bit gives the second back; it is still in the reader's cache word.
            if ((entry & 2) != 0)
                ++reader->bitsInCache;
            return entry >> 2;
        }
        node = entry >> 2;
    }
    return 0;
}

} // namespace codec::aac
