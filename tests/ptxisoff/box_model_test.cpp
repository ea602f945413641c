// The base classes of the box model: headers, full-box fields, the size check of every write, the
// child loop of containers, and which of a repeated box counts.

#include <gtest/gtest.h>

#include "movie.h"
#include "movie_boxes.h"
#include "streams.h"
#include "track.h"

using namespace isotest;

namespace {

using Bytes = std::vector<std::uint8_t>;

/// A box that claims a payload size and writes another number of bytes.
class Claiming final : public CISOBox {
public:
    Claiming(std::uint64_t claimed, std::size_t written) : CISOBox(fourcc("skip")), claimed_(claimed), written_(written)
    {
    }
    void Read(BoxCursor&) override {}

private:
    std::uint64_t PayloadSize() override { return claimed_; }
    void WritePayload(BoxWriter& out) override { out.zeros(written_); }

    std::uint64_t claimed_;
    std::size_t written_;
};

int codeOf(CISOBox& box)
{
    BoxWriter out;
    try {
        box.Write(out);
    } catch (const CISOException& e) {
        return e.code;
    }
    return -1;
}

TEST(BoxModel, HeadersSizesAndTheWriteCheck)
{
    Claiming exact(4, 4);
    BoxWriter out;
    exact.Write(out);
    EXPECT_EQ(out.data(), (Bytes{0, 0, 0, 12, 's', 'k', 'i', 'p', 0, 0, 0, 0}));
    EXPECT_EQ(exact.GetTypeIndex(), boxTypeIndex(fourcc("skip")));

    // A size of 2^32 + 8 takes the 16-byte header; what was written stays in the buffer.
    Claiming large(std::uint64_t(1) << 32, 0);
    BoxWriter partial;
    try {
        large.Write(partial);
        ADD_FAILURE() << "a short write was accepted";
    } catch (const CISOException& e) {
        EXPECT_EQ(e.code, kISOWriteMismatch);
    }
    EXPECT_EQ(partial.data(), (Bytes{0, 0, 0, 1, 's', 'k', 'i', 'p', 0, 0, 0, 1, 0, 0, 0, 0x10}));
    Claiming longer(4, 5);
    EXPECT_EQ(codeOf(longer), kISOWriteMismatch);

    // A full box writes version and flags; the movie extends header picks version 1 for 64 bits.
    CISOMovieExtendsHeader mehd;
    mehd.fragmentDuration = 0x100000000;
    BoxWriter full;
    mehd.Write(full);
    EXPECT_EQ(full.data(), (Bytes{0, 0, 0, 20, 'm', 'e', 'h', 'd', 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    CISOTrackFragmentHeader tfhd(nullptr, 7);
    tfhd.SetFlags(kDefaultDurationPresent | kDefaultSizePresent);
    tfhd.defaultDuration = 1024;
    BoxWriter flags;
    tfhd.Write(flags);
    EXPECT_EQ(Bytes(flags.data().begin() + 8, flags.data().begin() + 12), (Bytes{0, 0, 0, 0x18}));
    EXPECT_EQ(flags.size(), 8u + 4 + 12);
}

Bytes box(const char (&type)[5], const Bytes& payload)
{
    const auto size = std::uint32_t(payload.size() + 8);
    Bytes b = {std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8), std::uint8_t(size)};
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(BoxModel, ChildHeadersRoomAndSkipping)
{
    // Known, unknown, a real box typed like the invalid marker, an invalid type byte; then 3 bytes.
    Bytes invalid = box("abcd", {});
    invalid[7] = 0xA9;
    const Bytes parent = box("moov", {}) + box("zzzz", {1}) + box("INVD", {}) + invalid + Bytes{1, 2, 3};
    MemoryStream stream(parent);
    SourceStream source(stream);
    BoxCursor payload(source, 0, parent.size());
    Claiming container(0, 0);
    BoxHeader child;
    const int expected[] = {boxTypeIndex(fourcc("moov")), kBoxTypeNone, kBoxTypeNone};
    for (const int index : expected) {
        ASSERT_TRUE(container.CheckRemaining(payload));
        EXPECT_EQ(container.ReadHeader(payload, child), index);
        EXPECT_TRUE(container.SkipBytes(payload, child.payloadSize()));
    }
    EXPECT_EQ(child.payload, 8u + 9u + 8u);
    EXPECT_EQ(container.ReadHeader(payload, child), kBoxTypeInvalid);
    EXPECT_EQ(payload.remaining(), 0u) << "an invalid header ends the container";

    BoxCursor tail(source, parent.size() - 3, parent.size());
    EXPECT_FALSE(container.CheckRemaining(tail));
    EXPECT_EQ(tail.remaining(), 0u);
    BoxCursor shorter(source, 0, 4);
    EXPECT_FALSE(container.SkipBytes(shorter, 5));
    EXPECT_EQ(shorter.remaining(), 0u);
    BoxCursor overrun(source, 8, 4);
    EXPECT_THROW(container.CheckRemaining(overrun), CISOException);

    // Full-box header operations: the header and then version and flags.
    CISOMovieExtendsHeader mehd;
    mehd.Size();
    BoxWriter out;
    mehd.SetFlags(7);
    mehd.WriteFullHeader(out);
    EXPECT_EQ(out.data(), (Bytes{0, 0, 0, 16, 'm', 'e', 'h', 'd', 0, 0, 0, 7}));
    EXPECT_EQ(mehd.GetFullHeaderSize(), 12u);
}

TEST(BoxModel, ContainersLinkWhatTheyKeepAndNeedTheirMandatoryChildren)
{
    CISOMovieHeader written;
    written.timeScale = 1000;
    BoxWriter mvhd;
    written.Write(mvhd);
    const Bytes mehd = box("mehd", {0, 0, 0, 0, 0, 0, 0, 5});
    const Bytes moov =
        box("moov", box("free", {1, 2}) + mvhd.data() + box("mvex", mehd + box("mehd", {0, 0, 0, 0, 0, 0, 0, 9})));
    MemoryStream stream(moov);
    SourceStream source(stream);
    BoxCursor payload(source, 8, moov.size());
    CISOMovie movie;
    movie.Read(payload);
    EXPECT_EQ(movie.header().timeScale, 1000u);
    ASSERT_TRUE(movie.movieExtends());
    ASSERT_TRUE(movie.movieExtends()->header());
    EXPECT_EQ(movie.movieExtends()->header()->fragmentDuration, 9u) << "of two, the later counts";
    // "free" is not kept; "mvhd" follows it. Below a box without parent, offsets are stream positions.
    ASSERT_EQ(movie.GetChildCount(), 2u);
    EXPECT_EQ(std::string(movie.GetFirstChild()->GetDescription().type, 4), "mvhd");
    EXPECT_EQ(movie.GetFirstChild()->GetDescription().offset, 8u + 10u + 8u);
    const CISONode* mvex = movie.GetLastChild();
    EXPECT_EQ(mvex->GetChildCount(), 2u) << "both headers are linked and owned";
    EXPECT_EQ(mvex->GetChild(1)->GetDepth(), 2u);
    std::uint32_t cursor = 0;
    EXPECT_EQ(movie.GetNextChild(cursor), mvex);
    EXPECT_EQ(movie.GetNextChild(cursor), nullptr);
    EXPECT_EQ(cursor, 1u);

    const Bytes headless = box("moov", box("mvex", mehd));
    MemoryStream headlessStream(headless);
    SourceStream headlessSource(headlessStream);
    BoxCursor headlessPayload(headlessSource, 8, headless.size());
    CISOMovie withoutHeader;
    try {
        withoutHeader.Read(headlessPayload);
        ADD_FAILURE() << "a movie box without \"mvhd\" was read";
    } catch (const CISOException& e) {
        EXPECT_EQ(e.code, kISOMissingBox);
    }
}

Bytes writtenMovie(std::uint32_t trackId, std::uint32_t userDataType)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    ISOSampleDescriptionParams params;
    params.decoderConfig = {0x11, 0x90};
    params.sampleRate = 48000;
    ISOTrack* track = movie->AddTrack(trackId);
    track->AddSampleDescription(&params);
    const std::uint8_t unit[4] = {1, 2, 3, 4};
    track->GetWriter()->WriteSample(unit, 4, 1024, 0, 0, nullptr);
    const std::uint8_t data[2] = {7, 8};
    movie->AddUserData(data, 2, userDataType);
    EXPECT_EQ(movie->Finish(), 0);
    movie.reset();
    return stream.bytes();
}

/// The first top-level box of that type, whole.
Bytes topLevelBox(const Bytes& file, std::uint32_t type)
{
    for (std::size_t at = 0; at + 8 <= file.size();) {
        const std::uint32_t size = std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 |
                                   std::uint32_t(file[at + 2]) << 8 | file[at + 3];
        const std::uint32_t found = std::uint32_t(file[at + 4]) << 24 | std::uint32_t(file[at + 5]) << 16 |
                                    std::uint32_t(file[at + 6]) << 8 | file[at + 7];
        if (found == type)
            return Bytes(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + size));
        at += size;
    }
    return {};
}

TEST(BoxModel, ALaterMovieBoxCountsAndTheEarlierStaysInTheTree)
{
    const Bytes first = writtenMovie(1, ISOFourCC("aaaa"));
    const Bytes second = writtenMovie(5, ISOFourCC("bbbb"));
    MemoryStream stream(first + topLevelBox(second, ISOFourCC("moov")));
    MoviePtr movie = openMovie(stream);
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->GetTrackCount(), 1);
    EXPECT_EQ(movie->GetTrack(0)->GetTrackID(), 5u);
    std::vector<ISOUserDataEntry> list;
    ASSERT_EQ(movie->GetUserDataList(list), 1);
    EXPECT_EQ(list[0].type, ISOFourCC("bbbb"));
    const auto tree = movie->GetBoxTree();
    std::vector<std::string> top;
    std::uint32_t cursor = 0;
    for (ISOBoxNode* node = tree->GetFirstChild(); node; node = tree->GetNextChild(cursor))
        top.push_back(std::string(node->GetDescription().type, 4));
    EXPECT_EQ(top, (std::vector<std::string>{"ftyp", "moov", "mdat", "moov"}));
    // The earlier movie box's subtree is still there to be shown.
    std::uint32_t at = 0;
    ISOBoxNode* earlier = tree->GetNextChild(at);
    ASSERT_TRUE(earlier && earlier->GetFirstChild());
    EXPECT_EQ(std::string(earlier->GetFirstChild()->GetDescription().type, 4), "mvhd");
    EXPECT_EQ(std::string(earlier->GetLastChild()->GetDescription().type, 4), "udta");
}

TEST(BoxModel, TrackExtendsReachTheirTrackWhereverTheyStand)
{
    // "mvex" before the track it describes: its "trex" waits for the track.
    const Bytes file = writtenMovie(1, ISOFourCC("aaaa"));
    const Bytes moov = topLevelBox(file, ISOFourCC("moov"));
    const Bytes mvhd(moov.begin() + 8, moov.begin() + 8 + 108);
    ASSERT_EQ(std::string(mvhd.begin() + 4, mvhd.begin() + 8), "mvhd");
    const Bytes trex = box("trex", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 4, 0, 0, 0, 0, 7, 0, 0, 0, 0});
    const Bytes rest(moov.begin() + 8 + 108, moov.end());
    MemoryStream stream(topLevelBox(file, ISOFourCC("ftyp")) + box("moov", mvhd + box("mvex", trex) + rest));
    MoviePtr movie = openMovie(stream);
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->GetTrackCount(), 1);
    const CISOTrackExtends* found = static_cast<ISOTrackImpl&>(*movie->GetTrack(0)).mediator().trackExtends();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->duration, 1024u);
    EXPECT_EQ(found->size, 7u);
}

} // namespace

namespace {

template <class Box>
void readBox(Box& target, const Bytes& bytes)
{
    MemoryStream stream(bytes);
    SourceStream source(stream);
    BoxCursor payload(source, 8, bytes.size());
    target.Read(payload);
}

} // namespace

TEST(BoxModel, PaddingBitsAndSubSamplesAreReadWholeAndWrittenBack)
{
    // Five samples: three pairs, the last one half used; every field of each pair byte is kept.
    const Bytes padb = box("padb", {0, 0, 0, 0, 0, 0, 0, 5, 0x7F, 0x80, 0x25});
    CISOPaddingBits padding;
    readBox(padding, padb);
    EXPECT_EQ(padding.bits.pad1, (std::vector<std::uint8_t>{7, 0, 2}));
    EXPECT_EQ(padding.bits.reserved2, (std::vector<std::uint8_t>{1, 0, 0}));
    EXPECT_EQ(padding.bits.pad2, (std::vector<std::uint8_t>{7, 0, 5}));
    BoxWriter padOut;
    padding.Write(padOut);
    EXPECT_EQ(padOut.data(), padb);
    CISOPaddingBits made;
    made.SetSampleCount(5);
    EXPECT_EQ(made.Size(), 19u);

    // Version 0 has 16-bit sizes; sample deltas add up to sample numbers; written back as version 1.
    const Bytes subs0 = box("subs", {0, 0, 0, 0, 0, 0, 0,    2,                      // two entries
                                     0, 0, 0, 1, 0, 1, 0x01, 0x2C, 3, 1, 0, 0, 0, 9, // sample 1
                                     0, 0, 0, 2, 0, 2, 0,    200,  0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0}); // 3
    CISOSubSampleInformation subs;
    readBox(subs, subs0);
    ASSERT_EQ(subs.subSamples.size(), 2u);
    EXPECT_EQ(subs.subSamples[1].sampleNumber, 3u);
    ASSERT_EQ(subs.subSamples[1].subSamples.size(), 2u);
    EXPECT_EQ(subs.subSamples[1].subSamples[1].size, 50u);
    const SubSample& first = subs.subSamples[0].subSamples.at(0);
    EXPECT_EQ(first.size, 300u);
    EXPECT_EQ(first.priority, 3);
    EXPECT_EQ(first.discardable, 1);
    EXPECT_EQ(first.reserved, 9u);
    BoxWriter subsOut;
    subs.Write(subsOut);
    const Bytes subs1 =
        box("subs", {1, 0, 0, 0, 0, 0, 0, 2,                               //
                     0, 0, 0, 1, 0, 1, 0, 0, 0x01, 0x2C, 3, 1, 0, 0, 0, 9, //
                     0, 0, 0, 2, 0, 2, 0, 0, 0,    200,  0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(subsOut.data(), subs1);
    CISOSubSampleInformation again;
    readBox(again, subs1);
    EXPECT_EQ(again.subSamples[1].subSamples[0].size, 200u);

    // Counts beyond the payload are refused before anything is allocated.
    for (const Bytes& damaged :
         {box("padb", {0, 0, 0, 0, 0, 0, 0, 9, 0}), box("subs", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
          box("subs", {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0xFF, 0xFF})}) {
        CISOSubSampleInformation s;
        CISOPaddingBits p;
        try {
            if (damaged[4] == 'p')
                readBox(p, damaged);
            else
                readBox(s, damaged);
            ADD_FAILURE() << "a count beyond the payload was accepted";
        } catch (const CISOException& e) {
            EXPECT_EQ(e.code, kISOBadBoxSize);
        }
    }
}

TEST(BoxModel, DataReferenceEntriesKeepTheirLocationsAndConsumeTheirPayload)
{
    const Bytes dref = box("dref", Bytes{0, 0, 0, 0, 0, 0, 0, 4} +                   // four entries
                                       box("url ", {0, 0, 0, 0, 'a', 'b', 'c'}) +    // no terminator
                                       box("url ", {0, 0, 0, 0, 'x', 0, 'y', 'z'}) + // bytes after it
                                       box("junk", {1, 2, 3}) +                      // skipped
                                       box("alis", {0, 0, 0, 1}));                   // as "url ", self-contained
    CISODataReference reference;
    readBox(reference, dref);
    ASSERT_EQ(reference.entries.size(), 3u);
    EXPECT_EQ(reference.entries[0]->location, "abc");
    EXPECT_EQ(reference.entries[1]->location, "x");
    EXPECT_FALSE(reference.entries[2]->location);
    EXPECT_EQ(reference.entries[2]->GetFlags(), 1u);
    EXPECT_EQ(reference.GetChildCount(), 3u);

    // Written back: each location without a terminator.
    BoxWriter out;
    reference.Write(out);
    EXPECT_EQ(out.data(), box("dref", Bytes{0, 0, 0, 0, 0, 0, 0, 3} + box("url ", {0, 0, 0, 0, 'a', 'b', 'c'}) +
                                          box("url ", {0, 0, 0, 0, 'x'}) + box("url ", {0, 0, 0, 1})));

    CISODataReference made;
    made.SetEntries(1, std::nullopt, 1);
    EXPECT_EQ(made.Size(), 28u);
}

TEST(BoxModel, TrackReferencesGatherTheIdsOfTheirTypedChildren)
{
    // A payload of 10 bytes holds two IDs; a child of unknown type is skipped.
    const Bytes tref = box("tref", box("hint", {0, 0, 0, 7, 0, 0, 0, 9, 0xAA, 0xBB}) + box("xxxx", {0, 0, 0, 5}) +
                                       box("cdsc", {0, 0, 0, 3}));
    CISOTrackReferenceAtom reference;
    readBox(reference, tref);
    EXPECT_EQ(reference.referenceType, fourcc("hint"));
    EXPECT_EQ(reference.referenceIds, (std::vector<std::uint32_t>{7, 9, 3}));
    ASSERT_EQ(reference.GetChildCount(), 2u);
    EXPECT_EQ(std::string(reference.GetChild(1)->GetDescription().type, 4), "cdsc");

    BoxWriter out;
    reference.Write(out);
    EXPECT_EQ(out.data(), box("tref", box("hint", {0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0, 3})));
}

TEST(BoxModel, MediaHeadersOfEachTrackKind)
{
    struct Case {
        std::unique_ptr<CISOMediaInformationHeader> box;
        Bytes head; // size, type, version and flags
    };
    Case cases[5] = {
        {std::make_unique<CISOSoundMediaHeaderAtom>(), {0, 0, 0, 16, 's', 'm', 'h', 'd', 0, 0, 0, 0}},
        {std::make_unique<CISOVideoMediaHeaderAtom>(), {0, 0, 0, 20, 'v', 'm', 'h', 'd', 0, 0, 0, 1}},
        {std::make_unique<CISOHintMediaHeaderAtom>(), {0, 0, 0, 28, 'h', 'm', 'h', 'd', 0, 0, 0, 0}},
        {std::make_unique<CISOMpeg4MediaHeaderAtom>(), {0, 0, 0, 12, 'n', 'm', 'h', 'd', 0, 0, 0, 0}},
        {std::make_unique<CISONullMediaHeaderAtom>(), {0, 0, 0, 12, 'n', 'm', 'h', 'd', 0, 0, 0, 0}},
    };
    for (Case& c : cases) {
        BoxWriter out;
        c.box->Write(out);
        ASSERT_EQ(out.size(), std::size_t(c.head[3]));
        EXPECT_EQ(Bytes(out.data().begin(), out.data().begin() + 12), c.head);
        EXPECT_EQ(std::count(out.data().begin() + 12, out.data().end(), 0), std::ptrdiff_t(out.size() - 12));
    }

    // A hint header read from a file gives its four values.
    const Bytes hmhd = box("hmhd", {0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0});
    MemoryStream stream(hmhd);
    SourceStream source(stream);
    BoxCursor payload(source, 8, hmhd.size());
    CISOHintMediaHeaderAtom hint;
    hint.Read(payload);
    const CISOHintMediaHeaderAtom::Values values = hint.GetValues();
    EXPECT_EQ(values.maxPduSize, 256u);
    EXPECT_EQ(values.avgPduSize, 2u);
    EXPECT_EQ(values.maxBitrate, 3u);
    EXPECT_EQ(values.avgBitrate, 4u);
}

namespace {

/// The 32-bit field at that offset of the bytes.
std::uint32_t u32At(const Bytes& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

TEST(TrackMediator, MakesEntriesAndHintHeadersAndCompletesTheTrackHeaderAsItIsWritten)
{
    MemoryStream stream;
    MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    auto& audio = static_cast<ISOTrackImpl&>(*movie->AddTrack(0));
    ISOSampleDescriptionParams aac;
    aac.type = 100;
    aac.sampleRate = 48000;
    audio.AddSampleDescription(&aac);
    ASSERT_EQ(audio.data().entries.size(), 1u);
    // The record again: a second entry, answered with its 1-based index.
    CISOTrackMediator& mediator = audio.mediator();
    ASSERT_TRUE(mediator.trackBox());
    EXPECT_EQ(mediator.Notify(*mediator.trackBox(), kEventSampleDescription), 2);
    ASSERT_EQ(audio.data().entries.size(), 2u);
    EXPECT_EQ(audio.data().entries[1].boxType, fourcc("mp4a"));
    EXPECT_EQ(mediator.Notify(audio.data().trackHeader, kEventSampleDescription), 0) << "only the track box asks";
    EXPECT_EQ(mediator.Notify(*mediator.trackBox(), kEventHintDescription), 0) << "not a hint record";

    auto& hint = static_cast<ISOTrackImpl&>(*movie->AddTrack(0));
    ISOSampleDescriptionParams rtp;
    rtp.type = 900;
    rtp.hintType = fourcc("rtp ");
    rtp.maximumPduSize = 1450;
    rtp.averagePduSize = 900;
    rtp.maximumBitrate = 64000;
    hint.AddSampleDescription(&rtp);
    EXPECT_EQ(hint.data().mediaHeaderType, 6);
    EXPECT_EQ(hint.data().hintMaxPdu, 1450);
    EXPECT_EQ(hint.data().hintAvgPdu, 900);
    EXPECT_EQ(hint.data().hintMaxBitrate, 64000u);
    EXPECT_EQ(hint.mediator().Notify(*hint.mediator().trackBox(), kEventHintDescription), 1);

    // Written alone, each track header takes its volume and dimensions from its media.
    auto& video = static_cast<ISOTrackImpl&>(*movie->AddTrack(0));
    ISOSampleDescriptionParams h263;
    h263.type = 220;
    h263.width = 176;
    h263.height = 144;
    video.AddSampleDescription(&h263);
    struct Case {
        ISOTrackImpl* track;
        std::uint32_t volume, width, height;
    };
    for (const Case& c : {Case{&audio, 0x0100, 0, 0}, Case{&video, 0, 176 << 16, 144 << 16}}) {
        c.track->data().volume = 0x1234;
        BoxWriter out;
        c.track->data().trackHeader.Write(out);
        const Bytes& tkhd = out.data();
        ASSERT_EQ(tkhd.size(), 92u);
        EXPECT_EQ(u32At(tkhd, 44) >> 16, c.volume);
        EXPECT_EQ(u32At(tkhd, 84), c.width);
        EXPECT_EQ(u32At(tkhd, 88), c.height);
    }
}

TEST(TrackMediator, LoadsThePagesOfLargeTablesAndGivesTheMovieDescriptorTheTrackIds)
{
    const Bytes bytes = isoFile("long.mp4");
    MemoryStream whole(bytes), paged(bytes);
    MoviePtr a = openMovie(whole, kISORead), b = openMovie(paged, kISOReadPaged);
    ASSERT_TRUE(a && b);
    TrackData& all = static_cast<ISOTrackImpl&>(*a->GetTrack(0)).data();
    auto& track = static_cast<ISOTrackImpl&>(*b->GetTrack(0));
    TrackData& pages = track.data();
    ASSERT_TRUE(pages.sizes.paged());
    ASSERT_EQ(all.sizes.values.size(), 5626u);
    EXPECT_EQ(pages.sizes.at(5000), all.sizes.values[5000]);
    // The mediator loads the page that the table asks for, and pages only the tables it took.
    pages.sizes.values.clear();
    EXPECT_EQ(track.mediator().Notify(pages.sampleSize, kEventNextPage), 1);
    EXPECT_EQ(pages.sizes.values, std::vector<std::uint32_t>(all.sizes.values.begin() + 4096, all.sizes.values.end()));
    EXPECT_EQ(track.mediator().Notify(pages.timeToSample, kEventNextPage), 0);
    EXPECT_EQ(pages.sizes.at(10), all.sizes.values[10]) << "and back to the first page";

    // Event 2: the movie's "iods" takes the IDs of every track.
    MemoryStream stream;
    MoviePtr written(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    written->AddTrack(0);
    written->AddTrack(7);
    CISOMovieMediator& movieMediator = static_cast<ISOMovieImpl&>(*written).mediator();
    CISOObjectDescriptorAtom& iods = movieMediator.movieBox()->addObjectDescriptor();
    EXPECT_EQ(movieMediator.Notify(*movieMediator.movieBox(), kEventIncludeTracks), 0);
    EXPECT_EQ(iods.GetTrackIDs(), (std::vector<std::uint32_t>{1, 7}));
}

TEST(BoxModel, MovieBoxWritesEveryObjectDescriptorItHolds)
{
    CISOMovieHeader header;
    BoxWriter mvhd;
    header.Write(mvhd);
    Bytes payload = mvhd.data();
    for (std::uint8_t audio : {0x29, 0x2A}) {
        CISOObjectDescriptorAtom iods;
        iods.SetProfileLevels({0xFF, 0xFF, audio, 0xFF, 0xFF});
        BoxWriter out;
        iods.Write(out);
        payload = payload + out.data();
    }
    const Bytes moov = box("moov", payload);
    MemoryStream stream(moov);
    SourceStream source(stream);
    BoxCursor in(source, 8, moov.size());
    CISOMovie movie;
    movie.Read(in);
    BoxWriter written;
    movie.Write(written);
    EXPECT_EQ(written.data(), moov) << "\"mvhd\" and both \"iods\", in their order";
}

TEST(BoxModel, UserDataWhoseChildrenOverrunItIsRefused)
{
    // "udta" with a "cprt", then an entry claiming 20 bytes of which 12 lie within the "udta".
    Bytes overrun = box("cprt", {0, 0, 0, 0, 0x15, 0xC7, 'N'}) + box("abcd", {1, 2, 3, 4});
    overrun[15 + 3] = 20;
    for (const bool fits : {true, false}) {
        const Bytes udta = box("udta", fits ? box("abcd", {1, 2, 3, 4}) + Bytes{0, 0, 0} : overrun);
        MemoryStream stream(udta);
        SourceStream source(stream);
        BoxCursor payload(source, 8, udta.size());
        CISOUserDataBox box;
        if (fits) {
            box.Read(payload);
            ASSERT_EQ(box.entries.size(), 1u);
            EXPECT_EQ(payload.remaining(), 0u) << "the 3 bytes after the entry are skipped";
            continue;
        }
        try {
            box.Read(payload);
            ADD_FAILURE() << "an overrunning child was read";
        } catch (const CISOException& e) {
            EXPECT_EQ(e.code, kISOBadBoxSize);
        }
    }
}

} // namespace
