// Fuzz target: an MP4 file opened in both reading modes, every track described and read.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ptxisoff/iso_movie.h"

namespace {

class MemoryStream : public ISOGenericStream {
public:
    MemoryStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t GetSize() override { return size_; }
    std::uint64_t GetPosition() override { return position_; }
    bool Seek(std::uint64_t position) override
    {
        position_ = position;
        return true;
    }
    std::int32_t Read(std::uint32_t length, std::uint8_t* buffer) override
    {
        if (position_ >= size_)
            return 0;
        const std::size_t n = std::min<std::size_t>(length, size_ - position_);
        std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        return std::int32_t(n);
    }
    std::int32_t Write(std::uint32_t, const std::uint8_t*) override { return 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::uint64_t position_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (int mode : {kISORead, kISOReadPaged}) {
        MemoryStream stream(data, size);
        ISOMovie* movie = ISOMovie_Create(&stream, mode, nullptr);
        if (!movie)
            continue;
        movie->GetBoxTree();
        for (int t = 0; t < movie->GetTrackCount(); ++t) {
            ISOTrack* track = movie->GetTrack(std::uint32_t(t));
            track->GetSampleDescription();
            ISOTrackReader* reader = track->GetReader();
            std::vector<std::uint8_t> buffer(std::min<std::size_t>(reader->GetMaxSampleSize(), size));
            reader->SetChunkMode(mode == kISOReadPaged);
            const std::uint32_t count = std::min<std::uint32_t>(reader->GetSampleCount(), 4096);
            for (std::uint32_t n = 0; n < count; ++n) {
                std::uint32_t duration = 0, offset = 0, sampleSize = 0;
                std::uint8_t sync = 0;
                reader->ReadSample(n, duration, offset, sampleSize, sync, buffer.data(), std::uint32_t(buffer.size()),
                                   nullptr);
            }
        }
        ISOMovie_Release(movie);
    }
    return 0;
}
