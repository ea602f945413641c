#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layer2/layer2_decoder.h"
#include "support/files.h"
#include "support/layer2_frames.h"

namespace {

// Decodes a DAB Layer II sub-channel frame by frame, as the DAB+ decoder hands it over.
test::Layer2Decoded decodeStream(const std::string& name, int kbps)
{
    const bool lsf = name.find("24k") != std::string::npos;
    const int frameBytes = 24 * (kbps / 8) * (lsf ? 2 : 1);
    return test::decodeLayer2Frames(test::readFile(test::dataPath("audio/" + name + ".sub")), frameBytes);
}

double snrDb(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference, std::size_t skip)
{
    double signal = 0;
    double noise = 0;
    const std::size_t n = std::min(ours.size(), reference.size());
    for (std::size_t i = skip; i < n; ++i) {
        signal += static_cast<double>(reference[i]) * reference[i];
        const double e = static_cast<double>(ours[i]) - reference[i];
        noise += e * e;
    }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

TEST(Layer2Reference, EveryStreamAgreesWithItsReferenceDecode)
{
    struct Case {
        const char* name;
        int kbps;
        int channels;
        int rate;
    };
    for (const Case& c : {Case{"layer2-48k-stereo-192", 192, 2, 48000}, Case{"layer2-48k-joint-128", 128, 2, 48000},
                          Case{"layer2-48k-mono-64", 64, 1, 48000}, Case{"layer2-48k-mono-48", 48, 1, 48000},
                          Case{"layer2-24k-joint-64", 64, 2, 24000}}) {
        SCOPED_TRACE(c.name);
        const test::Layer2Decoded decoded = decodeStream(c.name, c.kbps);
        const std::vector<std::int16_t> reference = test::referencePcm(c.name);
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.sampleRate, c.rate);
        EXPECT_EQ(decoded.pcm.size(), reference.size());
        EXPECT_LE(decoded.concealed, 1); // the first frame's scale-factor CRC travels in the file's last frame
        const double snr = snrDb(decoded.pcm, reference, static_cast<std::size_t>(c.rate * c.channels));
        std::printf("%s: %.1f dB\n", c.name, snr);
        EXPECT_GE(snr, 60.0);
    }
}

} // namespace
