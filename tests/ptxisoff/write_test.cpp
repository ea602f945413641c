// Writing: files that ffprobe reads and ffmpeg decodes as their sources.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <sstream>

#include "streams.h"
#include "support/files.h"
#include "support/sandbox.h"

using namespace isotest;

namespace {

constexpr std::uint8_t kSilentAccessUnit[] = {0x21, 0x10, 0x04, 0x60, 0x8C, 0x1C};

ISOSampleDescriptionParams audioParams(std::vector<std::uint8_t> config, int sampleRate, std::uint8_t oti = 0x40)
{
    ISOSampleDescriptionParams p;
    p.type = kISOTypeMP4Audio;
    p.decoderConfig = std::move(config);
    p.averageBitrate = p.maximumBitrate = 96000;
    p.sampleRate = sampleRate;
    p.objectTypeIndication = oti;
    return p;
}

/// Writes one track of the samples in the given mode (mode 4: a fragment per 20 samples).
std::vector<std::uint8_t> writeTrack(int mode, const ISOSampleDescriptionParams& params,
                                     const std::vector<std::vector<std::uint8_t>>& samples, std::uint32_t duration,
                                     const std::vector<std::uint32_t>* brands = nullptr)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, mode, brands));
    EXPECT_TRUE(movie);
    ISOTrack* track = movie->AddTrack(0);
    track->AddSampleDescription(&params);
    ISOTrackWriter* writer = track->GetWriter();
    if (mode == kISOWriteFragmented) {
        EXPECT_EQ(movie->Finish(), 0);
        for (std::size_t i = 0; i < samples.size(); i += 20) {
            movie->StartFragment();
            for (std::size_t k = i; k < std::min(samples.size(), i + 20); ++k)
                writer->WriteSample(samples[k].data(), std::uint32_t(samples[k].size()), duration, 0, 0, nullptr);
            EXPECT_EQ(movie->WriteFragment(), 0);
        }
    } else {
        for (const auto& s : samples)
            writer->WriteSample(s.data(), std::uint32_t(s.size()), duration, 0, 0, nullptr);
        EXPECT_EQ(movie->Finish(), 0);
    }
    movie.reset();
    return stream.bytes();
}

std::string probe(const std::string& path)
{
    return run("ffprobe -v error -count_packets -show_entries stream=codec_name,nb_read_packets:format=duration "
               "-of compact " +
               path + " 2>/dev/null");
}

/// What ffprobe complains of while listing the packets (nothing for a sound file).
std::string probeErrors(const std::string& path)
{
    return run("ffprobe -v error -show_packets " + path + " 2>&1 >/dev/null; true");
}

std::string decodedMd5(const std::string& path, const std::string& options = "")
{
    return run("ffmpeg -v error -ignore_editlist 1 -i " + path + " " + options + " -f md5 - 2>/dev/null");
}

std::vector<std::vector<std::uint8_t>> samplesOf(ISOMovie& movie, std::uint32_t track)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (Sample& s : readSamples(*movie.GetTrack(track)))
        out.push_back(std::move(s.bytes));
    return out;
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST(WriteMovie, DabPlusRecordingInEachModeIsReadAndDecoded)
{
    const std::vector<std::vector<std::uint8_t>> units(100,
                                                       {std::begin(kSilentAccessUnit), std::end(kSilentAccessUnit)});
    for (int mode : {kISOWriteSpooled, kISOWriteDirect, kISOWriteFragmented}) {
        const std::vector<std::uint8_t> file = writeTrack(mode, audioParams({0x11, 0x94}, 48000), units, 960);
        MemoryStream readBack(file);
        MoviePtr movie = openMovie(readBack);
        ASSERT_TRUE(movie) << mode;
        EXPECT_EQ(samplesOf(*movie, 0), units) << mode;
        if (!haveFfmpeg())
            continue;
        TempFile temp(file);
        EXPECT_EQ(probe(temp.path()), "stream|codec_name=aac|nb_read_packets=100\nformat|duration=2.000000\n") << mode;
        EXPECT_EQ(probeErrors(temp.path()), "") << mode;
        const std::string pcm = run("ffmpeg -v error -i " + temp.path() + " -f s16le - 2>/dev/null | wc -c");
        EXPECT_EQ(std::stoul(pcm), 384000u) << mode;
    }
    // HE-AAC at 24 kHz core rate: 50 units of 1920 output samples.
    const std::vector<std::vector<std::uint8_t>> sbrUnits(50, units.front());
    const std::vector<std::uint8_t> sbr =
        writeTrack(kISOWriteDirect, audioParams({0x2B, 0x11, 0x8A, 0x00}, 48000), sbrUnits, 1920);
    if (!haveFfmpeg())
        return;
    TempFile temp(sbr);
    EXPECT_EQ(probe(temp.path()), "stream|codec_name=aac|nb_read_packets=50\nformat|duration=2.000000\n");
}

TEST(WriteMovie, CompatibleBrandsInEveryModeGiveFilesThatOpen)
{
    const std::vector<std::vector<std::uint8_t>> units(45,
                                                       {std::begin(kSilentAccessUnit), std::end(kSilentAccessUnit)});
    const std::vector<std::uint32_t> extra = {ISOFourCC("M4A "), ISOFourCC("iso2"), ISOFourCC("dby1")};
    for (int mode : {kISOWriteSpooled, kISOWriteDirect, kISOWriteFragmented}) {
        for (std::size_t count : {0u, 1u, 3u}) {
            const std::vector<std::uint32_t> brands(extra.begin(), extra.begin() + std::ptrdiff_t(count));
            const std::vector<std::uint8_t> file =
                writeTrack(mode, audioParams({0x11, 0x94}, 48000), units, 960, &brands);
            const std::size_t ftyp = 24 + 4 * count;
            ASSERT_EQ(be32(file, 0), ftyp) << mode << " " << count;
            for (std::size_t b = 0; b < count; ++b)
                EXPECT_EQ(be32(file, 24 + 4 * b), extra[b]);
            if (mode == kISOWriteDirect) {
                EXPECT_EQ(be32(file, ftyp + 4), ISOFourCC("wide"));
                EXPECT_EQ(be32(file, ftyp + 8), 8u + 45 * sizeof(kSilentAccessUnit)) << count;
                EXPECT_EQ(be32(file, ftyp + 16 + 45 * sizeof(kSilentAccessUnit) + 4), ISOFourCC("moov")) << count;
            }
            MemoryStream readBack(file);
            MoviePtr movie = openMovie(readBack);
            ASSERT_TRUE(movie) << mode << " " << count;
            EXPECT_EQ(samplesOf(*movie, 0), units) << mode << " " << count;
            if (!haveFfmpeg())
                continue;
            TempFile temp(file);
            EXPECT_EQ(probe(temp.path()), "stream|codec_name=aac|nb_read_packets=45\nformat|duration=0.900000\n")
                << mode << " " << count;
            EXPECT_EQ(probeErrors(temp.path()), "") << mode << " " << count;
            const std::string pcm = run("ffmpeg -v error -i " + temp.path() + " -f s16le - 2>/dev/null | wc -c");
            EXPECT_EQ(std::stoul(pcm), 45u * 960 * 4) << mode << " " << count;
        }
    }
}

TEST(WriteMovie, DirectModeFileStartsWithItsHeaderAndPatchesTheMediaSize)
{
    const std::vector<std::vector<std::uint8_t>> units(45, std::vector<std::uint8_t>(100, 7));
    const std::vector<std::uint8_t> file = writeTrack(kISOWriteDirect, audioParams({0x11, 0x90}, 48000), units, 1024);
    const std::vector<std::uint8_t> head(file.begin(), file.begin() + 32);
    const std::vector<std::uint8_t> expected = {0,   0,   0, 24, 'f', 't', 'y', 'p', 'm', 'p', '4',
                                                '2', 0,   0, 0,  0,   'm', 'p', '4', '2', 'i', 's',
                                                'o', 'm', 0, 0,  0,   8,   'w', 'i', 'd', 'e'};
    EXPECT_EQ(head, expected);
    EXPECT_EQ(be32(file, 32), 8u + 4500u);
    EXPECT_EQ(be32(file, 36), ISOFourCC("mdat"));
    EXPECT_EQ(be32(file, 44 + 4500), ISOFourCC("moov"));

    MemoryStream stream(file);
    MoviePtr movie = openMovie(stream);
    ASSERT_TRUE(movie);
    ISOTrack& track = *movie->GetTrack(0);
    EXPECT_EQ(track.GetMediaDuration(), 46080u);
    EXPECT_EQ(movie->GetDuration(), 576u);
    ISOTrackReader* reader = track.GetReader();
    // Chunks of 20, 20 and 5 samples, 2,000 bytes apart.
    std::uint32_t index = 0, chunk = 0;
    EXPECT_EQ(reader->SeekChunk(index, chunk, 0, false), 40u + 2000u);
    EXPECT_EQ(chunk, 2u);
    EXPECT_EQ(index, 20u);
    EXPECT_EQ(reader->CreateChunkInformation(3)->GetChunkSampleCount(), 5u);
    const ISOSampleDescriptionParams* params = track.GetSampleDescription();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->decoderConfig, (std::vector<std::uint8_t>{0x11, 0x90}));
}

TEST(WriteMovie, AudioEntryHasTheBytesOfIsoIec14496_14)
{
    const std::vector<std::uint8_t> file =
        writeTrack(kISOWriteSpooled, audioParams({0x12, 0x10}, 48000), {{1, 2, 3}}, 1024);
    const auto at = std::search(file.begin(), file.end(), std::begin("mp4a"), std::end("mp4a") - 1) - file.begin() - 4;
    ASSERT_GT(at, 0);
    const std::vector<std::uint8_t> entry(file.begin() + at, file.begin() + at + 75);
    const std::vector<std::uint8_t> expected = {
        0, 0,  0,   75,  'm', 'p',  '4', 'a', 0,  0,    0,    0,    0, 0,    0,    1,    0,    0,    0,
        0, 0,  0,   0,   0,   0,    2,   0,   16, 0,    0,    0,    0, 0xBB, 0x80, 0,    0,    0,    0,
        0, 39, 'e', 's', 'd', 's',  0,   0,   0,  0,    0x03, 25,   0, 0,    0,    0x04, 17,   0x40, 0x15,
        0, 0,  0,   0,   1,   0x77, 0,   0,   1,  0x77, 0,    0x05, 2, 0x12, 0x10, 0x06, 0x01, 0x02};
    EXPECT_EQ(entry, expected);
    EXPECT_EQ(be32(file, std::size_t(at) - 16), 91u) << "\"stsd\" of 12 + 4 + 75 bytes";
}

TEST(WriteMovie, RewrittenAacDecodesAsItsSourceInEveryWriteMode)
{
    MemoryStream source(isoFile("aac.mp4"));
    MoviePtr original = openMovie(source);
    ASSERT_TRUE(original);
    const ISOSampleDescriptionParams params = *original->GetTrack(0)->GetSampleDescription();
    const auto samples = samplesOf(*original, 0);
    ASSERT_EQ(samples.size(), 95u);
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg";
    const std::string sourceMd5 = decodedMd5(test::dataPath("iso/aac.mp4").string());
    ASSERT_FALSE(sourceMd5.empty());
    for (int mode : {kISOWriteSpooled, kISOWriteDirect, kISOWriteFragmented}) {
        TempFile temp(writeTrack(mode, params, samples, 1024));
        EXPECT_EQ(probe(temp.path()), "stream|codec_name=aac|nb_read_packets=95\nformat|duration=2.026667\n") << mode;
        EXPECT_EQ(decodedMd5(temp.path()), sourceMd5) << mode;
        EXPECT_EQ(probeErrors(temp.path()), "") << mode;
        EXPECT_EQ(run(test::binPath("mp4dump").string() + " " + temp.path() + " | wc -l"), "95\n") << mode;
    }
}

TEST(WriteMovie, LayerTwoFramesCarryMpeg1AudioAndNoConfiguration)
{
    MemoryStream source(isoFile("mp2.mp4"));
    MoviePtr original = openMovie(source);
    ASSERT_TRUE(original);
    const auto frames = samplesOf(*original, 0);
    ASSERT_EQ(frames.size(), 84u);
    const std::vector<std::uint8_t> file = writeTrack(kISOWriteDirect, audioParams({}, 48000, 0x6B), frames, 1152);
    MemoryStream readBack(file);
    MoviePtr movie = openMovie(readBack);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetTrack(0)->GetObjectTypeIndication(), 0x6B);
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg";
    TempFile temp(file);
    EXPECT_EQ(decodedMd5(temp.path()), decodedMd5(test::dataPath("iso/mp2.mp4").string()));
}

TEST(WriteMovie, DurationsBeyond32BitsUseVersionOneHeaders)
{
    const std::vector<std::vector<std::uint8_t>> units(90,
                                                       {std::begin(kSilentAccessUnit), std::end(kSilentAccessUnit)});
    const std::vector<std::uint8_t> file =
        writeTrack(kISOWriteDirect, audioParams({0x11, 0x94}, 48000), units, 48000000);
    MemoryStream stream(file);
    MoviePtr movie = openMovie(stream);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetTrack(0)->GetMediaDuration(), 90ull * 48000000ull);
    EXPECT_EQ(movie->GetDuration(), 90000ull * 600);
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg";
    TempFile temp(file);
    EXPECT_NE(probe(temp.path()).find("format|duration=90000.000000"), std::string::npos) << probe(temp.path());
}

TEST(WriteMovie, TrackIdsNeverRepeat)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteDirect, nullptr));
    EXPECT_EQ(movie->AddTrack(0)->GetTrackID(), 1u);
    EXPECT_EQ(movie->AddTrack(0)->GetTrackID(), 2u);
    EXPECT_EQ(movie->AddTrack(1), nullptr);
    EXPECT_EQ(movie->AddTrack(7)->GetTrackID(), 7u);
    EXPECT_EQ(movie->AddTrack(0)->GetTrackID(), 8u);
    EXPECT_EQ(movie->GetTrack(4), nullptr);
    movie->SetMajorBrand(ISOFourCC("3gp6"), 1); // mode 2 only
    for (int t = 0; t < 4; ++t) {
        ISOSampleDescriptionParams p = audioParams({0x11, 0x90}, 48000);
        movie->GetTrack(std::uint32_t(t))->AddSampleDescription(&p);
    }
    ASSERT_EQ(movie->Finish(), 0);
    movie.reset();
    EXPECT_EQ(be32(stream.bytes(), 8), ISOFourCC("mp42"));
    MemoryStream readBack(stream.bytes());
    movie = openMovie(readBack);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetTrackCount(), 4);
    // "mvhd" names the next free ID.
    const auto& bytes = stream.bytes();
    const auto mvhd = std::search(bytes.begin(), bytes.end(), std::begin("mvhd"), std::end("mvhd") - 1) - bytes.begin();
    EXPECT_EQ(be32(bytes, std::size_t(mvhd) + 100), 9u);
}

TEST(WriteMovie, FailedWritesAreReported)
{
    const std::vector<std::uint8_t> unit(500, 1);
    for (std::size_t limit : {std::size_t(20), std::size_t(3000), std::size_t(45000)}) {
        MemoryStream stream;
        stream.writeLimit = limit;
        MoviePtr movie(ISOMovie_Create(&stream, kISOWriteDirect, nullptr));
        if (!movie) {
            EXPECT_LT(limit, 40u);
            continue;
        }
        ISOTrack* track = movie->AddTrack(0);
        const ISOSampleDescriptionParams p = audioParams({0x11, 0x90}, 48000);
        track->AddSampleDescription(&p);
        int failures = 0;
        for (int i = 0; i < 100; ++i) {
            try {
                track->GetWriter()->WriteSample(unit.data(), std::uint32_t(unit.size()), 1024, 0, 0, nullptr);
            } catch (const CISOException& e) {
                EXPECT_EQ(e.code, kISOWriteMismatch);
                ++failures;
            }
        }
        EXPECT_GT(failures, 0) << limit;
        EXPECT_EQ(movie->Finish(), -1) << limit;
    }
    // Spooled: the failure shows when the movie is finished.
    MemoryStream stream;
    stream.writeLimit = 100;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    ISOTrack* track = movie->AddTrack(0);
    const ISOSampleDescriptionParams p = audioParams({0x11, 0x90}, 48000);
    track->AddSampleDescription(&p);
    track->GetWriter()->WriteSample(unit.data(), std::uint32_t(unit.size()), 1024, 0, 0, nullptr);
    EXPECT_EQ(movie->Finish(), -1);
}

/// The duration field of the n-th "tkhd" of a file written in version 0.
std::uint32_t trackHeaderDuration(const std::vector<std::uint8_t>& file, int n)
{
    const char type[] = "tkhd";
    auto at = file.begin();
    for (int i = 0; i <= n; ++i, ++at)
        if ((at = std::search(at, file.end(), type, type + 4)) == file.end())
            return 0xFFFFFFFF;
    // After type, version and flags, creation and modification time, track ID and a reserved word.
    return be32(file, std::size_t(at - file.begin()) - 1 + 4 + 4 + 4 + 4 + 4 + 4);
}

// A track that got no samples lasts 0 in every mode, alone or beside a track of 1 s: the movie lasts as long
// as its samples, never the 150 s a track header is made with.
TEST(WriteMovie, AnEmptyTrackLastsNothingInEveryMode)
{
    const ISOSampleDescriptionParams p = audioParams({0x11, 0x90}, 48000);
    for (int mode : {kISOWriteSpooled, kISOWriteDirect, kISOWriteFragmented}) {
        for (const int withSamples : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << (withSamples ? ", beside 1 s" : ", alone"));
            MemoryStream stream;
            MoviePtr movie(ISOMovie_Create(&stream, mode, nullptr));
            ASSERT_TRUE(movie);
            movie->AddTrack(0)->AddSampleDescription(&p);
            if (withSamples) {
                ISOTrack* full = movie->AddTrack(0);
                full->AddSampleDescription(&p);
                for (int i = 0; i < 50; ++i)
                    full->GetWriter()->WriteSample(kSilentAccessUnit, sizeof(kSilentAccessUnit), 960, 0, 0, nullptr);
            }
            ASSERT_EQ(movie->Finish(), 0);
            movie.reset();
            const std::vector<std::uint8_t>& file = stream.bytes();
            EXPECT_EQ(trackHeaderDuration(file, 0), 0u);
            if (withSamples) {
                EXPECT_EQ(trackHeaderDuration(file, 1), 600u);
            }
            MemoryStream readBack(file);
            MoviePtr read = openMovie(readBack);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->GetDuration(), withSamples ? 600u : 0u);
            if (!withSamples || !haveFfmpeg())
                continue;
            TempFile temp(file);
            EXPECT_NE(probe(temp.path()).find("format|duration=1.000000"), std::string::npos) << probe(temp.path());
        }
    }
}

// Finish that meets a full disk leaves the movie unfinished: in mode 4 no fragment starts (code 6, as before
// Finish) and none is written over the file's start; once there is space again, Finish writes the whole file
// and the samples of before and after it play.
TEST(WriteMovie, AFinishThatFailedForWantOfSpaceCanBeTriedAgain)
{
    const ISOSampleDescriptionParams p = audioParams({0x11, 0x94}, 48000);
    for (int mode : {kISOWriteSpooled, kISOWriteDirect, kISOWriteFragmented}) {
        SCOPED_TRACE(mode);
        MemoryStream stream;
        MoviePtr movie(ISOMovie_Create(&stream, mode, nullptr));
        ASSERT_TRUE(movie);
        ISOTrack* track = movie->AddTrack(0);
        track->AddSampleDescription(&p);
        ISOTrackWriter& writer = *track->GetWriter();
        for (int i = 0; i < 30; ++i)
            writer.WriteSample(kSilentAccessUnit, sizeof(kSilentAccessUnit), 960, 0, 0, nullptr);
        // The disk fills up 50 bytes into what Finish writes.
        stream.writeLimit = stream.bytes().size() + (mode == kISOWriteDirect ? sizeof(kSilentAccessUnit) * 10 : 0) + 50;
        EXPECT_EQ(movie->Finish(), -1);
        EXPECT_EQ(movie->AddTrack(0), nullptr) << "finishing has begun";
        if (mode == kISOWriteFragmented) {
            try {
                movie->StartFragment();
                ADD_FAILURE() << "a fragment started after a failed Finish";
            } catch (const CISOException& e) {
                EXPECT_EQ(e.code, kISOAllocation);
            }
            const std::vector<std::uint8_t> before = stream.bytes();
            EXPECT_EQ(movie->WriteFragment(), -1);
            EXPECT_EQ(stream.bytes(), before) << "nothing written over the file's start";
        }
        stream.writeLimit = std::numeric_limits<std::size_t>::max();
        ASSERT_EQ(movie->Finish(), 0);
        EXPECT_EQ(movie->Finish(), -1) << "finished once";
        int samples = 30;
        if (mode == kISOWriteFragmented) {
            movie->StartFragment();
            for (int i = 0; i < 20; ++i)
                writer.WriteSample(kSilentAccessUnit, sizeof(kSilentAccessUnit), 960, 0, 0, nullptr);
            EXPECT_EQ(movie->WriteFragment(), 0);
            samples += 20;
        }
        movie.reset();

        MemoryStream readBack(stream.bytes());
        MoviePtr read = openMovie(readBack);
        ASSERT_TRUE(read);
        const std::vector<std::vector<std::uint8_t>> units(
            std::size_t(samples), {std::begin(kSilentAccessUnit), std::end(kSilentAccessUnit)});
        EXPECT_EQ(samplesOf(*read, 0), units);
        if (!haveFfmpeg())
            continue;
        TempFile temp(stream.bytes());
        EXPECT_EQ(probe(temp.path()), "stream|codec_name=aac|nb_read_packets=" + std::to_string(samples) +
                                          "\nformat|duration=" + (samples == 30 ? "0.600000" : "1.000000") + "\n");
        EXPECT_EQ(probeErrors(temp.path()), "");
    }
}

TEST(WriteMovie, FragmentedModeRefusesSamplesOutsideFragments)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteFragmented, nullptr));
    ISOTrack* track = movie->AddTrack(0);
    const ISOSampleDescriptionParams p = audioParams({0x11, 0x90}, 48000);
    track->AddSampleDescription(&p);
    const std::uint8_t unit[4] = {1, 2, 3, 4};
    for (int i = 0; i < 3; ++i)
        track->GetWriter()->WriteSample(unit, 4, 1024, 0, 0, nullptr); // before the header: in "moov"
    ASSERT_EQ(movie->Finish(), 0);
    EXPECT_THROW(track->GetWriter()->WriteSample(unit, 4, 1024, 0, 0, nullptr), CISOException);
    EXPECT_EQ(movie->WriteFragment(), -1) << "no fragment started";
    movie->StartFragment();
    for (int i = 0; i < 5; ++i)
        track->GetWriter()->WriteSample(unit, 4, 512, 0, 0, nullptr);
    EXPECT_EQ(movie->WriteFragment(), 0);
    movie.reset();
    MemoryStream readBack(stream.bytes());
    MoviePtr read = openMovie(readBack);
    ASSERT_TRUE(read);
    const std::vector<Sample> samples = readSamples(*read->GetTrack(0));
    ASSERT_EQ(samples.size(), 8u);
    EXPECT_EQ(samples[2].duration, 1024u);
    EXPECT_EQ(samples[7].duration, 512u);
    EXPECT_EQ(samples[7].bytes, std::vector<std::uint8_t>(unit, unit + 4));
}

/// The sequence numbers of the "mfhd" boxes, in file order.
std::vector<std::uint32_t> fragmentNumbers(const std::vector<std::uint8_t>& file)
{
    std::vector<std::uint32_t> numbers;
    const char type[] = "mfhd";
    for (auto at = file.begin(); (at = std::search(at, file.end(), type, type + 4)) != file.end(); ++at)
        numbers.push_back(be32(file, std::size_t(at - file.begin()) + 8));
    return numbers;
}

TEST(WriteMovie, FragmentsKeepTheirSamplesWhenRefusedOrWhenWritingFails)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteFragmented, nullptr));
    ISOTrack* track = movie->AddTrack(0);
    const ISOSampleDescriptionParams p = audioParams({0x11, 0x94}, 48000);
    track->AddSampleDescription(&p);
    ISOTrackWriter& writer = *track->GetWriter();
    const auto write = [&](int count) {
        for (int i = 0; i < count; ++i)
            writer.WriteSample(kSilentAccessUnit, sizeof(kSilentAccessUnit), 960, 0, 0, nullptr);
    };
    write(10);
    // Before the file header no fragment may start: the samples above are still to be written.
    try {
        movie->StartFragment();
        ADD_FAILURE() << "a fragment started before the header";
    } catch (const CISOException& e) {
        EXPECT_EQ(e.code, kISOAllocation);
    }
    write(5);
    ASSERT_EQ(movie->Finish(), 0);
    movie->StartFragment();
    write(25);
    EXPECT_THROW(movie->StartFragment(), CISOException) << "fragment 1 is still open";
    // The disk fills while fragment 1 is written; it stays open and is written again.
    stream.writeLimit = stream.bytes().size() + 30;
    EXPECT_EQ(movie->WriteFragment(), -1);
    EXPECT_THROW(movie->StartFragment(), CISOException);
    write(5);
    stream.writeLimit = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(movie->WriteFragment(), 0);
    movie->StartFragment();
    write(15);
    EXPECT_EQ(movie->WriteFragment(), 0);
    movie.reset();

    EXPECT_EQ(fragmentNumbers(stream.bytes()), (std::vector<std::uint32_t>{1, 2}));
    MemoryStream readBack(stream.bytes());
    MoviePtr read = openMovie(readBack);
    ASSERT_TRUE(read);
    const std::vector<std::vector<std::uint8_t>> units(60,
                                                       {std::begin(kSilentAccessUnit), std::end(kSilentAccessUnit)});
    const auto samples = samplesOf(*read, 0);
    ASSERT_EQ(samples.size(), 60u);
    EXPECT_EQ(samples, units);
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg";
    TempFile temp(stream.bytes());
    EXPECT_EQ(probe(temp.path()), "stream|codec_name=aac|nb_read_packets=60\nformat|duration=1.200000\n");
    EXPECT_EQ(probeErrors(temp.path()), "");
    const std::string pcm = run("ffmpeg -v error -i " + temp.path() + " -f s16le - 2>/dev/null | wc -c");
    EXPECT_EQ(std::stoul(pcm), 60u * 960 * 4);
}

TEST(WriteMovie, FragmentedMovieLastsAsLongAsItsSamples)
{
    struct Case {
        int inMovieBox; // samples written before Finish
        int fragments;  // of 30 samples each
    };
    for (const Case c : {Case{0, 5}, Case{40, 5}, Case{40, 0}, Case{0, 0}}) {
        MemoryStream stream;
        MoviePtr movie(ISOMovie_Create(&stream, kISOWriteFragmented, nullptr));
        ISOTrack* track = movie->AddTrack(0);
        const ISOSampleDescriptionParams p = audioParams({0x11, 0x94}, 48000);
        track->AddSampleDescription(&p);
        const auto write = [&](int count) {
            for (int i = 0; i < count; ++i)
                track->GetWriter()->WriteSample(kSilentAccessUnit, sizeof(kSilentAccessUnit), 960, 0, 0, nullptr);
        };
        write(c.inMovieBox);
        ASSERT_EQ(movie->Finish(), 0);
        for (int f = 0; f < c.fragments; ++f) {
            movie->StartFragment();
            write(30);
            ASSERT_EQ(movie->WriteFragment(), 0);
        }
        movie.reset();
        // 960 samples at 48 kHz are 12 units of the movie time scale 600.
        const int samples = c.inMovieBox + 30 * c.fragments;
        const auto duration = std::uint32_t(12 * samples);
        const std::vector<std::uint8_t>& file = stream.bytes();
        const auto boxAt = [&](const char* type) {
            return std::size_t(std::search(file.begin(), file.end(), type, type + 4) - file.begin());
        };
        EXPECT_EQ(be32(file, boxAt("tkhd") + 24), duration) << c.inMovieBox << " " << c.fragments;
        const std::size_t mehd = boxAt("mehd");
        ASSERT_LT(mehd, file.size());
        EXPECT_EQ(be32(file, mehd + 4), 0x01000000u) << "version 1";
        EXPECT_EQ(be32(file, mehd + 12), duration);
        MemoryStream readBack(file);
        MoviePtr read = openMovie(readBack);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetDuration(), duration) << c.inMovieBox << " " << c.fragments;
        ASSERT_EQ(read->GetTrack(0)->GetReader()->GetSampleCount(), std::uint32_t(samples));
        if (!haveFfmpeg() || samples == 0)
            continue;
        TempFile temp(file);
        std::ostringstream expected;
        expected << "stream|codec_name=aac|nb_read_packets=" << samples << "\nformat|duration=" << std::fixed
                 << std::setprecision(6) << samples * 0.02 << "\n";
        EXPECT_EQ(probe(temp.path()), expected.str());
        EXPECT_EQ(probeErrors(temp.path()), "");
    }
}

TEST(WriteMovie, AvcTrackWithOffsetsAndSyncMarksDecodesAsItsSource)
{
    MemoryStream source(isoFile("avc.mp4"));
    MoviePtr original = openMovie(source);
    ASSERT_TRUE(original);
    ISOTrack& in = *original->GetTrack(0);
    ISOSampleDescriptionParams params = *in.GetSampleDescription();
    EXPECT_EQ(params.type, 210);
    ISOTrackReader* reader = in.GetReader();
    std::vector<std::uint8_t> buffer(reader->GetMaxSampleSize());

    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    ISOTrack* out = movie->AddTrack(0);
    out->AddSampleDescription(&params);
    out->SetTimeScale(in.GetTimeScale());
    for (std::uint32_t n = 0; n < reader->GetSampleCount(); ++n) {
        std::uint32_t duration = 0, offset = 0, size = 0;
        std::uint8_t sync = 0;
        const std::int32_t got =
            reader->ReadSample(n, duration, offset, size, sync, buffer.data(), std::uint32_t(buffer.size()), nullptr);
        ASSERT_GT(got, 0);
        out->GetWriter()->WriteSample(buffer.data(), std::uint32_t(got), duration, offset, sync, nullptr);
    }
    ASSERT_EQ(movie->Finish(), 0);
    movie.reset();
    MemoryStream readBack(stream.bytes());
    MoviePtr copy = openMovie(readBack);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTrack(0)->GetSampleDescriptionType(), 210);
    std::uint32_t width = 0, height = 0;
    copy->GetTrack(0)->GetDimensions(width, height);
    EXPECT_EQ(width, 176u);
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg";
    TempFile temp(stream.bytes());
    EXPECT_EQ(decodedMd5(temp.path(), "-vsync passthrough"),
              decodedMd5(test::dataPath("iso/avc.mp4").string(), "-vsync passthrough"));
}

} // namespace

namespace {

TEST(WriteMovie, TwoTracksInFragmentsDecodeAsTheirSources)
{
    MemoryStream source(isoFile("fragomit.mp4"));
    MoviePtr original = openMovie(source);
    ASSERT_TRUE(original);
    ASSERT_EQ(original->GetTrackCount(), 2);
    std::vector<std::vector<Sample>> tracks;
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteFragmented, nullptr));
    for (std::uint32_t t = 0; t < 2; ++t) {
        ISOTrack& in = *original->GetTrack(t);
        ISOSampleDescriptionParams params = *in.GetSampleDescription();
        ISOTrack* out = movie->AddTrack(0);
        out->AddSampleDescription(&params);
        out->SetTimeScale(in.GetTimeScale());
        tracks.push_back(readSamples(in));
    }
    ASSERT_EQ(movie->Finish(), 0);
    // Ten fragments, each holding a tenth of every track.
    for (std::size_t f = 0; f < 10; ++f) {
        movie->StartFragment();
        for (std::uint32_t t = 0; t < 2; ++t) {
            const std::vector<Sample>& samples = tracks[t];
            for (std::size_t n = samples.size() * f / 10; n < samples.size() * (f + 1) / 10; ++n)
                movie->GetTrack(t)->GetWriter()->WriteSample(samples[n].bytes.data(),
                                                             std::uint32_t(samples[n].bytes.size()),
                                                             samples[n].duration, 0, n % 10 == 0, nullptr);
        }
        ASSERT_EQ(movie->WriteFragment(), 0);
    }
    movie.reset();
    MemoryStream readBack(stream.bytes());
    MoviePtr copy = openMovie(readBack);
    ASSERT_TRUE(copy);
    for (std::uint32_t t = 0; t < 2; ++t) {
        const std::vector<Sample> samples = readSamples(*copy->GetTrack(t));
        ASSERT_EQ(samples.size(), tracks[t].size());
        for (std::size_t n = 0; n < samples.size(); ++n)
            ASSERT_EQ(samples[n].bytes, tracks[t][n].bytes) << t << " " << n;
    }
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg";
    TempFile temp(stream.bytes());
    for (const char* map : {"0:0", "0:1"}) {
        const std::string options = std::string(" -map ") + map + " -vsync passthrough -f md5 - 2>/dev/null";
        EXPECT_EQ(run("ffmpeg -v error -i " + temp.path() + options),
                  run("ffmpeg -v error -i " + test::dataPath("iso/fragomit.mp4").string() + options))
            << map;
    }
}

} // namespace

TEST(WriteMovie, SpooledModesKeepTheirDataInAPrivateTemporaryFile)
{
    test::Sandbox sandbox;
    const std::filesystem::path folder = std::getenv("TMPDIR");
    const auto spoolFiles = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("mp4tmp"))
                found.push_back(entry.path());
        return found;
    };
    for (const int mode : {kISOWriteSpooled, kISOWriteFragmented}) {
        MemoryStream stream;
        MoviePtr movie(ISOMovie_Create(&stream, mode, nullptr));
        ASSERT_TRUE(movie);
        const auto files = spoolFiles();
        ASSERT_EQ(files.size(), 1u) << "mode " << mode;
        EXPECT_EQ(std::filesystem::status(files[0]).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        movie.reset();
        EXPECT_TRUE(spoolFiles().empty()) << "mode " << mode;
    }
}
