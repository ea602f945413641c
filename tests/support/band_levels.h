#pragma once

// Band levels of decoded audio in double precision: the energy of 1 kHz bands over whole windows of time,
// and the comparison of two decodes of the same stream window by window. Used by the reference tests and
// by the bandcompare harness; depends on nothing but the standard library.

#include <complex>
#include <cstdint>
#include <vector>

namespace test {

/// In-place radix-2 FFT; the size is a power of two.
void fft(std::vector<std::complex<double>>& x);

/// Energies of one channel: energy[window * bands + band], 1 kHz bands up to half the rate.
struct WindowedBands {
    int bands = 0;
    int windows = 0;
    std::vector<double> energy;
};

/// Hann-windowed 2048-sample blocks at a hop of 1024 (whose windows sum to one), each added to the window
/// of windowSamples in which its centre lies; a window that is not whole is left out.
WindowedBands windowedBandEnergies(const std::vector<std::int16_t>& pcm, int channels, int channel, int sampleRate,
                                   int windowSamples);

/// One cell of the comparison: a 1 kHz band in one window of one channel.
struct BandCell {
    int channel = 0;
    int window = 0;
    int band = 0;
    double db = 0; ///< ours against the reference
};

/// Ours against a reference, over the cells whose reference energy lies within rangeDb of the loudest cell
/// of its channel; bands below fromBand are left out.
struct BandComparison {
    BandCell worst;   ///< the cell of the largest |dB|
    double rmsDb = 0; ///< root mean square of the cells' dB
    int cells = 0;
    std::vector<BandCell> all;
};

BandComparison compareWindowedBands(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference,
                                    int channels, int sampleRate, double windowSeconds, double rangeDb,
                                    int fromBand = 0);

/// The same with the whole stream as one window: per channel, the dB of each 1 kHz band.
BandComparison compareBands(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference,
                            int channels, int sampleRate, double rangeDb, int fromBand = 0);

} // namespace test
