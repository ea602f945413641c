// The bit buffer, descriptor encoding and the AVC configuration record, against the byte layouts
// of ISO/IEC 14496-1 and 14496-15.

#include <gtest/gtest.h>

#include "bit_buffer.h"
#include "descriptors.h"
#include "mediator.h"
#include "sample_entry.h"
#include "streams.h"
#include "track.h"
#include "track_boxes.h"

namespace {

TEST(BitBuffer, FieldsOfAnyWidthReadBackBigEndian)
{
    CISOBitBuffer bits;
    bits.WriteBits(0x1, 4);
    bits.WriteBits(0x23, 8);
    bits.WriteBits(0x456, 12);
    EXPECT_EQ(bits.ReadBits(24), 0x123456u);
    bits.WriteBits(0, 20);
    bits.WriteBits(0xABCDE, 20);
    bits.ReadBits(20);
    EXPECT_EQ(bits.ReadBits(20), 0xABCDEu);
    EXPECT_FALSE(bits.Overrun());
    EXPECT_EQ(bits.ReadBits(8), 0u) << "zero bits past the end";
    EXPECT_TRUE(bits.Overrun());
    bits.SkipBits(-8);
    EXPECT_EQ(bits.GetReadPosition(), 56u);
}

TEST(Descriptors, SizeFieldsUseSevenBitsPerByte)
{
    struct Case {
        std::uint32_t payload;
        std::vector<std::uint8_t> field;
    };
    for (const Case& c :
         {Case{127, {0x7F}}, Case{128, {0x81, 0x00}}, Case{16383, {0xFF, 0x7F}}, Case{16384, {0x81, 0x80, 0x00}}}) {
        CISOBitBuffer bits;
        writeDescriptorHeader(bits, 0x05, c.payload);
        std::vector<std::uint8_t> expected = {0x05};
        expected.insert(expected.end(), c.field.begin(), c.field.end());
        EXPECT_EQ(bits.Bytes(), expected) << c.payload;
    }
}

TEST(Descriptors, EsDescriptorWithoutConfigurationIs23Bytes)
{
    CMp4ES_Descriptor es;
    CISOBitBuffer bits;
    es.write(bits);
    EXPECT_EQ(bits.Bytes(),
              (std::vector<std::uint8_t>{0x03, 0x15, 0x00, 0x00, 0x00, 0x04, 0x0D, 0x40, 0x15, 0,    0,   0,
                                         0,    0,    0,    0,    0,    0,    0,    0,    0x06, 0x01, 0x02}));
    CISOBitBuffer in(bits.Bytes());
    CMp4ES_Descriptor back;
    ASSERT_TRUE(back.read(in));
    EXPECT_EQ(back.decoderConfig.objectTypeIndication, 0x40);
    EXPECT_FALSE(back.decoderConfig.decoderSpecificInfo);
    // A size field larger than what follows is refused.
    std::vector<std::uint8_t> cut = bits.Bytes();
    cut.resize(10);
    CISOBitBuffer shortIn(cut);
    EXPECT_FALSE(CMp4ES_Descriptor{}.read(shortIn));
}

TEST(AvcConfiguration, RecordRoundTripsAndSetsThatOverrunAreDropped)
{
    const std::vector<std::uint8_t> record = {1, 0x4D, 0x40, 0x1E, 0xFF, 0xE1, 0, 10, 1,   2,   3,   4,  5,
                                              6, 7,    8,    9,    10,   1,    0, 4,  0xA, 0xB, 0xC, 0xD};
    AVCConfig config;
    config.ParseConfigurationRecord(record);
    ASSERT_EQ(config.sequenceParameterSets.size(), 1u);
    ASSERT_EQ(config.pictureParameterSets.size(), 1u);
    BoxWriter out;
    config.write(out);
    ASSERT_EQ(out.size(), 33u);
    EXPECT_EQ(std::vector<std::uint8_t>(out.data().begin() + 8, out.data().end()), record);

    std::vector<std::uint8_t> overrun = record;
    overrun[7] = 40; // the set claims more bytes than the record holds
    config.ParseConfigurationRecord(overrun);
    EXPECT_TRUE(config.sequenceParameterSets.empty());
}

} // namespace

namespace {

TEST(BitBuffer, RingsWrapGrowableBuffersGrowAndRefillsJoin)
{
    CISOBitBuffer ring(8);
    for (std::uint32_t v = 1; v <= 12; ++v)
        ring.WriteBits(v, 8);
    EXPECT_EQ(ring.Bytes(), (std::vector<std::uint8_t>{9, 10, 11, 12})) << "the first four bytes are overwritten";
    const std::uint8_t nine[9] = {};
    EXPECT_EQ(ring.LoadBytes(nine, 9), -1);

    CISOBitBuffer grown;
    for (int i = 0; i < 100000; ++i)
        grown.WriteBits(std::uint32_t(i), 8);
    EXPECT_EQ(grown.GetBitsAvailable(), 800000u);
    EXPECT_EQ(grown.Bytes().size(), 100000u);
    EXPECT_EQ(grown.Bytes()[99999], std::uint8_t(99999));

    // Reading past what is held asks the mediator once for more.
    struct OneByteMediator final : CMediator {
        std::int32_t Notify(CISOBox&, MediatorEvent) override { return 0; }
        std::int32_t Notify(CISOBitBuffer& buffer, MediatorEvent event) override
        {
            ++asked;
            if (event != kEventRefill)
                return 0;
            buffer.WriteBits(0xCD, 8);
            return 1;
        }
        void RegisterNode(CISOBox&) override {}
        int asked = 0;
    } mediator;
    CISOBitBuffer refilled(8);
    refilled.WriteBits(0xAB, 8);
    refilled.SetMediator(&mediator);
    EXPECT_EQ(refilled.ReadBits(16), 0xABCDu);
    EXPECT_FALSE(refilled.Overrun());
    EXPECT_EQ(mediator.asked, 1);
}

} // namespace

namespace {

using Bytes = std::vector<std::uint8_t>;

/// An ES descriptor (ES_ID 1, an empty decoder configuration, SL predefined 2) followed by the bytes.
Bytes esDescriptorWith(const Bytes& optional)
{
    Bytes payload = {0x00, 0x01, 0x00, 0x04, 0x0D, 0x40, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x06, 0x01, 0x02};
    payload.insert(payload.end(), optional.begin(), optional.end());
    CISOBitBuffer out;
    writeDescriptorHeader(out, kTagESDescriptor, std::uint32_t(payload.size()));
    out.WriteBytes(payload);
    return out.Bytes();
}

TEST(Descriptors, OptionalDescriptorsAreReadIntoTheirSlotsAndWrittenFromTheirFields)
{
    const Bytes ipi5 = {0x09, 2, 0, 5}, ipi6 = {0x09, 2, 0, 6}, ipi7 = {0x09, 2, 0, 7};
    const Bytes qosWithQualifiers = {0x0C, 4, 0x00, 0x41, 0x01, 0x10};
    const Bytes registration = {0x0D, 5, 'A', 'B', 'C', 'D', 9};
    const Bytes deu = {0x43, 3, 'd', 'e', 'u'};
    const Bytes identification = {0x07, 2, 0xAB, 0xCD};
    const Bytes ipmpPointer = {0x0A, 1, 3};
    const Bytes unknown = {0x7E, 1, 0xFF};
    const Bytes eng = {0x43, 3, 'e', 'n', 'g'};
    Bytes optional;
    for (const Bytes* d :
         {&ipi5, &ipi6, &ipi7, &qosWithQualifiers, &registration, &deu, &identification, &ipmpPointer, &unknown, &eng})
        optional.insert(optional.end(), d->begin(), d->end());
    CISOBitBuffer in(esDescriptorWith(optional));
    CMp4ES_Descriptor es;
    ASSERT_TRUE(es.read(in));
    // The third IPI pointer finds both slots taken; the unknown tag ends the descriptor.
    ASSERT_EQ(es.ipiPointers.size(), 2u);
    EXPECT_EQ(es.ipiPointers[0].ipiEsId, 5);
    EXPECT_EQ(es.ipiPointers[1].ipiEsId, 6);
    ASSERT_EQ(es.qosDescriptors.size(), 1u);
    EXPECT_EQ(es.qosDescriptors[0].predefined, 0);
    ASSERT_EQ(es.registrations.size(), 1u);
    EXPECT_EQ(es.registrations[0].formatIdentifier, 0x41424344u);
    EXPECT_EQ(es.registrations[0].additionalIdentification, (Bytes{9}));
    ASSERT_EQ(es.languages.size(), 1u) << "the language after the unknown tag is not read";
    EXPECT_EQ(es.languages[0].languageCode, 0x646575u);
    ASSERT_EQ(es.identificationDataSets.size(), 1u);
    ASSERT_EQ(es.ipmpPointers.size(), 1u);
    EXPECT_EQ(es.ipmpPointers[0].ipmpDescriptorId, 3);

    // Written in the order of the lists, the QoS descriptor without its qualifiers.
    Bytes expected;
    for (const Bytes& d : {ipi5, ipi6, identification, ipmpPointer, deu, Bytes{0x0C, 1, 0x00}, registration})
        expected.insert(expected.end(), d.begin(), d.end());
    CISOBitBuffer out;
    es.Write(out);
    EXPECT_EQ(out.Bytes(), esDescriptorWith(expected));
    EXPECT_EQ(es.GetSize(), out.Bytes().size());

    // A list of 256 slots keeps 256: the 257th language is skipped by its size, and what follows it
    // is still read.
    Bytes languages;
    for (int i = 0; i < 257; ++i)
        languages.insert(languages.end(), eng.begin(), eng.end());
    languages.insert(languages.end(), ipi7.begin(), ipi7.end());
    CISOBitBuffer many(esDescriptorWith(languages));
    CMp4ES_Descriptor full;
    ASSERT_TRUE(full.read(many));
    EXPECT_EQ(full.languages.size(), CMp4ES_Descriptor::kListSlots);
    ASSERT_EQ(full.ipiPointers.size(), 1u);
    EXPECT_EQ(full.ipiPointers[0].ipiEsId, 7);
}

} // namespace

TEST(QuickTimeSound, ChannelLayoutTagComesFromTheLayoutBoxOrTheChannelCount)
{
    struct Case {
        std::optional<std::uint32_t> layoutTag; // none: the entry has no "chan"
        std::vector<std::uint32_t> labels;
        std::uint16_t channels;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0x00650002, {3, 1, 2, 5, 6, 4}, 6, 0x00650002}, // a tag of its own wins
        {0, {3, 1, 2, 5, 6, 4}, 2, 0x007C0006},
        {0, {1, 2, 3, 4, 5, 6}, 2, 0x00790006},
        {0, {1, 2, 5, 6, 3, 4}, 2, 0x007A0006},
        {0, {1, 3, 2, 5, 6, 4}, 2, 0x007B0006},
        {0, {1, 2, 3, 4, 6, 5}, 6, 0},
        {0, {7}, 2, 0x00640001},
        {0, {1, 2}, 1, 0x00650002},
        {0, {}, 2, 0},
        {std::nullopt, {}, 1, 0x00640001},
        {std::nullopt, {}, 2, 0x00650002},
        {std::nullopt, {}, 6, 0x00790006},
        {std::nullopt, {}, 8, 0},
    };
    for (const Case& c : cases) {
        SampleEntry entry;
        entry.channelLayoutTag = c.layoutTag;
        entry.channelLabels = c.labels;
        entry.channelCount = c.channels;
        EXPECT_EQ(entry.GetChannelLayoutTag(), c.expected)
            << "tag " << c.layoutTag.value_or(~0u) << ", " << c.labels.size() << " labels, " << c.channels
            << " channels";
    }
}

TEST(QuickTimeSound, SettingTheLayoutTagMakesTheLayoutBoxOnlyWhenMissing)
{
    SampleEntry entry;
    entry.channelCount = 1;
    entry.channelBitmap = 0;
    entry.SetChannelLayoutTag(0x00790006);
    EXPECT_EQ(entry.channelBitmap, 3u) << "a new layout box has bitmap 3";
    EXPECT_EQ(entry.GetChannelLayoutTag(), 0x00790006u);
    entry.channelBitmap = 7;
    entry.SetChannelLayoutTag(0x00640001);
    EXPECT_EQ(entry.channelBitmap, 7u) << "an existing layout box keeps its bitmap";
    EXPECT_EQ(entry.GetChannelLayoutTag(), 0x00640001u);
}

TEST(SampleTables, SampleAtATimeInMillisecondsFollowsTheDecodingRuns)
{
    // Runs (3, 1024) and (2, 512) at 48 kHz: samples start at 0, 21.3, 42.7, 64 and 74.7 ms and
    // end at 85.3 ms.
    CISOTimeToSample stts;
    stts.runs = {{3, 1024}, {2, 512}};
    const std::pair<float, std::uint32_t> cases[] = {{-5.0f, 0}, {0.0f, 0},  {10.0f, 0}, {21.4f, 1}, {50.0f, 2},
                                                     {64.0f, 3}, {75.0f, 4}, {85.4f, 5}, {200.0f, 5}};
    for (const auto& [milliseconds, sample] : cases)
        EXPECT_EQ(stts.sampleAtMilliseconds(milliseconds, 48000), sample) << milliseconds << " ms";
    // 44.1 kHz is 44.1 ticks per millisecond, not 44: 441 ticks last 10 ms.
    stts.runs = {{4, 441}};
    EXPECT_EQ(stts.sampleAtMilliseconds(25.0f, 44100), 2u);
    EXPECT_EQ(stts.sampleAtMilliseconds(25.0f, 0), 0u);
}

TEST(SampleTables, LongCompositionTablesAreKeptInPagesWhenPaged)
{
    // 5,000 samples whose composition offsets change at every sample: 5,000 runs.
    isotest::MemoryStream stream;
    isotest::MoviePtr movie(ISOMovie_Create(&stream, kISOWriteSpooled, nullptr));
    ISOTrack* track = movie->AddTrack(0);
    ISOSampleDescriptionParams params;
    params.type = 200;
    params.decoderConfig = {0, 0, 1, 0xB0};
    track->AddSampleDescription(&params);
    track->SetTimeScale(25);
    const auto offsetOf = [](std::uint32_t n) { return 1 + n % 3 + n / 1000; };
    constexpr std::uint32_t kSamples = 5000;
    const std::uint8_t byte = 0;
    for (std::uint32_t n = 0; n < kSamples; ++n)
        track->GetWriter()->WriteSample(&byte, 1, 1, offsetOf(n), n == 0, nullptr);
    ASSERT_EQ(movie->Finish(), 0);
    movie.reset();
    for (int mode : {kISORead, kISOReadPaged}) {
        isotest::MemoryStream in(stream.bytes());
        isotest::MoviePtr read(ISOMovie_Create(&in, mode, nullptr));
        ASSERT_TRUE(read);
        auto& t = static_cast<ISOTrackImpl&>(*read->GetTrack(0));
        const CISOCompositionTimeToSample& ctts = t.data().compositionOffsets;
        EXPECT_EQ(ctts.paged(), mode == kISOReadPaged);
        ISOTrackReader* reader = t.GetReader();
        for (std::uint32_t k = 0; k < 2 * kSamples; ++k) {
            const std::uint32_t n = k < kSamples ? k : 2 * kSamples - 1 - k;
            std::uint32_t duration = 0, offset = 0, size = 0;
            std::uint8_t sync = 0;
            reader->ReadSample(n, duration, offset, size, sync, nullptr, 0, nullptr);
            ASSERT_EQ(offset, offsetOf(n)) << "mode " << mode << ", sample " << n;
        }
        EXPECT_EQ(ctts.runsHeld(), mode == kISORead ? kSamples : 4096u) << "the first page, loaded again";
    }
}
