// The windowed band comparison, on tones of known level, and the bandcompare harness that prints it.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/band_levels.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 2 * kRate; // five windows of 0.4 s

/// Stereo: 5.5 kHz at full level, 11.5 kHz 30 dB down, 17.5 kHz 60 dB down (out of a 45 dB range); the
/// second channel scaled by gain.
std::vector<std::int16_t> tones(double gain)
{
    std::vector<std::int16_t> pcm(2 * kFrames);
    for (int n = 0; n < kFrames; ++n) {
        const auto tone = [n](double hz, double amplitude) {
            return amplitude * std::sin(2 * std::numbers::pi * hz * n / kRate);
        };
        const double x = tone(5500, 8000) + tone(11500, 8000 * std::pow(10.0, -1.5)) + tone(17500, 8);
        pcm[2 * n] = static_cast<std::int16_t>(std::lround(x));
        pcm[2 * n + 1] = static_cast<std::int16_t>(std::lround(gain * x));
    }
    return pcm;
}

TEST(BandLevels, CellsWithinTheRangeCompareBandByBandAndWindowByWindow)
{
    const auto reference = tones(1.0);
    const auto ours = tones(2.0);
    const test::BandComparison windows = test::compareWindowedBands(ours, reference, 2, kRate, 0.4, 45);
    // Two bands in range, five windows, two channels; the second channel 6.02 dB up throughout.
    ASSERT_EQ(windows.cells, 20);
    for (const test::BandCell& c : windows.all) {
        EXPECT_TRUE(c.band == 5 || c.band == 11) << c.band;
        EXPECT_NEAR(c.db, c.channel == 1 ? 20 * std::log10(2.0) : 0.0, 0.01) << c.channel << " " << c.window;
    }
    EXPECT_EQ(windows.worst.channel, 1);
    EXPECT_NEAR(windows.rmsDb, 20 * std::log10(2.0) / std::sqrt(2.0), 0.01);
    EXPECT_EQ(test::compareWindowedBands(ours, reference, 2, kRate, 0.4, 45, 6).cells, 10); // from 6 kHz
    EXPECT_EQ(test::compareWindowedBands(ours, reference, 2, kRate, 0.4, 70).cells, 30);
    const test::BandComparison whole = test::compareBands(ours, reference, 2, kRate, 45);
    EXPECT_EQ(whole.cells, 4);
    EXPECT_NEAR(whole.worst.db, 20 * std::log10(2.0), 0.01);
}

void putLe(test::Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

test::Bytes wav(const std::vector<std::int16_t>& pcm)
{
    test::Bytes b = {'R', 'I', 'F', 'F'};
    const auto data = static_cast<std::uint32_t>(pcm.size() * 2);
    putLe(b, 36 + data, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(b, 16, 4);
    putLe(b, 1, 2);
    putLe(b, 2, 2);
    putLe(b, kRate, 4);
    putLe(b, kRate * 4, 4);
    putLe(b, 4, 2);
    putLe(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    putLe(b, data, 4);
    for (const std::int16_t x : pcm)
        putLe(b, static_cast<std::uint16_t>(x), 2);
    return b;
}

std::string run(const std::string& arguments, int* status)
{
    const std::string command = test::binPath("bandcompare").string() + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

struct WavFiles {
    std::string ours;
    std::string reference;
};

/// tones(2.0) as ours and tones(1.0) as the reference, in the home folder.
WavFiles writeTones()
{
    const WavFiles files{(test::homePath() / "ours.wav").string(), (test::homePath() / "reference.wav").string()};
    test::writeFile(files.ours, wav(tones(2.0)));
    test::writeFile(files.reference, wav(tones(1.0)));
    return files;
}

TEST(BandCompare, PrintsTheWorstCellAndRefusesWhatIsNoWavFile)
{
    const auto [ours, reference] = writeTones();
    int status = -1;
    std::string out = run(ours + " " + reference, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("windows of 0.40 s: 20 cells, rms 4.26 dB, worst +6.02 dB (channel 1, "), std::string::npos)
        << out;
    EXPECT_NE(out.find("whole file: worst +6.02 dB (channel 1, "), std::string::npos) << out;
    out = run(ours + " " + reference + " --window 1 --range 70", &status);
    EXPECT_NE(out.find("windows of 1.00 s: 12 cells"), std::string::npos) << out;

    test::writeFile(reference, test::Bytes{'R', 'I', 'F', 'F', 0, 0});
    out = run(ours + " " + reference, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("bandcompare: not a 16-bit PCM WAV file"), std::string::npos) << out;
    out = run(ours + " " + reference + " --window", &status);
    EXPECT_EQ(status, 2);
}

TEST(BandCompare, RefusesOptionsThatAreNoNumbersAndAComparisonWithoutCells)
{
    struct Case {
        const char* options;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"--window x", 2, "bandcompare: --window takes a number, not \"x\""},
        {"--range 45dB", 2, "bandcompare: --range takes a number, not \"45dB\""},
        {"--from 1e", 2, "bandcompare: --from takes a number, not \"1e\""},
        {"--list nan", 2, "bandcompare: --list takes a number, not \"nan\""},
        {"--range 0", 2, "bandcompare: --range must be above 0"},
        {"--from -1", 2, "bandcompare: --from must not be below 0"},
        // Nothing from 24 kHz up at a rate of 48 kHz; no whole window of 3 s in 2 s.
        {"--from 24", 1, "bandcompare: no cell was compared"},
        {"--window 3", 1, "bandcompare: no cell was compared"},
    };
    const WavFiles files = writeTones();
    for (const Case& c : cases) {
        int status = -1;
        const std::string out = run(files.ours + " " + files.reference + " " + c.options, &status);
        EXPECT_EQ(status, c.status) << c.options << ": " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.options << ": " << out;
        EXPECT_EQ(out.find("worst"), std::string::npos) << c.options << ": " << out;
    }
}

} // namespace
