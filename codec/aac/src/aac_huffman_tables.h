#pragma once

#include <cstdint>

namespace codec::aac {

/// One codeword of a Huffman codebook: the bits (first bit of the stream the highest), their count
/// and the decoded value.
struct HuffmanCodeword {
    std::uint32_t code;
    std::uint8_t length;
    std::uint16_t value;
};

extern const HuffmanCodeword kSpectrumCodebook1[81];
extern const HuffmanCodeword kSpectrumCodebook2[81];
extern const HuffmanCodeword kSpectrumCodebook3[81];
extern const HuffmanCodeword kSpectrumCodebook4[81];
extern const HuffmanCodeword kSpectrumCodebook5[81];
extern const HuffmanCodeword kSpectrumCodebook6[81];
extern const HuffmanCodeword kSpectrumCodebook7[64];
extern const HuffmanCodeword kSpectrumCodebook8[64];
extern const HuffmanCodeword kSpectrumCodebook9[169];
extern const HuffmanCodeword kSpectrumCodebook10[169];
extern const HuffmanCodeword kSpectrumCodebook11[289];
extern const HuffmanCodeword kScalefactorCodebook[121];

} // namespace codec::aac
