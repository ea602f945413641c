#pragma once

#include <cstdint>

// The ten SBR Huffman tables of ISO/IEC 14496-3, Annex 4.A, as binary decoding trees: node pairs; the next
// bit picks the first (0) or second (1) entry; an entry >= 0 is the next pair, a negative one a leaf whose
// value + 64 is the signed delta.

namespace codec::sbr {

using HuffmanTree = const std::int8_t (*)[2];

extern const std::int8_t kTHuffmanEnv15[120][2];
extern const std::int8_t kFHuffmanEnv15[120][2];
extern const std::int8_t kTHuffmanEnvBal15[48][2];
extern const std::int8_t kFHuffmanEnvBal15[48][2];
extern const std::int8_t kTHuffmanEnv30[62][2];
extern const std::int8_t kFHuffmanEnv30[62][2];
extern const std::int8_t kTHuffmanEnvBal30[24][2];
extern const std::int8_t kFHuffmanEnvBal30[24][2];
extern const std::int8_t kTHuffmanNoise30[62][2];
extern const std::int8_t kTHuffmanNoiseBal30[24][2];

} // namespace codec::sbr
