// mp4dump FILE: one line "track index,position,size" per sample of an MP4 file, tracks from 0,
// the samples of movie fragments included.
// mp4dump --fragments FILE: the text dump of the file's track extends and movie fragment boxes.

#include <cstdio>
#include <iostream>
#include <memory>
#include <string_view>

#include "ptxisoff/iso_movie.h"

namespace {

class FileStream : public ISOGenericStream {
public:
    explicit FileStream(std::FILE* file) : file_(file) {}
    ~FileStream() override { std::fclose(file_); }

    std::uint64_t GetSize() override
    {
        const long at = std::ftell(file_);
        std::fseek(file_, 0, SEEK_END);
        const long size = std::ftell(file_);
        std::fseek(file_, at, SEEK_SET);
        return size < 0 ? 0 : std::uint64_t(size);
    }
    std::uint64_t GetPosition() override { return std::uint64_t(std::ftell(file_)); }
    bool Seek(std::uint64_t position) override { return std::fseek(file_, long(position), SEEK_SET) == 0; }
    std::int32_t Read(std::uint32_t length, std::uint8_t* buffer) override
    {
        return std::int32_t(std::fread(buffer, 1, length, file_));
    }
    std::int32_t Write(std::uint32_t, const std::uint8_t*) override { return 0; }

private:
    std::FILE* file_;
};

struct MovieDeleter {
    void operator()(ISOMovie* movie) const { ISOMovie_Release(movie); }
};

} // namespace

int main(int argc, char** argv)
{
    const bool fragments = argc == 3 && std::string_view(argv[1]) == "--fragments";
    if (argc != 2 && !fragments) {
        std::fprintf(stderr, "usage: mp4dump [--fragments] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "mp4dump: %s: cannot open the file\n", path);
        return 1;
    }
    FileStream stream(file);
    const std::uint64_t fileSize = stream.GetSize();
    std::unique_ptr<ISOMovie, MovieDeleter> movie(ISOMovie_Create(&stream, kISORead, nullptr));
    if (!movie) {
        std::fprintf(stderr, "mp4dump: %s: not a readable MP4 file (no movie box, or a damaged one)\n", path);
        return 1;
    }
    if (fragments) {
        ISOMovie_DumpFragments(movie.get(), std::cout);
        return std::cout.flush() ? 0 : 1;
    }
    for (std::int32_t t = 0; t < movie->GetTrackCount(); ++t) {
        ISOTrackReader* reader = movie->GetTrack(std::uint32_t(t))->GetReader();
        if (!reader) {
            std::fprintf(stderr, "mp4dump: %s: track %d cannot be read\n", path, t);
            return 1;
        }
        const std::uint32_t count = reader->GetSampleCount();
        for (std::uint32_t n = 0; n < count; ++n) {
            std::uint32_t duration = 0, offset = 0, size = 0;
            std::uint8_t sync = 0;
            std::uint64_t position = 0;
            const std::int32_t result = reader->ReadSample(n, duration, offset, size, sync, nullptr, 0, &position);
            if (result < 0 || position > fileSize || size > fileSize - position) {
                std::fprintf(stderr, "mp4dump: %s: track %d, sample %u lies outside the file\n", path, t, n);
                return 1;
            }
            std::printf("%d,%llu,%u\n", t, static_cast<unsigned long long>(position), size);
        }
    }
    return 0;
}
