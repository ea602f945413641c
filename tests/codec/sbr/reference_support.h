#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct DecodedStream {
    std::vector<std::int16_t> pcm; ///< interleaved
    int channels = 0;
    int sampleRate = 0;
    int errors = 0;
    /// The lowest SBR crossover (kx QMF bands of rate / 128) that the stream's headers set, in Hz; 0
    /// when no frame ran SBR with a header.
    int sbrCrossoverHz = 0;
};

/// Decodes a sub-channel stream of tests/data/audio through the DAB+ decoder; the first output frame (the
/// core's frame of delay) is dropped, so that the result lines up with the reference decode.
DecodedStream decodeSubChannel(const std::string& name, int kbps, int lowPower = -1);
/// The same for the bytes of a sub-channel stream.
/// planar: the decoder writes each frame channel after channel, and the result is interleaved here.
DecodedStream decodeSubChannelBytes(const std::vector<std::uint8_t>& input, int kbps, int lowPower = -1,
                                    bool planar = false);

/// SNR in dB of ours against reference over the samples from skip on, both low-passed below cutoffHz
/// (0: the whole band) after aligning ours by delay samples per channel.
double snrDb(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference, int channels,
             int sampleRate, int skip, double cutoffHz);

/// Energy per 1 kHz band of one channel over 2048-sample Hann-windowed blocks from skip on.
std::vector<double> bandEnergies(const std::vector<std::int16_t>& pcm, int channels, int channel, int skip,
                                 int sampleRate);

/// Energy of one channel in [0, lowHz) and in [highHz, half the rate) per block of `block` samples,
/// Hann-windowed, from the first sample on: {low, high} for each block.
std::vector<std::pair<double, double>> blockBandEnergies(const std::vector<std::int16_t>& pcm, int channels,
                                                         int channel, int sampleRate, int block, double lowHz,
                                                         double highHz);

} // namespace test
