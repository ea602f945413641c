#include "ksv/fft.h"

#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "simd_math.h"
#include "transform_math.h"

using namespace codec::tools::transform;

namespace {

#if defined(__SSE2__)
constexpr bool kHaveSse2 = true;
#else
constexpr bool kHaveSse2 = false;
#endif

constexpr int kMaxQuarter = 512;

std::int16_t toQ15(double v)
{
    const long r = std::lround(v * 32768.0);
    return static_cast<std::int16_t>(r > 32767 ? 32767 : (r < -32768 ? -32768 : r));
}

/// Quarter-wave sine tables, sin(pi j / (2a)) for j = 0..a, computed once.
struct QuarterSineTables {
    static constexpr std::array<int, 9> kSizes{8, 16, 32, 64, 128, 240, 256, 480, 512};
    std::array<std::array<std::int16_t, kMaxQuarter + 1>, kSizes.size()> values{};

    QuarterSineTables()
    {
        for (std::size_t t = 0; t < kSizes.size(); ++t) {
            const int a = kSizes[t];
            for (int j = 0; j <= a; ++j)
                values[t][j] = toQ15(std::sin(std::numbers::pi * j / (2.0 * a)));
        }
    }
};

const QuarterSineTables& quarterSine()
{
    static const QuarterSineTables tables;
    return tables;
}

/// Twiddles of the R x 15 transforms: entry r x R + k = cos and sin of 2 pi r k / N.
struct MixedRadixTwiddles {
    std::array<std::int16_t, 480> cos60{}, sin60{}, cos240{}, sin240{}, cos480{}, sin480{};

    static void fill(std::int16_t* c, std::int16_t* s, int columns, int length)
    {
        for (int r = 0; r < 15; ++r) {
            for (int k = 0; k < columns; ++k) {
                const double angle = 2.0 * std::numbers::pi * r * k / length;
                c[r * columns + k] = toQ15(std::cos(angle));
                s[r * columns + k] = toQ15(std::sin(angle));
            }
        }
    }

    MixedRadixTwiddles()
    {
        fill(cos60.data(), sin60.data(), 4, 60);
        fill(cos240.data(), sin240.data(), 16, 240);
        fill(cos480.data(), sin480.data(), 32, 480);
    }
};

const MixedRadixTwiddles& mixedRadix()
{
    static const MixedRadixTwiddles tables;
    return tables;
}

// sin(2 pi / 3), sin(2 pi / 5), sin(4 pi / 5) and (cos(2 pi / 5) - cos(4 pi / 5)) / 2 in Q31.
constexpr std::int32_t kSin120 = 1859775393;
constexpr std::int32_t kSin72 = 2042378317;
constexpr std::int32_t kSin36 = 1262259218;
constexpr std::int32_t kSqrt5Quarter = 1200479854;

/// Radix-4 butterfly of 4 complex values in place, with one halving (gain 1/2).
void radix4(std::int32_t* x)
{
    const std::int32_t ar = x[0] >> 1, ai = x[1] >> 1, br = x[2] >> 1, bi = x[3] >> 1;
    const std::int32_t cr = x[4] >> 1, ci = x[5] >> 1, dr = x[6] >> 1, di = x[7] >> 1;
    const std::int32_t s0r = add(ar, cr), s0i = add(ai, ci), d0r = sub(ar, cr), d0i = sub(ai, ci);
    const std::int32_t s1r = add(br, dr), s1i = add(bi, di), d1r = sub(br, dr), d1i = sub(bi, di);
    x[0] = add(s0r, s1r);
    x[1] = add(s0i, s1i);
    x[4] = sub(s0r, s1r);
    x[5] = sub(s0i, s1i);
    // X1 = d0 - j d1, X3 = d0 + j d1.
    x[2] = add(d0r, d1i);
    x[3] = sub(d0i, d1r);
    x[6] = sub(d0r, d1i);
    x[7] = add(d0i, d1r);
}

/// The butterflies of the radix-2 FFT on data already in bit-reversed order.
inline void radix2Butterflies(std::int32_t* data, int log2Length, const std::int16_t* table, int size)
{
    const int length = 1 << log2Length;
    // Stages 1 and 2 as one 4-point butterfly per group; the first stage halves.
    for (int g = 0; g < length; g += 4) {
        std::int32_t* x = data + 2 * g;
        const std::int32_t t0r = add(x[0] >> 1, x[2] >> 1), t0i = add(x[1] >> 1, x[3] >> 1);
        const std::int32_t t1r = sub(x[0] >> 1, x[2] >> 1), t1i = sub(x[1] >> 1, x[3] >> 1);
        const std::int32_t t2r = add(x[4] >> 1, x[6] >> 1), t2i = add(x[5] >> 1, x[7] >> 1);
        const std::int32_t t3r = sub(x[4] >> 1, x[6] >> 1), t3i = sub(x[5] >> 1, x[7] >> 1);
        x[0] = add(t0r, t2r);
        x[1] = add(t0i, t2i);
        x[4] = sub(t0r, t2r);
        x[5] = sub(t0i, t2i);
        // -j t3 = t3i - j t3r.
        x[2] = add(t1r, t3i);
        x[3] = sub(t1i, t3r);
        x[6] = sub(t1r, t3i);
        x[7] = add(t1i, t3r);
    }
    for (int stage = 3; stage <= log2Length; ++stage) {
        const int span = 1 << stage;
        const int half = span >> 1;
        const int quarter = half >> 1;
        const int step = 4 * size / span;
        for (int k = 0; k < half; ++k) {
            // W^k = cos - j sin of 2 pi k / span, from the quarter wave.
            std::int16_t c, s;
            if (k <= quarter) {
                s = table[step * k];
                c = table[size - step * k];
            } else {
                c = static_cast<std::int16_t>(-table[step * (k - quarter)]);
                s = table[size - step * (k - quarter)];
            }
            for (int g = k; g < length; g += span) {
                std::int32_t* x = data + 2 * g;
                std::int32_t* y = data + 2 * (g + half);
                std::int32_t tr, ti;
                if (k == 0) {
                    tr = y[0] >> 1;
                    ti = y[1] >> 1;
                } else if (k == quarter) {
                    tr = y[1] >> 1;
                    ti = neg(y[0]) >> 1;
                } else {
                    tr = add(mulHalf(y[0], c), mulHalf(y[1], s));
                    ti = sub(mulHalf(y[1], c), mulHalf(y[0], s));
                }
                const std::int32_t xr = x[0] >> 1, xi = x[1] >> 1;
                x[0] = add(xr, tr);
                x[1] = add(xi, ti);
                y[0] = sub(xr, tr);
                y[1] = sub(xi, ti);
            }
        }
    }
}

/// W^k = cos - j sin of 2 pi k / N over the whole circle, as (cos, sin) pairs in Q15, computed once.
template <int Log2>
const std::array<std::int16_t, 2 * (1 << Log2)>& fixedTwiddles()
{
    static const auto table = [] {
        std::array<std::int16_t, 2 * (1 << Log2)> t{};
        for (int k = 0; k < (1 << Log2); ++k) {
            t[2 * k] = toQ15(std::cos(2 * std::numbers::pi * k / (1 << Log2)));
            t[2 * k + 1] = toQ15(std::sin(2 * std::numbers::pi * k / (1 << Log2)));
        }
        return t;
    }();
    return table;
}

/// (x W) / 2 for W = cos - j sin.
inline void twiddle(const std::int32_t* x, std::int16_t c, std::int16_t s, std::int32_t& re, std::int32_t& im)
{
    re = add(mulHalf(x[0], c), mulHalf(x[1], s));
    im = sub(mulHalf(x[1], c), mulHalf(x[0], s));
}

#if defined(__SSE2__)

/// The twiddles of every vector pass of a length, in the order the passes use them.
template <int Log2>
const std::vector<TwiddlePair>& vectorTwiddles(const std::int16_t* tw)
{
    static const std::vector<TwiddlePair> table = [tw] {
        constexpr int kLength = 1 << Log2;
        std::vector<TwiddlePair> t;
        int done = 2;
        for (; done + 2 <= Log2; done += 2) {
            const int m = 1 << done;
            const int step = kLength / (4 * m);
            for (int k = 0; k < m; k += 2) {
                t.push_back(makePair(tw, 2 * k * step, 2 * (k + 1) * step));
                t.push_back(makePair(tw, k * step, (k + 1) * step));
                t.push_back(makePair(tw, 3 * k * step, 3 * (k + 1) * step));
            }
        }
        if (done < Log2) {
            for (int k = 0; k < (1 << done); k += 2)
                t.push_back(makePair(tw, k, k + 1));
        }
        return t;
    }();
    return table;
}

/// The first radix-4 pass of radix2Fixed (no twiddles), one group of four points in two registers.
inline void firstPassVector(std::int32_t* data, int length)
{
    for (int g = 0; g < length; g += 4) {
        std::int32_t* x = data + 2 * g;
        const __m128i p = _mm_srai_epi32(load(x), 1);     // x0, x1
        const __m128i q = _mm_srai_epi32(load(x + 4), 1); // x2, x3
        const __m128i even = _mm_unpacklo_epi64(p, q);    // x0, x2
        const __m128i odd = _mm_unpackhi_epi64(p, q);     // x1, x3
        const __m128i sum = _mm_add_epi32(even, odd);     // t0, t2
        const __m128i diff = _mm_sub_epi32(even, odd);    // t1, t3
        // (t0, t1) +- (t2, -j t3).
        const __m128i first = _mm_unpacklo_epi64(sum, diff);
        const __m128i second = _mm_unpackhi_epi64(sum, negateOdd(_mm_shuffle_epi32(diff, _MM_SHUFFLE(2, 3, 0, 1))));
        store(x, _mm_add_epi32(first, second));
        store(x + 4, _mm_sub_epi32(first, second));
    }
}

/// The passes with twiddles of radix2Fixed, two points at a time.
template <int Log2>
void twiddledPassesVector(std::int32_t* data, const std::int16_t* tw)
{
    constexpr int kLength = 1 << Log2;
    const TwiddlePair* w = vectorTwiddles<Log2>(tw).data();
    int done = 2;
    for (; done + 2 <= Log2; done += 2) {
        const int m = 1 << done;
        for (int g = 0; g < kLength; g += 4 * m) {
            std::int32_t* a = data + 2 * g;
            std::int32_t* b = a + 2 * m;
            std::int32_t* c = b + 2 * m;
            std::int32_t* d = c + 2 * m;
            const TwiddlePair* pw = w;
            for (int k = 0; k < m; k += 2, pw += 3) {
                const __m128i vb = _mm_srai_epi32(twiddle2(load(b + 2 * k), pw[0]), 1);
                const __m128i vc = _mm_srai_epi32(twiddle2(load(c + 2 * k), pw[1]), 1);
                const __m128i vd = _mm_srai_epi32(twiddle2(load(d + 2 * k), pw[2]), 1);
                const __m128i va = _mm_srai_epi32(load(a + 2 * k), 2);
                const __m128i s0 = _mm_add_epi32(va, vb), d0 = _mm_sub_epi32(va, vb);
                const __m128i s1 = _mm_add_epi32(vc, vd), d1 = _mm_sub_epi32(vc, vd);
                store(a + 2 * k, _mm_add_epi32(s0, s1));
                store(c + 2 * k, _mm_sub_epi32(s0, s1));
                // -j (W C - W^3 D) = d1i - j d1r.
                const __m128i turned = negateOdd(_mm_shuffle_epi32(d1, _MM_SHUFFLE(2, 3, 0, 1)));
                store(b + 2 * k, _mm_add_epi32(d0, turned));
                store(d + 2 * k, _mm_sub_epi32(d0, turned));
            }
        }
        w += 3 * (m / 2);
    }
    if (done < Log2) {
        const int half = 1 << done;
        for (int g = 0; g < kLength; g += 2 * half) {
            std::int32_t* x = data + 2 * g;
            std::int32_t* y = x + 2 * half;
            for (int k = 0; k < half; k += 2) {
                const __m128i t = twiddle2(load(y + 2 * k), w[k / 2]);
                const __m128i v = _mm_srai_epi32(load(x + 2 * k), 1);
                store(x + 2 * k, _mm_add_epi32(v, t));
                store(y + 2 * k, _mm_sub_epi32(v, t));
            }
        }
    }
}

#endif

/// The radix-2 butterflies of a fixed length on bit-reversed data, twiddles from a table; pairs of
/// stages run as one radix-4 pass. Every stage halves, as in the generic kernel. The passes with twiddles
/// run two points at a time on SSE2 with the same results (Vector false: the form for other machines).
template <int Log2, bool Vector = kHaveSse2>
void radix2Fixed(std::int32_t* data)
{
    constexpr int kLength = 1 << Log2;
#if defined(__SSE2__)
    if constexpr (Vector && Log2 >= 3)
        firstPassVector(data, kLength);
    else
#endif
        for (int g = 0; g < kLength; g += 4) {
            std::int32_t* x = data + 2 * g;
            const std::int32_t t0r = add(x[0] >> 1, x[2] >> 1), t0i = add(x[1] >> 1, x[3] >> 1);
            const std::int32_t t1r = sub(x[0] >> 1, x[2] >> 1), t1i = sub(x[1] >> 1, x[3] >> 1);
            const std::int32_t t2r = add(x[4] >> 1, x[6] >> 1), t2i = add(x[5] >> 1, x[7] >> 1);
            const std::int32_t t3r = sub(x[4] >> 1, x[6] >> 1), t3i = sub(x[5] >> 1, x[7] >> 1);
            x[0] = add(t0r, t2r);
            x[1] = add(t0i, t2i);
            x[4] = sub(t0r, t2r);
            x[5] = sub(t0i, t2i);
            x[2] = add(t1r, t3i);
            x[3] = sub(t1i, t3r);
            x[6] = sub(t1r, t3i);
            x[7] = add(t1i, t3r);
        }
    const auto& tw = fixedTwiddles<Log2>();
#if defined(__SSE2__)
    if constexpr (Vector && Log2 >= 3) {
        twiddledPassesVector<Log2>(data, tw.data());
        return;
    }
#endif
    int done = 2; // stages done: blocks of 2^done points hold finished DFTs
    // Two stages at once: Y[k + qM] = A + (-j)^q W C + (-1)^q W^2 B + j^q W^3 D, W = exp(-j 2 pi k / 4M), / 4.
    for (; done + 2 <= Log2; done += 2) {
        const int m = 1 << done;
        const int step = kLength / (4 * m);
        for (int g = 0; g < kLength; g += 4 * m) {
            std::int32_t* a = data + 2 * g;
            std::int32_t* b = a + 2 * m;
            std::int32_t* c = b + 2 * m;
            std::int32_t* d = c + 2 * m;
            for (int k = 0; k < m; ++k) {
                const int e1 = k * step, e2 = 2 * k * step, e3 = 3 * k * step;
                std::int32_t br, bi, cr, ci, dr, di;
                twiddle(b + 2 * k, tw[2 * e2], tw[2 * e2 + 1], br, bi);
                twiddle(c + 2 * k, tw[2 * e1], tw[2 * e1 + 1], cr, ci);
                twiddle(d + 2 * k, tw[2 * e3], tw[2 * e3 + 1], dr, di);
                br >>= 1, bi >>= 1, cr >>= 1, ci >>= 1, dr >>= 1, di >>= 1;
                const std::int32_t ar = a[2 * k] >> 2, ai = a[2 * k + 1] >> 2;
                const std::int32_t s0r = add(ar, br), s0i = add(ai, bi); // A + W^2 B
                const std::int32_t d0r = sub(ar, br), d0i = sub(ai, bi); // A - W^2 B
                const std::int32_t s1r = add(cr, dr), s1i = add(ci, di); // W C + W^3 D
                const std::int32_t d1r = sub(cr, dr), d1i = sub(ci, di); // W C - W^3 D
                a[2 * k] = add(s0r, s1r);
                a[2 * k + 1] = add(s0i, s1i);
                c[2 * k] = sub(s0r, s1r);
                c[2 * k + 1] = sub(s0i, s1i);
                // -j (W C - W^3 D) = d1i - j d1r.
                b[2 * k] = add(d0r, d1i);
                b[2 * k + 1] = sub(d0i, d1r);
                d[2 * k] = sub(d0r, d1i);
                d[2 * k + 1] = add(d0i, d1r);
            }
        }
    }
    if (done < Log2) {
        const int half = 1 << done;
        for (int g = 0; g < kLength; g += 2 * half) {
            std::int32_t* x = data + 2 * g;
            std::int32_t* y = x + 2 * half;
            for (int k = 0; k < half; ++k) {
                std::int32_t tr, ti;
                twiddle(y + 2 * k, tw[2 * k], tw[2 * k + 1], tr, ti);
                const std::int32_t xr = x[2 * k] >> 1, xi = x[2 * k + 1] >> 1;
                x[2 * k] = add(xr, tr);
                x[2 * k + 1] = add(xi, ti);
                y[2 * k] = sub(xr, tr);
                y[2 * k + 1] = sub(xi, ti);
            }
        }
    }
}

constexpr unsigned reverseBits(int value, int bits)
{
    unsigned r = 0;
    for (int b = 0; b < bits; ++b)
        r |= static_cast<unsigned>((value >> b) & 1) << (bits - 1 - b);
    return r;
}

template <int Columns, int Length>
void mixedRadix15(std::int32_t* data, const std::int16_t* cosine, const std::int16_t* sine)
{
    std::array<std::int32_t, 2 * Length> matrix;
    // Rows j = 0..14 of R points x[j + 15 r], each transformed over r.
    for (int j = 0; j < 15; ++j) {
        std::int32_t* row = matrix.data() + 2 * Columns * j;
        if constexpr (Columns == 4) {
            for (int r = 0; r < Columns; ++r) {
                row[2 * r] = data[2 * (j + 15 * r)];
                row[2 * r + 1] = data[2 * (j + 15 * r) + 1];
            }
            radix4(row);
        } else {
            // Gathered straight into bit-reversed order for the radix-2 butterflies.
            constexpr int kLog2 = Columns == 16 ? 4 : 5;
            static constexpr auto kReversed = [] {
                std::array<std::uint8_t, Columns> order{};
                for (int r = 0; r < Columns; ++r)
                    order[r] = static_cast<std::uint8_t>(reverseBits(r, kLog2));
                return order;
            }();
            for (int r = 0; r < Columns; ++r) {
                const int to = kReversed[r];
                row[2 * to] = data[2 * (j + 15 * r)];
                row[2 * to + 1] = data[2 * (j + 15 * r) + 1];
            }
            radix2Fixed<kLog2>(row);
        }
    }
    // The twiddle step of KsvTools_FftTwiddle, done while each column is gathered.
    std::array<std::int32_t, 30> column;
    for (int k = 0; k < Columns; ++k) {
        column[0] = matrix[2 * k] >> 2;
        column[1] = matrix[2 * k + 1] >> 2;
        for (int j = 1; j < 15; ++j) {
            const int i = Columns * j + k;
            const std::int32_t vr = matrix[2 * i] >> 1, vi = matrix[2 * i + 1] >> 1;
            column[2 * j] = add(mulHalf(vr, cosine[i]), mulHalf(vi, sine[i]));
            column[2 * j + 1] = sub(mulHalf(vi, cosine[i]), mulHalf(vr, sine[i]));
        }
        KsvTools_Fft15(column.data());
        for (int j = 0; j < 15; ++j) {
            data[2 * (k + Columns * j)] = column[2 * j];
            data[2 * (k + Columns * j) + 1] = column[2 * j + 1];
        }
    }
}

} // namespace

const std::int16_t* KsvTools_QuarterSineTable(int size)
{
    const auto& tables = quarterSine();
    for (std::size_t t = 0; t < QuarterSineTables::kSizes.size(); ++t) {
        if (QuarterSineTables::kSizes[t] == size)
            return tables.values[t].data();
    }
    return nullptr;
}

namespace {

/// The swaps of the bit-reversal permutation of 2^m points, m = 2..10, computed once.
struct BitReversalTables {
    std::array<std::vector<std::uint16_t>, 11> swaps;

    BitReversalTables()
    {
        for (int m = 2; m <= 10; ++m) {
            const int length = 1 << m;
            for (int i = 0; i < length; ++i) {
                int r = 0;
                for (int b = 0; b < m; ++b)
                    r |= ((i >> b) & 1) << (m - 1 - b);
                if (i < r) {
                    swaps[m].push_back(static_cast<std::uint16_t>(i));
                    swaps[m].push_back(static_cast<std::uint16_t>(r));
                }
            }
        }
    }
};

const BitReversalTables& bitReversal()
{
    static const BitReversalTables tables;
    return tables;
}

} // namespace

void KsvTools_BitReverse(std::int32_t* data, int length)
{
    const int m = std::countr_zero(static_cast<unsigned>(length));
    if (m >= 2 && m <= 10 && (1 << m) == length) {
        const auto& swaps = bitReversal().swaps[m];
        for (std::size_t s = 0; s < swaps.size(); s += 2) {
            std::swap(data[2 * swaps[s]], data[2 * swaps[s + 1]]);
            std::swap(data[2 * swaps[s] + 1], data[2 * swaps[s + 1] + 1]);
        }
        return;
    }
    int reversed = 0;
    for (int i = 0; i < length; ++i) {
        if (i < reversed) {
            std::swap(data[2 * i], data[2 * reversed]);
            std::swap(data[2 * i + 1], data[2 * reversed + 1]);
        }
        int bit = length >> 1;
        while (bit > 0 && (reversed & bit) != 0) {
            reversed ^= bit;
            bit >>= 1;
        }
        reversed |= bit;
    }
}

void KsvTools_FftRadix2(std::int32_t* data, int log2Length, const std::int16_t* table, int size)
{
    KsvTools_BitReverse(data, 1 << log2Length);
    radix2Butterflies(data, log2Length, table, size);
}

void KsvTools_Fft3(std::int32_t* x)
{
    const std::int32_t sr = add(x[2], x[4]), si = add(x[3], x[5]);
    const std::int32_t dr = sub(x[2], x[4]), di = sub(x[3], x[5]);
    const std::int32_t mr = sub(x[0], sr >> 1), mi = sub(x[1], si >> 1);
    const std::int32_t pr = mulQ31(dr, kSin120), pi = mulQ31(di, kSin120);
    x[0] = add(x[0], sr);
    x[1] = add(x[1], si);
    // X1 = m - j p, X2 = m + j p.
    x[2] = add(mr, pi);
    x[3] = sub(mi, pr);
    x[4] = sub(mr, pi);
    x[5] = add(mi, pr);
}

void KsvTools_Fft5(std::int32_t* x)
{
    const std::int32_t t1r = add(x[2], x[8]), t1i = add(x[3], x[9]);
    const std::int32_t t2r = add(x[4], x[6]), t2i = add(x[5], x[7]);
    const std::int32_t t3r = sub(x[2], x[8]), t3i = sub(x[3], x[9]);
    const std::int32_t t4r = sub(x[4], x[6]), t4i = sub(x[5], x[7]);
    const std::int32_t t5r = add(t1r, t2r), t5i = add(t1i, t2i);
    const std::int32_t base_r = sub(x[0], t5r >> 2), base_i = sub(x[1], t5i >> 2);
    const std::int32_t mr = mulQ31(sub(t1r, t2r), kSqrt5Quarter), mi = mulQ31(sub(t1i, t2i), kSqrt5Quarter);
    const std::int32_t a1r = add(base_r, mr), a1i = add(base_i, mi);
    const std::int32_t a2r = sub(base_r, mr), a2i = sub(base_i, mi);
    const std::int32_t b1r = add(mulQ31(t3r, kSin72), mulQ31(t4r, kSin36));
    const std::int32_t b1i = add(mulQ31(t3i, kSin72), mulQ31(t4i, kSin36));
    const std::int32_t b2r = sub(mulQ31(t3r, kSin36), mulQ31(t4r, kSin72));
    const std::int32_t b2i = sub(mulQ31(t3i, kSin36), mulQ31(t4i, kSin72));
    x[0] = add(x[0], t5r);
    x[1] = add(x[1], t5i);
    // X1 = A1 - j B1, X4 = A1 + j B1, X2 = A2 - j B2, X3 = A2 + j B2.
    x[2] = add(a1r, b1i);
    x[3] = sub(a1i, b1r);
    x[8] = sub(a1r, b1i);
    x[9] = add(a1i, b1r);
    x[4] = add(a2r, b2i);
    x[5] = sub(a2i, b2r);
    x[6] = sub(a2r, b2i);
    x[7] = add(a2i, b2r);
}

void KsvTools_Fft15(std::int32_t* data)
{
    // Good-Thomas prime-factor map: input n = (5 n1 + 3 n2) mod 15, output k = (10 k1 + 6 k2) mod 15.
    static constexpr std::uint8_t kInput[5][3] = {{0, 5, 10}, {3, 8, 13}, {6, 11, 1}, {9, 14, 4}, {12, 2, 7}};
    static constexpr std::uint8_t kOutput[3][5] = {{0, 6, 12, 3, 9}, {10, 1, 7, 13, 4}, {5, 11, 2, 8, 14}};
    std::array<std::int32_t, 30> work;
    for (int n2 = 0; n2 < 5; ++n2) {
        std::int32_t three[6];
        for (int n1 = 0; n1 < 3; ++n1) {
            const int n = kInput[n2][n1];
            three[2 * n1] = data[2 * n];
            three[2 * n1 + 1] = data[2 * n + 1];
        }
        KsvTools_Fft3(three);
        for (int k1 = 0; k1 < 3; ++k1) {
            work[2 * (5 * k1 + n2)] = three[2 * k1] >> 2;
            work[2 * (5 * k1 + n2) + 1] = three[2 * k1 + 1] >> 2;
        }
    }
    for (int k1 = 0; k1 < 3; ++k1) {
        std::int32_t* five = work.data() + 10 * k1;
        KsvTools_Fft5(five);
        for (int k2 = 0; k2 < 5; ++k2) {
            const int k = kOutput[k1][k2];
            data[2 * k] = five[2 * k2];
            data[2 * k + 1] = five[2 * k2 + 1];
        }
    }
}

void KsvTools_FftTwiddle(std::int32_t* data, int columns, int length, const std::int16_t* cosine,
                         const std::int16_t* sine)
{
    (void)length;
    for (int k = 0; k < columns; ++k) {
        data[2 * k] >>= 2;
        data[2 * k + 1] >>= 2;
    }
    for (int i = columns; i < 15 * columns; ++i) {
        const std::int32_t vr = data[2 * i] >> 1, vi = data[2 * i + 1] >> 1;
        const std::int16_t c = cosine[i], s = sine[i];
        // v x (cos - j sin), halved once more by the Q15 product.
        data[2 * i] = add(mulHalf(vr, c), mulHalf(vi, s));
        data[2 * i + 1] = sub(mulHalf(vi, c), mulHalf(vr, s));
    }
}

void KsvTools_Fft60(std::int32_t* data, int* scale)
{
    const auto& t = mixedRadix();
    mixedRadix15<4, 60>(data, t.cos60.data(), t.sin60.data());
    *scale += 5;
}

void KsvTools_Fft240(std::int32_t* data, int* scale)
{
    const auto& t = mixedRadix();
    mixedRadix15<16, 240>(data, t.cos240.data(), t.sin240.data());
    *scale += 7;
}

void KsvTools_Fft480(std::int32_t* data, int* scale)
{
    const auto& t = mixedRadix();
    mixedRadix15<32, 480>(data, t.cos480.data(), t.sin480.data());
    *scale += 8;
}

namespace {

template <int Log2>
void fftFixed(std::int32_t* data, int* scale)
{
    KsvTools_BitReverse(data, 1 << Log2);
    radix2Fixed<Log2>(data);
    *scale += Log2 - 1;
}

} // namespace

void KsvTools_Fft(int length, std::int32_t* data, int* scale)
{
    switch (length) {
    case 3:
        KsvTools_Fft3(data);
        break;
    case 4:
        fftFixed<2>(data, scale);
        break;
    case 5:
        KsvTools_Fft5(data);
        break;
    case 8:
        fftFixed<3>(data, scale);
        break;
    case 15:
        KsvTools_Fft15(data);
        *scale += 2;
        break;
    case 16:
        fftFixed<4>(data, scale);
        break;
    case 32:
        fftFixed<5>(data, scale);
        break;
    case 60:
        KsvTools_Fft60(data, scale);
        break;
    case 64:
        fftFixed<6>(data, scale);
        break;
    case 128:
        fftFixed<7>(data, scale);
        break;
    case 240:
        KsvTools_Fft240(data, scale);
        break;
    case 256:
        fftFixed<8>(data, scale);
        break;
    case 480:
        KsvTools_Fft480(data, scale);
        break;
    case 512:
        fftFixed<9>(data, scale);
        break;
    case 1024:
        fftFixed<10>(data, scale);
        break;
    default:
        break;
    }
}

namespace codec::tools::transform {

void fftReordered(std::int32_t* data, int points)
{
    switch (points) {
    case 16:
        radix2Fixed<4>(data);
        break;
    case 32:
        radix2Fixed<5>(data);
        break;
    case 64:
        radix2Fixed<6>(data);
        break;
    default:
        break;
    }
}

void fftReorderedScalar(std::int32_t* data, int points)
{
    switch (points) {
    case 16:
        radix2Fixed<4, false>(data);
        break;
    case 32:
        radix2Fixed<5, false>(data);
        break;
    case 64:
        radix2Fixed<6, false>(data);
        break;
    default:
        break;
    }
}

const std::uint8_t* bitReversedIndex(int points)
{
    struct Tables {
        std::uint8_t index[3][64]{};
        Tables()
        {
            for (int t = 0; t < 3; ++t) {
                const int m = 4 + t;
                for (int i = 0; i < (1 << m); ++i) {
                    int r = 0;
                    for (int b = 0; b < m; ++b)
                        r |= ((i >> b) & 1) << (m - 1 - b);
                    index[t][i] = static_cast<std::uint8_t>(r);
                }
            }
        }
    };
    static const Tables tables;
    return tables.index[points == 16 ? 0 : points == 32 ? 1 : 2];
}

} // namespace codec::tools::transform
