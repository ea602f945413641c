#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layer2/layer2_decoder.h"
#include "support/files.h"

namespace {

struct Decoded {
    std::vector<std::int16_t> pcm;
    int channels = 0;
    int sampleRate = 0;
    int concealed = 0;
    int frames = 0;
};

// Decodes a DAB Layer II sub-channel frame by frame, as the DAB+ decoder hands it over.
Decoded decodeStream(const std::string& name, int kbps)
{
    const test::Bytes bytes = test::readFile(test::dataPath("audio/" + name + ".sub"));
    const bool lsf = name.find("24k") != std::string::npos;
    const int frameBytes = 24 * (kbps / 8) * (lsf ? 2 : 1);
    Layer2Decoder* decoder = Layer2Decoder_Open(0, 0, 1, 1);
    Decoded out;
    std::vector<std::int16_t> pcm(6 * 1152);
    std::uint8_t pad[200];
    for (std::size_t offset = 0; offset + static_cast<std::size_t>(frameBytes) <= bytes.size();
         offset += static_cast<std::size_t>(frameBytes)) {
        int count = frameBytes;
        Layer2Decoder_Fill(decoder, bytes.data() + offset, 2048, &count);
        int samples = 0;
        int padBits = 0;
        std::uint8_t mps = 0;
        const std::uint32_t status = Layer2Decoder_DecodeFrame(decoder, pcm.data(), static_cast<int>(pcm.size()),
                                                               &samples, pad, 200, &padBits, 0, &mps);
        EXPECT_TRUE(Layer2Status_DeliversPcm(status)) << std::hex << status;
        out.concealed += status == kLayer2Concealed ? 1 : 0;
        out.pcm.insert(out.pcm.end(), pcm.begin(), pcm.begin() + samples);
        ++out.frames;
        out.channels = Layer2Decoder_GetStreamInfo(decoder)->outputChannels;
        out.sampleRate = Layer2Decoder_GetStreamInfo(decoder)->outputSampleRate;
    }
    Layer2Decoder_Close(&decoder);
    return out;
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
        const Decoded decoded = decodeStream(c.name, c.kbps);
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
