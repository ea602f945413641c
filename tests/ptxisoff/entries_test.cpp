// Sample entries other than MPEG-4 audio, protection signalling, object descriptors and
// movie-level metadata, written and read back.

#include <gtest/gtest.h>

#include <algorithm>

#include "movie.h"
#include "ptxisoff/iso_drm.h"
#include "streams.h"
#include "support/files.h"
#include "track_boxes.h"

using namespace isotest;

namespace {

std::vector<std::uint8_t> finishSpooled(MemoryStream& stream, MoviePtr& movie)
{
    EXPECT_EQ(movie->Finish(), 0);
    movie.reset();
    return stream.bytes();
}

void writeSamples(ISOTrack& track, int count, std::uint32_t duration)
{
    const std::uint8_t bytes[3] = {1, 2, 3};
    for (int i = 0; i < count; ++i)
        track.GetWriter()->WriteSample(bytes, 3, duration, 0, 0, nullptr);
}

TEST(Entries, EachAddOperationTakesRecordsOfItsKindOnly)
{
    using Add = std::size_t (CISOSampleDescription::*)(const ISOSampleDescriptionParams&);
    struct Case {
        Add add;
        std::int32_t type;
        const char boxType[5];
    };
    const Case cases[] = {
        {&CISOSampleDescription::AddMP4AudioEntry, 102, "m4ae"},
        {&CISOSampleDescription::AddAMREntry, 113, "enca"},
        {&CISOSampleDescription::AddAMRWPEntry, 114, "sawp"},
        {&CISOSampleDescription::AddQTAudioEntry, 154, "in24"},
        {&CISOSampleDescription::AddMP4VisualEntry, 200, "mp4v"},
        {&CISOSampleDescription::AddAVCEntry, 212, "encv"},
        {&CISOSampleDescription::AddH263Entry, 220, "s263"},
        {&CISOSampleDescription::AddQTVideoEntry, 256, "v210"},
        {&CISOSampleDescription::AddHintEntry, 900, "rtp "},
        {&CISOSampleDescription::AddMpegEntry, 400, "mp4s"},
        {&CISOSampleDescription::AddHrefEntry, 1100, "href"},
    };
    CISOSampleDescription stsd;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ISOSampleDescriptionParams params;
        params.type = cases[i].type;
        params.hintType = fourcc("rtp ");
        EXPECT_EQ((stsd.*cases[i].add)(params), i);
        EXPECT_EQ(stsd.entries.back().boxType, fourcc(cases[i].boxType)) << cases[i].type;
        // The next kind's record is refused and leaves the entries as they are.
        params.type = cases[(i + 1) % std::size(cases)].type;
        try {
            (stsd.*cases[i].add)(params);
            ADD_FAILURE() << "record " << params.type << " was added as " << cases[i].boxType;
        } catch (const CISOException& e) {
            EXPECT_EQ(e.code, kISOUnsupported);
        }
        EXPECT_EQ(stsd.entries.size(), i + 1);
    }
    ISOSampleDescriptionParams unknown;
    unknown.type = 999;
    EXPECT_THROW(stsd.AddEntry(unknown), CISOException);
}

TEST(Entries, ThreeGppAndHintAndHrefEntriesComeBackWithTheirValues)
{
    struct Case {
        std::int32_t type;
        std::int32_t protectedScheme;
    };
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    ISOSampleDescriptionParams amr;
    amr.type = 110;
    amr.sampleRate = 8000;
    amr.vendor = ISOFourCC("ztv ");
    amr.decoderVersion = 1;
    amr.modeSet = 0x81FF;
    amr.modeChangePeriod = 2;
    amr.framesPerSample = 1;
    ISOSampleDescriptionParams wbPlus = amr;
    wbPlus.type = 114;
    wbPlus.sampleRate = 72000;
    ISOSampleDescriptionParams hint;
    hint.type = 900;
    hint.hintType = ISOFourCC("rtp ");
    hint.data = {0, 1, 0, 1, 0, 0, 5, 0xDC};
    hint.maximumPduSize = 1500;
    hint.averagePduSize = 700;
    ISOSampleDescriptionParams href;
    href.type = 1100;
    href.data = {'h', 't', 't', 'p', ':', '/', '/', 'x'};
    for (const ISOSampleDescriptionParams* p : {&amr, &wbPlus, &hint, &href}) {
        ISOTrack* track = movie->AddTrack(0);
        track->AddSampleDescription(p);
        if (p->type >= 900)
            track->SetTimeScale(1000);
        writeSamples(*track, 5, 160);
    }
    MemoryStream readBack(finishSpooled(stream, movie));
    MoviePtr read = openMovie(readBack);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetTrackCount(), 4);
    for (std::uint32_t t = 0; t < 4; ++t) {
        const ISOSampleDescriptionParams* original = std::vector{&amr, &wbPlus, &hint, &href}[t];
        ISOTrack& track = *read->GetTrack(t);
        EXPECT_EQ(track.GetSampleDescriptionType(), original->type);
        const ISOSampleDescriptionParams* p = track.GetSampleDescription();
        ASSERT_NE(p, nullptr) << t;
        EXPECT_EQ(p->data, original->data);
        if (t < 2) {
            EXPECT_EQ(track.GetTimeScale(), std::uint32_t(original->sampleRate));
            EXPECT_EQ(p->vendor, original->vendor);
            EXPECT_EQ(p->decoderVersion, 1);
        }
        if (t == 0) {
            EXPECT_EQ(p->modeSet, 0x81FF);
            EXPECT_EQ(p->modeChangePeriod, 2);
        }
        if (t == 2) {
            EXPECT_EQ(p->hintType, ISOFourCC("rtp "));
            EXPECT_EQ(p->maximumPduSize, 1500);
        }
        EXPECT_EQ(readSamples(track).size(), 5u);
    }
}

TEST(Entries, ProtectedTracksSignalTheirSchemes)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    ISOSampleDescriptionParams aac;
    aac.decoderConfig = {0x11, 0x90};
    aac.sampleRate = 48000;
    const std::uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    ISOTrack* ismacryp = movie->AddTrack(0);
    ismacryp->SetMediaType(101, 1);
    ismacryp->AddSampleDescription(&aac);
    DRMInterfaceISMACryp* isma = ismacryp->GetISMACrypInterface();
    ASSERT_NE(isma, nullptr);
    isma->SetKMSURI("https://kms.example/");
    isma->SetKMSID(7);
    isma->SetSalt(salt);
    isma->SetSelectiveEncryption(1);
    isma->SetIVLength(8);
    writeSamples(*ismacryp, 3, 1024);

    ISOTrack* oma = movie->AddTrack(0);
    oma->SetMediaType(101, 2);
    oma->AddSampleDescription(&aac);
    DRMInterfaceOMAPDCF* dcf = oma->GetOMADCFInterface();
    ASSERT_NE(dcf, nullptr);
    dcf->SetContentID("cid:1");
    dcf->SetEncryptionMethod(1);
    dcf->SetPlaintextLength(1234);
    dcf->SetTextualHeaders({{"a:", "1"}, {"bb:", "22"}});
    writeSamples(*oma, 3, 1024);

    ISOTrack* plain = movie->AddTrack(0);
    plain->SetMediaType(100, 1); // 100 is not a protected type
    plain->AddSampleDescription(&aac);
    writeSamples(*plain, 3, 1024);

    MemoryStream readBack(finishSpooled(stream, movie));
    MoviePtr read = openMovie(readBack);
    ASSERT_TRUE(read);
    ISOTrack& a = *read->GetTrack(0);
    EXPECT_EQ(a.GetSampleDescriptionType(), 101);
    EXPECT_EQ(a.GetProtectionScheme(), 1);
    ASSERT_NE(a.GetISMACrypInterface(), nullptr);
    EXPECT_EQ(a.GetOMADCFInterface(), nullptr);
    DRMInterfaceISMACryp& readIsma = *a.GetISMACrypInterface();
    EXPECT_EQ(readIsma.GetSchemeType(), ISOFourCC("iAEC"));
    EXPECT_EQ(readIsma.GetKMSID(), 7u);
    const std::vector<std::uint8_t> uri = readIsma.GetKMSURI();
    EXPECT_EQ(std::string(uri.begin(), uri.end() - 1), "https://kms.example/");
    EXPECT_EQ(readIsma.GetSalt(), std::vector<std::uint8_t>(salt, salt + 8));
    EXPECT_EQ(readIsma.GetSelectiveEncryption(), 1);
    EXPECT_EQ(readIsma.GetIVLength(), 8);
    const ISOSampleDescriptionParams* description = a.GetSampleDescription();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->decoderConfig, aac.decoderConfig);

    ISOTrack& b = *read->GetTrack(1);
    EXPECT_EQ(b.GetProtectionScheme(), 2);
    ASSERT_NE(b.GetOMADCFInterface(), nullptr);
    DRMInterfaceOMAPDCF& readDcf = *b.GetOMADCFInterface();
    EXPECT_EQ(readDcf.GetEncryptionMethod(), 1);
    EXPECT_EQ(readDcf.GetPlaintextLength(), 1234u);
    const std::vector<std::uint8_t> id = readDcf.GetContentID();
    EXPECT_EQ(std::string(id.begin(), id.end()), std::string("cid:1\0", 6));
    EXPECT_EQ(readDcf.GetTextualHeaders(), (std::vector<ISOTextualHeader>{{"a:", "1"}, {"bb:", "22"}}));

    EXPECT_EQ(read->GetTrack(2)->GetSampleDescriptionType(), 100);
    EXPECT_EQ(read->GetTrack(2)->GetProtectionScheme(), 0);
}

TEST(Entries, SampleFormatOrSaltAloneSignalIsmaCryp)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    ISOSampleDescriptionParams aac;
    aac.decoderConfig = {0x11, 0x90};
    aac.sampleRate = 48000;
    ISOTrack* track = movie->AddTrack(0);
    track->SetMediaType(101, 1);
    track->AddSampleDescription(&aac);
    const std::uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    track->GetISMACrypInterface()->SetSalt(salt);
    track->GetISMACrypInterface()->SetIVLength(8);
    writeSamples(*track, 3, 1024);
    const std::vector<std::uint8_t> file = finishSpooled(stream, movie);
    // The boxes named are given a type that no reader knows.
    for (const std::vector<const char*>& hidden : {std::vector<const char*>{"iKMS"}, {"iKMS", "iSFM"}}) {
        std::vector<std::uint8_t> bytes = file;
        for (const char* type : hidden) {
            const auto at = std::search(bytes.begin(), bytes.end(), type, type + 4);
            ASSERT_NE(at, bytes.end()) << type;
            *at = 'x';
        }
        MemoryStream readBack(bytes);
        MoviePtr read = openMovie(readBack);
        ASSERT_TRUE(read);
        ISOTrack& in = *read->GetTrack(0);
        EXPECT_EQ(in.GetProtectionScheme(), 1) << hidden.size();
        DRMInterfaceISMACryp* isma = in.GetISMACrypInterface();
        ASSERT_NE(isma, nullptr) << hidden.size();
        EXPECT_EQ(in.GetOMADCFInterface(), nullptr);
        EXPECT_EQ(isma->GetSalt(), std::vector<std::uint8_t>(salt, salt + 8));
        EXPECT_EQ(isma->GetIVLength(), hidden.size() == 1 ? 8 : 0);
        EXPECT_EQ(in.GetSampleDescriptionType(), 101);
    }
}

TEST(Entries, QuickTimeSoundAndH263TracksDecodeAsTheirSources)
{
    struct Case {
        const char* file;
        std::uint32_t track;
        std::int32_t type;
    };
    for (const Case& c : {Case{"sowt.mov", 0, 151}, Case{"h263.3gp", 0, 220}}) {
        MemoryStream source(isoFile(c.file));
        MoviePtr original = openMovie(source);
        ASSERT_TRUE(original);
        ISOTrack& in = *original->GetTrack(c.track);
        ISOSampleDescriptionParams params = *in.GetSampleDescription();
        EXPECT_EQ(params.type, c.type);
        MemoryStream stream;
        MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
        ISOTrack* out = movie->AddTrack(0);
        out->AddSampleDescription(&params);
        out->SetTimeScale(in.GetTimeScale());
        if (c.type == 220)
            out->SetDimensions(176, 144);
        for (const Sample& s : readSamples(in))
            out->GetWriter()->WriteSample(s.bytes.data(), std::uint32_t(s.bytes.size()), s.duration, 0, 1, nullptr);
        const std::vector<std::uint8_t> file = finishSpooled(stream, movie);
        MemoryStream readBack(file);
        MoviePtr read = openMovie(readBack);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetTrack(0)->GetSampleDescriptionType(), c.type);
        if (!haveFfmpeg())
            continue;
        TempFile temp(file);
        const std::string map = " -map 0:0 -vsync passthrough -f md5 - 2>/dev/null";
        EXPECT_EQ(run("ffmpeg -v error -i " + temp.path() + map),
                  run("ffmpeg -v error -i " + test::dataPath(std::string("iso/") + c.file).string() + map))
            << c.file;
    }
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void putBe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

/// Position of the first box of the type at or after from.
std::size_t boxAt(const std::vector<std::uint8_t>& file, const char* type, std::size_t from = 0)
{
    return std::size_t(std::search(file.begin() + std::ptrdiff_t(from), file.end(), type, type + 4) - file.begin()) - 4;
}

TEST(Entries, ChannelLayoutClaimingMoreDescriptionsThanItHoldsStillOpens)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteDirect, nullptr));
    ISOTrack* track = movie->AddTrack(0);
    ISOSampleDescriptionParams params;
    params.type = 150; // "twos"
    params.sampleRate = 8000;
    track->AddSampleDescription(&params);
    writeSamples(*track, 30, 1);
    std::vector<std::uint8_t> file = finishSpooled(stream, movie);
    // "chan" of tag 0 with two descriptions, labelled left and right, whose count says 1,000; each
    // box around it grows by the 40 bytes of the descriptions ("moov" follows the data).
    const std::size_t moov = boxAt(file, "moov");
    std::size_t chan = moov;
    for (const char* type : {"moov", "trak", "mdia", "minf", "stbl", "stsd", "twos", "chan"}) {
        chan = boxAt(file, type, chan + 4);
        putBe32(file, chan, be32(file, chan) + 40);
    }
    ASSERT_EQ(be32(file, chan), 24u + 40u);
    putBe32(file, chan + 12, 0);
    putBe32(file, chan + 20, 1000);
    std::vector<std::uint8_t> descriptions(40, 0);
    putBe32(descriptions, 0, 1);
    putBe32(descriptions, 20, 2);
    file.insert(file.begin() + std::ptrdiff_t(chan + 24), descriptions.begin(), descriptions.end());

    MemoryStream readBack(file);
    MoviePtr read = openMovie(readBack);
    ASSERT_TRUE(read);
    ISOTrack& in = *read->GetTrack(0);
    ASSERT_NE(in.GetSampleDescription(), nullptr);
    EXPECT_EQ(in.GetSampleDescription()->channelLayoutTag, 0x00650002u) << "the two descriptions held";
    EXPECT_EQ(readSamples(in).size(), 30u);
}

TEST(Entries, ListedSampleSizesCountQuickTimeFramesOfTheirBytes)
{
    // in24.mov: a version 1 sound description of 6 bytes per frame and "stsz" of one constant
    // size, 6. The same table as a list of sizes 1 (frames) must cover the same bytes.
    const std::vector<std::uint8_t> original = isoFile("in24.mov");
    std::vector<std::uint8_t> listed = original;
    std::size_t stsz = 0;
    for (const char* type : {"moov", "trak", "mdia", "minf", "stbl", "stsz"}) {
        stsz = boxAt(listed, type, stsz + 4);
        putBe32(listed, stsz, be32(listed, stsz) + 4 * 12000);
    }
    ASSERT_EQ(be32(listed, stsz + 12), 6u);
    ASSERT_EQ(be32(listed, stsz + 16), 12000u);
    putBe32(listed, stsz + 12, 0);
    std::vector<std::uint8_t> ones(4 * 12000, 0);
    for (std::size_t i = 3; i < ones.size(); i += 4)
        ones[i] = 1;
    listed.insert(listed.begin() + std::ptrdiff_t(stsz + 20), ones.begin(), ones.end());

    MemoryStream a(original), b(listed);
    MoviePtr constant = openMovie(a), list = openMovie(b);
    ASSERT_TRUE(constant && list);
    EXPECT_EQ(list->GetTrack(0)->GetReader()->GetMaxSampleSize(), 6u);
    const std::vector<Sample> expected = readSamples(*constant->GetTrack(0));
    const std::vector<Sample> got = readSamples(*list->GetTrack(0));
    ASSERT_EQ(got.size(), 12000u);
    for (std::size_t n = 0; n < got.size(); ++n) {
        ASSERT_EQ(got[n].position, expected[n].position) << n;
        ASSERT_EQ(got[n].size, 6u) << n;
    }
}

TEST(Entries, EntriesAndTrackHeadersAreWrittenAsTheyWereRead)
{
    // avc.mp4: its visual entry names its compressor; its track header gets a rotation.
    std::vector<std::uint8_t> avc = isoFile("avc.mp4");
    const std::size_t tkhd = boxAt(avc, "tkhd");
    const std::int32_t rotation[9] = {0, 0x10000, 0, -0x10000, 0, 0, 0, 0, 0x40000000};
    for (std::size_t i = 0; i < 9; ++i)
        putBe32(avc, tkhd + 48 + 4 * i, std::uint32_t(rotation[i]));
    // aac.mov: a QuickTime version 1 "mp4a" whose pre-defined field holds the compression ID -2.
    const std::vector<std::uint8_t> mov = isoFile("aac.mov");
    struct Case {
        const std::vector<std::uint8_t>* file;
        std::size_t entryFields; // bytes of the entry's fields after its size
    };
    for (const Case& c : {Case{&avc, 86 - 4}, Case{&mov, 36 - 4}}) {
        const std::vector<std::uint8_t>& file = *c.file;
        MemoryStream stream(file);
        MoviePtr movie = openMovie(stream);
        ASSERT_TRUE(movie);
        TrackData& data = static_cast<ISOTrackImpl&>(*movie->GetTrack(0)).data();
        BoxWriter header;
        data.trackHeader.Write(header);
        const std::size_t from = boxAt(file, "tkhd");
        EXPECT_EQ(header.data(), std::vector<std::uint8_t>(file.begin() + std::ptrdiff_t(from),
                                                           file.begin() + std::ptrdiff_t(from + 92)));
        BoxWriter stsd;
        data.sampleDescription.Write(stsd);
        const std::size_t entry = boxAt(file, "stsd") + 16;
        std::vector<std::uint8_t> expected(file.begin() + std::ptrdiff_t(entry + 4),
                                           file.begin() + std::ptrdiff_t(entry + 4 + c.entryFields));
        if (c.file == &mov)
            std::fill(expected.begin() + 12, expected.begin() + 20, 0); // written as version 0
        EXPECT_EQ(std::vector<std::uint8_t>(stsd.data().begin() + 20,
                                            stsd.data().begin() + 20 + std::ptrdiff_t(c.entryFields)),
                  expected);
    }
}

TEST(Entries, ObjectDescriptorSamplesResolveToTheReferencedTracks)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    ISOSampleDescriptionParams aac;
    aac.decoderConfig = {0x11, 0x90};
    aac.sampleRate = 48000;
    ISOTrack* audio = movie->AddTrack(0);
    audio->AddSampleDescription(&aac);
    writeSamples(*audio, 2, 1024);
    ISOSampleDescriptionParams odParams;
    odParams.type = 300;
    ISOTrack* od = movie->AddTrack(0);
    od->AddSampleDescription(&odParams);
    od->SetTimeScale(1000);
    od->AddTrackReference({1}, 0);
    EXPECT_EQ(od->GetWriter()->WriteODSample({{1, {1}}}, 1000), 0);
    EXPECT_EQ(od->GetWriter()->WriteODSample({{1, {9}}}, 1000), -1) << "track 9 is not referenced";
    movie->CreateIOD(0xFF, 0xFF, 0x29, 0xFE, 0xFF);
    MemoryStream readBack(finishSpooled(stream, movie));
    MoviePtr read = openMovie(readBack);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetObjectDescriptorTrackID(), 2);
    EXPECT_EQ(read->GetSceneDescriptionTrackID(), -1);
    std::vector<std::uint32_t> ids;
    std::int32_t type = 0;
    ASSERT_EQ(read->GetTrack(1)->GetTrackReference(ids, type), 1);
    EXPECT_EQ(ids, std::vector<std::uint32_t>{1});
    EXPECT_EQ(type, 4);
    const std::vector<Sample> samples = readSamples(*read->GetTrack(1));
    ASSERT_EQ(samples.size(), 1u);
    // Update (tag 1) holding one object descriptor with one ES_ID_Ref of index 1.
    EXPECT_EQ(samples[0].bytes,
              (std::vector<std::uint8_t>{0x01, 0x08, 0x11, 0x06, 0x00, 0x5F, 0x0F, 0x02, 0x00, 0x01}));
    auto& impl = static_cast<ISOMovieImpl&>(*read);
    const std::vector<std::uint8_t> rewritten = impl.rewriteODAccessUnit(*read->GetTrack(1), samples[0].bytes);
    ASSERT_GT(rewritten.size(), samples[0].bytes.size());
    EXPECT_EQ(rewritten[0], 0x01);
    EXPECT_EQ(rewritten[2], 0x11);
    EXPECT_EQ(rewritten[6], 0x03) << "an ES descriptor in place of the reference";
    EXPECT_EQ(rewritten[9], 0x01) << "ES_ID is the track ID";
    // An unresolvable reference removes its object descriptor; other commands are dropped or kept.
    const std::vector<std::uint8_t> unit = {0x01, 0x08, 0x11, 0x06, 0x00, 0x5F, 0x0F, 0x02, 0x00,
                                            0x02, 0x03, 0x01, 0x00, 0x05, 0x02, 0xAA, 0xBB};
    EXPECT_EQ(impl.rewriteODAccessUnit(*read->GetTrack(1), unit),
              (std::vector<std::uint8_t>{0x01, 0x00, 0x05, 0x02, 0xAA, 0xBB}));
}

TEST(Entries, MovieMetadataComesBack)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    ISOSampleDescriptionParams aac;
    aac.decoderConfig = {0x11, 0x90};
    aac.sampleRate = 48000;
    for (int i = 0; i < 2; ++i) {
        ISOTrack* track = movie->AddTrack(0);
        track->AddSampleDescription(&aac);
        writeSamples(*track, (i + 1) * 20, 24000); // 10 s and 20 s
    }
    const std::uint8_t note[4] = {'Z', 'T', 'V', '!'};
    EXPECT_EQ(movie->AddUserData(note, 4, ISOFourCC("ztvn")), 1);
    EXPECT_EQ(movie->SetCopyrightData(note, 4), 0);
    EXPECT_EQ(movie->SetFreeSpaceData(nullptr, 0), -1);
    const std::vector<std::uint8_t> space(16, 0);
    EXPECT_EQ(movie->SetFreeSpaceData(space.data(), 16), 0);
    EXPECT_FALSE(movie->AddTrackSequence({1}));
    EXPECT_TRUE(movie->AddTrackSequence({1, 2}));
    EXPECT_TRUE(movie->GetTrack(0)->AddUserData(note, 4, ISOFourCC("trkn")));
    MemoryStream readBack(finishSpooled(stream, movie));
    MoviePtr read = openMovie(readBack);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetDuration(), 600u * 30);
    // The data moved behind "moov" and the 24-byte "free" box; the offsets moved with it.
    const std::vector<Sample> samples = readSamples(*read->GetTrack(1));
    ASSERT_EQ(samples.size(), 40u);
    EXPECT_EQ(samples.back().bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    const std::uint64_t first = readSamples(*read->GetTrack(0)).front().position;
    EXPECT_EQ(std::string(readBack.bytes().begin() + std::ptrdiff_t(first) - 4,
                          readBack.bytes().begin() + std::ptrdiff_t(first)),
              "mdat");
    EXPECT_EQ(std::string(readBack.bytes().begin() + std::ptrdiff_t(first) - 28,
                          readBack.bytes().begin() + std::ptrdiff_t(first) - 24),
              "free");
    std::vector<ISOUserDataEntry> entries;
    ASSERT_EQ(read->GetUserDataList(entries), 1);
    EXPECT_EQ(entries[0].size, 12u);
    std::uint8_t buffer[8] = {};
    std::uint32_t length = 0;
    EXPECT_EQ(read->GetUserData(buffer, 2, length, ISOFourCC("ztvn")), 0) << "the buffer is too small";
    EXPECT_EQ(read->GetUserData(buffer, 8, length, ISOFourCC("ztvn")), 1);
    EXPECT_EQ(length, 4u);
    std::uint32_t copyrightLength = 0;
    const std::uint8_t* copyright = read->GetCopyright(copyrightLength);
    ASSERT_EQ(copyrightLength, 4u);
    EXPECT_EQ(std::string(copyright, copyright + 4), "ZTV!");
    EXPECT_EQ(read->GetTrack(0)->GetUserDataList(entries), 1);
    // The second track follows the first: an empty edit of 10 s, then its media.
    ISOTrack& second = *read->GetTrack(1);
    ASSERT_EQ(second.GetEditCount(), 2u);
    std::uint64_t duration = 0;
    std::int64_t mediaTime = 0;
    std::int16_t rate = 0, fraction = 0;
    second.GetEdit(0, duration, mediaTime, rate, fraction);
    EXPECT_EQ(duration, 6000u);
    EXPECT_EQ(mediaTime, -1);
    second.GetEdit(1, duration, mediaTime, rate, fraction);
    EXPECT_EQ(duration, 12000u);
    std::vector<std::uint32_t> order;
    ASSERT_TRUE(read->GetTrackSequence(order, 100));
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 1}));
    const auto tree = read->GetBoxTree();
    std::vector<std::string> top;
    for (ISOBoxNode* node = tree->GetFirstChild(); node; node = tree->GetNextChildByCursor())
        if (node != tree->GetFirstChild() || top.empty())
            top.push_back(std::string(node->GetDescription().type, 4));
    EXPECT_EQ(top.back(), "mdat");
}

TEST(Entries, SampleTimesFollowTheDecodingTable)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    ISOSampleDescriptionParams aac;
    aac.sampleRate = 48000;
    ISOTrack* track = movie->AddTrack(0);
    track->AddSampleDescription(&aac);
    writeSamples(*track, 10, 100);
    ASSERT_EQ(movie->Finish(), 0);
    EXPECT_EQ(track->GetSampleTime(0), 0u);
    EXPECT_EQ(track->GetSampleTime(1), 100u);
    EXPECT_EQ(track->GetSampleTime(12), 1000u);
    EXPECT_EQ(track->GetSampleAtTime(250), 3u);
    EXPECT_EQ(track->GetSampleAtTime(200), 2u);
    EXPECT_EQ(track->GetSampleAtTime(0), 0u);
    EXPECT_EQ(track->GetSampleAtTime(5000), 10u);
    EXPECT_EQ(track->GetReader(), nullptr);
}

} // namespace
