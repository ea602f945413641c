#pragma once

// Reed-Solomon codec over GF(2^m) with an errors-and-erasures decoder and an encoder. Byte 0 of a codeword is
// the coefficient of the highest power. The DAB+ superframes use RS(120,110), shortened from RS(255,245) with
// the field polynomial x^8 + x^4 + x^3 + x^2 + 1 and the roots alpha^0 to alpha^9 (ETSI TS 102 563).

#include <cstdint>

inline constexpr int kRsMaxSymbolSize = 8; // symbols travel as bytes
inline constexpr int kRsMaxRoots = 64;

struct KsvRsCodec {
    int symbolSize;    ///< m
    int fieldOrder;    ///< 2^m - 1
    int length;        ///< n = 2^m - 1 - padding
    int messageLength; ///< k = n - roots
    int roots;
    int rootsMinus1;
    int capacity; ///< t = roots / 2
    int firstRoot;
    int primitiveExponent;
    int fieldPolynomial;                ///< without its top term
    int logOfZero;                      ///< 2^m - 1
    int antilog[1 << kRsMaxSymbolSize]; ///< alpha^i; antilog[2^m - 1] = 0
    int log[1 << kRsMaxSymbolSize];     ///< log[0] = 2^m - 1
    int generator[kRsMaxRoots + 1];
    // Work arrays of the decoder.
    int syndromes[kRsMaxRoots];
    int erasureLocator[kRsMaxRoots + 1];
    int locator[kRsMaxRoots + 1];
    int locatorPrevious[kRsMaxRoots + 1];
    int locatorNext[kRsMaxRoots + 1];
    int evaluator[kRsMaxRoots + 1];
    int rootList[kRsMaxRoots];
    int errorPositions[kRsMaxRoots];
    int errorMagnitudes[kRsMaxRoots];
};

/// 0, or -1 for parameters outside the codec's range (symbols of 2 to 8 bits, up to 64 roots).
int KsvTools_RsCreate(KsvRsCodec* codec, int symbolSize, int fieldPolynomial, int firstRoot, int primitiveElement,
                      int roots, int padding);
/// Corrects the codeword of n symbols in place; the number of symbols corrected, or -1 when undecodable.
int KsvTools_RsDecode(KsvRsCodec* codec, std::uint8_t* codeword, const int* erasures, int erasureCount);
/// The parity symbols of a message of k symbols, in codeword order.
void KsvTools_RsEncode(const KsvRsCodec* codec, const std::uint8_t* message, std::uint8_t* parity);
void KsvTools_RsFree(KsvRsCodec* codec);
