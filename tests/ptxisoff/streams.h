#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ptxisoff/iso_movie.h"

namespace isotest {

/// A stream in memory; writes beyond writeLimit bytes fail, as on a full disk.
class MemoryStream : public ISOGenericStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t GetSize() override { return bytes_.size(); }
    std::uint64_t GetPosition() override { return position_; }
    bool Seek(std::uint64_t position) override
    {
        position_ = position;
        return true;
    }
    std::int32_t Read(std::uint32_t length, std::uint8_t* buffer) override
    {
        ++reads;
        if (position_ >= bytes_.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(length, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return std::int32_t(n);
    }
    std::int32_t Write(std::uint32_t length, const std::uint8_t* buffer) override
    {
        std::size_t n = length;
        if (position_ + n > writeLimit)
            n = position_ < writeLimit ? writeLimit - position_ : 0;
        if (bytes_.size() < position_ + n)
            bytes_.resize(position_ + n);
        std::memcpy(bytes_.data() + position_, buffer, n);
        position_ += n;
        return std::int32_t(n);
    }

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    std::size_t writeLimit = std::numeric_limits<std::size_t>::max();
    int reads = 0;

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

struct MovieDeleter {
    void operator()(ISOMovie* movie) const { ISOMovie_Release(movie); }
};
using MoviePtr = std::unique_ptr<ISOMovie, MovieDeleter>;

inline MoviePtr openMovie(MemoryStream& stream, int mode = kISORead)
{
    return MoviePtr(ISOMovie_Create(&stream, mode, nullptr));
}

/// The test file tests/data/iso/<name>.
std::vector<std::uint8_t> isoFile(const std::string& name);

/// Output of a shell command; empty when it failed.
std::string run(const std::string& command);

/// Whether ffmpeg and ffprobe can be run.
bool haveFfmpeg();

/// Writes bytes to a temporary file that lives as long as the object.
class TempFile {
public:
    explicit TempFile(const std::vector<std::uint8_t>& bytes, const std::string& suffix = ".mp4");
    ~TempFile();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// Lines "stream,position,size" of every packet, sorted, as the reference listings hold them.
std::vector<std::string> packetList(ISOMovie& movie);

/// The samples of one track as (position, size).
struct Sample {
    std::uint64_t position;
    std::uint32_t size;
    std::uint32_t duration;
    std::vector<std::uint8_t> bytes;
};
std::vector<Sample> readSamples(ISOTrack& track);

} // namespace isotest
