#pragma once

#include <cstdint>
#include <vector>

namespace test {

/// Writes bit fields MSB first, as an encoder would.
class BitWriter {
public:
    void put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            putBit((value >> i) & 1u);
    }
    void putBit(std::uint32_t bit)
    {
        if (count_ % 8 == 0)
            bytes_.push_back(0);
        if (bit != 0)
            bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (count_ % 8));
        ++count_;
    }
    /// The codeword of value in a decoding tree (node pairs, leaves value - 64).
    void putHuffman(const std::int8_t (*tree)[2], int nodes, int value)
    {
        std::vector<int> path;
        if (find(tree, nodes, 0, value - 64, path)) {
            for (int bit : path)
                putBit(static_cast<std::uint32_t>(bit));
        }
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    int bits() const { return count_; }

private:
    static bool find(const std::int8_t (*tree)[2], int nodes, int node, int leaf, std::vector<int>& path)
    {
        for (int b = 0; b < 2; ++b) {
            path.push_back(b);
            const int next = tree[node][b];
            if (next == leaf || (next >= 0 && next < nodes && find(tree, nodes, next, leaf, path)))
                return true;
            path.pop_back();
        }
        return false;
    }
    std::vector<std::uint8_t> bytes_;
    int count_ = 0;
};

} // namespace test
