#include "ksv/dct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "ksv/fft.h"
#include "simd_math.h"
#include "transform_math.h"

using namespace codec::tools::transform;

namespace {

constexpr std::array<int, 8> kDct4Lengths{120, 128, 480, 512, 960, 1024, 32, 64};
/// The quarter-wave table of the QMF kernels.
constexpr int kQmfTableSize = 64;

/// The QMF lengths: their half-length FFT is radix 2 with the 64-entry quarter-wave table.
bool qmfLength(int length)
{
    return length == 32 || length == 64;
}

/// Pre-rotation tables sin(pi (2j + 1) / (4N)), j = 0..N-1, Q15, computed once.
struct PreRotationTables {
    std::array<std::vector<std::int16_t>, kDct4Lengths.size()> values;

    PreRotationTables()
    {
        for (std::size_t t = 0; t < kDct4Lengths.size(); ++t) {
            const int n = kDct4Lengths[t];
            values[t].resize(n);
            for (int j = 0; j < n; ++j) {
                const long v = std::lround(32768.0 * std::sin(std::numbers::pi * (2 * j + 1) / (4.0 * n)));
                values[t][j] = static_cast<std::int16_t>(v > 32767 ? 32767 : v);
            }
        }
    }
};

const std::int16_t* preRotationTable(int length)
{
    static const PreRotationTables tables;
    for (std::size_t t = 0; t < kDct4Lengths.size(); ++t) {
        if (kDct4Lengths[t] == length)
            return tables.values[t].data();
    }
    return nullptr;
}

/// Rotates (a + j b) by exp(-j angle) given cos and sin in Q15, halving the result.
inline void rotate(std::int32_t a, std::int32_t b, std::int16_t c, std::int16_t s, std::int32_t& re, std::int32_t& im)
{
    re = add(mulHalf(a, c), mulHalf(b, s));
    im = sub(mulHalf(b, c), mulHalf(a, s));
}

} // namespace

void KsvTools_Dct4PreRotate(int length, const std::int16_t* table, std::int32_t* data)
{
    for (int k = 0; k < length / 4; ++k) {
        const std::int32_t a = data[2 * k], b = data[length - 1 - 2 * k];
        const std::int32_t a2 = data[length - 2 - 2 * k], b2 = data[2 * k + 1];
        // Front: angle pi (4k + 1) / (4N); back (complex N/2 - 1 - k): pi/2 - pi (4k + 3) / (4N).
        rotate(a, b, table[length - 1 - 2 * k], table[2 * k], data[2 * k], data[2 * k + 1]);
        rotate(a2, b2, table[2 * k + 1], table[length - 2 - 2 * k], data[length - 2 - 2 * k], data[length - 1 - 2 * k]);
    }
}

void KsvTools_Dct4PostRotate(int length, const std::int16_t* quarterSine, int step, std::int32_t* data)
{
    const int half = length / 2;
    const int size = step * half;
    for (int k = 0; k < half / 2; ++k) {
        const int m = half - 1 - k;
        const std::int32_t zr = data[2 * k], zi = data[2 * k + 1];
        const std::int32_t wr = data[2 * m], wi = data[2 * m + 1];
        std::int32_t yr, yi;
        if (k == 0) {
            yr = zr >> 1;
            yi = zi >> 1;
        } else {
            rotate(zr, zi, quarterSine[size - step * k], quarterSine[step * k], yr, yi);
        }
        std::int32_t vr, vi;
        rotate(wr, wi, quarterSine[step * (k + 1)], quarterSine[size - step * (k + 1)], vr, vi);
        data[2 * k] = yr;
        data[length - 1 - 2 * k] = neg(yi);
        data[length - 2 - 2 * k] = vr;
        data[2 * k + 1] = neg(vi);
    }
}

void KsvTools_Dct4(int length, std::int32_t* data, int* scale)
{
    const std::int16_t* pre = qmfLength(length) ? nullptr : preRotationTable(length);
    if (pre != nullptr) {
        KsvTools_Dct4PreRotate(length, pre, data);
        KsvTools_Fft(length / 2, data, scale);
        const int tableSize = length == 120 ? 480 : length / 2;
        KsvTools_Dct4PostRotate(length, KsvTools_QuarterSineTable(tableSize), tableSize / (length / 2), data);
    }
    *scale += 2;
}

namespace {

/// The quarter-wave table of the QMF kernels, looked up once.
const std::int16_t* qmfQuarterSine()
{
    static const std::int16_t* const table = KsvTools_QuarterSineTable(kQmfTableSize);
    return table;
}

/// (cos, sin) of angle pi k / (2N) in Q15 for N = 32 and 64, k = 0..N, read once from the quarter-wave
/// table.
struct QuarterAngles {
    std::int16_t c[2][65];
    std::int16_t s[2][65];
    QuarterAngles()
    {
        const std::int16_t* table = KsvTools_QuarterSineTable(kQmfTableSize);
        for (int t = 0; t < 2; ++t) {
            const int length = t == 0 ? 32 : 64;
            const int step = kQmfTableSize / length;
            for (int k = 0; k <= length; ++k) {
                s[t][k] = table[step * k];
                c[t][k] = table[kQmfTableSize - step * k];
            }
        }
    }
};

/// The cosines and sines of one length.
struct AngleRow {
    const std::int16_t* c;
    const std::int16_t* s;
};

AngleRow quarterAngles(int length)
{
    static const QuarterAngles angles;
    const int t = length == 64 ? 1 : 0;
    return AngleRow{angles.c[t], angles.s[t]};
}

} // namespace

namespace {

/// The DCT-IV (sine false) or DST-IV of a QMF kernel in one pass each: the pre-rotation reads the input
/// (reversed for the DST-IV, as DST-IV(x)[k] = (-1)^k DCT-IV(x reversed)[k]) and writes its points straight
/// to their bit-reversed places, and the post-rotation writes the DST-IV's alternating signs.
#if defined(__SSE2__)

/// The rotations of the vector kernels for lengths 32 and 64, two points per pair: the pre-rotation's
/// front and back points, the post-rotation's low and high outputs.
struct KernelRotations {
    std::vector<TwiddlePair> pre[2];
    std::vector<TwiddlePair> post[2];
};

const KernelRotations& kernelRotations()
{
    static const KernelRotations rotations = [] {
        KernelRotations r;
        const std::int16_t* quarterSine = KsvTools_QuarterSineTable(kQmfTableSize);
        for (int t = 0; t < 2; ++t) {
            const int length = t == 0 ? 32 : 64;
            const int points = length / 2;
            const std::int16_t* table = preRotationTable(length);
            for (int k = 0; k < length / 4; k += 2) {
                r.pre[t].push_back(
                    makePair(table[length - 1 - 2 * k], table[2 * k], table[length - 3 - 2 * k], table[2 * k + 2]));
                r.pre[t].push_back(
                    makePair(table[2 * k + 1], table[length - 2 - 2 * k], table[2 * k + 3], table[length - 4 - 2 * k]));
            }
            const int step = kQmfTableSize / points;
            const int size = step * points;
            for (int k = 0; k < points / 2; k += 2) {
                // Point 0's low output is only halved; its pair is patched where it is used.
                r.post[t].push_back(makePair(quarterSine[size - step * k], quarterSine[step * k],
                                             quarterSine[size - step * (k + 1)], quarterSine[step * (k + 1)]));
                r.post[t].push_back(makePair(quarterSine[step * (k + 1)], quarterSine[size - step * (k + 1)],
                                             quarterSine[step * (k + 2)], quarterSine[size - step * (k + 2)]));
            }
        }
        return r;
    }();
    return rotations;
}

/// Even lanes from a, odd lanes from b.
inline __m128i evenOdd(__m128i a, __m128i b)
{
    const __m128i odd = _mm_set_epi32(-1, 0, -1, 0);
    return _mm_or_si128(_mm_andnot_si128(odd, a), _mm_and_si128(odd, b));
}

inline __m128i swapHalves(__m128i x)
{
    return _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
}

inline void storePoint(std::int32_t* p, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

/// qmfKernel two points at a time, with the same results.
template <bool Sine>
void qmfKernelVector(std::int32_t* data, int length)
{
    const int t = length == 64 ? 1 : 0;
    const int points = length / 2;
    const KernelRotations& rotations = kernelRotations();
    const TwiddlePair* pre = rotations.pre[t].data();
    const TwiddlePair* post = rotations.post[t].data();
    const std::uint8_t* order = bitReversedIndex(points);
    alignas(16) std::int32_t work[2 * kQmfTableSize];
    for (int k = 0; k < length / 4; k += 2, pre += 2) {
        const __m128i front = load(data + 2 * k);
        const __m128i back = _mm_shuffle_epi32(load(data + length - 4 - 2 * k), _MM_SHUFFLE(0, 1, 2, 3));
        // The DST-IV reads the input reversed: front and back change roles.
        const __m128i a = Sine ? back : front;
        const __m128i b = Sine ? front : back;
        const __m128i lo = _mm_unpacklo_epi32(a, b);
        const __m128i hi = _mm_unpackhi_epi32(a, b);
        const __m128i f = twiddle2(_mm_unpacklo_epi64(lo, hi), pre[0]);
        const __m128i g = twiddle2(_mm_shuffle_epi32(_mm_unpackhi_epi64(lo, hi), _MM_SHUFFLE(2, 3, 0, 1)), pre[1]);
        storePoint(work + 2 * order[k], f);
        storePoint(work + 2 * order[k + 1], swapHalves(f));
        storePoint(work + 2 * order[points - 1 - k], g);
        storePoint(work + 2 * order[points - 2 - k], swapHalves(g));
    }
    fftReordered(work, points);
    for (int k = 0; k < points / 2; k += 2, post += 2) {
        const __m128i z = load(work + 2 * k);
        const __m128i w = swapHalves(load(work + 2 * (points - 2 - k)));
        __m128i y = twiddle2(z, post[0]);
        if (k == 0) {
            const __m128i first = _mm_set_epi32(0, 0, -1, -1);
            y = _mm_or_si128(_mm_and_si128(first, _mm_srai_epi32(z, 1)), _mm_andnot_si128(first, y));
        }
        __m128i v = twiddle2(w, post[1]);
        if (!Sine) {
            y = negateOdd(y);
            v = negateOdd(v);
        }
        store(data + 2 * k, evenOdd(y, v));
        store(data + length - 4 - 2 * k, swapHalves(evenOdd(v, y)));
    }
}

#endif

template <bool Sine>
void qmfKernel(std::int32_t* data, int length)
{
    const int points = length / 2;
    const std::int16_t* table = preRotationTable(length);
    const std::uint8_t* order = bitReversedIndex(points);
    const auto in = [&](int i) { return Sine ? data[length - 1 - i] : data[i]; };
    std::int32_t work[2 * kQmfTableSize];
    for (int k = 0; k < length / 4; ++k) {
        const std::int32_t a = in(2 * k), b = in(length - 1 - 2 * k);
        const std::int32_t a2 = in(length - 2 - 2 * k), b2 = in(2 * k + 1);
        // Front: angle pi (4k + 1) / (4N); back (complex N/2 - 1 - k): pi/2 - pi (4k + 3) / (4N).
        std::int32_t* front = work + 2 * order[k];
        std::int32_t* back = work + 2 * order[points - 1 - k];
        rotate(a, b, table[length - 1 - 2 * k], table[2 * k], front[0], front[1]);
        rotate(a2, b2, table[2 * k + 1], table[length - 2 - 2 * k], back[0], back[1]);
    }
    fftReordered(work, points);
    const std::int16_t* quarterSine = qmfQuarterSine();
    const int step = kQmfTableSize / points;
    const int size = step * points;
    for (int k = 0; k < points / 2; ++k) {
        const int m = points - 1 - k;
        const std::int32_t zr = work[2 * k], zi = work[2 * k + 1];
        const std::int32_t wr = work[2 * m], wi = work[2 * m + 1];
        std::int32_t yr, yi;
        if (k == 0) {
            yr = zr >> 1;
            yi = zi >> 1;
        } else {
            rotate(zr, zi, quarterSine[size - step * k], quarterSine[step * k], yr, yi);
        }
        std::int32_t vr, vi;
        rotate(wr, wi, quarterSine[step * (k + 1)], quarterSine[size - step * (k + 1)], vr, vi);
        data[2 * k] = yr;
        data[length - 1 - 2 * k] = Sine ? yi : neg(yi);
        data[length - 2 - 2 * k] = vr;
        data[2 * k + 1] = Sine ? vi : neg(vi);
    }
}

} // namespace

void KsvTools_QmfDct4(std::int32_t* data, int length)
{
    if (!qmfLength(length))
        return;
#if defined(__SSE2__)
    qmfKernelVector<false>(data, length);
#else
    qmfKernel<false>(data, length);
#endif
}

void KsvTools_QmfDst4(std::int32_t* data, int length)
{
    if (!qmfLength(length))
        return;
#if defined(__SSE2__)
    qmfKernelVector<true>(data, length);
#else
    qmfKernel<true>(data, length);
#endif
}

namespace codec::tools::transform {

void qmfKernelScalar(std::int32_t* data, int length, bool sine)
{
    if (!qmfLength(length))
        return;
    if (sine)
        qmfKernel<true>(data, length);
    else
        qmfKernel<false>(data, length);
}

} // namespace codec::tools::transform

void KsvTools_Dct2(std::int32_t* data, std::int32_t* work, int length)
{
    if (!qmfLength(length))
        return;
    // Even inputs in order, odd inputs in reverse order, as one complex FFT of N points (J. Makhoul, 1980),
    // written straight to their bit-reversed places.
    const std::uint8_t* order = bitReversedIndex(length);
    for (int n = 0; n < length / 2; ++n) {
        std::int32_t* even = work + 2 * order[n];
        std::int32_t* odd = work + 2 * order[length - 1 - n];
        even[0] = data[2 * n];
        odd[0] = data[2 * n + 1];
        even[1] = 0;
        odd[1] = 0;
    }
    fftReordered(work, length);
    // X[k] = Re(V[k] exp(-j pi k / (2N))), halved by the Q15 products.
    const AngleRow angle = quarterAngles(length);
    for (int k = 0; k < length; ++k)
        data[k] = add(mulHalf(work[2 * k], angle.c[k]), mulHalf(work[2 * k + 1], angle.s[k]));
}

void KsvTools_Dct3(std::int32_t* data, std::int32_t* work, int length)
{
    if (!qmfLength(length))
        return;
    // conj(V[k]) with V[k] = (x[k] - j x[N-k]) exp(j pi k / (2N)) / 2, and V[0] = x[0]; its forward FFT
    // gives the real inverse (J. Makhoul, 1980).
    const std::uint8_t* order = bitReversedIndex(length);
    const AngleRow angle = quarterAngles(length);
    work[0] = data[0];
    work[1] = 0;
    for (int k = 1; k < length; ++k) {
        const std::int16_t c = angle.c[k], s = angle.s[k];
        const std::int32_t a = data[k], b = neg(data[length - k]);
        // (a + j b)(c + j s) = (a c - b s) + j (a s + b c); conjugated.
        std::int32_t* v = work + 2 * order[k];
        v[0] = sub(mulHalf(a, c), mulHalf(b, s));
        v[1] = neg(add(mulHalf(a, s), mulHalf(b, c)));
    }
    fftReordered(work, length);
    for (int n = 0; n < length / 2; ++n) {
        data[2 * n] = work[2 * n] >> 1;
        data[2 * n + 1] = work[2 * (length - 1 - n)] >> 1;
    }
}

void KsvTools_Dct2Pair(std::int32_t* a, std::int32_t* b, std::int32_t* work, int length)
{
    if (!qmfLength(length))
        return;
    // Both reordered real sequences as one complex FFT: a in the real, b in the imaginary part, written
    // straight to their bit-reversed places.
    const std::uint8_t* order = bitReversedIndex(length);
    for (int n = 0; n < length / 2; ++n) {
        std::int32_t* even = work + 2 * order[n];
        std::int32_t* odd = work + 2 * order[length - 1 - n];
        even[0] = a[2 * n];
        even[1] = b[2 * n];
        odd[0] = a[2 * n + 1];
        odd[1] = b[2 * n + 1];
    }
    fftReordered(work, length);
    const AngleRow angle = quarterAngles(length);
    // Va[k] = (Z[k] + conj Z[N-k]) / 2 and Vb[k] = (Z[k] - conj Z[N-k]) / 2j, then as in KsvTools_Dct2. The
    // partners k and N - k share their sums (with the imaginary parts' signs turned): one pass serves both.
    const auto output = [&](int k, std::int32_t ar, std::int32_t ai, std::int32_t br, std::int32_t bi) {
        a[k] = add(mulHalf(ar, angle.c[k]), mulHalf(ai, angle.s[k]));
        b[k] = add(mulHalf(br, angle.c[k]), mulHalf(bi, angle.s[k]));
    };
    for (const int k : {0, length / 2}) {
        const std::int32_t zr = work[2 * k] >> 1, zi = work[2 * k + 1] >> 1;
        output(k, add(zr, zr), sub(zi, zi), add(zi, zi), sub(zr, zr));
    }
    for (int k = 1; k < length / 2; ++k) {
        const int m = length - k;
        const std::int32_t zr = work[2 * k] >> 1, zi = work[2 * k + 1] >> 1;
        const std::int32_t wr = work[2 * m] >> 1, wi = work[2 * m + 1] >> 1;
        const std::int32_t ar = add(zr, wr), ai = sub(zi, wi);
        const std::int32_t br = add(zi, wi), bi = sub(wr, zr);
        output(k, ar, ai, br, bi);
        output(m, ar, neg(ai), br, neg(bi));
    }
}

void KsvTools_Dct3Pair(std::int32_t* a, std::int32_t* b, std::int32_t* work, int length)
{
    if (!qmfLength(length))
        return;
    // The two Hermitian sequences of KsvTools_Dct3 as a + j b: their transforms are real, so the real
    // part of the FFT gives the first and the imaginary part the second.
    const AngleRow angle = quarterAngles(length);
    const std::uint8_t* order = bitReversedIndex(length);
    const auto spectrum = [&](const std::int32_t* data, int k, std::int32_t& re, std::int32_t& im) {
        if (k == 0) {
            re = data[0];
            im = 0;
            return;
        }
        const std::int16_t c = angle.c[k], s = angle.s[k];
        const std::int32_t x = data[k], y = neg(data[length - k]);
        re = sub(mulHalf(x, c), mulHalf(y, s));
        im = neg(add(mulHalf(x, s), mulHalf(y, c)));
    };
    for (int k = 0; k < length; ++k) {
        std::int32_t ar, ai, br, bi;
        spectrum(a, k, ar, ai);
        spectrum(b, k, br, bi);
        std::int32_t* v = work + 2 * order[k];
        v[0] = sub(ar >> 1, bi >> 1);
        v[1] = add(ai >> 1, br >> 1);
    }
    fftReordered(work, length);
    for (int n = 0; n < length / 2; ++n) {
        a[2 * n] = work[2 * n];
        a[2 * n + 1] = work[2 * (length - 1 - n)];
        b[2 * n] = work[2 * n + 1];
        b[2 * n + 1] = work[2 * (length - 1 - n) + 1];
    }
}
