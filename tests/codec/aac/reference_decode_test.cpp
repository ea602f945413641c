#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "codec/aac/aac_decoder.h"
#include "dabplus_units.h"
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

} // namespace
