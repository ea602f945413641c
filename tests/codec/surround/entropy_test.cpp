#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ec_writer.h"
#include "entropy_decoding.h"
#include "surround/mps_decoder.h"

namespace {

using mpstest::Scheme;

// Index ranges per type, fine then coarse.
constexpr int kRange[3][2][2] = {{{-15, 15}, {-7, 7}}, {{0, 7}, {0, 3}}, {{-20, 30}, {-10, 15}}};

std::vector<int> walk(std::mt19937& random, int type, bool coarse, int bands, int step, int start)
{
    const int lo = kRange[type][coarse][0];
    const int hi = kRange[type][coarse][1];
    std::uniform_int_distribution<int> delta(-step, step);
    std::vector<int> v;
    int x = std::clamp(start, lo, hi);
    for (int i = 0; i < bands; ++i) {
        x = std::clamp(x + delta(random), lo, hi);
        v.push_back(x);
    }
    return v;
}

TEST(SpatialEntropyDecoding, EveryCodingSchemeRoundTripsWithItsExactBitCount)
{
    const Scheme schemes[] = {Scheme::Pcm,    Scheme::Pilot1D,    Scheme::Pilot2DFreq, Scheme::Pilot2DTime,
                              Scheme::Huff1D, Scheme::Huff2DFreq, Scheme::Huff2DTime};
    std::mt19937 random(7);
    int decoded = 0;
    for (int round = 0; round < 40; ++round) {
        for (Scheme scheme : schemes) {
            for (int type = 0; type < 3; ++type) {
                for (int coarse = 0; coarse < 2; ++coarse) {
                    mpstest::EcCase c;
                    c.type = type;
                    c.coarse = coarse != 0;
                    const bool timePairs = scheme == Scheme::Pilot2DTime || scheme == Scheme::Huff2DTime;
                    c.pair = timePairs || round % 2 == 1;
                    const bool pilot =
                        scheme == Scheme::Pilot1D || scheme == Scheme::Pilot2DFreq || scheme == Scheme::Pilot2DTime;
                    c.bands = pilot ? 5 + round % 24 : 1 + round % 28;
                    c.allowTime = round % 3 != 0;
                    c.scheme = scheme;
                    c.direction = {static_cast<int>(random() % 2), static_cast<int>(random() % 2)};
                    c.backwards = random() % 2 != 0;
                    // Large steps now and then make 2-D coding escape or fall back to a wider LAV.
                    const int step = round % 5 == 4 ? 4 : 1;
                    const int mid = (kRange[type][coarse][0] + kRange[type][coarse][1]) / 2;
                    c.previous = walk(random, type, c.coarse, c.bands, step, mid);
                    c.values[0] = walk(random, type, c.coarse, c.bands, step, c.previous[0]);
                    c.values[1] = walk(random, type, c.coarse, c.bands, step, c.values[0][0]);
                    mpstest::BitWriter w;
                    if (!mpstest::writeEcDataPair(w, c))
                        continue;
                    w.put(0x5A, 8); // what follows must stay unread
                    const std::vector<std::uint8_t> bytes = w.bytes();
                    std::vector<std::int8_t> previous(c.previous.begin(), c.previous.end());
                    MpsEcRequest q{type, c.coarse, c.bands, c.pair, c.allowTime, previous.data()};
                    std::int8_t out[2][kMpsMaxDataBands] = {};
                    MpsBitReader r;
                    MpsBits_Init(&r, bytes.data(), w.bits());
                    SCOPED_TRACE(testing::Message() << "round " << round << " scheme " << static_cast<int>(scheme)
                                                    << " type " << type << " coarse " << coarse);
                    ASSERT_EQ(MpsEc_DataPair(&r, q, out), kMpsOk);
                    ASSERT_EQ(MpsBits_Position(&r), w.bits() - 8);
                    for (int s = 0; s < (c.pair ? 2 : 1); ++s)
                        for (int i = 0; i < c.bands; ++i)
                            ASSERT_EQ(out[s][i], c.values[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)])
                                << "set " << s << " band " << i;
                    ++decoded;
                }
            }
        }
    }
    EXPECT_GT(decoded, 1500);
}

TEST(SpatialEntropyDecoding, GroupedPcmSizesAndReshapeRuns)
{
    // CPC fine PCM: groups of 4 values of 51 levels in 23 bits; a short last group of 1 takes 6 bits.
    mpstest::BitWriter w;
    mpstest::EcCase c;
    c.type = 2;
    c.bands = 5;
    c.values[0] = {-20, 30, 0, 7, -3};
    c.previous.assign(5, 0);
    mpstest::writeEcDataPair(w, c);
    EXPECT_EQ(w.bits(), 2 + 23 + 6);
    // Reshape data: a run never writes past the slots asked for.
    mpstest::BitWriter runs;
    mpstest::writeReshape(runs, {2, 2, 2, 0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1});
    const std::vector<std::uint8_t> bytes = runs.bytes();
    MpsBitReader r;
    MpsBits_Init(&r, bytes.data(), runs.bits());
    std::int8_t out[16];
    std::fill(std::begin(out), std::end(out), std::int8_t{99});
    ASSERT_EQ(MpsEc_ReshapeRunLength(&r, out, 10), kMpsOk);
    const std::int8_t expected[10] = {2, 2, 2, 0, 4, 4, 4, 4, 4, 4};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], expected[i]);
    EXPECT_EQ(out[10], 99);
}

} // namespace
