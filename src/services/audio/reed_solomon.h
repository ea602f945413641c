#pragma once

#include <cstdint>
#include <memory>

struct KsvRsCodec;

namespace ZTV {

/// A Reed-Solomon codec over GF(2^m) for one parameter set; the field and decoder arithmetic is the codec
/// library's. A codeword's first byte is the coefficient of the highest power.
class ReedSolomonCodec {
public:
    ReedSolomonCodec(int symbolSize, int fieldPolynomial, int firstRoot, int primitiveElement, int roots, int padding);
    ~ReedSolomonCodec();
    ReedSolomonCodec(const ReedSolomonCodec&) = delete;
    ReedSolomonCodec& operator=(const ReedSolomonCodec&) = delete;

    bool isValid() const { return valid_; }
    /// n: symbols of a codeword without the zero padding.
    int blockLength() const;
    /// k: data symbols of a codeword.
    int dataLength() const;
    int roots() const;

    /// Corrects the blockLength() bytes in place; the number of symbols corrected (0 for a clean word), or
    /// -1 when the word cannot be corrected, which includes a correction that would fall into the padding.
    /// Erasures are byte positions within the codeword.
    int decode(std::uint8_t* codeword, const int* erasures, int erasureCount);

private:
    std::unique_ptr<KsvRsCodec> codec_;
    bool valid_ = false;
};

/// The program-wide codec cache: 17 entries, keyed by the six parameters. The index of a codec with these
/// parameters, created on first use; -1 when the cache is full. Used by the stick callback thread only.
int getReedSolomonCodec(int symbolSize, int fieldPolynomial, int firstRoot, int primitiveElement, int roots,
                        int padding);
/// The codec of a cache index, or null.
ReedSolomonCodec* reedSolomonCodec(int index);
/// Deletes every cached codec; at program exit.
void freeReedSolomonCodecs();

/// The superframe test (ETSI TS 102 563, 6): the superframe of 120 x n bytes holds n interleaved RS(120,110)
/// codewords, codeword c being the bytes c + j x n. True when every codeword decodes; with writeBack the
/// corrected data bytes go back into the superframe (its parity bytes stay as received).
bool correctSuperframe(std::uint8_t* data, int length, bool writeBack);

} // namespace ZTV
