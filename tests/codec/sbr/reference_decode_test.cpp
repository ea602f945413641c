#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "reference_support.h"
#include "support/band_levels.h"
#include "support/files.h"

namespace {

struct StreamCase {
    const char* name;
    int kbps;
    int channels; ///< of the reference decode; a mono element comes out as two equal channels
    int sampleRate;
    double lowBandSnr;  ///< required SNR below 2 kHz (0: not required)
    double fullBandSnr; ///< required SNR over the whole band (0: not required)
};

// Required: 50 dB below 2 kHz for SBR and 20 dB over the whole band for parametric stereo, with the
// decoder's default processing: real-valued (low-power) SBR for a stereo core, complex SBR for a mono
// one. The streams reach 62 to 66 dB below 2 kHz. Over the whole band, complex SBR reaches 61 to 63 dB,
// 49 dB for the 48 kHz parametric-stereo stream, and 48.5 dB for the mono stream, whose reference
// decoder divides a two-envelope FIXFIX frame at time slot 7 (doing the same gives 66.5 dB; the standard
// says 8). Real-valued SBR reproduces the reference's band energies only (about 17 to 19 dB over the
// whole band). fullBandSnr holds the complex figures at 45 dB to catch regressions.
constexpr StreamCase kStreams[] = {
    {"dabplus-sbr-48k-stereo-64", 64, 2, 48000, 50.0, 45.0}, {"dabplus-sbr-48k-mono-32", 32, 1, 48000, 50.0, 45.0},
    {"dabplus-sbr-32k-stereo-48", 48, 2, 32000, 50.0, 45.0}, {"dabplus-ps-48k-stereo-40", 40, 2, 48000, 50.0, 45.0},
    {"dabplus-ps-32k-stereo-24", 24, 2, 32000, 50.0, 45.0},
};

void expectBandsWithin2Db(const test::DecodedStream& decoded, const std::vector<std::int16_t>& reference,
                          const StreamCase& c)
{
    const std::size_t n = std::min(decoded.pcm.size(), reference.size());
    const std::vector<std::int16_t> ours(decoded.pcm.begin(), decoded.pcm.begin() + static_cast<long>(n));
    const std::vector<std::int16_t> theirs(reference.begin(), reference.begin() + static_cast<long>(n));
    for (int ch = 0; ch < c.channels; ++ch) {
        const auto a = test::bandEnergies(ours, c.channels, ch, c.sampleRate, c.sampleRate);
        const auto b = test::bandEnergies(theirs, c.channels, ch, c.sampleRate, c.sampleRate);
        const double loudest = *std::max_element(b.begin(), b.end());
        double worst = 0;
        for (std::size_t k = 0; k < a.size(); ++k) {
            // Audible: within 50 dB of the loudest band.
            if (b[k] < loudest * 1e-5)
                continue;
            const double db = 10 * std::log10(std::max(a[k], 1e-9) / b[k]);
            worst = std::max(worst, std::abs(db));
            EXPECT_LT(std::abs(db), 2.0) << c.name << " channel " << ch << ", " << k << " kHz";
        }
        std::printf("%s channel %d: worst 1 kHz band %.2f dB\n", c.name, ch, worst);
    }
}

TEST(SbrReferenceDecode, StreamsMatchTheReferenceDecodes)
{
    for (const StreamCase& c : kStreams) {
        for (const int lowPower : {-1, 0}) {
            // -1: the decoder's own choice; 0: complex processing forced.
            test::DecodedStream decoded = test::decodeSubChannel(c.name, c.kbps, lowPower);
            EXPECT_EQ(decoded.errors, 0) << c.name;
            EXPECT_EQ(decoded.channels, 2) << c.name;
            EXPECT_EQ(decoded.sampleRate, c.sampleRate) << c.name;
            if (c.channels == 1) {
                bool equal = true;
                std::vector<std::int16_t> left(decoded.pcm.size() / 2);
                for (std::size_t i = 0; i < left.size(); ++i) {
                    left[i] = decoded.pcm[2 * i];
                    equal = equal && decoded.pcm[2 * i + 1] == left[i];
                }
                EXPECT_TRUE(equal) << c.name;
                decoded.pcm = left;
            }
            const auto reference = test::referencePcm(c.name);
            const double low = test::snrDb(decoded.pcm, reference, c.channels, c.sampleRate, c.sampleRate, 2000.0);
            const double full = test::snrDb(decoded.pcm, reference, c.channels, c.sampleRate, c.sampleRate, 0.0);
            std::printf("%s%s: %.1f dB below 2 kHz, %.1f dB over the whole band\n", c.name,
                        lowPower == 0 ? " (complex)" : "", low, full);
            EXPECT_GT(low, c.lowBandSnr) << c.name;
            if (lowPower == 0) {
                EXPECT_GT(full, c.fullBandSnr) << c.name;
            }
            expectBandsWithin2Db(decoded, reference, c);
        }
    }
}

/// A stream of tests/data/audio/index.json.
struct ListedStream {
    std::string name;
    int kbps = 0;
};

/// The stereo SBR streams that the test data lists: HE-AAC without parametric stereo, two channels.
std::vector<ListedStream> stereoSbrStreams()
{
    const test::Bytes text = test::readFile(test::dataPath("audio/index.json"));
    const auto index = nlohmann::json::parse(text.begin(), text.end());
    std::vector<ListedStream> out;
    for (const auto& entry : index) {
        if (entry["codec"] != "HE-AAC" || entry["channels"] != 2)
            continue;
        std::string name = entry["file"].get<std::string>();
        name.erase(name.rfind(".sub"));
        out.push_back({name, entry["bitrate"].get<int>()});
    }
    return out;
}

// Real-valued (low-power) SBR against complex SBR, band by band, on every stereo SBR stream of the test
// data (a mono core keeps complex processing for parametric stereo). Below the crossover both are the
// core signal. Above it the envelope adjuster sets the same levels in the QMF domain in both modes, but the
// critically sampled real-valued synthesis renders all of the adjusted high band, while the complex one
// renders a component that two bands share at the mean of their amplitude gains: real-valued SBR comes out
// 0.3 to 0.5 dB louder there on average, by up to 1.2 dB in single 1 kHz bands over a whole stream. Every
// stream is held to 2 dB in each 1 kHz band over the whole stream and, below the crossover that its SBR
// headers set, to 0.05 dB.
//
// In 1 kHz bands x 0.4 s windows (the cells within 45 dB of the loudest), the aliasing reduction has to
// bring the real-valued decode nearer the complex one than it is without the reduction: on the streams
// measured without it, the limits are the root mean square and the worst cell measured with the reduction
// switched off.
TEST(SbrReferenceDecode, RealValuedBandLevelsFollowTheComplexOnes)
{
    struct Measured {
        const char* name;
        double unreducedRms;   ///< dB, over the windows, without the aliasing reduction
        double unreducedWorst; ///< dB, the worst window, without the aliasing reduction
    };
    // Without the reduction: 0.452 and 2.065 dB, 0.446 and 3.705 dB.
    constexpr Measured kMeasured[] = {{"dabplus-sbr-48k-stereo-64", 0.45, 2.06},
                                      {"dabplus-sbr-32k-stereo-48", 0.44, 3.70}};
    constexpr double kWindowSeconds = 0.4;
    constexpr double kRangeDb = 45;
    int measuredSeen = 0;
    for (const ListedStream& s : stereoSbrStreams()) {
        const char* name = s.name.c_str();
        const test::DecodedStream real = test::decodeSubChannel(s.name, s.kbps, 1);
        const test::DecodedStream complex = test::decodeSubChannel(s.name, s.kbps, 0);
        ASSERT_EQ(real.channels, 2) << name;
        ASSERT_EQ(real.pcm.size(), complex.pcm.size()) << name;
        ASSERT_NE(real.pcm, complex.pcm) << name << ": the two modes ran the same processing";
        ASSERT_GT(real.sbrCrossoverHz, 0) << name << ": no SBR header";
        // The first 1 kHz band wholly above the crossover; the filter banks' transition reaches into the
        // two bands below it, which are held to 2 dB.
        const int crossoverKhz = (real.sbrCrossoverHz + 999) / 1000;
        double sum = 0;
        int count = 0;
        for (int ch = 0; ch < 2; ++ch) {
            const auto a = test::bandEnergies(real.pcm, 2, ch, real.sampleRate, real.sampleRate);
            const auto b = test::bandEnergies(complex.pcm, 2, ch, complex.sampleRate, complex.sampleRate);
            for (std::size_t k = 0; k < a.size(); ++k) {
                const double db = 10 * std::log10(std::max(a[k], 1e-9) / std::max(b[k], 1e-9));
                if (k + 2 < static_cast<std::size_t>(crossoverKhz)) {
                    EXPECT_LT(std::abs(db), 0.05) << name << " channel " << ch << ", " << k << " kHz";
                } else {
                    EXPECT_LT(std::abs(db), 2.0) << name << " channel " << ch << ", " << k << " kHz";
                }
                if (k >= static_cast<std::size_t>(crossoverKhz)) {
                    sum += db;
                    ++count;
                }
            }
        }
        const double mean = count > 0 ? sum / count : 0;
        const test::BandComparison windows =
            test::compareWindowedBands(real.pcm, complex.pcm, 2, real.sampleRate, kWindowSeconds, kRangeDb);
        const test::BandCell& worst = windows.worst;
        std::printf("%s: crossover %d Hz; real-valued against complex above it, mean %+.2f dB; in %.1f s windows "
                    "rms %.2f dB, worst %+.2f dB (channel %d, %d kHz, %.1f s)\n",
                    name, real.sbrCrossoverHz, mean, kWindowSeconds, windows.rmsDb, worst.db, worst.channel, worst.band,
                    worst.window * kWindowSeconds);
        const auto* measured = std::find_if(std::begin(kMeasured), std::end(kMeasured),
                                            [&](const Measured& m) { return s.name == m.name; });
        if (measured == std::end(kMeasured))
            continue;
        ++measuredSeen;
        EXPECT_GT(mean, -0.3) << name;
        EXPECT_LT(mean, 0.8) << name;
        EXPECT_GT(windows.cells, 300) << name;
        EXPECT_LT(windows.rmsDb, measured->unreducedRms) << name;
        EXPECT_LT(std::abs(worst.db), measured->unreducedWorst) << name;
    }
    EXPECT_EQ(measuredSeen, static_cast<int>(std::size(kMeasured))) << "a measured stream is not listed";
}

} // namespace
