#pragma once

// SSE2 forms of the transform kernels' arithmetic: 32 x 16-bit products rounded down, exactly as the scalar
// (value x coefficient) >> 16, built from 16-bit products, on complex values laid out (re, im, re, im).

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstdint>

namespace codec::tools::transform {

/// Twiddle factors of the vector passes, for two neighbouring points at a time: the cosines and sines
/// duplicated over each point's real and imaginary lane, as zero-extended 16-bit values (for the 16-bit
/// products) and as value x 2^15 (for their correction).
struct alignas(16) TwiddlePair {
    __m128i cz, c15, sz, s15;
};

/// The pair for the cosines c0, c1 and sines s0, s1 of two points.
inline TwiddlePair makePair(std::int32_t c0, std::int32_t s0, std::int32_t c1, std::int32_t s1)
{
    const auto lanes = [](std::int32_t a, std::int32_t b) { return _mm_set_epi32(b, b, a, a); };
    return TwiddlePair{lanes(c0 & 0xFFFF, c1 & 0xFFFF), lanes(c0 * 32768, c1 * 32768), lanes(s0 & 0xFFFF, s1 & 0xFFFF),
                       lanes(s0 * 32768, s1 * 32768)};
}

/// The pair for exponents e0 and e1 of a table of (cos, sin) pairs.
inline TwiddlePair makePair(const std::int16_t* tw, int e0, int e1)
{
    return makePair(tw[2 * e0], tw[2 * e0 + 1], tw[2 * e1], tw[2 * e1 + 1]);
}

/// floor(x c / 65536) in each 32-bit lane, exactly, from 16-bit products: x = h 65536 + l with l unsigned;
/// (l - 32768) c + 32768 c is l c.
inline __m128i mulHalf4(__m128i h, __m128i l, __m128i cz, __m128i c15)
{
    const __m128i high = _mm_madd_epi16(h, cz);
    const __m128i low = _mm_add_epi32(_mm_madd_epi16(l, cz), c15);
    return _mm_add_epi32(high, _mm_srai_epi32(low, 16));
}

/// Negates the imaginary lanes.
inline __m128i negateOdd(__m128i x)
{
    const __m128i mask = _mm_set_epi32(-1, 0, -1, 0);
    return _mm_sub_epi32(_mm_xor_si128(x, mask), mask);
}

/// Two complex points times cos - j sin, halved: (re c + im s, im c - re s) / 2 per point.
inline __m128i twiddle2(__m128i x, const TwiddlePair& w)
{
    const __m128i h = _mm_srai_epi32(x, 16);
    const __m128i l = _mm_xor_si128(_mm_and_si128(x, _mm_set1_epi32(0xFFFF)), _mm_set1_epi32(0x8000));
    const __m128i pc = mulHalf4(h, l, w.cz, w.c15); // re c, im c
    const __m128i ps = mulHalf4(h, l, w.sz, w.s15); // re s, im s
    // re c + im s, im c - re s.
    return _mm_add_epi32(pc, negateOdd(_mm_shuffle_epi32(ps, _MM_SHUFFLE(2, 3, 0, 1))));
}

inline __m128i load(const std::int32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store(std::int32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

} // namespace codec::tools::transform

#endif
