#pragma once

#include <cstdint>

// Arithmetic shared by the transform kernels. Sums wrap instead of overflowing: valid input always has
// the headroom the kernels document, and a corrupt stream must not reach undefined behaviour.
namespace codec::tools::transform {

inline std::int32_t add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline std::int32_t neg(std::int32_t a)
{
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}

/// High word of the 64-bit product.
inline std::int32_t hi(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * b) >> 32);
}

/// value x coefficient / 2 for a Q15 coefficient: ((coefficient << 16) x value) >> 32.
inline std::int32_t mulHalf(std::int32_t value, std::int16_t coefficient)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(value) * coefficient) >> 16);
}

/// value x constant for a Q31 constant.
inline std::int32_t mulQ31(std::int32_t value, std::int32_t constant)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(value) * constant) >> 31);
}

/// The complex FFT of 16, 32 or 64 points (gain 2^-(log2 N - 1)) on data already in bit-reversed order.
void fftReordered(std::int32_t* data, int points);
/// The same without vector instructions: the form for other machines, and what the vector form must equal.
void fftReorderedScalar(std::int32_t* data, int points);
/// KsvTools_QmfDct4 (sine false) or KsvTools_QmfDst4 without vector instructions, for comparison.
void qmfKernelScalar(std::int32_t* data, int length, bool sine);
/// Bit-reversed index of each point of a 16-, 32- or 64-point FFT.
const std::uint8_t* bitReversedIndex(int points);

} // namespace codec::tools::transform
