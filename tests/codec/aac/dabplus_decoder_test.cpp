#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dabplus/dabplus_decoder.h"
#include "ksv/system.h"
#include "support/files.h"

namespace {

struct Decoded {
    std::vector<std::int16_t> pcm;
    int channels = 0;
    int sampleRate = 0;
    int mode = 0;
    int concealed = 0;
    int errors = 0;
};

/// Feeds a sub-channel recording through the DAB+ decoder as the audio service does.
Decoded decodeSubchannel(const test::Bytes& input, int kbps)
{
    Decoded run;
    KsvTools_ResetSections();
    DABplusDecoder* h = nullptr;
    const int n = kbps / 8;
    EXPECT_EQ(DABplusDecoder_Open(&h, n), kDABplusOk);
    const std::int32_t size = DABplusDecoder_GetFrameSize(n);
    std::int32_t frames = static_cast<std::int32_t>(input.size()) / size;
    const std::uint8_t* p = input.data();
    std::vector<std::int16_t> pcm(25600);
    for (int calls = 0; calls < 100000; ++calls) {
        const std::int32_t before = frames;
        std::int32_t samples = 0;
        DABplusStreamInfo* info = nullptr;
        const std::int32_t status = DABplusDecoder_DecodeFrame(
            h, p, &frames, pcm.data(), static_cast<std::int32_t>(2 * pcm.size()), &samples, &info);
        p += static_cast<std::ptrdiff_t>(before - frames) * size;
        if (status == kDABplusNeedMoreInput)
            break;
        if (status != kDABplusOk) {
            ++run.errors;
            continue;
        }
        run.pcm.insert(run.pcm.end(), pcm.begin(), pcm.begin() + samples);
        run.channels = info->channels;
        run.sampleRate = info->sampleRate;
        run.mode = info->mode;
        run.concealed += info->concealed;
    }
    DABplusDecoder_Close(&h);
    return run;
}

double snrDb(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference, std::size_t delay,
             std::size_t skip)
{
    double signal = 0, noise = 0;
    for (std::size_t i = skip; i + delay < ours.size() && i < reference.size(); ++i) {
        const double r = reference[i], d = ours[i + delay] - r;
        signal += r * r;
        noise += d * d;
    }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

TEST(DabPlusAac, LowComplexitySubchannelsDecodeToTheReference)
{
    struct Case {
        const char* name;
        int kbps, channels, rate;
    };
    const Case cases[] = {{"dabplus-lc-48k-stereo-128", 128, 2, 48000}, {"dabplus-lc-32k-mono-64", 64, 1, 32000}};
    for (const auto& c : cases) {
        const Decoded run =
            decodeSubchannel(test::readFile(test::dataPath(std::string("audio/") + c.name + ".sub")), c.kbps);
        EXPECT_EQ(run.errors, 0) << c.name;
        EXPECT_EQ(run.concealed, 0) << c.name;
        EXPECT_EQ(run.mode, kDABplusModeAacLc) << c.name;
        EXPECT_EQ(run.channels, c.channels) << c.name;
        EXPECT_EQ(run.sampleRate, c.rate) << c.name;
        // One frame of delay: the first output frame is silence, the last access unit never comes out.
        const std::size_t frame = 960u * static_cast<std::size_t>(c.channels);
        const auto reference = test::referencePcm(c.name);
        EXPECT_EQ(run.pcm.size(), reference.size()) << c.name;
        EXPECT_GT(snrDb(run.pcm, reference, frame, static_cast<std::size_t>(c.rate * c.channels)), 60.0) << c.name;
    }
}

TEST(DabPlusAac, AccessUnitsThatFailTheirCrcAreConcealedQuietly)
{
    test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    // Damage beyond what Reed-Solomon corrects in two superframes, in the middle of their audio.
    const std::size_t superframe = 5 * 384;
    std::mt19937 random(9);
    for (const std::size_t s : {std::size_t{10}, std::size_t{20}}) {
        for (std::size_t i = 700; i < 1300; i += 3)
            input[s * superframe + i] = static_cast<std::uint8_t>(random());
    }
    const Decoded run = decodeSubchannel(input, 128);
    EXPECT_GT(run.concealed, 0);
    const auto reference = test::referencePcm("dabplus-lc-48k-stereo-128");
    int peakReference = 0, peakOurs = 0;
    for (std::size_t i = 0; i < reference.size() && i < run.pcm.size(); ++i) {
        peakReference = std::max(peakReference, std::abs(static_cast<int>(reference[i])));
        peakOurs = std::max(peakOurs, std::abs(static_cast<int>(run.pcm[i])));
    }
    EXPECT_LE(peakOurs, peakReference + peakReference / 4);
    // The last superframes are the reference again.
    const std::size_t tail = reference.size() - 20 * 1920;
    double signal = 0, noise = 0;
    for (std::size_t i = tail; i + 1920 < run.pcm.size(); ++i) {
        const double r = reference[i], d = run.pcm[i + 1920] - r;
        signal += r * r;
        noise += d * d;
    }
    EXPECT_GT(10 * std::log10(signal / noise), 60.0);
}

} // namespace
