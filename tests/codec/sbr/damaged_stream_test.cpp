#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "reference_support.h"
#include "support/files.h"

namespace {

/// The loudest 20 ms block of one channel, as RMS.
double loudestBlock(const std::vector<std::int16_t>& pcm, int channels, int channel, std::size_t from)
{
    constexpr std::size_t kBlock = 960;
    double loudest = 0;
    for (std::size_t start = from; (start + kBlock) * channels <= pcm.size(); start += kBlock) {
        double sum = 0;
        for (std::size_t i = start; i < start + kBlock; ++i) {
            const double v = pcm[i * channels + channel];
            sum += v * v;
        }
        loudest = std::max(loudest, std::sqrt(sum / kBlock));
    }
    return loudest;
}

// Damaged superframes (beyond what Reed-Solomon corrects) and random SBR bits: decoding goes on, the
// output keeps its rate and channels, and no block is much louder than the loudest of the clean decode.
TEST(SbrDamagedStreams, ConcealWithoutABurstOfNoise)
{
    struct Case {
        const char* name;
        int kbps;
    };
    const Case cases[] = {{"dabplus-sbr-48k-stereo-64", 64}, {"dabplus-ps-48k-stereo-40", 40}};
    for (const Case& c : cases) {
        const auto clean = test::readFile(test::dataPath(std::string("audio/") + c.name + ".sub"));
        const test::DecodedStream reference = test::decodeSubChannelBytes(clean, c.kbps);
        std::mt19937 random(7);
        auto damaged = clean;
        // Byte errors beyond correction in the second 24 ms frame of every other superframe.
        const std::size_t frame = static_cast<std::size_t>(c.kbps) * 3;
        for (std::size_t f = 6; (f + 1) * frame < damaged.size(); f += 10) {
            for (int i = 0; i < 150; ++i)
                damaged[f * frame + random() % frame] ^= static_cast<std::uint8_t>(1 + random() % 255);
        }
        const test::DecodedStream decoded = test::decodeSubChannelBytes(damaged, c.kbps);
        EXPECT_EQ(decoded.channels, 2) << c.name;
        EXPECT_EQ(decoded.sampleRate, 48000) << c.name;
        EXPECT_GT(decoded.pcm.size(), reference.pcm.size() / 2) << c.name;
        // The damage reached the audio: some frames were concealed.
        EXPECT_LT(test::snrDb(decoded.pcm, reference.pcm, 2, 48000, 0, 0.0), 30.0) << c.name;
        for (int ch = 0; ch < 2; ++ch) {
            const double limit = 1.5 * loudestBlock(reference.pcm, 2, ch, 0);
            EXPECT_LT(loudestBlock(decoded.pcm, 2, ch, 0), limit) << c.name << " channel " << ch;
        }
    }
}

// One lost superframe: the core fades out, mutes and fades back in, and SBR, given no valid frame
// meanwhile, fades its envelope with it. Over the blocks (of 1024 samples) from the first one whose band
// below 4 kHz is 3 dB down against the clean decode to the last one, the band above 0.3 x the sampling
// rate loses at least as much energy as that band, within 3 dB; half a second later both are back.
TEST(SbrDamagedStreams, TheHighBandFadesWithItsCoreAfterALostSuperframe)
{
    struct Case {
        const char* name;
        int kbps;
    };
    const Case cases[] = {{"dabplus-sbr-48k-stereo-64", 64},
                          {"dabplus-sbr-48k-mono-32", 32},
                          {"dabplus-sbr-32k-stereo-48", 48},
                          {"dabplus-ps-48k-stereo-40", 40},
                          {"dabplus-ps-32k-stereo-24", 24}};
    const auto db = [](double a, double b) { return 10 * std::log10(std::max(a, 1e-3) / std::max(b, 1e-3)); };
    for (const Case& c : cases) {
        const auto clean = test::readFile(test::dataPath(std::string("audio/") + c.name + ".sub"));
        const test::DecodedStream reference = test::decodeSubChannelBytes(clean, c.kbps);
        auto damaged = clean;
        // The tenth superframe (five logical frames) is lost.
        const std::size_t frame = static_cast<std::size_t>(c.kbps) * 3;
        std::mt19937 random(11);
        for (std::size_t i = 50 * frame; i < 55 * frame; ++i)
            damaged[i] = static_cast<std::uint8_t>(random());
        const test::DecodedStream decoded = test::decodeSubChannelBytes(damaged, c.kbps);
        ASSERT_EQ(decoded.pcm.size(), reference.pcm.size()) << c.name;
        const int rate = reference.sampleRate;
        for (int ch = 0; ch < reference.channels; ++ch) {
            const auto a = test::blockBandEnergies(reference.pcm, reference.channels, ch, rate, 1024, 4000, 0.3 * rate);
            const auto b = test::blockBandEnergies(decoded.pcm, decoded.channels, ch, rate, 1024, 4000, 0.3 * rate);
            // The concealment: from the first block whose band below 4 kHz is 3 dB down to the last one
            // within a second.
            std::size_t first = a.size(), last = a.size();
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (db(b[i].first, a[i].first) < -3.0 && (first == a.size() || i < first + 48)) {
                    first = std::min(first, i);
                    last = i;
                }
            }
            ASSERT_LT(first, a.size()) << c.name << ": the loss did not reach the audio";
            double before[2] = {0, 0}, faded[2] = {0, 0};
            for (std::size_t i = first; i <= last; ++i) {
                before[0] += a[i].first;
                before[1] += a[i].second;
                faded[0] += b[i].first;
                faded[1] += b[i].second;
            }
            const double low = db(faded[0], before[0]);
            const double high = db(faded[1], before[1]);
            double after[2] = {0, 0}, restored[2] = {0, 0};
            for (std::size_t i = last + 24; i < last + 48 && i < a.size(); ++i) {
                after[0] += a[i].first;
                after[1] += a[i].second;
                restored[0] += b[i].first;
                restored[1] += b[i].second;
            }
            EXPECT_NEAR(db(restored[0], after[0]), 0.0, 1.0) << c.name << " channel " << ch;
            EXPECT_NEAR(db(restored[1], after[1]), 0.0, 1.0) << c.name << " channel " << ch;
            std::printf("%s channel %d: blocks %zu to %zu, below 4 kHz %.1f dB, above %.0f Hz %.1f dB\n", c.name, ch,
                        first, last, low, 0.3 * rate, high);
            // Block by block: the worst block of those whose band below 4 kHz is 3 dB down.
            std::size_t worst = first;
            for (std::size_t i = first; i <= last; ++i) {
                const auto excess = [&](std::size_t k) {
                    return db(b[k].second, a[k].second) - db(b[k].first, a[k].first);
                };
                if (db(b[i].first, a[i].first) < -3.0 && excess(i) > excess(worst))
                    worst = i;
            }
            std::printf("  worst block %zu: below 4 kHz %.1f dB, above %.0f Hz %.1f dB\n", worst,
                        db(b[worst].first, a[worst].first), 0.3 * rate, db(b[worst].second, a[worst].second));
            EXPECT_LT(high - low, 3.0) << c.name << " channel " << ch;
        }
    }
}

} // namespace

namespace {

// Planar output (channel after channel) carries the same samples as interleaved output, for a channel
// pair (real-valued SBR) and for parametric stereo from a mono element, where a low-power request keeps
// the complex processing that parametric stereo needs.
TEST(SbrOutputLayout, PlanarAndInterleavedOutputAgree)
{
    struct Case {
        const char* name;
        int kbps;
    };
    const Case cases[] = {{"dabplus-sbr-48k-stereo-64", 64}, {"dabplus-ps-48k-stereo-40", 40}};
    for (const Case& c : cases) {
        const auto input = test::readFile(test::dataPath(std::string("audio/") + c.name + ".sub"));
        const test::DecodedStream interleaved = test::decodeSubChannelBytes(input, c.kbps);
        const test::DecodedStream planar = test::decodeSubChannelBytes(input, c.kbps, -1, true);
        ASSERT_FALSE(interleaved.pcm.empty()) << c.name;
        EXPECT_EQ(planar.pcm, interleaved.pcm) << c.name;
        if (std::string(c.name).find("-ps-") != std::string::npos) {
            const test::DecodedStream lowPower = test::decodeSubChannelBytes(input, c.kbps, 1);
            EXPECT_EQ(lowPower.pcm, interleaved.pcm) << c.name;
        }
    }
}

} // namespace
