// Recordings beyond 4 GiB: 64-bit chunk offsets and a 64-bit media data header.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "streams.h"

using namespace isotest;

namespace {

/// Keeps only the bytes written below 64 KiB and above a threshold; the rest reads as zeros.
class SparseStream : public ISOGenericStream {
public:
    explicit SparseStream(std::uint64_t keepFrom) : keepFrom_(keepFrom) {}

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
        const auto n = std::uint32_t(std::min<std::uint64_t>(length, size_ - position_));
        for (std::uint32_t i = 0; i < n; ++i) {
            const auto it = bytes_.find(position_ + i);
            buffer[i] = it == bytes_.end() ? 0 : it->second;
        }
        position_ += n;
        return std::int32_t(n);
    }
    std::int32_t Write(std::uint32_t length, const std::uint8_t* buffer) override
    {
        const std::uint64_t end = position_ + length;
        for (std::uint64_t at = position_; at < std::min<std::uint64_t>(end, 65536); ++at)
            bytes_[at] = buffer[at - position_];
        for (std::uint64_t at = std::max(position_, keepFrom_); at < end; ++at)
            bytes_[at] = buffer[at - position_];
        position_ += length;
        size_ = std::max(size_, position_);
        return std::int32_t(length);
    }

private:
    std::uint64_t keepFrom_;
    std::map<std::uint64_t, std::uint8_t> bytes_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

TEST(LargeRecording, BeyondFourGibibytesTheOffsetsAndTheMediaHeaderGrow)
{
    constexpr std::uint32_t kSampleSize = 4u << 20;
    constexpr std::uint32_t kSamples = 1100; // 4.3 GiB
    // The 16-byte "mdat" header takes the place of "wide" right after "ftyp", whose size grows by
    // four bytes per compatible brand.
    for (const std::vector<std::uint32_t>& brands :
         {std::vector<std::uint32_t>{},
          std::vector<std::uint32_t>{ISOFourCC("M4A "), ISOFourCC("iso2"), ISOFourCC("dby1")}}) {
        const std::uint64_t fileType = 24 + 4 * brands.size();
        SparseStream stream(std::uint64_t(kSamples) * kSampleSize + 40);
        MoviePtr movie(ISOMovie_Create(&stream, kISOWriteDirect, &brands));
        ASSERT_TRUE(movie);
        ISOTrack* track = movie->AddTrack(0);
        ISOSampleDescriptionParams params;
        params.decoderConfig = {0x11, 0x90};
        params.sampleRate = 48000;
        track->AddSampleDescription(&params);
        const std::vector<std::uint8_t> sample(kSampleSize, 0);
        for (std::uint32_t n = 0; n < kSamples; ++n)
            track->GetWriter()->WriteSample(sample.data(), kSampleSize, 1024, 0, 0, nullptr);
        ASSERT_EQ(movie->Finish(), 0);
        movie.reset();

        stream.Seek(fileType);
        std::uint8_t header[16] = {};
        ASSERT_EQ(stream.Read(16, header), 16);
        EXPECT_EQ(header[3], 1) << "a 64-bit size follows, " << brands.size() << " brands";
        EXPECT_EQ(std::string(header + 4, header + 8), "mdat");
        std::uint64_t size = 0;
        for (int i = 8; i < 16; ++i)
            size = size << 8 | header[i];
        EXPECT_EQ(size, std::uint64_t(kSamples) * kSampleSize + 16) << brands.size() << " brands";

        stream.Seek(0);
        MoviePtr read(ISOMovie_Create(&stream, kISORead, nullptr));
        ASSERT_TRUE(read) << brands.size() << " brands";
        ISOTrackReader* reader = read->GetTrack(0)->GetReader();
        ASSERT_EQ(reader->GetSampleCount(), kSamples);
        for (std::uint32_t n : {0u, 1000u, kSamples - 1}) {
            std::uint32_t duration = 0, offset = 0, sampleSize = 0;
            std::uint8_t sync = 0;
            std::uint64_t position = 0;
            reader->ReadSample(n, duration, offset, sampleSize, sync, nullptr, 0, &position);
            EXPECT_EQ(position, fileType + 16 + std::uint64_t(n) * kSampleSize)
                << n << ", " << brands.size() << " brands";
        }
    }
}

} // namespace
