// mp4dump FILE: one line "track index,position,size" per sample of an MP4 file, tracks from 0,
// the samples of movie fragments included.

#include <cstdio>
#include <memory>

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: mp4dump FILE\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::fprintf(stderr, "mp4dump: %s: cannot open the file\n", argv[1]);
        return 1;
    }
    FileStream stream(file);
    const std::uint64_t fileSize = stream.GetSize();
    std::unique_ptr<ISOMovie, MovieDeleter> movie(ISOMovie_Create(&stream, kISORead, nullptr));
    if (!movie) {
        std::fprintf(stderr, "mp4dump: %s: not a readable MP4 file (no movie box, or a damaged one)\n", argv[1]);
        return 1;
    }
    for (std::int32_t t = 0; t < movie->GetTrackCount(); ++t) {
        ISOTrackReader* reader = movie->GetTrack(std::uint32_t(t))->GetReader();
        if (!reader) {
            std::fprintf(stderr, "mp4dump: %s: track %d cannot be read\n", argv[1], t);
            return 1;
        }
        const std::uint32_t count = reader->GetSampleCount();
        for (std::uint32_t n = 0; n < count; ++n) {
            std::uint32_t duration = 0, offset = 0, size = 0;
            std::uint8_t sync = 0;
            std::uint64_t position = 0;
            const std::int32_t result = reader->ReadSample(n, duration, offset, size, sync, nullptr, 0, &position);
            if (result < 0 || position > fileSize || size > fileSize - position) {
                std::fprintf(stderr, "mp4dump: %s: track %d, sample %u lies outside the file\n", argv[1], t, n);
                return 1;
            }
            std::printf("%d,%llu,%u\n", t, static_cast<unsigned long long>(position), size);
        }
    }
    return 0;
}
