// Damaged files end in an error or in fewer samples, never in a crash, a hang or a huge allocation.

#include <gtest/gtest.h>

#include <algorithm>

#include "streams.h"

using namespace isotest;

namespace {

/// Opens the bytes in both reading modes and reads what they hold; the number of samples read.
std::size_t exercise(const std::vector<std::uint8_t>& bytes)
{
    std::size_t read = 0;
    for (int mode : {kISORead, kISOReadPaged}) {
        MemoryStream stream(bytes);
        MoviePtr movie = openMovie(stream, mode);
        if (!movie)
            continue;
        movie->GetBoxTree();
        for (int t = 0; t < movie->GetTrackCount(); ++t) {
            ISOTrack& track = *movie->GetTrack(std::uint32_t(t));
            track.GetSampleDescriptionType();
            track.GetSampleDescription();
            track.GetBoxTree();
            ISOTrackReader* reader = track.GetReader();
            if (!reader)
                continue;
            // A buffer no larger than the file: a size the tables invent must fail, not allocate.
            std::vector<std::uint8_t> buffer(std::min<std::size_t>(reader->GetMaxSampleSize(), bytes.size()));
            reader->SetChunkMode(t % 2 == 1);
            const std::uint32_t count = std::min<std::uint32_t>(reader->GetSampleCount(), 20000);
            for (std::uint32_t n = 0; n < count; ++n) {
                std::uint32_t duration = 0, offset = 0, size = 0;
                std::uint8_t sync = 0;
                std::uint64_t position = 0;
                if (reader->ReadSample(n, duration, offset, size, sync, buffer.data(), std::uint32_t(buffer.size()),
                                       &position) >= 0)
                    ++read;
            }
            std::uint32_t index = 0, chunk = 0;
            reader->SeekChunk(index, chunk, 50, true);
        }
    }
    return read;
}

class DamagedFiles : public testing::TestWithParam<const char*> {};

TEST_P(DamagedFiles, TruncationsEndInFewerSamplesOrNone)
{
    const std::vector<std::uint8_t> file = isoFile(GetParam());
    const std::size_t whole = exercise(file);
    EXPECT_GT(whole, 0u);
    for (std::size_t length = 0; length < file.size(); length += std::max<std::size_t>(1, file.size() / 300))
        EXPECT_LE(exercise(std::vector<std::uint8_t>(file.begin(), file.begin() + std::ptrdiff_t(length))), whole);
}

TEST_P(DamagedFiles, MutatedBytesAreSurvived)
{
    const std::vector<std::uint8_t> file = isoFile(GetParam());
    // Mutate the boxes (the small top-level "moov", "moof" and headers) rather than the media.
    const auto moov = std::search(file.begin(), file.end(), std::begin("moov"), std::end("moov") - 1);
    const std::size_t start = moov == file.end() ? 0 : std::size_t(moov - file.begin()) - 4;
    std::uint32_t seed = 12345;
    for (std::size_t at = start; at < file.size() && at < start + 6000; at += 3) {
        std::vector<std::uint8_t> damaged = file;
        seed = seed * 1103515245u + 12345u;
        damaged[at] = std::uint8_t(seed >> 16);
        if (at % 2 == 0)
            damaged[at] = 0xFF;
        exercise(damaged);
    }
}

INSTANTIATE_TEST_SUITE_P(SectionFiles, DamagedFiles, testing::Values("aac.mp4", "avc.mp4", "frag.mp4"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param).substr(0, std::string(param.param).find('.'));
                         });

TEST(DamagedHeaders, FreeSpaceSweepingABlockBoundaryChangesNothing)
{
    for (const char* name : {"aac.mp4", "avc.mp4"}) {
        const std::vector<std::uint8_t> file = isoFile(name);
        MemoryStream original(file);
        MoviePtr movie = openMovie(original);
        ASSERT_TRUE(movie);
        const std::vector<std::string> expected = packetList(*movie);
        const auto moov = std::search(file.begin(), file.end(), std::begin("moov"), std::end("moov") - 1) - 4;
        for (std::uint32_t size = 7000; size <= 8192; ++size) {
            std::vector<std::uint8_t> bytes(file.begin(), moov);
            const std::uint8_t header[8] = {std::uint8_t(size >> 24),
                                            std::uint8_t(size >> 16),
                                            std::uint8_t(size >> 8),
                                            std::uint8_t(size),
                                            'f',
                                            'r',
                                            'e',
                                            'e'};
            bytes.insert(bytes.end(), header, header + 8);
            bytes.resize(bytes.size() + size - 8, 0);
            bytes.insert(bytes.end(), moov, file.end());
            MemoryStream stream(bytes);
            MoviePtr grown = openMovie(stream);
            ASSERT_TRUE(grown) << name << " " << size;
            ASSERT_EQ(packetList(*grown), expected) << name << " " << size;
        }
    }
}

TEST(DamagedHeaders, HostileHeadersAreInvalid)
{
    // A box size below its header, an "mdat" whose 64-bit size is 0, and a child larger than its parent.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {0, 0, 0, 4, 'm', 'o', 'o', 'v', 0, 0, 0, 0},
        {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 'm', 'o', 'o', 'v'},
        {0, 0, 0, 16, 'm', 'o', 'o', 'v', 0, 0, 0x10, 0, 'm', 'v', 'h', 'd'},
    };
    for (const auto& bytes : cases) {
        MemoryStream stream(bytes);
        EXPECT_FALSE(openMovie(stream));
    }
}

} // namespace
