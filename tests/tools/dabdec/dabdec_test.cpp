#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/sandbox.h"

namespace {

struct Result {
    int status;
    std::string output;
};

Result dabdec(const std::string& arguments)
{
    const std::string command = test::binPath("dabdec").string() + " " + arguments + " 2>&1";
    Result run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.output += buffer;
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class Dabdec : public ::testing::Test {
protected:
    std::string wav = (test::homePath() / "out.wav").string();
};

TEST_F(Dabdec, DecodesALayerTwoSubchannelIntoAWavFileThatMatchesTheReference)
{
    const Result run = dabdec("192 " + test::dataPath("audio/layer2-48k-stereo-192.sub").string() + " " + wav);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("200 frames, 200 units decoded, 460800 samples, 2 channels, 48000 Hz"), std::string::npos)
        << run.output;
    const test::Bytes bytes = test::readFile(wav);
    ASSERT_EQ(bytes.size(), 44u + 460800u * 2);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    const std::vector<std::int16_t> reference = test::referencePcm("layer2-48k-stereo-192");
    long close = 0;
    for (std::size_t i = 96000; i < reference.size(); ++i) {
        const auto ours = static_cast<std::int16_t>(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8));
        close += std::abs(ours - reference[i]) <= 2 ? 1 : 0;
    }
    EXPECT_GT(close, static_cast<long>(reference.size() - 96000) * 99 / 100);
}

TEST_F(Dabdec, ReadsDamagedTruncatedAndRandomInputToTheEnd)
{
    test::Bytes bytes = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    bytes.resize(bytes.size() / 3 + 17);
    std::mt19937 random(5);
    for (std::size_t i = 0; i < bytes.size(); i += 7)
        bytes[i] = static_cast<std::uint8_t>(random());
    const std::string input = (test::homePath() / "damaged.sub").string();
    test::writeFile(input, bytes);
    const Result run = dabdec("128 " + input + " " + wav);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("frames"), std::string::npos);
    test::writeFile(input, test::Bytes{});
    EXPECT_EQ(dabdec("64 " + input + " " + wav).status, 0);
}

TEST_F(Dabdec, RefusesWrongArgumentsAndFilesWithAMessage)
{
    const std::string sub = test::dataPath("audio/layer2-48k-mono-64.sub").string();
    struct Case {
        std::string arguments;
        std::string message;
    };
    for (const Case& c :
         {Case{"", "usage"}, Case{"64 " + sub, "usage"}, Case{"63 " + sub + " " + wav, "multiple of 8"},
          Case{"abc " + sub + " " + wav, "multiple of 8"}, Case{"64 " + sub + " " + wav + " --x", "usage"},
          Case{"64 " + sub + " " + wav + " --complex --complex", "usage"},
          Case{"64 " + sub + " " + wav + " --surround --x", "usage"},
          Case{"64 /nonexistent/in.sub " + wav, "cannot read"},
          Case{"64 " + sub + " /nonexistent/out.wav", "cannot write"}}) {
        const Result run = dabdec(c.arguments);
        EXPECT_NE(run.status, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
    }
}

// --complex decodes HE-AAC with complex-valued SBR, which follows the reference decode sample by sample;
// the default real-valued SBR of a stereo core matches its band energies only.
TEST_F(Dabdec, ComplexProcessingFollowsTheReferenceWaveform)
{
    const std::string sub = test::dataPath("audio/dabplus-sbr-48k-stereo-64.sub").string();
    const std::vector<std::int16_t> reference = test::referencePcm("dabplus-sbr-48k-stereo-64");
    const auto snr = [&](const std::string& options) {
        const Result run = dabdec("64 " + sub + " " + wav + options);
        EXPECT_EQ(run.status, 0) << run.output;
        const test::Bytes bytes = test::readFile(wav);
        // The best of the alignments one output frame (1920 samples) apart, from the first second on.
        double best = -100;
        for (const std::size_t lag : {std::size_t{0}, std::size_t{2 * 1920}}) {
            double signal = 0, error = 0;
            for (std::size_t i = 96000; i < reference.size() && 44 + 2 * (i + lag + 1) <= bytes.size(); ++i) {
                const std::size_t j = 44 + 2 * (i + lag);
                const double ours = static_cast<std::int16_t>(bytes[j] | (bytes[j + 1] << 8));
                const double theirs = reference[i];
                signal += theirs * theirs;
                error += (ours - theirs) * (ours - theirs);
            }
            best = std::max(best, 10 * std::log10(signal / std::max(error, 1.0)));
        }
        return best;
    };
    const double complex = snr(" --complex");
    const double realValued = snr("");
    EXPECT_GT(complex, 45.0);
    EXPECT_LT(realValued, 30.0);
}

} // namespace
