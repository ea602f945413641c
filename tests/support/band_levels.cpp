#include "band_levels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace test {
namespace {

constexpr int kBlock = 2048;
constexpr int kHop = kBlock / 2;

double decibels(double ours, double reference)
{
    constexpr double kFloor = 1e-9;
    return 10 * std::log10(std::max(ours, kFloor) / std::max(reference, kFloor));
}

BandComparison compare(const std::vector<WindowedBands>& a, const std::vector<WindowedBands>& b, double rangeDb,
                       int fromBand)
{
    BandComparison out;
    double sum = 0;
    for (std::size_t ch = 0; ch < a.size(); ++ch) {
        const WindowedBands& x = a[ch];
        const WindowedBands& y = b[ch];
        const int windows = std::min(x.windows, y.windows);
        const double loudest = y.energy.empty() ? 0 : *std::max_element(y.energy.begin(), y.energy.end());
        const double floor = loudest * std::pow(10.0, -rangeDb / 10);
        for (int w = 0; w < windows; ++w) {
            for (int k = fromBand; k < std::min(x.bands, y.bands); ++k) {
                const double reference = y.energy[static_cast<std::size_t>(w * y.bands + k)];
                if (reference <= floor || reference <= 0)
                    continue;
                const BandCell cell{static_cast<int>(ch), w, k,
                                    decibels(x.energy[static_cast<std::size_t>(w * x.bands + k)], reference)};
                out.all.push_back(cell);
                sum += cell.db * cell.db;
                if (std::abs(cell.db) > std::abs(out.worst.db))
                    out.worst = cell;
            }
        }
    }
    out.cells = static_cast<int>(out.all.size());
    out.rmsDb = out.cells > 0 ? std::sqrt(sum / out.cells) : 0;
    return out;
}

} // namespace

void fft(std::vector<std::complex<double>>& x)
{
    const int n = static_cast<int>(x.size());
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (int len = 2; len <= n; len <<= 1) {
        const auto step = std::polar(1.0, -2 * std::numbers::pi / len);
        for (int i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (int k = 0; k < len / 2; ++k, w *= step) {
                const auto p = x[i + k], q = x[i + k + len / 2] * w;
                x[i + k] = p + q;
                x[i + k + len / 2] = p - q;
            }
        }
    }
}

WindowedBands windowedBandEnergies(const std::vector<std::int16_t>& pcm, int channels, int channel, int sampleRate,
                                   int windowSamples)
{
    WindowedBands out;
    const std::size_t frames = pcm.size() / static_cast<std::size_t>(channels);
    out.bands = sampleRate / 2000;
    out.windows = static_cast<int>(frames / static_cast<std::size_t>(windowSamples));
    out.energy.assign(static_cast<std::size_t>(out.windows * out.bands), 0.0);
    std::vector<std::complex<double>> x(kBlock);
    for (std::size_t start = 0; start + kBlock <= frames; start += kHop) {
        const auto window = static_cast<int>((start + kBlock / 2) / static_cast<std::size_t>(windowSamples));
        if (window >= out.windows)
            break;
        for (int n = 0; n < kBlock; ++n) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / kBlock);
            x[static_cast<std::size_t>(n)] =
                w * pcm[(start + static_cast<std::size_t>(n)) * static_cast<std::size_t>(channels) +
                        static_cast<std::size_t>(channel)];
        }
        fft(x);
        for (int k = 1; k < kBlock / 2; ++k) {
            const auto band = static_cast<int>(static_cast<long>(k) * sampleRate / kBlock / 1000);
            if (band < out.bands)
                out.energy[static_cast<std::size_t>(window * out.bands + band)] +=
                    std::norm(x[static_cast<std::size_t>(k)]);
        }
    }
    return out;
}

BandComparison compareWindowedBands(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference,
                                    int channels, int sampleRate, double windowSeconds, double rangeDb, int fromBand)
{
    const int windowSamples = std::max(kBlock, static_cast<int>(std::lround(windowSeconds * sampleRate)));
    std::vector<WindowedBands> a, b;
    for (int ch = 0; ch < channels; ++ch) {
        a.push_back(windowedBandEnergies(ours, channels, ch, sampleRate, windowSamples));
        b.push_back(windowedBandEnergies(reference, channels, ch, sampleRate, windowSamples));
    }
    return compare(a, b, rangeDb, fromBand);
}

BandComparison compareBands(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference,
                            int channels, int sampleRate, double rangeDb, int fromBand)
{
    const std::size_t frames = std::min(ours.size(), reference.size()) / static_cast<std::size_t>(channels);
    return compareWindowedBands(ours, reference, channels, sampleRate, static_cast<double>(frames) / sampleRate,
                                rangeDb, fromBand);
}

} // namespace test
