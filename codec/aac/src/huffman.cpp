#include "huffman.h"

#include <array>
#include <span>
#include <vector>

#include "aac_huffman_tables.h"

namespace codec::aac {
namespace {

/// Builds the 2-bit tree from the codewords: first a binary trie, then nodes of two levels each.
std::vector<std::uint16_t> buildTree(std::span<const HuffmanCodeword> codewords)
{
    struct Binary {
        int child[2] = {-1, -1};
        int value = -1;
    };
    std::vector<Binary> trie(1);
    for (const auto& c : codewords) {
        int node = 0;
        for (int bit = c.length - 1; bit >= 0; --bit) {
            const int b = (c.code >> bit) & 1;
            if (trie[node].child[b] < 0) {
                trie[node].child[b] = static_cast<int>(trie.size());
                trie.emplace_back();
            }
            node = trie[node].child[b];
        }
        trie[node].value = c.value;
    }
    std::vector<std::uint16_t> nodes;
    std::vector<int> pending{0};
    std::vector<int> index(trie.size(), -1);
    index[0] = 0;
    nodes.resize(4);
    for (std::size_t p = 0; p < pending.size(); ++p) {
        const int start = pending[p];
        const int base = index[start];
        for (int bits = 0; bits < 4; ++bits) {
            const int first = trie[start].child[bits >> 1];
            std::uint16_t entry = 1; // an incomplete code cannot occur in the standard's codebooks
            if (first >= 0 && trie[first].value >= 0) {
                entry = static_cast<std::uint16_t>((trie[first].value << 2) | 3);
            } else if (first >= 0) {
                const int second = trie[first].child[bits & 1];
                if (second >= 0 && trie[second].value >= 0) {
                    entry = static_cast<std::uint16_t>((trie[second].value << 2) | 1);
                } else if (second >= 0) {
                    if (index[second] < 0) {
                        index[second] = static_cast<int>(nodes.size() / 4);
                        nodes.resize(nodes.size() + 4);
                        pending.push_back(second);
                    }
                    entry = static_cast<std::uint16_t>(index[second] << 2);
                }
            }
            nodes[4 * base + bits] = entry;
        }
    }
    return nodes;
}

std::vector<std::uint16_t> buildShortCodes(std::span<const HuffmanCodeword> codewords)
{
    std::vector<std::uint16_t> table(1 << kShortCodeBits, 0);
    for (const auto& c : codewords) {
        if (c.length > kShortCodeBits)
            continue;
        const int shift = kShortCodeBits - c.length;
        for (int rest = 0; rest < (1 << shift); ++rest)
            table[(c.code << shift) | rest] = static_cast<std::uint16_t>((c.value << 4) | c.length);
    }
    return table;
}

/// The 1-bit form: the binary trie with leaves folded into their parents' entries.
std::vector<std::int16_t> buildBitTree(std::span<const HuffmanCodeword> codewords)
{
    std::vector<std::int16_t> next(2, 0);
    for (const auto& c : codewords) {
        int node = 0;
        for (int bit = c.length - 1; bit >= 0; --bit) {
            const int b = (c.code >> bit) & 1;
            std::int16_t& entry = next[2 * node + b];
            if (bit == 0) {
                entry = static_cast<std::int16_t>(-(c.value + 1));
            } else {
                if (entry <= 0) {
                    entry = static_cast<std::int16_t>(next.size() / 2);
                    next.resize(next.size() + 2, 0);
                }
                node = next[2 * node + b];
            }
        }
    }
    return next;
}

struct Trees {
    std::array<std::vector<std::int16_t>, 13> bitStorage;
    std::array<HuffmanBitTree, 13> bitTrees{};
    std::array<std::vector<std::uint16_t>, 13> storage;
    std::array<std::vector<std::uint16_t>, 13> shortStorage;
    std::array<HuffmanTree, 13> trees{};

    Trees()
    {
        const std::span<const HuffmanCodeword> books[13] = {
            {},
            kSpectrumCodebook1,
            kSpectrumCodebook2,
            kSpectrumCodebook3,
            kSpectrumCodebook4,
            kSpectrumCodebook5,
            kSpectrumCodebook6,
            kSpectrumCodebook7,
            kSpectrumCodebook8,
            kSpectrumCodebook9,
            kSpectrumCodebook10,
            kSpectrumCodebook11,
            kScalefactorCodebook,
        };
        for (int i = 1; i < 13; ++i) {
            storage[i] = buildTree(books[i]);
            shortStorage[i] = buildShortCodes(books[i]);
            trees[i].nodes = storage[i].data();
            trees[i].shortCodes = shortStorage[i].data();
            bitStorage[i] = buildBitTree(books[i]);
            bitTrees[i].next = bitStorage[i].data();
        }
        trees[0] = trees[1];
    }
};

const Trees& trees()
{
    static const Trees instance;
    return instance;
}

} // namespace

void AacDecoder_InitCodebooks()
{
    static_cast<void>(trees());
}

const HuffmanTree& AacDecoder_SpectralTree(int codebook)
{
    return trees().trees[codebook >= 1 && codebook <= 11 ? codebook : 11];
}

const HuffmanBitTree& AacDecoder_SpectralBitTree(int codebook)
{
    return trees().bitTrees[codebook >= 1 && codebook <= 11 ? codebook : 11];
}

const HuffmanTree& AacDecoder_ScalefactorTree()
{
    return trees().trees[12];
}

} // namespace codec::aac
