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

/// About one core frame of the output.
constexpr int kBlock = 2048;

/// Band energies of one block: {below 4 kHz, above 0.3 x the rate}.
using BlockEnergies = std::vector<std::pair<double, double>>;

/// The output's blocks, per channel of a channel pair; a mono core (and parametric stereo made from one)
/// as the sum of both channels, since the parametric-stereo panning of its bands is not the core's level.
std::vector<BlockEnergies> coreBlocks(const test::DecodedStream& s, bool monoCore)
{
    std::vector<BlockEnergies> out;
    for (int ch = 0; ch < s.channels; ++ch) {
        auto e = test::blockBandEnergies(s.pcm, s.channels, ch, s.sampleRate, kBlock, 4000, 0.3 * s.sampleRate);
        if (monoCore && !out.empty()) {
            for (std::size_t i = 0; i < e.size(); ++i) {
                out[0][i].first += e[i].first;
                out[0][i].second += e[i].second;
            }
        } else {
            out.push_back(std::move(e));
        }
    }
    return out;
}

// One lost superframe: the core fades out, mutes and fades back in, and SBR's high band follows it.
// While fading out the concealment repeats the audio from before the loss, and while fading in it decodes
// the new audio, so a block (about one core frame) is held against what it stands for: up to the muted
// block in the middle of the episode, the clean decode just before the loss; after it, the clean decode of
// the same block. No block from the first one whose band below 4 kHz is 3 dB down to the last one has a
// band above 0.3 x the sampling rate more than 3 dB louder, so held, than that band (a high band within
// 3 dB of the 16-bit rounding noise is silent), and fading in the high band is on average within 6 dB of
// it. Over the whole episode the high band loses at least as much as the low band against the clean
// decode, within 3 dB; half a second later both are back.
TEST(SbrDamagedStreams, TheHighBandFadesWithItsCoreAfterALostSuperframe)
{
    struct Case {
        const char* name;
        int kbps;
        bool monoCore;
    };
    const Case cases[] = {{"dabplus-sbr-48k-stereo-64", 64, false},
                          {"dabplus-sbr-48k-mono-32", 32, true},
                          {"dabplus-sbr-32k-stereo-48", 48, false},
                          {"dabplus-ps-48k-stereo-40", 40, true},
                          {"dabplus-ps-32k-stereo-24", 24, true}};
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
        // 16-bit rounding noise in the high band of a Hann-windowed block of 1024: 1/12 per sample.
        const double bins = kBlock / 2 - std::ceil(0.3 * kBlock);
        const double roundingNoise = (c.monoCore ? 2 : 1) * bins * kBlock * 0.375 / 12;
        const auto cleanBlocks = coreBlocks(reference, c.monoCore);
        const auto decodedBlocks = coreBlocks(decoded, c.monoCore);
        for (std::size_t ch = 0; ch < cleanBlocks.size(); ++ch) {
            const BlockEnergies& a = cleanBlocks[ch];
            const BlockEnergies& b = decodedBlocks[ch];
            const std::string where = std::string(c.name) + " channel " + std::to_string(ch);
            // The concealment: from the first block whose band below 4 kHz is 3 dB down to the last one
            // within a second; the muted block is its lowest.
            std::size_t first = a.size(), last = a.size();
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (db(b[i].first, a[i].first) < -3.0 && (first == a.size() || i < first + 24)) {
                    first = std::min(first, i);
                    last = i;
                }
            }
            const std::size_t muted = (first + last + 1) / 2;
            ASSERT_LT(first, a.size()) << where << ": the loss did not reach the audio";
            ASSERT_GE(first, 4U) << where;
            // Before the loss: the clean decode's blocks ending a frame before the first faded one, since the
            // high band, without the core's overlap, takes a new level about a frame earlier.
            std::pair<double, double> before{0, 0};
            for (std::size_t i = first - 4; i < first - 2; ++i) {
                before.first += a[i].first / 2;
                before.second += a[i].second / 2;
            }
            // (The same, held against the same block of the clean decode throughout, is printed too.)
            double worst = -100, worstAgainstClean = -100, fadingIn = 0;
            std::size_t worstBlock = first;
            for (std::size_t i = first; i <= last; ++i) {
                const std::pair<double, double> held = i <= muted ? before : a[i];
                const double excess = db(b[i].second, held.second) - db(b[i].first, held.first);
                if (i > muted)
                    fadingIn += excess / static_cast<double>(last - muted);
                if (b[i].second < 2 * roundingNoise)
                    continue;
                worstAgainstClean =
                    std::max(worstAgainstClean, db(b[i].second, a[i].second) - db(b[i].first, a[i].first));
                if (excess > worst) {
                    worst = excess;
                    worstBlock = i;
                }
            }
            std::printf("%s: blocks %zu to %zu, muted %zu; worst block %zu: high band %+.1f dB against the low "
                        "band (%+.1f dB against the same clean blocks); fading in %+.1f dB\n",
                        where.c_str(), first, last, muted, worstBlock, worst, worstAgainstClean, fadingIn);
            EXPECT_LT(worst, 3.0) << where << ", block " << worstBlock;
            // Fading in, the highs come back with the core and do not wait until it is back.
            EXPECT_GT(fadingIn, -6.0) << where;

            double faded[2] = {0, 0}, cleanSum[2] = {0, 0};
            for (std::size_t i = first; i <= last; ++i) {
                cleanSum[0] += a[i].first;
                cleanSum[1] += a[i].second;
                faded[0] += b[i].first;
                faded[1] += b[i].second;
            }
            const double low = db(faded[0], cleanSum[0]);
            const double high = db(faded[1], cleanSum[1]);
            std::printf("  over the episode: below 4 kHz %.1f dB, above %.1f dB\n", low, high);
            EXPECT_LT(high - low, 3.0) << where;
            double after[2] = {0, 0}, restored[2] = {0, 0};
            for (std::size_t i = last + 12; i < last + 24 && i < a.size(); ++i) {
                after[0] += a[i].first;
                after[1] += a[i].second;
                restored[0] += b[i].first;
                restored[1] += b[i].second;
            }
            EXPECT_NEAR(db(restored[0], after[0]), 0.0, 1.0) << where;
            EXPECT_NEAR(db(restored[1], after[1]), 0.0, 1.0) << where;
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
