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
constexpr double kLowBandTopHz = 4000;
/// The high band starts at this fraction of the sampling rate.
constexpr double kHighBandStart = 0.3;
/// A band this many dB down against the clean decode is fading.
constexpr double kFadingDb = -3.0;

/// Band energies of one block: {below 4 kHz, above 0.3 x the rate}.
using BandPair = std::pair<double, double>;
using BlockEnergies = std::vector<BandPair>;

double db(double a, double b)
{
    return 10 * std::log10(std::max(a, 1e-3) / std::max(b, 1e-3));
}

/// The output's blocks, per channel of a channel pair; a mono core (and parametric stereo made from one)
/// as the sum of both channels, since the parametric-stereo panning of its bands is not the core's level.
std::vector<BlockEnergies> coreBlocks(const test::DecodedStream& s, bool monoCore)
{
    std::vector<BlockEnergies> out;
    for (int ch = 0; ch < s.channels; ++ch) {
        auto e = test::blockBandEnergies(s.pcm, s.channels, ch, s.sampleRate, kBlock, kLowBandTopHz,
                                         kHighBandStart * s.sampleRate);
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

/// The sums of both bands over blocks [from, to) (to cut at the end).
BandPair sumOver(const BlockEnergies& e, std::size_t from, std::size_t to)
{
    BandPair sum{0, 0};
    for (std::size_t i = from; i < to && i < e.size(); ++i) {
        sum.first += e[i].first;
        sum.second += e[i].second;
    }
    return sum;
}

/// The concealment: from the first block whose band below 4 kHz is fading to the last one within about a
/// second; the muted block lies in the middle (five frames fading out, one muted, five fading in).
struct Episode {
    std::size_t first = 0, last = 0, muted = 0;
    bool found = false;
};

Episode findEpisode(const BlockEnergies& clean, const BlockEnergies& decoded)
{
    constexpr std::size_t kLongest = 24;
    Episode e;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (db(decoded[i].first, clean[i].first) < kFadingDb && (!e.found || i < e.first + kLongest)) {
            e.first = e.found ? e.first : i;
            e.last = i;
            e.found = true;
        }
    }
    e.muted = (e.first + e.last + 1) / 2;
    return e;
}

/// The high band's excess over the low band, block by block, each held against what it stands for.
struct Excess {
    double worst = -100; ///< dB, over blocks whose high band is above the rounding noise
    std::size_t worstBlock = 0;
    double worstAgainstClean = -100; ///< dB, the same blocks held against the same clean blocks
    double fadingIn = 0;             ///< dB, the mean over the blocks after the muted one
};

Excess measureExcess(const BlockEnergies& clean, const BlockEnergies& decoded, const Episode& e, const BandPair& before,
                     double silentHighBand)
{
    Excess x;
    x.worstBlock = e.first;
    for (std::size_t i = e.first; i <= e.last; ++i) {
        const BandPair& held = i <= e.muted ? before : clean[i];
        const double excess = db(decoded[i].second, held.second) - db(decoded[i].first, held.first);
        if (i > e.muted)
            x.fadingIn += excess / static_cast<double>(e.last - e.muted);
        if (decoded[i].second < silentHighBand)
            continue;
        x.worstAgainstClean = std::max(x.worstAgainstClean,
                                       db(decoded[i].second, clean[i].second) - db(decoded[i].first, clean[i].first));
        if (excess > x.worst) {
            x.worst = excess;
            x.worstBlock = i;
        }
    }
    return x;
}

/// 16-bit rounding noise (1/12 per sample) in the high band of a Hann-windowed block, per channel summed;
/// a high band within 3 dB of it counts as silent.
double silentHighBand(int channelsSummed)
{
    constexpr double kHannPower = 0.375;
    const double bins = kBlock / 2 - std::ceil(kHighBandStart * kBlock);
    return 2 * channelsSummed * bins * kBlock * kHannPower / 12;
}

/// The stream with its tenth superframe (five logical frames) overwritten.
std::vector<std::uint8_t> withALostSuperframe(std::vector<std::uint8_t> stream, int kbps)
{
    const std::size_t frame = static_cast<std::size_t>(kbps) * 3;
    std::mt19937 random(11);
    for (std::size_t i = 50 * frame; i < 55 * frame; ++i)
        stream[i] = static_cast<std::uint8_t>(random());
    return stream;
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
    constexpr double kMostExcessDb = 3.0;
    constexpr double kLeastFadingInDb = -6.0;
    for (const Case& c : cases) {
        const auto clean = test::readFile(test::dataPath(std::string("audio/") + c.name + ".sub"));
        const test::DecodedStream reference = test::decodeSubChannelBytes(clean, c.kbps);
        const test::DecodedStream decoded = test::decodeSubChannelBytes(withALostSuperframe(clean, c.kbps), c.kbps);
        ASSERT_EQ(decoded.pcm.size(), reference.pcm.size()) << c.name;
        const auto cleanBlocks = coreBlocks(reference, c.monoCore);
        const auto decodedBlocks = coreBlocks(decoded, c.monoCore);
        for (std::size_t ch = 0; ch < cleanBlocks.size(); ++ch) {
            const BlockEnergies& a = cleanBlocks[ch];
            const BlockEnergies& b = decodedBlocks[ch];
            const std::string where = std::string(c.name) + " channel " + std::to_string(ch);
            const Episode e = findEpisode(a, b);
            ASSERT_TRUE(e.found) << where << ": the loss did not reach the audio";
            ASSERT_GE(e.first, 4U) << where;
            // Before the loss: the clean decode's blocks ending a frame before the first faded one, since the
            // high band, without the core's overlap, takes a new level about a frame earlier.
            BandPair before = sumOver(a, e.first - 4, e.first - 2);
            before.first /= 2;
            before.second /= 2;
            const Excess x = measureExcess(a, b, e, before, silentHighBand(c.monoCore ? 2 : 1));
            std::printf("%s: blocks %zu to %zu, muted %zu; worst block %zu: high band %+.1f dB against the low "
                        "band (%+.1f dB against the same clean blocks); fading in %+.1f dB\n",
                        where.c_str(), e.first, e.last, e.muted, x.worstBlock, x.worst, x.worstAgainstClean,
                        x.fadingIn);
            EXPECT_LT(x.worst, kMostExcessDb) << where << ", block " << x.worstBlock;
            // Fading in, the highs come back with the core and do not wait until it is back.
            EXPECT_GT(x.fadingIn, kLeastFadingInDb) << where;

            const BandPair cleanSum = sumOver(a, e.first, e.last + 1);
            const BandPair faded = sumOver(b, e.first, e.last + 1);
            const double low = db(faded.first, cleanSum.first);
            const double high = db(faded.second, cleanSum.second);
            std::printf("  over the episode: below 4 kHz %.1f dB, above %.1f dB\n", low, high);
            EXPECT_LT(high - low, kMostExcessDb) << where;
            // Half a second after the episode.
            const BandPair after = sumOver(a, e.last + 12, e.last + 24);
            const BandPair restored = sumOver(b, e.last + 12, e.last + 24);
            EXPECT_NEAR(db(restored.first, after.first), 0.0, 1.0) << where;
            EXPECT_NEAR(db(restored.second, after.second), 0.0, 1.0) << where;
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
