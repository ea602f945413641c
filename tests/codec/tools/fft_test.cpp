#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "ksv/dct.h"
#include "ksv/fft.h"
#include "transform_math.h"

namespace {

using Complex = std::complex<double>;

std::vector<std::int32_t> randomData(int values, int amplitude, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-amplitude, amplitude);
    std::vector<std::int32_t> data(values);
    for (auto& v : data)
        v = value(random);
    return data;
}

/// Signal-to-error ratio in dB of the fixed-point output, scaled back by 2^scale, against the exact one.
double snrDb(const std::vector<double>& exact, const std::vector<std::int32_t>& fixed, int scale)
{
    double signal = 0, error = 0;
    for (std::size_t i = 0; i < exact.size(); ++i) {
        const double v = std::ldexp(fixed[i], scale);
        signal += exact[i] * exact[i];
        error += (v - exact[i]) * (v - exact[i]);
    }
    return 10 * std::log10(signal / std::max(error, 1e-30));
}

struct FftCase {
    int length;
    int added;
};

constexpr FftCase kFftCases[] = {{3, 0},  {4, 1},   {5, 0},   {8, 2},   {15, 2},  {16, 3},  {32, 4},  {60, 5},
                                 {64, 5}, {128, 6}, {240, 7}, {256, 7}, {480, 8}, {512, 8}, {1024, 9}};

TEST(Fft, EveryLengthMatchesTheDoublePrecisionDftAndReportsItsScale)
{
    for (const auto& c : kFftCases) {
        auto data = randomData(2 * c.length, 1 << 24, c.length);
        std::vector<double> exact(2 * c.length);
        for (int k = 0; k < c.length; ++k) {
            Complex sum = 0;
            for (int n = 0; n < c.length; ++n)
                sum +=
                    Complex(data[2 * n], data[2 * n + 1]) * std::polar(1.0, -2 * std::numbers::pi * n * k / c.length);
            exact[2 * k] = sum.real();
            exact[2 * k + 1] = sum.imag();
        }
        int scale = 0;
        KsvTools_Fft(c.length, data.data(), &scale);
        EXPECT_EQ(scale, c.added) << "N = " << c.length;
        EXPECT_GT(snrDb(exact, data, scale), 75.0) << "N = " << c.length;
    }
}

TEST(Fft, UnknownLengthChangesNothing)
{
    auto data = randomData(200, 1000, 1);
    const auto before = data;
    int scale = 3;
    KsvTools_Fft(100, data.data(), &scale);
    EXPECT_EQ(scale, 3);
    EXPECT_EQ(data, before);
}

TEST(Fft, ImpulseGivesAFlatSpectrum)
{
    std::vector<std::int32_t> data(128, 0);
    data[0] = 1 << 20;
    int scale = 0;
    KsvTools_Fft(64, data.data(), &scale);
    EXPECT_EQ(scale, 5);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(data[2 * k], 1 << 15) << k;
        EXPECT_EQ(data[2 * k + 1], 0) << k;
    }
}

TEST(Fft, LargeInputsWithTheKernelsHeadroomDoNotWrap)
{
    // A full-scale DC input grows by sqrt(N) in the radix stages, so callers keep two bits spare.
    for (const auto& c : kFftCases) {
        auto data = randomData(2 * c.length, (1 << 29), 7);
        std::vector<double> exact(2 * c.length);
        for (int k = 0; k < c.length; ++k) {
            Complex sum = 0;
            for (int n = 0; n < c.length; ++n)
                sum +=
                    Complex(data[2 * n], data[2 * n + 1]) * std::polar(1.0, -2 * std::numbers::pi * n * k / c.length);
            exact[2 * k] = sum.real();
            exact[2 * k + 1] = sum.imag();
        }
        int scale = 0;
        KsvTools_Fft(c.length, data.data(), &scale);
        EXPECT_GT(snrDb(exact, data, scale), 75.0) << "N = " << c.length;
    }
}

TEST(Dct4, EveryLengthMatchesTheDoublePrecisionFormula)
{
    // Length, value added to the scale counter (2 plus that of the half-length FFT).
    constexpr FftCase kDctCases[] = {{120, 7}, {128, 7}, {480, 9}, {512, 9}, {960, 10}, {1024, 10}};
    for (const auto& [length, added] : kDctCases) {
        auto data = randomData(length, 1 << 26, length);
        std::vector<double> exact(length);
        for (int k = 0; k < length; ++k) {
            double sum = 0;
            for (int n = 0; n < length; ++n)
                sum += data[n] * std::cos(std::numbers::pi * (2 * n + 1) * (2 * k + 1) / (4.0 * length));
            exact[k] = sum;
        }
        int scale = 0;
        KsvTools_Dct4(length, data.data(), &scale);
        EXPECT_EQ(scale, added) << "N = " << length;
        EXPECT_GT(snrDb(exact, data, scale), 75.0) << "N = " << length;
    }
}

TEST(Dct4, UnknownLengthStillAddsTwo)
{
    std::vector<std::int32_t> data(100, 5);
    int scale = 0;
    KsvTools_Dct4(100, data.data(), &scale);
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(data[0], 5);
}

} // namespace

namespace {

enum class Kernel { Dct4, Dst4, Dct2, Dct3 };

double qmfExact(Kernel kernel, const std::vector<std::int32_t>& x, int k)
{
    const int n = static_cast<int>(x.size());
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        switch (kernel) {
        case Kernel::Dct4:
            sum += x[i] * std::cos(std::numbers::pi * (2 * i + 1) * (2 * k + 1) / (4.0 * n));
            break;
        case Kernel::Dst4:
            sum += x[i] * std::sin(std::numbers::pi * (2 * i + 1) * (2 * k + 1) / (4.0 * n));
            break;
        case Kernel::Dct2:
            sum += x[i] * std::cos(std::numbers::pi * (2 * i + 1) * k / (2.0 * n));
            break;
        case Kernel::Dct3:
            sum += x[i] * std::cos(std::numbers::pi * (2 * k + 1) * i / (2.0 * n));
            break;
        }
    }
    return sum / n;
}

TEST(QmfKernels, MatchTheirFormulasWithTheGainOneOverN)
{
    for (const Kernel kernel : {Kernel::Dct4, Kernel::Dst4, Kernel::Dct2, Kernel::Dct3}) {
        for (const int n : {32, 64}) {
            auto data = randomData(n, 1 << 28, static_cast<unsigned>(n) + static_cast<unsigned>(kernel));
            std::vector<double> exact(n);
            for (int k = 0; k < n; ++k)
                exact[k] = qmfExact(kernel, data, k);
            std::vector<std::int32_t> work(2 * n);
            switch (kernel) {
            case Kernel::Dct4:
                KsvTools_QmfDct4(data.data(), n);
                break;
            case Kernel::Dst4:
                KsvTools_QmfDst4(data.data(), n);
                break;
            case Kernel::Dct2:
                KsvTools_Dct2(data.data(), work.data(), n);
                break;
            case Kernel::Dct3:
                KsvTools_Dct3(data.data(), work.data(), n);
                break;
            }
            EXPECT_GT(snrDb(exact, data, 0), 70.0) << static_cast<int>(kernel) << " N = " << n;
        }
    }
}

// Two real transforms through one complex FFT match their formulas as the single ones do.
TEST(QmfKernels, PairedTransformsMatchTheirFormulas)
{
    for (const Kernel kernel : {Kernel::Dct2, Kernel::Dct3}) {
        for (const int n : {32, 64}) {
            auto a = randomData(n, 1 << 28, static_cast<unsigned>(3 * n));
            auto b = randomData(n, 1 << 20, static_cast<unsigned>(5 * n));
            std::vector<double> exactA(n), exactB(n);
            for (int k = 0; k < n; ++k) {
                exactA[k] = qmfExact(kernel, a, k);
                exactB[k] = qmfExact(kernel, b, k);
            }
            std::vector<std::int32_t> work(2 * n);
            if (kernel == Kernel::Dct2)
                KsvTools_Dct2Pair(a.data(), b.data(), work.data(), n);
            else
                KsvTools_Dct3Pair(a.data(), b.data(), work.data(), n);
            EXPECT_GT(snrDb(exactA, a, 0), 70.0) << static_cast<int>(kernel) << " N = " << n;
            EXPECT_GT(snrDb(exactB, b, 0), 50.0) << static_cast<int>(kernel) << " N = " << n;
        }
    }
}

// The vector butterflies give the scalar ones' results bit for bit, for random data over the whole range
// (where sums wrap alike) and for the extreme values.
TEST(Fft, VectorAndScalarButterfliesAgree)
{
    std::mt19937 random(9);
    for (const int points : {16, 32, 64}) {
        for (int round = 0; round < 300; ++round) {
            std::vector<std::int32_t> data(2 * points);
            for (std::int32_t& x : data)
                x = static_cast<std::int32_t>(random()) >> (random() % 8);
            if (round == 0)
                std::fill(data.begin(), data.end(), std::numeric_limits<std::int32_t>::min());
            if (round == 1)
                std::fill(data.begin(), data.end(), std::numeric_limits<std::int32_t>::max());
            std::vector<std::int32_t> scalar = data;
            codec::tools::transform::fftReordered(data.data(), points);
            codec::tools::transform::fftReorderedScalar(scalar.data(), points);
            ASSERT_EQ(data, scalar) << points << " round " << round;
        }
    }
    // The QMF kernels likewise, with their rotations.
    for (const int length : {32, 64}) {
        for (const bool sine : {false, true}) {
            for (int round = 0; round < 300; ++round) {
                std::vector<std::int32_t> data(length);
                for (std::int32_t& x : data)
                    x = static_cast<std::int32_t>(random()) >> (random() % 8);
                if (round == 0)
                    std::fill(data.begin(), data.end(), std::numeric_limits<std::int32_t>::min());
                std::vector<std::int32_t> scalar = data;
                if (sine)
                    KsvTools_QmfDst4(data.data(), length);
                else
                    KsvTools_QmfDct4(data.data(), length);
                codec::tools::transform::qmfKernelScalar(scalar.data(), length, sine);
                ASSERT_EQ(data, scalar) << length << " " << sine << " round " << round;
            }
        }
    }
}

} // namespace
