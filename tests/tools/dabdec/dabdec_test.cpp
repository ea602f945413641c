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
          Case{"64 /nonexistent/in.sub " + wav, "cannot read"},
          Case{"64 " + sub + " /nonexistent/out.wav", "cannot write"}}) {
        const Result run = dabdec(c.arguments);
        EXPECT_NE(run.status, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
    }
}

} // namespace
