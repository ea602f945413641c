#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "codec/aac/aac_decoder.h"
#include "dabplus_units.h"
#include "support/band_levels.h"
#include "support/files.h"

namespace {

struct Decoded {
    std::vector<std::int16_t> pcm;
    int channels = 0;
    int sampleRate = 0;
    int errors = 0;
};

/// Decodes every access unit; the first output frame (the concealment's frame of delay) is dropped.
Decoded decodeStream(const test::DabPlusStream& stream)
{
    Decoded out;
    AacDecoder* decoder = AacDecoder_Open(0);
    EXPECT_NE(decoder, nullptr);
    EXPECT_EQ(AacDecoder_ConfigRaw(decoder, stream.config.data(), static_cast<std::uint32_t>(stream.config.size())), 0);
    std::vector<std::int16_t> pcm(2 * 1920);
    bool first = true;
    for (const auto& unit : stream.accessUnits) {
        int valid = static_cast<int>(unit.size());
        AacDecoder_Fill(decoder, unit.data(), static_cast<std::uint32_t>(unit.size()), &valid);
        const int status = AacDecoder_DecodeFrame(decoder, pcm.data(), 0);
        if (status != 0)
            ++out.errors;
        const AacStreamInfo* info = AacDecoder_GetStreamInfo(decoder);
        out.channels = info->numChannels;
        out.sampleRate = info->sampleRate;
        if (!first)
            out.pcm.insert(out.pcm.end(), pcm.begin(), pcm.begin() + info->frameSize * info->numChannels);
        first = false;
    }
    AacDecoder_Close(decoder);
    return out;
}

/// SNR in dB over the samples from the first second on.
double snrDb(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference, int skip)
{
    double signal = 0, noise = 0;
    const std::size_t n = std::min(ours.size(), reference.size());
    for (std::size_t i = static_cast<std::size_t>(skip); i < n; ++i) {
        const double r = reference[i], d = ours[i] - r;
        signal += r * r;
        noise += d * d;
    }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

struct StreamCase {
    const char* name;
    int kbps;
};

constexpr StreamCase kLcStreams[] = {
    {"dabplus-lc-48k-stereo-128", 128},
    {"dabplus-lc-32k-mono-64", 64},
    {"dabplus-lc-48k-stereo-96-intensity", 96},
};

TEST(AacReferenceDecode, LowComplexityStreamsMatchTheReferenceWithin60Db)
{
    for (const auto& c : kLcStreams) {
        const auto stream = test::readDabPlusStream(c.name, c.kbps);
        const Decoded decoded = decodeStream(stream);
        EXPECT_EQ(decoded.errors, 0) << c.name;
        EXPECT_EQ(decoded.channels, stream.channels) << c.name;
        EXPECT_EQ(decoded.sampleRate, stream.sampleRate) << c.name;
        const auto reference = test::referencePcm(c.name);
        const double snr = snrDb(decoded.pcm, reference, stream.sampleRate * stream.channels);
        std::printf("%s: %.1f dB\n", c.name, snr);
        EXPECT_GT(snr, 60.0) << c.name;
    }
}

/// Energy per 1 kHz band of one channel, summed over 2048-sample Hann-windowed blocks.
std::vector<double> bandEnergies(const std::vector<std::int16_t>& pcm, int channels, int channel, int skip,
                                 int sampleRate)
{
    constexpr int kBlock = 2048;
    const int bands = sampleRate / 2000;
    std::vector<double> energy(bands, 0.0);
    std::vector<std::complex<double>> x(kBlock);
    const std::size_t frames = pcm.size() / channels;
    for (std::size_t start = skip; start + kBlock <= frames; start += kBlock) {
        for (int n = 0; n < kBlock; ++n) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / kBlock);
            x[n] = w * pcm[(start + n) * channels + channel];
        }
        test::fft(x);
        for (int k = 1; k < kBlock / 2; ++k) {
            const int band = static_cast<int>(static_cast<long>(k) * sampleRate / kBlock / 1000);
            if (band < bands)
                energy[band] += std::norm(x[k]);
        }
    }
    return energy;
}

TEST(AacReferenceDecode, NoiseSubstitutedStreamKeepsEveryAudibleBandWithin2Db)
{
    const char* name = "dabplus-lc-48k-stereo-80-pns";
    const auto stream = test::readDabPlusStream(name, 80);
    const Decoded decoded = decodeStream(stream);
    EXPECT_EQ(decoded.errors, 0);
    const auto reference = test::referencePcm(name);
    const std::size_t n = std::min(decoded.pcm.size(), reference.size());
    const std::vector<std::int16_t> ours(decoded.pcm.begin(), decoded.pcm.begin() + static_cast<long>(n));
    const std::vector<std::int16_t> theirs(reference.begin(), reference.begin() + static_cast<long>(n));
    for (int c = 0; c < 2; ++c) {
        const auto a = bandEnergies(ours, 2, c, stream.sampleRate, stream.sampleRate);
        const auto b = bandEnergies(theirs, 2, c, stream.sampleRate, stream.sampleRate);
        const double loudest = *std::max_element(b.begin(), b.end());
        double worst = 0;
        for (std::size_t k = 0; k < a.size(); ++k) {
            // Audible: within 50 dB of the loudest band (the signals lie near -28 dBFS, so above about
            // -80 dBFS). The band just above the coded bandwidth, at -51 dB, holds only the random
            // noise bands' leakage and is left out.
            if (b[k] < loudest * 1e-5)
                continue;
            const double db = 10 * std::log10(std::max(a[k], 1e-9) / b[k]);
            worst = std::max(worst, std::abs(db));
            EXPECT_LT(std::abs(db), 2.0) << "channel " << c << ", " << k << " kHz";
        }
        std::printf("%s channel %d: worst band %.2f dB\n", name, c, worst);
    }
}

} // namespace
