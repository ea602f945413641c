// Reading files of an independent writer: every sample where ffprobe finds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "streams.h"
#include "support/files.h"

using namespace isotest;

namespace {

std::vector<std::string> referencePackets(const std::string& name)
{
    std::ifstream in(test::dataPath("iso/" + name + ".packets"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// Joined byte ranges of "stream,position,size" lines, for PCM that ffprobe groups into packets.
std::vector<std::pair<std::uint64_t, std::uint64_t>> spans(const std::vector<std::string>& lines)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    for (const std::string& line : lines) {
        const auto a = line.find(','), b = line.rfind(',');
        const std::uint64_t at = std::stoull(line.substr(a + 1, b - a - 1));
        const std::uint64_t size = std::stoull(line.substr(b + 1));
        if (!ranges.empty() && ranges.back().second == at)
            ranges.back().second = at + size;
        else
            ranges.push_back({at, at + size});
    }
    return ranges;
}

struct FileCase {
    const char* name;
    bool joined; ///< compare the bytes covered (PCM)
    std::vector<int> types;
};

class ReferenceFiles : public testing::TestWithParam<FileCase> {};

TEST_P(ReferenceFiles, SamplesLieWhereFfprobeFindsThemInBothReadingModes)
{
    const FileCase& c = GetParam();
    for (int mode : {kISORead, kISOReadPaged}) {
        MemoryStream stream(isoFile(c.name));
        MoviePtr movie = openMovie(stream, mode);
        ASSERT_TRUE(movie) << c.name;
        std::vector<int> types;
        for (int t = 0; t < movie->GetTrackCount(); ++t)
            types.push_back(movie->GetTrack(std::uint32_t(t))->GetSampleDescriptionType());
        EXPECT_EQ(types, c.types) << c.name;
        const std::vector<std::string> ours = packetList(*movie);
        const std::vector<std::string> theirs = referencePackets(c.name);
        if (c.joined)
            EXPECT_EQ(spans(ours), spans(theirs)) << c.name;
        else
            EXPECT_EQ(ours, theirs) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(SectionFiles, ReferenceFiles,
                         testing::Values(FileCase{"aac.mp4", false, {100}}, FileCase{"aac-faststart.mp4", false, {100}},
                                         FileCase{"long.mp4", false, {100}}, FileCase{"avc.mp4", false, {210}},
                                         FileCase{"avc-high.mp4", false, {210}}, FileCase{"frag.mp4", false, {100}},
                                         FileCase{"frag-moof.mp4", false, {100}},
                                         FileCase{"fragomit.mp4", false, {210, 100}}, FileCase{"aac.mov", false, {100}},
                                         FileCase{"sowt.mov", true, {151}}, FileCase{"twos.mov", true, {150}},
                                         FileCase{"in24.mov", true, {154}}, FileCase{"lpcm.mov", true, {151}},
                                         FileCase{"v210.mov", false, {256}}, FileCase{"h263.3gp", false, {220, 100}},
                                         FileCase{"av.mp4", false, {200, 100}}, FileCase{"hevc.mp4", false, {299}},
                                         FileCase{"mp2.mp4", false, {100}}, FileCase{"cenc.mp4", false, {101}}),
                         [](const testing::TestParamInfo<FileCase>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(ReadMovie, AacFileDescribesItsTrack)
{
    for (const char* name : {"aac.mp4", "aac-faststart.mp4"}) {
        MemoryStream stream(isoFile(name));
        MoviePtr movie = openMovie(stream);
        ASSERT_TRUE(movie);
        ASSERT_EQ(movie->GetTrackCount(), 1);
        ISOTrack& track = *movie->GetTrack(0);
        EXPECT_EQ(track.GetTimeScale(), 48000u);
        EXPECT_EQ(track.GetMediaDuration(), 97024u);
        EXPECT_EQ(track.GetObjectTypeIndication(), 0x40);
        const ISOSampleDescriptionParams* params = track.GetSampleDescription();
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->type, 100);
        EXPECT_EQ(params->sampleRate, 48000);
        EXPECT_EQ(params->decoderConfig, (std::vector<std::uint8_t>{0x11, 0x90, 0x56, 0xE5, 0x00}));
        ASSERT_EQ(track.GetEditCount(), 1u);
        std::uint64_t duration = 0;
        std::int64_t mediaTime = 0;
        std::int16_t rate = 0, fraction = 0;
        ASSERT_TRUE(track.GetEdit(0, duration, mediaTime, rate, fraction));
        EXPECT_EQ(duration, 2000u);
        EXPECT_EQ(mediaTime, 1024);
        std::vector<ISOUserDataEntry> entries;
        ASSERT_EQ(movie->GetUserDataList(entries), 1);
        EXPECT_EQ(entries[0].type, ISOFourCC("meta"));
        EXPECT_EQ(track.GetSampleCount(), 0u) << "no reader yet";
        ISOTrackReader* reader = track.GetReader();
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetSampleCount(), 95u);
        EXPECT_FALSE(reader->HasSyncSamples());
    }
}

TEST(ReadMovie, SampleBytesEqualInChunkModeAndOutOfIt)
{
    MemoryStream stream(isoFile("aac.mp4"));
    MoviePtr movie = openMovie(stream);
    ASSERT_TRUE(movie);
    const std::vector<Sample> plain = readSamples(*movie->GetTrack(0));
    ISOTrackReader* reader = movie->GetTrack(0)->GetReader();
    reader->SetChunkMode(true);
    std::vector<std::uint8_t> buffer(reader->GetMaxSampleSize());
    ASSERT_EQ(plain.size(), 95u);
    for (std::uint32_t n = 0; n < 95; ++n) {
        std::uint32_t duration = 0, offset = 0, size = 0;
        std::uint8_t sync = 0;
        std::uint64_t position = 0;
        const std::int32_t got =
            reader->ReadSample(n, duration, offset, size, sync, buffer.data(), std::uint32_t(buffer.size()), &position);
        ASSERT_EQ(got, std::int32_t(plain[n].size)) << n;
        EXPECT_EQ(position, plain[n].position);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + got, plain[n].bytes.begin())) << n;
        EXPECT_EQ(reader->GetChunkInformation()->GetRemainingSamples() + n + 1,
                  reader->GetChunkInformation()->GetFirstSample() +
                      reader->GetChunkInformation()->GetChunkSampleCount());
    }
    // The current sample follows the last one read; a buffer too small is an error.
    std::uint32_t duration = 0, offset = 0, size = 0;
    std::uint8_t sync = 0;
    reader->SetChunkMode(false);
    reader->ReadSample(10, duration, offset, size, sync, nullptr, 0, nullptr);
    std::uint64_t position = 0;
    reader->ReadSample(ISOTrackReader::kCurrentSample, duration, offset, size, sync, nullptr, 0, &position);
    EXPECT_EQ(position, plain[11].position);
    EXPECT_EQ(reader->ReadSample(11, duration, offset, size, sync, buffer.data(), 1, nullptr), -3);
    EXPECT_EQ(reader->ReadSample(95, duration, offset, size, sync, buffer.data(), 1, nullptr), -2);
}

TEST(ReadMovie, PagedTablesGiveTheSameSamplesForwardsAndBackwards)
{
    const std::vector<std::uint8_t> bytes = isoFile("long.mp4");
    MemoryStream whole(bytes), paged(bytes);
    MoviePtr a = openMovie(whole, kISORead), b = openMovie(paged, kISOReadPaged);
    ASSERT_TRUE(a && b);
    ISOTrackReader* ra = a->GetTrack(0)->GetReader();
    ISOTrackReader* rb = b->GetTrack(0)->GetReader();
    ASSERT_EQ(ra->GetSampleCount(), 5626u);
    ASSERT_EQ(rb->GetSampleCount(), 5626u);
    EXPECT_EQ(ra->GetMaxSampleSize(), rb->GetMaxSampleSize());
    for (std::uint32_t k = 0; k < 2 * 5626; ++k) {
        const std::uint32_t n = k < 5626 ? k : 2 * 5626 - 1 - k;
        std::uint32_t d1 = 0, o1 = 0, s1 = 0, d2 = 0, o2 = 0, s2 = 0;
        std::uint8_t y1 = 0, y2 = 0;
        std::uint64_t p1 = 0, p2 = 0;
        ra->ReadSample(n, d1, o1, s1, y1, nullptr, 0, &p1);
        rb->ReadSample(n, d2, o2, s2, y2, nullptr, 0, &p2);
        ASSERT_EQ(p1, p2) << n;
        ASSERT_EQ(s1, s2) << n;
        ASSERT_EQ(d1, d2) << n;
    }
}

TEST(ReadMovie, AvcTrackHasSyncSamplesOffsetsAndItsWholeConfiguration)
{
    MemoryStream stream(isoFile("avc.mp4"));
    MoviePtr movie = openMovie(stream);
    ASSERT_TRUE(movie);
    ISOTrack& track = *movie->GetTrack(0);
    std::uint32_t width = 0, height = 0;
    track.GetDimensions(width, height);
    EXPECT_EQ(width, 176u);
    EXPECT_EQ(height, 144u);
    ISOTrackReader* reader = track.GetReader();
    ASSERT_EQ(reader->GetSampleCount(), 50u);
    std::vector<std::uint32_t> sync;
    for (std::uint32_t n = 1; n <= 50; ++n)
        if (reader->IsSyncSample(n))
            sync.push_back(n);
    EXPECT_EQ(sync, (std::vector<std::uint32_t>{1, 11, 21, 31, 41}));

    // Composition offset = pts - dts, as ffprobe reports them.
    const std::string listing = run("ffprobe -v error -select_streams 0 -show_entries packet=pts,dts -of csv=p=0 " +
                                    test::dataPath("iso/avc.mp4").string() + " 2>/dev/null");
    if (!listing.empty()) {
        std::istringstream lines(listing);
        std::string line;
        for (std::uint32_t n = 0; std::getline(lines, line) && n < 50; ++n) {
            const long long pts = std::stoll(line.substr(0, line.find(',')));
            const long long dts = std::stoll(line.substr(line.find(',') + 1));
            std::uint32_t duration = 0, offset = 0, size = 0;
            std::uint8_t s = 0;
            reader->ReadSample(n, duration, offset, size, s, nullptr, 0, nullptr);
            EXPECT_EQ(std::int64_t(offset), pts - dts) << n;
        }
    }

    MemoryStream high(isoFile("avc-high.mp4"));
    MoviePtr highMovie = openMovie(high);
    ASSERT_TRUE(highMovie);
    const ISOSampleDescriptionParams* params = highMovie->GetTrack(0)->GetSampleDescription();
    ASSERT_NE(params, nullptr);
    ASSERT_GE(params->decoderConfig.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(params->decoderConfig.end() - 4, params->decoderConfig.end()),
              (std::vector<std::uint8_t>{0xFD, 0xF8, 0xF8, 0x00}));
}

TEST(ReadMovie, FragmentedFilesReachTheirSamplesOnlyThroughReadSample)
{
    MemoryStream stream(isoFile("frag.mp4"));
    MoviePtr movie = openMovie(stream);
    ASSERT_TRUE(movie);
    ISOTrack& track = *movie->GetTrack(0);
    EXPECT_EQ(track.GetMediaDuration(), 0u);
    ISOTrackReader* reader = track.GetReader();
    EXPECT_EQ(reader->GetSampleCount(), 95u);
    std::vector<std::uint8_t> buffer(reader->GetMaxSampleSize());
    EXPECT_EQ(reader->ReadNextSample(buffer.data(), std::uint32_t(buffer.size()), nullptr), -1);
    std::uint32_t duration = 0, offset = 0, size = 0;
    std::uint8_t sync = 0;
    EXPECT_GT(reader->ReadSample(0, duration, offset, size, sync, buffer.data(), std::uint32_t(buffer.size()), nullptr),
              0);
    EXPECT_EQ(duration, 1024u);
}

TEST(ReadMovie, QuickTimeAnd3gppEntriesGiveTheirValues)
{
    MemoryStream mov(isoFile("aac.mov"));
    MoviePtr movie = openMovie(mov);
    ASSERT_TRUE(movie);
    const ISOSampleDescriptionParams* aac = movie->GetTrack(0)->GetSampleDescription();
    ASSERT_NE(aac, nullptr) << "configuration from \"wave\"";
    EXPECT_EQ(aac->decoderConfig, (std::vector<std::uint8_t>{0x11, 0x88, 0x56, 0xE5, 0x00})) << "mono";
    EXPECT_EQ(aac->averageBitrate, 0);
    EXPECT_EQ(aac->objectTypeIndication, 0x40);
    EXPECT_EQ(movie->GetTrack(0)->GetObjectTypeIndication(), 0x40);
    std::vector<ISOUserDataEntry> entries;
    EXPECT_EQ(movie->GetUserDataList(entries), 0);
    // The object type comes from the "esds" inside "wave": there, MPEG-2 AAC LC.
    std::vector<std::uint8_t> mpeg2 = isoFile("aac.mov");
    const char waveType[] = "wave";
    const char esdsType[] = "esds";
    const auto wave = std::search(mpeg2.begin(), mpeg2.end(), waveType, waveType + 4);
    const auto esds = std::search(wave, mpeg2.end(), esdsType, esdsType + 4);
    ASSERT_EQ(esds[21], 0x40) << "objectTypeIndication after the ES and decoder configuration headers";
    esds[21] = 0x67;
    MemoryStream mpeg2Stream(mpeg2);
    movie = openMovie(mpeg2Stream);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetTrack(0)->GetObjectTypeIndication(), 0x67);
    ASSERT_NE(movie->GetTrack(0)->GetSampleDescription(), nullptr);
    EXPECT_EQ(movie->GetTrack(0)->GetSampleDescription()->objectTypeIndication, 0x67);

    MemoryStream sowt(isoFile("sowt.mov"));
    movie = openMovie(sowt);
    ASSERT_TRUE(movie);
    const ISOSampleDescriptionParams* pcm = movie->GetTrack(0)->GetSampleDescription();
    ASSERT_NE(pcm, nullptr);
    EXPECT_EQ(pcm->channelCount, 2);
    EXPECT_EQ(pcm->sampleRate, 48000);
    EXPECT_EQ(pcm->channelLayoutTag, 0x00650002u);
    ISOTrackReader* reader = movie->GetTrack(0)->GetReader();
    EXPECT_EQ(reader->GetSampleCount(), 12000u);
    EXPECT_EQ(reader->GetMaxSampleSize(), 4u);

    MemoryStream in24(isoFile("in24.mov"));
    movie = openMovie(in24);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetTrack(0)->GetReader()->GetMaxSampleSize(), 6u);

    MemoryStream gpp(isoFile("h263.3gp"));
    movie = openMovie(gpp);
    ASSERT_TRUE(movie);
    const ISOSampleDescriptionParams* h263 = movie->GetTrack(0)->GetSampleDescription();
    ASSERT_NE(h263, nullptr);
    EXPECT_EQ(h263->width, 176);
    EXPECT_EQ(h263->height, 144);
}

TEST(ReadMovie, PartlyReadableFilesOpenWithoutDescriptions)
{
    MemoryStream av(isoFile("av.mp4"));
    MoviePtr movie = openMovie(av);
    ASSERT_TRUE(movie);
    std::uint8_t levels[5] = {};
    ASSERT_TRUE(movie->GetProfileLevels(levels[0], levels[1], levels[2], levels[3], levels[4]));
    EXPECT_EQ(std::vector<std::uint8_t>(levels, levels + 5), (std::vector<std::uint8_t>{0xFF, 0xFF, 0x29, 0xFE, 0xFF}));

    MemoryStream hevc(isoFile("hevc.mp4"));
    movie = openMovie(hevc);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetTrack(0)->GetSampleDescription(), nullptr);

    MemoryStream mp2(isoFile("mp2.mp4"));
    movie = openMovie(mp2);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetTrack(0)->GetObjectTypeIndication(), 0x6B);
    EXPECT_EQ(movie->GetTrack(0)->GetSampleDescription(), nullptr);

    MemoryStream cenc(isoFile("cenc.mp4"));
    movie = openMovie(cenc);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetTrack(0)->GetSampleDescriptionType(), 101);
    EXPECT_EQ(movie->GetTrack(0)->GetProtectionScheme(), 0);
}

TEST(ReadMovie, BoxTreeShowsTheTopLevelAndNestedOffsets)
{
    MemoryStream stream(isoFile("aac-faststart.mp4"));
    MoviePtr movie = openMovie(stream);
    ASSERT_TRUE(movie);
    std::unique_ptr<ISOBoxNode> root = movie->GetBoxTree();
    ASSERT_TRUE(root->HasChildren());
    std::vector<std::string> top;
    for (ISOBoxNode* node = root->GetNextChildByCursor(); node; node = root->GetNextChildByCursor())
        top.push_back(std::string(node->GetDescription().type, 4));
    EXPECT_EQ(top, (std::vector<std::string>{"ftyp", "moov", "free", "mdat"}));
    std::uint32_t cursor = 0;
    ISOBoxNode* moov = root->GetNextChild(cursor);
    ISOBoxNode* mvhd = moov->GetFirstChild();
    EXPECT_EQ(std::string(mvhd->GetDescription().type, 4), "mvhd");
    EXPECT_EQ(mvhd->GetDescription().offset, 8u);
    EXPECT_EQ(mvhd->GetAbsoluteOffset(), moov->GetDescription().offset + 8);
    EXPECT_EQ(moov->GetDescription().offset, 36u) << "the payload position of \"moov\" after a 28-byte \"ftyp\"";
    EXPECT_EQ(mvhd->GetDepth(), 2u);
    // Sibling cursors start at 0 whatever the node's place.
    ISOBoxNode* last = root->GetLastChild();
    EXPECT_EQ(last->GetNextSibling(), moov);
    std::unique_ptr<ISOBoxNode> trak = movie->GetTrack(0)->GetBoxTree();
    ASSERT_NE(trak->GetFirstChild(), nullptr);
    EXPECT_EQ(std::string(trak->GetFirstChild()->GetDescription().type, 4), "tkhd");
    // The track's view: its root stands at the payload of "trak", its children where the file has them.
    const std::vector<std::uint8_t> bytes = isoFile("aac-faststart.mp4");
    const auto at = [&](const char* type) {
        return std::uint64_t(std::search(bytes.begin(), bytes.end(), type, type + 4) - bytes.begin()) + 4;
    };
    EXPECT_EQ(trak->GetDescription().offset, at("trak"));
    EXPECT_EQ(trak->GetAbsoluteOffset(), 0u);
    EXPECT_EQ(trak->GetFirstChild()->GetAbsoluteOffset(), at("tkhd"));
    EXPECT_EQ(trak->GetLastChild()->GetFirstChild()->GetAbsoluteOffset(), at("mdhd"));
}

TEST(ReadMovie, StreamsWithoutMovieFailToOpen)
{
    MemoryStream empty;
    EXPECT_FALSE(openMovie(empty));
    MemoryStream junk(std::vector<std::uint8_t>(1000, 0x41));
    EXPECT_FALSE(openMovie(junk));
    MemoryStream stream(isoFile("aac.mp4"));
    EXPECT_EQ(ISOMovie_Create(&stream, 5, nullptr), nullptr);
}

} // namespace
