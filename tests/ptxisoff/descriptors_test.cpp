// Descriptor and command objects of the object-descriptor framework, hint entries, the image
// extensions of QuickTime image descriptions and the children of AVC entries.

#include <gtest/gtest.h>

#include "od_commands.h"
#include "sample_entry.h"
#include "sample_entry_boxes.h"
#include "streams.h"
#include "track.h"

using namespace isotest;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes written(MP4DescriptorBase& descriptor)
{
    CISOBitBuffer out;
    descriptor.Write(out);
    return out.Bytes();
}

TEST(DescriptorObjects, SlConfigurationKeepsItsValuesAndWritesOnlyThePredefinedByte)
{
    constexpr SLConfigDescriptor::Parameters kCustom = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case {
        std::uint8_t predefined;
        SLConfigDescriptor::Parameters expected;
    } const cases[] = {
        {0, kCustom},
        {1, SLConfigDescriptor::kPredefinedParameters},
        {2, SLConfigDescriptor::kPredefinedParameters},
    };
    MP4ObjectDescriptorManager manager;
    for (const Case& c : cases) {
        auto es = manager.CreateESDescriptor(0x40, 5, 0, 0, 0);
        EXPECT_EQ(es->GetDescriptor()->slConfig.parameters, SLConfigDescriptor::kBuiltParameters);
        es->SetSLConfig(c.predefined, kCustom);
        EXPECT_EQ(es->GetDescriptor()->slConfig.parameters, c.expected) << int(c.predefined);
        const Bytes bytes = written(*es);
        ASSERT_EQ(bytes.size(), 23u);
        EXPECT_EQ(Bytes(bytes.end() - 3, bytes.end()), (Bytes{0x06, 0x01, c.predefined}));
    }
    auto es = manager.CreateESDescriptor(0x40, 5, 0, 0, 0);
    for (int predefined : {3, 255}) {
        try {
            es->SetSLConfig(std::uint8_t(predefined), kCustom);
            ADD_FAILURE() << predefined << " was accepted";
        } catch (const CISOException& e) {
            EXPECT_EQ(e.code, kISOUnsupported);
        }
    }
    EXPECT_EQ(es->GetDescriptor()->slConfig.predefined, 2);
}

TEST(DescriptorObjects, EsDescriptorGathersItsDecoderSpecificInformation)
{
    MP4ObjectDescriptorManager manager;
    auto es = manager.CreateESDescriptor(0x6B, 5, 0x123456, 192000, 128000);
    MP4ES_Descriptor* info = reinterpret_cast<MP4ES_Descriptor*>(1);
    EXPECT_EQ(es->GetDecoderSpecificInfo(info), 0);
    EXPECT_EQ(info, nullptr);
    const std::uint8_t first[] = {0x11, 0x90};
    const std::uint8_t second[] = {0x56, 0xE5};
    es->SetDecoderSpecificInfo(first, 2);
    es->SetDecoderSpecificInfo(second, 2);
    es->SetStreamType(0);
    EXPECT_EQ(es->GetStreamType(), 5) << "0 is not set";
    std::uint32_t average = 0, maximum = 0;
    EXPECT_EQ(es->GetBitrates(average, maximum), 1);
    EXPECT_EQ(average, 128000u);
    EXPECT_EQ(maximum, 192000u);
    EXPECT_EQ(es->GetBufferSizeDB(), 0x123456u);
    EXPECT_EQ(es->GetSize(), 23u + 6u);

    ASSERT_EQ(es->GetDecoderSpecificInfo(info), 1);
    EXPECT_EQ(written(*info), (Bytes{0x05, 0x04, 0x11, 0x90, 0x56, 0xE5}));
    CISOBitBuffer payload;
    EXPECT_EQ(info->CopyPayloadBits(payload), 32u);
    EXPECT_EQ(payload.Bytes(), (Bytes{0x11, 0x90, 0x56, 0xE5}));
    // The operations of an ES descriptor do nothing on its decoder specific information.
    info->SetBufferSizeDB(7);
    EXPECT_EQ(info->GetBufferSizeDB(), 0u);
    EXPECT_EQ(info->GetBitrates(average, maximum), 0);
    EXPECT_EQ(es->CopyPayloadBits(payload), 0u);

    // Written and read back through a second object.
    CISOBitBuffer bits;
    es->Write(bits);
    CISOBitBuffer in(bits.Bytes());
    auto back = manager.CreateESDescriptor(0, 0, 0, 0, 0);
    EXPECT_EQ(back->Read(in), 29u);
    EXPECT_EQ(back->GetObjectTypeIndication(), 0x6B);
    EXPECT_EQ(written(*back), bits.Bytes());
}

/// An object descriptor update holding object descriptors with one ES_ID_Ref each.
std::unique_ptr<MP4ObjectDescriptorCommandImpl> updateOf(std::initializer_list<std::uint16_t> references)
{
    MP4ObjectDescriptorManager manager;
    auto command = std::make_unique<MP4ObjectDescriptorCommandImpl>();
    command->Create(kCommandObjectDescriptorUpdate);
    for (std::uint16_t index : references)
        command->AddObjectDescriptor(manager.CreateObjectDescriptor(index)->release());
    return command;
}

TEST(DescriptorObjects, ObjectDescriptorUpdatesHoldUpTo255DescriptorsInOrder)
{
    auto command = updateOf({1, 2, 3});
    command->RemoveObjectDescriptor(0);
    ESIDLists lists;
    command->GetESIDLists(lists);
    EXPECT_EQ(lists, (ESIDLists{{2}, {3}}));
    command->RemoveObjectDescriptor(256);
    EXPECT_EQ(command->GetSize(), 2u + 2 * 8u);

    MP4ObjectDescriptorManager manager;
    auto full = updateOf({});
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(full->AddObjectDescriptor(manager.CreateObjectDescriptor(1)->release()), std::size_t(i));
    EXPECT_EQ(full->AddObjectDescriptor(manager.CreateObjectDescriptor(1)->release()), 255u);
    full->GetESIDLists(lists);
    EXPECT_EQ(lists.size(), 255u);

    // Slots that SetESDescriptor refuses: past the end, an empty slot, an initial object descriptor.
    auto es = manager.CreateESDescriptor(0x40, 5, 0, 0, 0);
    MP4ObjectDescriptor* od = command->GetObjectDescriptor(0);
    ASSERT_TRUE(od);
    EXPECT_FALSE(od->SetESDescriptor(256, *es));
    EXPECT_FALSE(od->SetESDescriptor(1, *es));
    EXPECT_EQ(command->GetObjectDescriptor(2), nullptr);
    CMp4ObjectDescriptor initial;
    initial.children.emplace_back(ES_ID_Ref(1));
    EXPECT_FALSE(MP4ObjectDescriptorImpl(initial).SetESDescriptor(0, *es));
    EXPECT_TRUE(od->SetESDescriptor(0, *es));
    command->GetESIDLists(lists);
    EXPECT_EQ(lists, (ESIDLists{{0}, {3}})) << "the ES descriptor's ES_ID in place of the index";

    // A command of another tag is skipped whole and not written.
    const Bytes unit = {0x03, 0x02, 0xAA, 0xBB, 0x01, 0x00};
    CISOBitBuffer in(unit);
    MP4ObjectDescriptorCommandImpl other;
    other.Create(0x03);
    EXPECT_EQ(other.Read(in), 4u);
    EXPECT_EQ(in.ReadBits(8), 0x01u);
    EXPECT_EQ(other.GetSize(), 0u);
}

TEST(DescriptorObjects, RewriteKeepsTheDescriptorsWhoseReferencesResolve)
{
    CMp4ES_Descriptor referenced;
    referenced.esId = 7;
    referenced.SetDecoderSpecificInfo(Bytes{0x11, 0x90});
    MP4ES_DescriptorImpl answer(referenced);
    const auto resolve = [&](std::uint16_t index) -> const MP4ES_Descriptor* { return index == 2 ? &answer : nullptr; };
    auto command = updateOf({1, 2});
    CISOBitBuffer unit;
    command->Write(unit);
    const Bytes rewritten = RewriteODAccessUnit(unit.Bytes(), resolve);
    CISOBitBuffer in(rewritten);
    MP4ObjectDescriptorCommandImpl back;
    back.Create(kCommandObjectDescriptorUpdate);
    EXPECT_EQ(back.Read(in), rewritten.size());
    ESIDLists lists;
    back.GetESIDLists(lists);
    EXPECT_EQ(lists, (ESIDLists{{7}})) << "the second descriptor, now in slot 0, holds the ES descriptor";
    EXPECT_EQ(rewritten.size(), 2u + 4u + referenced.totalSize());
}

TEST(SampleDescription, HintEntriesAreFoundByIndex)
{
    SampleEntry audio;
    SampleEntry hint;
    hint.entryClass = EntryClass::Hint;
    hint.trackType = 6;
    hint.boxType = ISOFourCC("rtp ");
    hint.data = {1, 2, 3};
    const std::vector<SampleEntry> entries = {audio, hint};
    EXPECT_FALSE(GetHintEntry(entries, 0));
    EXPECT_FALSE(GetHintEntry(entries, 2));
    const std::optional<HintEntry> found = GetHintEntry(entries, 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->type, ISOFourCC("rtp "));
    EXPECT_EQ(Bytes(found->data.begin(), found->data.end()), (Bytes{1, 2, 3}));
}

/// The box of that class read from its whole bytes (header included) into a fresh record.
template <class Box>
Bytes rewritten(const Bytes& box, SampleEntry& record)
{
    MemoryStream source(box);
    SourceStream cached(source);
    BoxCursor payload(cached, 8, box.size());
    Box read(record);
    read.Read(payload);
    BoxWriter out;
    read.Write(out);
    return out.data();
}

TEST(SampleDescription, QuickTimeImageExtensionBoxesReadAndWriteTheirFields)
{
    MemoryStream stream(isoFile("v210.mov"));
    MoviePtr movie = openMovie(stream);
    ASSERT_TRUE(movie);
    ISOTrackImpl& track = static_cast<ISOTrackImpl&>(*movie->GetTrack(0));
    const QTImageExtensions& image = track.data().entries.front().image;
    ASSERT_TRUE(image.fields);
    EXPECT_EQ(*image.fields, (std::array<std::uint8_t, 2>{1, 0}));
    ASSERT_TRUE(image.pixelAspect);
    EXPECT_EQ(*image.pixelAspect, (std::array<std::uint32_t, 2>{1, 1}));
    EXPECT_TRUE(image.cleanAperture);
    EXPECT_FALSE(image.gamma);
    EXPECT_FALSE(image.colorParameterType);
    // The image entry writes its visual fields only.
    EXPECT_EQ(makeSampleEntryBox(track.data().entries.front())->Size(), 86u);

    // Each box comes back with what it keeps; what it drops is written as zeros.
    const Bytes gama = {0, 0, 0, 12, 'g', 'a', 'm', 'a', 0x00, 0x02, 0x33, 0x33};
    SampleEntry gamma;
    EXPECT_EQ(rewritten<CQTVideoGamma>(gama, gamma), gama);
    EXPECT_FLOAT_EQ(*gamma.image.gamma, 2.2f);
    const Bytes fiel = {0, 0, 0, 10, 'f', 'i', 'e', 'l', 2, 14};
    SampleEntry fields;
    EXPECT_EQ(rewritten<CQTVideoFieldHandling>(fiel, fields), fiel);
    const Bytes pasp = {0, 0, 0, 16, 'p', 'a', 's', 'p', 0, 0, 0, 40, 0, 0, 0, 33};
    SampleEntry pixel;
    EXPECT_EQ(rewritten<CQTVideoPixel>(pasp, pixel), pasp);
    const Bytes colr = {0, 0, 0, 18, 'c', 'o', 'l', 'r', 'n', 'c', 'l', 'c', 0, 1, 0, 1, 0, 1};
    SampleEntry color;
    EXPECT_EQ(rewritten<CQTVideoColor>(colr, color),
              (Bytes{0, 0, 0, 18, 'c', 'o', 'l', 'r', 'n', 'c', 'l', 'c', 0, 0, 0, 0, 0, 0}));
    Bytes clap = {0, 0, 0, 40, 'c', 'l', 'a', 'p'};
    for (std::uint8_t i = 0; i < 32; ++i)
        clap.push_back(std::uint8_t(i + 1));
    SampleEntry aperture;
    Bytes clapWritten = rewritten<CQTVideoCleanAperture>(clap, aperture);
    EXPECT_EQ(clapWritten.size(), 40u);
    EXPECT_EQ(Bytes(clapWritten.begin() + 8, clapWritten.end()), Bytes(32, 0)) << "eight zero words";
    EXPECT_TRUE(aperture.image.cleanAperture);

    // A box made for reading starts with the defaults of its kind.
    SampleEntry defaults;
    BoxWriter out;
    CQTVideoGamma(defaults).Write(out);
    CQTVideoFieldHandling(defaults).Write(out);
    CQTVideoPixel(defaults).Write(out);
    EXPECT_EQ(out.data(), (Bytes{0,   0, 0, 12, 'g', 'a', 'm', 'a', 0,   1,   0,   0, 0, 0, 0, 10, 'f', 'i', 'e',
                                 'l', 1, 0, 0,  0,   0,   16,  'p', 'a', 's', 'p', 0, 0, 0, 1, 0,  0,   0,   1}));
}

/// An "avc1" entry: the visual fields of 176 x 144, then the children.
Bytes avcEntry(const Bytes& children)
{
    BoxWriter out;
    out.begin(ISOFourCC("avc1"));
    SampleEntry visual;
    visual.width = 176;
    visual.height = 144;
    writeVisualFields(out, visual);
    out.bytes(children);
    out.end();
    return out.data();
}

TEST(SampleDescription, AvcEntryKeepsItsBitRatesAndDropsExtensionDescriptorsWhenWritten)
{
    const Bytes avcC = {0, 0, 0, 15, 'a', 'v', 'c', 'C', 1, 0x42, 0xC0, 0x1E, 0xFF, 0xE0, 0};
    const Bytes btrt = {0, 0, 0, 20, 'b', 't', 'r', 't', 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9};
    const Bytes m4ds = {0, 0, 0, 11, 'm', '4', 'd', 's', 0x80, 1, 0};
    const Bytes other = {0, 0, 0, 8, 'a', 'b', 'c', 'd'};
    Bytes children = avcC;
    for (const Bytes* child : {&btrt, &m4ds, &other})
        children.insert(children.end(), child->begin(), child->end());
    const Bytes entry = avcEntry(children);
    MemoryStream source(entry);
    SourceStream cached(source);
    BoxCursor payload(cached, 8, entry.size());
    std::unique_ptr<CISOSampleEntry> read = makeSampleEntryBox(payload, ISOFourCC("avc1"));
    ASSERT_TRUE(read);
    read->Read(payload);
    std::vector<std::string> linked;
    for (std::size_t i = 0; i < read->GetChildCount(); ++i)
        linked.emplace_back(read->GetChild(i)->GetDescription().type, 4);
    EXPECT_EQ(linked, (std::vector<std::string>{"avcC", "btrt", "m4ds"}));

    // Written again: "avcC" and "btrt" as they were read, no "m4ds" and no unknown child.
    BoxWriter again;
    makeSampleEntryBox(read->entry)->Write(again);
    Bytes kept = avcC;
    kept.insert(kept.end(), btrt.begin(), btrt.end());
    EXPECT_EQ(again.data(), avcEntry(kept));

    // An entry made from a record writes bufferSizeDB 0 into "btrt"; the buffer size stays in
    // the hidden ES descriptor.
    ISOSampleDescriptionParams params;
    params.type = 210;
    params.width = 176;
    params.height = 144;
    params.bufferSizeDB = 5000;
    params.maximumBitrate = 64000;
    params.averageBitrate = 32000;
    params.decoderConfig = Bytes(avcC.begin() + 8, avcC.end());
    CISOSampleDescription stsd;
    const SampleEntry& made = stsd.entries[stsd.AddAVCEntry(params)];
    ASSERT_TRUE(made.esds);
    EXPECT_EQ(made.esds->decoderConfig.bufferSizeDB, 5000u);
    BoxWriter written;
    makeSampleEntryBox(made)->Write(written);
    kept = avcC;
    kept.insert(kept.end(), {0, 0, 0, 20, 'b', 't', 'r', 't', 0, 0, 0, 0, 0, 0, 0xFA, 0x00, 0, 0, 0x7D, 0x00});
    EXPECT_EQ(written.data(), avcEntry(kept));
}

} // namespace

namespace {

Bytes writtenDescriptor(CMp4BaseDescriptor& descriptor)
{
    CISOBitBuffer out;
    descriptor.Write(out);
    return out.Bytes();
}

} // namespace

TEST(DescriptorClasses, EachTagWritesAndReadsItsFields)
{
    IPI_DescrPointer ipi;
    ipi.ipiEsId = 0x1234;
    IPMP_DescriptorPointer ipmpPointer;
    ipmpPointer.ipmpDescriptorId = 9;
    IPMP_Descriptor ipmp;
    ipmp.ipmpDescriptorId = 1;
    ipmp.ipmpsType = 0x0102;
    ipmp.data = {'u', 'r', 'l'};
    QoS_Descriptor qos;
    qos.predefined = 3;
    RegistrationDescriptor registration;
    registration.formatIdentifier = 0x41424344;
    registration.additionalIdentification = {7, 8};
    ES_ID_Inc inc(0x01020304);
    ES_ID_Ref ref(5);
    LanguageDescriptor language;
    language.languageCode = 0x656E67;
    struct Case {
        CMp4BaseDescriptor* descriptor;
        Bytes bytes;
    };
    const Case cases[] = {
        {&ipi, {0x09, 2, 0x12, 0x34}},
        {&ipmpPointer, {0x0A, 1, 9}},
        {&ipmp, {0x0B, 6, 1, 1, 2, 'u', 'r', 'l'}},
        {&qos, {0x0C, 1, 3}},
        {&registration, {0x0D, 6, 0x41, 0x42, 0x43, 0x44, 7, 8}},
        {&inc, {0x0E, 4, 1, 2, 3, 4}},
        {&ref, {0x0F, 2, 0, 5}},
        {&language, {0x43, 3, 'e', 'n', 'g'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.descriptor->GetSize(), c.bytes.size());
        EXPECT_EQ(writtenDescriptor(*c.descriptor), c.bytes) << int(c.bytes[0]);
    }

    // Read back into fresh objects, with a byte more in the payload that is skipped.
    IPMP_Descriptor ipmpRead;
    CISOBitBuffer ipmpIn(Bytes{0x0B, 6, 1, 1, 2, 'u', 'r', 'l', 0xEE});
    ASSERT_TRUE(ipmpRead.Read(ipmpIn));
    EXPECT_EQ(ipmpRead.data, (Bytes{'u', 'r', 'l'}));
    ES_ID_Inc incRead;
    CISOBitBuffer incIn(Bytes{0x0E, 5, 1, 2, 3, 4, 0xFF, 0x0F, 2, 0, 6});
    ASSERT_TRUE(incRead.Read(incIn));
    EXPECT_EQ(incRead.trackId, 0x01020304u);
    EXPECT_EQ(incRead.GetBytesRead(), 7u);
    ES_ID_Ref refRead;
    ASSERT_TRUE(refRead.Read(incIn)) << "the next descriptor starts after the whole payload";
    EXPECT_EQ(refRead.refIndex, 6u);

    // A payload beyond the data and a size field that never ends are refused.
    RegistrationDescriptor beyond;
    CISOBitBuffer beyondIn(Bytes{0x0D, 0x7F, 1, 2, 3, 4});
    EXPECT_FALSE(beyond.Read(beyondIn));
    EXPECT_TRUE(beyond.additionalIdentification.empty());
    ExtensionDescriptor endless(0x80);
    CISOBitBuffer endlessIn(Bytes{0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
    EXPECT_EQ(endless.ReadTagAndSize(endlessIn), 0u);
}

TEST(DescriptorClasses, DecoderSpecificInfoKeepsItsBitsAndPadsTheLastByte)
{
    GenericDecoderSpecificInfo info;
    CISOBitBuffer in(Bytes{0x12, 0x34});
    in.ReadBits(5); // eleven bits remain
    info.AppendBits(in);
    EXPECT_EQ(writtenDescriptor(info), (Bytes{0x05, 2, 0x46, 0x80}));

    GenericDecoderSpecificInfo read;
    CISOBitBuffer bytes(Bytes{0x05, 2, 0x11, 0x90});
    ASSERT_TRUE(read.Read(bytes));
    EXPECT_EQ(read.GetBits().Bytes(), (Bytes{0x11, 0x90}));

    // The configuration classes of an ES descriptor size and write as the descriptor does.
    CMp4ES_Descriptor es;
    es.SetDecoderSpecificInfo(Bytes{0x11, 0x90});
    CMp4BaseDescriptor& base = es;
    const Bytes whole = writtenDescriptor(base);
    EXPECT_EQ(base.GetSize(), whole.size());
    CISOBitBuffer esIn(whole);
    CMp4ES_Descriptor back;
    ASSERT_TRUE(static_cast<CMp4BaseDescriptor&>(back).Read(esIn));
    EXPECT_EQ(back.decoderConfig.decoderSpecificInfo, (Bytes{0x11, 0x90}));
    InitialCMp4ObjectDescriptor iod;
    iod.esIdIncs = {ES_ID_Inc(1), ES_ID_Inc(2)};
    CMp4ObjectDescriptorBase& od = iod;
    EXPECT_EQ(writtenDescriptor(od).size(), od.GetSize());
    EXPECT_EQ(od.GetTag(), 0x10);
}

TEST(DescriptorClasses, BuildRecordsAndThePlainObjectDescriptorInterface)
{
    ESDescriptorParams params;
    params.esId = 0x0102;
    params.streamDependenceFlag = 1;
    params.dependsOnEsId = 7;
    params.streamPriority = 3;
    params.objectTypeIndication = 0x6B;
    params.streamType = 5;
    CMp4ES_Descriptor es(&params);
    CISOBitBuffer out;
    es.Write(out);
    const Bytes bytes = out.Bytes();
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 7), (Bytes{0x01, 0x02, 0x83, 0x00, 0x07}));
    const CMp4ES_Descriptor zeros(nullptr);
    EXPECT_EQ(zeros.decoderConfig.objectTypeIndication, 0);
    EXPECT_EQ(zeros.decoderConfig.streamType, 0);
    EXPECT_EQ(zeros.slConfig.predefined, 2);

    InitialCMp4ObjectDescriptor iod;
    iod.esIdIncs = {ES_ID_Inc(3)};
    CISOBitBuffer iodBytes;
    MP4DescriptorBaseImpl(iod).Write(iodBytes);
    InitialCMp4ObjectDescriptor back;
    MP4DescriptorBaseImpl view(back);
    CISOBitBuffer in(iodBytes.Bytes());
    EXPECT_EQ(view.Read(in), iodBytes.Bytes().size());
    ASSERT_EQ(back.esIdIncs.size(), 1u);
    EXPECT_EQ(back.esIdIncs[0].trackId, 3u);
    CISOBitBuffer broken(Bytes{0x10, 0x7F, 0});
    EXPECT_EQ(view.Read(broken), 0u);
    ASSERT_EQ(back.esIdIncs.size(), 1u) << "a failed read keeps the held descriptor";
    EXPECT_EQ(back.esIdIncs[0].trackId, 3u);
}
