// mp4dump lists the samples where ffprobe finds them, and refuses bad files.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "streams.h"
#include "support/files.h"

using namespace isotest;

namespace {

std::vector<std::string> sortedLines(const std::string& text)
{
    std::vector<std::pair<std::pair<long long, long long>, std::string>> keyed;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto a = line.find(','), b = line.rfind(',');
        keyed.push_back({{std::stoll(line.substr(0, a)), std::stoll(line.substr(a + 1, b - a - 1))}, line});
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> lines;
    for (auto& k : keyed)
        lines.push_back(k.second);
    return lines;
}

TEST(Mp4dump, AgreesWithFfprobeOnTheReferenceFiles)
{
    for (const char* name :
         {"aac.mp4", "aac-faststart.mp4", "long.mp4", "avc.mp4", "avc-high.mp4", "frag.mp4", "frag-moof.mp4",
          "fragomit.mp4", "aac.mov", "v210.mov", "h263.3gp", "av.mp4", "hevc.mp4", "mp2.mp4", "cenc.mp4"}) {
        const std::string out =
            run(test::binPath("mp4dump").string() + " " + test::dataPath(std::string("iso/") + name).string());
        std::ifstream reference(test::dataPath(std::string("iso/") + name + ".packets"));
        std::stringstream expected;
        expected << reference.rdbuf();
        EXPECT_EQ(sortedLines(out), sortedLines(expected.str())) << name;
    }
}

TEST(Mp4dump, PrintsTheFragmentDumpOfAFragmentedFile)
{
    const std::string dump =
        run(test::binPath("mp4dump").string() + " --fragments " + test::dataPath("iso/frag.mp4").string());
    EXPECT_EQ(dump.substr(0, dump.find("CISOMovieFragment\n")),
              "CISOTrackExtends\n\tTrackID: 1\n\tDefaultSampleDescriptionIndex: 1\n\tDefaultSampleDuration: 0\n"
              "\tDefaultSampleSize: 0\n\tDefaultSampleFlags: 0\n");
    // Four fragments numbered in order; their runs list the sizes of the packets that ffprobe finds.
    std::vector<std::string> numbers;
    std::vector<std::string> sizes;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("\tSequence Number: "))
            numbers.push_back(line.substr(18));
        if (line.starts_with("\t\tSize: "))
            sizes.push_back(line.substr(8));
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4"}));
    std::ifstream reference(test::dataPath("iso/frag.mp4.packets"));
    std::vector<std::string> expected;
    for (std::string line; std::getline(reference, line);)
        expected.push_back(line.substr(line.rfind(',') + 1));
    EXPECT_EQ(sizes, expected);
    // A file without fragments has nothing to dump.
    EXPECT_EQ(run(test::binPath("mp4dump").string() + " --fragments " + test::dataPath("iso/aac.mp4").string() +
                  "; echo status $?"),
              "status 0\n");
}

TEST(Mp4dump, BadFilesGetAMessageAndAFailingStatus)
{
    std::vector<std::uint8_t> truncated = isoFile("aac.mp4");
    truncated.resize(truncated.size() / 2);
    for (const auto& bytes : {std::vector<std::uint8_t>(3000, 0x55), truncated}) {
        TempFile file(bytes);
        const std::string out = run(test::binPath("mp4dump").string() + " " + file.path() + " 2>&1; echo status $?");
        EXPECT_NE(out.find("mp4dump: "), std::string::npos) << out;
        EXPECT_NE(out.find("status 1"), std::string::npos) << out;
    }
}

} // namespace
