#include "streams.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>

#include "support/files.h"

namespace isotest {

std::vector<std::uint8_t> isoFile(const std::string& name)
{
    return test::readFile(test::dataPath("iso/" + name));
}

std::string run(const std::string& command)
{
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    if (::pclose(pipe) != 0)
        return {};
    return out;
}

bool haveFfmpeg()
{
    static const bool have =
        !run("ffprobe -version 2>/dev/null").empty() && !run("ffmpeg -version 2>/dev/null").empty();
    return have;
}

TempFile::TempFile(const std::vector<std::uint8_t>& bytes, const std::string& suffix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / ("isotest-XXXXXX" + suffix)).string();
    const int fd = ::mkstemps(pattern.data(), int(suffix.size()));
    if (fd >= 0)
        ::close(fd);
    path_ = pattern;
    test::writeFile(path_, bytes);
}

TempFile::~TempFile()
{
    std::remove(path_.c_str());
}

std::vector<std::string> packetList(ISOMovie& movie)
{
    std::vector<std::pair<std::pair<int, std::uint64_t>, std::string>> lines;
    for (int t = 0; t < movie.GetTrackCount(); ++t) {
        ISOTrackReader* reader = movie.GetTrack(std::uint32_t(t))->GetReader();
        for (std::uint32_t n = 0; reader && n < reader->GetSampleCount(); ++n) {
            std::uint32_t duration = 0, offset = 0, size = 0;
            std::uint8_t sync = 0;
            std::uint64_t position = 0;
            if (reader->ReadSample(n, duration, offset, size, sync, nullptr, 0, &position) < 0)
                break;
            lines.push_back(
                {{t, position}, std::to_string(t) + "," + std::to_string(position) + "," + std::to_string(size)});
        }
    }
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> out;
    for (auto& line : lines)
        out.push_back(line.second);
    return out;
}

std::vector<Sample> readSamples(ISOTrack& track)
{
    std::vector<Sample> samples;
    ISOTrackReader* reader = track.GetReader();
    if (!reader)
        return samples;
    std::vector<std::uint8_t> buffer(reader->GetMaxSampleSize() + 1);
    for (std::uint32_t n = 0; n < reader->GetSampleCount(); ++n) {
        Sample s{};
        std::uint32_t offset = 0;
        std::uint8_t sync = 0;
        const std::int32_t got = reader->ReadSample(n, s.duration, offset, s.size, sync, buffer.data(),
                                                    std::uint32_t(buffer.size()), &s.position);
        if (got < 0)
            break;
        s.bytes.assign(buffer.begin(), buffer.begin() + got);
        samples.push_back(std::move(s));
    }
    return samples;
}

} // namespace isotest
