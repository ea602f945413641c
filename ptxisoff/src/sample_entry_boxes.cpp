#include "sample_entry_boxes.h"

#include "descriptor_interfaces.h"

namespace {

/// Encodes a box into bytes and gives back its payload (the bytes after its 8-byte header).
template <class Write>
std::vector<std::uint8_t> payloadOf(Write write)
{
    BoxWriter out;
    write(out);
    std::vector<std::uint8_t>& bytes = out.data();
    bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min<std::size_t>(8, bytes.size())));
    return std::move(bytes);
}

} // namespace

CISOSampleEntry::CISOSampleEntry(SampleEntry record) : CISOBox(record.boxType), entry(std::move(record)) {}

void CISOSampleEntry::readFields(BoxCursor& in)
{
    if (isAudio(entry.entryClass)) {
        readAudioFields(in, entry);
    } else if (isVisual(entry.entryClass)) {
        readVisualFields(in, entry);
    } else {
        in.skip(6);
        entry.dataReferenceIndex = in.u16();
    }
    if (entry.entryClass == EntryClass::Hint)
        entry.data = in.bytes(in.remaining());
}

void CISOSampleEntry::writeFields(BoxWriter& out) const
{
    if (isAudio(entry.entryClass))
        writeAudioFields(out, entry);
    else if (isVisual(entry.entryClass))
        writeVisualFields(out, entry);
    else
        writeEntryBase(out, entry);
    if (entry.entryClass == EntryClass::Hint)
        out.bytes(entry.data);
}

void CISOSampleEntry::Read(BoxCursor& payload)
{
    read_ = true;
    readFields(payload);
    ReadChildBoxes(payload);
}

std::uint64_t CISOSampleEntry::PayloadSize()
{
    if (!read_) {
        children_.clear();
        if (entry.sinf)
            adoptProtection();
        Compose();
    }
    BoxWriter fields;
    writeFields(fields);
    std::uint64_t size = fields.size();
    for (const auto& child : children_)
        size += child->Size();
    return size;
}

void CISOSampleEntry::WritePayload(BoxWriter& out)
{
    writeFields(out);
    for (const auto& child : children_)
        child->WriteSized(out);
}

CISOESDAtom::CISOESDAtom(SampleEntry& entry, bool inWave) : CISOEntryPart(entry, fourcc("esds"), 0, 0), inWave_(inWave)
{
}

std::unique_ptr<MP4ES_DescriptorImpl> CISOESDAtom::GetESDescriptor()
{
    return slot() ? std::make_unique<MP4ES_DescriptorImpl>(*slot()) : nullptr;
}

void CISOESDAtom::ReadFields(BoxCursor& in)
{
    if (slot())
        return; // a later "esds" of the same entry is skipped
    const std::vector<std::uint8_t> bytes = in.bytes(in.remaining());
    CISOBitBuffer bits(bytes);
    CMp4ES_Descriptor es;
    if (es.read(bits))
        slot() = std::move(es);
}

std::uint64_t CISOESDAtom::FieldsSize()
{
    CISOBitBuffer bits;
    if (slot())
        slot()->write(bits);
    encoded_ = bits.Bytes();
    return encoded_.size();
}

void CISOESDAtom::WriteFields(BoxWriter& out)
{
    out.bytes(encoded_);
}

void CQTAudioWaveHeaderChunk::Read(BoxCursor& payload)
{
    // A child of size 0 ends the list.
    BoxHeader child;
    while (CheckRemaining(payload) && ReadHeader(payload, child, true) != kBoxTypeInvalid) {
        if (child.type == fourcc("esds") && !e.waveEsds) {
            CISOESDAtom& esds = *esds_.emplace_back(std::make_unique<CISOESDAtom>(e, true));
            AddChild(&esds, child.type, child.payload, child.payloadSize());
            BoxCursor inner(payload.source(), child.payload, child.end);
            esds.Read(inner);
        }
        payload.seek(child.end);
    }
}

void CISOAVCConfigBox::Read(BoxCursor& payload)
{
    e.avcCRaw = payload.bytes(payload.remaining());
    e.avcC.emplace();
    e.avcC->ParseConfigurationRecord(e.avcCRaw);
}

std::uint64_t CISOAVCConfigBox::PayloadSize()
{
    encoded_ = payloadOf([&](BoxWriter& out) { e.avcC->write(out); });
    return encoded_.size();
}

void CISOAVCConfigBox::WritePayload(BoxWriter& out)
{
    out.bytes(encoded_);
}

void CMPEG4BitrateBox::Read(BoxCursor& in)
{
    e.btrtBufferSizeDB = in.u32();
    e.btrtMaxBitrate = in.u32();
    e.btrtAvgBitrate = in.u32();
}

void CMPEG4BitrateBox::WritePayload(BoxWriter& out)
{
    out.u32(e.btrtBufferSizeDB);
    out.u32(e.btrtMaxBitrate);
    out.u32(e.btrtAvgBitrate);
}

void CQTAudioChannelLayout::WritePayload(BoxWriter& out)
{
    out.u32(0); // version and flags
    out.u32(*e.channelLayoutTag);
    out.u32(e.channelBitmap);
    out.u32(0);
}

void C3GPAMRSpecificBox::Read(BoxCursor& in)
{
    e.vendor = in.u32();
    e.decoderVersion = in.u8();
    e.modeSet = in.u16();
    e.modeChangePeriod = in.u8();
    e.framesPerSample = in.u8();
}

void C3GPAMRSpecificBox::WritePayload(BoxWriter& out)
{
    out.u32(e.vendor);
    out.u8(e.decoderVersion);
    out.u16(e.modeSet);
    out.u8(e.modeChangePeriod);
    out.u8(e.framesPerSample);
}

void C3GPAMRWPSpecificBox::Read(BoxCursor& in)
{
    e.vendor = in.u32();
    e.decoderVersion = in.u8();
}

void C3GPAMRWPSpecificBox::WritePayload(BoxWriter& out)
{
    out.u32(e.vendor);
    out.u8(e.decoderVersion);
}

void C3GPBitrateBox::Read(BoxCursor& in)
{
    const std::uint32_t average = in.u32();
    e.bitr = std::array<std::uint32_t, 2>{average, in.u32()};
}

void C3GPBitrateBox::WritePayload(BoxWriter& out)
{
    out.u32((*e.bitr)[0]);
    out.u32((*e.bitr)[1]);
}

void C3GPH263SpecificBox::Read(BoxCursor& in)
{
    e.vendor = in.u32();
    e.decoderVersion = in.u8();
    e.h263Level = in.u8();
    e.h263Profile = in.u8();
    BoxHeader child;
    while (CheckRemaining(in) && ReadHeader(in, child) != kBoxTypeInvalid) {
        if (child.type == fourcc("bitr")) {
            C3GPBitrateBox& bitr = *bitr_.emplace_back(std::make_unique<C3GPBitrateBox>(e));
            AddChild(&bitr, child.type, child.payload, child.payloadSize());
            BoxCursor inner(in.source(), child.payload, child.end);
            bitr.Read(inner);
        }
        in.seek(child.end);
    }
}

std::uint64_t C3GPH263SpecificBox::PayloadSize()
{
    bitr_.clear();
    if (e.bitr)
        bitr_.push_back(std::make_unique<C3GPBitrateBox>(e));
    return 7 + (bitr_.empty() ? 0 : bitr_.front()->Size());
}

void C3GPH263SpecificBox::WritePayload(BoxWriter& out)
{
    out.u32(e.vendor);
    out.u8(e.decoderVersion);
    out.u8(e.h263Level);
    out.u8(e.h263Profile);
    if (!bitr_.empty())
        bitr_.front()->WriteSized(out);
}

void CISOHrefBaseUrlBox::Read(BoxCursor& payload)
{
    e.data = payload.bytes(payload.remaining());
    e.hasBaseUrl = true;
}

CQTVideoGamma::CQTVideoGamma(SampleEntry& entry) : CISOEntryPart(entry, fourcc("gama"))
{
    if (!e.image.gamma)
        e.image.gamma = 1.0f;
}

void CQTVideoGamma::Read(BoxCursor& in)
{
    const std::uint32_t integer = in.u16();
    const std::uint32_t fraction = in.u16();
    e.image.gamma = float(integer) + float(fraction) / 65535.0f;
}

void CQTVideoGamma::WritePayload(BoxWriter& out)
{
    const float gamma = *e.image.gamma;
    const auto integer = std::uint32_t(gamma);
    out.u32(integer * 65536 + std::uint32_t((gamma - float(integer)) * 65535.0f));
}

CQTVideoFieldHandling::CQTVideoFieldHandling(SampleEntry& entry) : CISOEntryPart(entry, fourcc("fiel"))
{
    if (!e.image.fields)
        e.image.fields = std::array<std::uint8_t, 2>{1, 0};
}

void CQTVideoFieldHandling::Read(BoxCursor& in)
{
    const std::uint8_t count = in.u8();
    e.image.fields = std::array<std::uint8_t, 2>{count, in.u8()};
}

void CQTVideoFieldHandling::WritePayload(BoxWriter& out)
{
    out.u8((*e.image.fields)[0]);
    out.u8((*e.image.fields)[1]);
}

CQTVideoCleanAperture::CQTVideoCleanAperture(SampleEntry& entry) : CISOEntryPart(entry, fourcc("clap"))
{
    e.image.cleanAperture = true;
}

void CQTVideoCleanAperture::Read(BoxCursor& in)
{
    in.skip(4 * kValues);
}

CQTVideoColor::CQTVideoColor(SampleEntry& entry) : CISOEntryPart(entry, fourcc("colr"))
{
    if (!e.image.colorParameterType)
        e.image.colorParameterType = 0;
}

void CQTVideoColor::Read(BoxCursor& in)
{
    e.image.colorParameterType = in.u32();
    in.skip(6); // primaries, transfer function and matrix indexes
}

void CQTVideoColor::WritePayload(BoxWriter& out)
{
    out.u32(*e.image.colorParameterType);
    out.zeros(6);
}

CQTVideoPixel::CQTVideoPixel(SampleEntry& entry) : CISOEntryPart(entry, fourcc("pasp"))
{
    if (!e.image.pixelAspect)
        e.image.pixelAspect = std::array<std::uint32_t, 2>{1, 1};
}

void CQTVideoPixel::Read(BoxCursor& in)
{
    const std::uint32_t horizontal = in.u32();
    e.image.pixelAspect = std::array<std::uint32_t, 2>{horizontal, in.u32()};
}

void CQTVideoPixel::WritePayload(BoxWriter& out)
{
    out.u32((*e.image.pixelAspect)[0]);
    out.u32((*e.image.pixelAspect)[1]);
}

void CISOMP4AudioSampleEntry::ReadChildBoxes(BoxCursor& payload)
{
    using Kind = ChildKind<CISOMP4AudioSampleEntry>;
    static constexpr Kind kChildren[] = {
        {fourcc("esds"), [](CISOMP4AudioSampleEntry& b) -> CISOBox& { return b.adopt<CISOESDAtom>(); }, false},
        {fourcc("sinf"), [](CISOMP4AudioSampleEntry& b) -> CISOBox& { return b.adoptProtection(); }, false},
        {fourcc("wave"), [](CISOMP4AudioSampleEntry& b) -> CISOBox& { return b.adopt<CQTAudioWaveHeaderChunk>(); },
         false},
    };
    ReadChildren<CISOMP4AudioSampleEntry>(payload, kChildren);
}

void CISOMP4AudioSampleEntry::Compose()
{
    if (entry.esds)
        adopt<CISOESDAtom>();
}

void C3GPAMRSampleEntry::ReadChildBoxes(BoxCursor& payload)
{
    using Kind = ChildKind<C3GPAMRSampleEntry>;
    static constexpr Kind kChildren[] = {
        {fourcc("damr"), [](C3GPAMRSampleEntry& b) -> CISOBox& { return b.adopt<C3GPAMRSpecificBox>(); }, false},
        {fourcc("sinf"), [](C3GPAMRSampleEntry& b) -> CISOBox& { return b.adoptProtection(); }, false},
    };
    ReadChildren<C3GPAMRSampleEntry>(payload, kChildren);
}

void C3GPAMRSampleEntry::Compose()
{
    adopt<C3GPAMRSpecificBox>();
}

void C3GPAMRWPSampleEntry::ReadChildBoxes(BoxCursor& payload)
{
    using Kind = ChildKind<C3GPAMRWPSampleEntry>;
    static constexpr Kind kChildren[] = {
        {fourcc("dawp"), [](C3GPAMRWPSampleEntry& b) -> CISOBox& { return b.adopt<C3GPAMRWPSpecificBox>(); }, false},
        {fourcc("sinf"), [](C3GPAMRWPSampleEntry& b) -> CISOBox& { return b.adoptProtection(); }, false},
    };
    ReadChildren<C3GPAMRWPSampleEntry>(payload, kChildren);
}

void C3GPAMRWPSampleEntry::Compose()
{
    adopt<C3GPAMRWPSpecificBox>();
}

void CQTAudioSampleEntry::ReadChildBoxes(BoxCursor& payload)
{
    static constexpr ChildKind<CQTAudioSampleEntry> kChildren[] = {
        {fourcc("chan"), [](CQTAudioSampleEntry& b) -> CISOBox& { return b.adopt<CQTAudioChannelLayout>(); }, false},
    };
    ReadChildren<CQTAudioSampleEntry>(payload, kChildren);
}

void CQTAudioSampleEntry::Compose()
{
    if (entry.channelLayoutTag)
        adopt<CQTAudioChannelLayout>();
}

void CISOMP4VisualSampleEntry::ReadChildBoxes(BoxCursor& payload)
{
    using Kind = ChildKind<CISOMP4VisualSampleEntry>;
    static constexpr Kind kChildren[] = {
        {fourcc("esds"), [](CISOMP4VisualSampleEntry& b) -> CISOBox& { return b.adopt<CISOESDAtom>(); }, false},
        {fourcc("sinf"), [](CISOMP4VisualSampleEntry& b) -> CISOBox& { return b.adoptProtection(); }, false},
    };
    ReadChildren<CISOMP4VisualSampleEntry>(payload, kChildren);
}

void CISOMP4VisualSampleEntry::Compose()
{
    if (entry.esds)
        adopt<CISOESDAtom>();
}

void CISOAVCSampleEntry::ReadChildBoxes(BoxCursor& payload)
{
    using Kind = ChildKind<CISOAVCSampleEntry>;
    static constexpr Kind kChildren[] = {
        {fourcc("sinf"), [](CISOAVCSampleEntry& b) -> CISOBox& { return b.adoptProtection(); }, false},
        {fourcc("avcC"), [](CISOAVCSampleEntry& b) -> CISOBox& { return b.adopt<CISOAVCConfigBox>(); }, false},
        {fourcc("btrt"), [](CISOAVCSampleEntry& b) -> CISOBox& { return b.adopt<CMPEG4BitrateBox>(); }, false},
        {fourcc("m4ds"), [](CISOAVCSampleEntry& b) -> CISOBox& { return b.adopt<CMPEG4ExtensionDescriptorsBox>(); },
         false},
    };
    ReadChildren<CISOAVCSampleEntry>(payload, kChildren);
    // The hidden ES descriptor of an AVC entry carries the "avcC" payload.
    CMp4ES_Descriptor& es = entry.esds.emplace();
    es.decoderConfig.objectTypeIndication = 0x21;
    es.decoderConfig.streamType = 4;
    es.decoderConfig.bufferSizeDB = entry.btrtBufferSizeDB & 0xFFFFFF;
    es.decoderConfig.maxBitrate = entry.btrtMaxBitrate;
    es.decoderConfig.avgBitrate = entry.btrtAvgBitrate;
    if (!entry.avcCRaw.empty())
        es.decoderConfig.decoderSpecificInfo = entry.avcCRaw;
}

void CISOAVCSampleEntry::Compose()
{
    if (entry.avcC)
        adopt<CISOAVCConfigBox>();
    adopt<CMPEG4BitrateBox>();
}

void C3GPH263SampleEntry::ReadChildBoxes(BoxCursor& payload)
{
    using Kind = ChildKind<C3GPH263SampleEntry>;
    static constexpr Kind kChildren[] = {
        {fourcc("d263"), [](C3GPH263SampleEntry& b) -> CISOBox& { return b.adopt<C3GPH263SpecificBox>(); }, false},
        {fourcc("sinf"), [](C3GPH263SampleEntry& b) -> CISOBox& { return b.adoptProtection(); }, false},
    };
    ReadChildren<C3GPH263SampleEntry>(payload, kChildren);
}

void C3GPH263SampleEntry::Compose()
{
    adopt<C3GPH263SpecificBox>();
}

void CQTVideoSampleEntry::ReadChildBoxes(BoxCursor& payload)
{
    using Kind = ChildKind<CQTVideoSampleEntry>;
    static constexpr Kind kChildren[] = {
        {fourcc("gama"), [](CQTVideoSampleEntry& b) -> CISOBox& { return b.adoptOnce<CQTVideoGamma>(); }, false},
        {fourcc("fiel"), [](CQTVideoSampleEntry& b) -> CISOBox& { return b.adoptOnce<CQTVideoFieldHandling>(); },
         false},
        {fourcc("clap"), [](CQTVideoSampleEntry& b) -> CISOBox& { return b.adoptOnce<CQTVideoCleanAperture>(); },
         false},
        {fourcc("colr"), [](CQTVideoSampleEntry& b) -> CISOBox& { return b.adoptOnce<CQTVideoColor>(); }, false},
        {fourcc("pasp"), [](CQTVideoSampleEntry& b) -> CISOBox& { return b.adoptOnce<CQTVideoPixel>(); }, false},
    };
    ReadChildren<CQTVideoSampleEntry>(payload, kChildren);
}

void CISOMpegSampleEntry::ReadChildBoxes(BoxCursor& payload)
{
    using Kind = ChildKind<CISOMpegSampleEntry>;
    static constexpr Kind kChildren[] = {
        {fourcc("esds"), [](CISOMpegSampleEntry& b) -> CISOBox& { return b.adopt<CISOESDAtom>(); }, false},
        {fourcc("sinf"), [](CISOMpegSampleEntry& b) -> CISOBox& { return b.adoptProtection(); }, false},
    };
    ReadChildren<CISOMpegSampleEntry>(payload, kChildren);
}

void CISOMpegSampleEntry::Compose()
{
    if (entry.esds)
        adopt<CISOESDAtom>();
}

void CISOHrefSampleEntry::ReadChildBoxes(BoxCursor& payload)
{
    using Kind = ChildKind<CISOHrefSampleEntry>;
    static constexpr Kind kChildren[] = {
        {fourcc("burl"), [](CISOHrefSampleEntry& b) -> CISOBox& { return b.adopt<CISOHrefBaseUrlBox>(); }, false},
        {fourcc("sinf"), [](CISOHrefSampleEntry& b) -> CISOBox& { return b.adoptProtection(); }, false},
    };
    ReadChildren<CISOHrefSampleEntry>(payload, kChildren);
}

void CISOHrefSampleEntry::Compose()
{
    if (entry.hasBaseUrl)
        adopt<CISOHrefBaseUrlBox>();
}

namespace {

using EntryFactory = std::unique_ptr<CISOSampleEntry> (*)(SampleEntry record);

template <class Entry>
std::unique_ptr<CISOSampleEntry> make(SampleEntry record)
{
    return std::make_unique<Entry>(std::move(record));
}

/// The entry class of each kind.
struct EntryClassRow {
    EntryClass entryClass;
    EntryFactory make;
};

constexpr EntryClassRow kEntryClasses[] = {
    {EntryClass::MP4Audio, make<CISOMP4AudioSampleEntry>},   {EntryClass::AMR, make<C3GPAMRSampleEntry>},
    {EntryClass::AMRWP, make<C3GPAMRWPSampleEntry>},         {EntryClass::QTAudio, make<CQTAudioSampleEntry>},
    {EntryClass::MP4Visual, make<CISOMP4VisualSampleEntry>}, {EntryClass::AVC, make<CISOAVCSampleEntry>},
    {EntryClass::H263, make<C3GPH263SampleEntry>},           {EntryClass::QTVideo, make<CQTVideoSampleEntry>},
    {EntryClass::Mpeg, make<CISOMpegSampleEntry>},           {EntryClass::Hint, make<CISOHintSampleEntry>},
    {EntryClass::Href, make<CISOHrefSampleEntry>},
};

} // namespace

std::unique_ptr<CISOSampleEntry> makeSampleEntryBox(const SampleEntry& record)
{
    for (const EntryClassRow& row : kEntryClasses)
        if (row.entryClass == record.entryClass)
            return row.make(record);
    return nullptr;
}

std::unique_ptr<CISOSampleEntry> makeSampleEntryBox(BoxCursor payload, std::uint32_t type)
{
    const std::optional<EntryClassOf> kind = readKindOf(payload, type);
    if (!kind)
        return nullptr;
    SampleEntry record;
    record.boxType = type;
    record.format = type;
    record.entryClass = kind->entryClass;
    record.trackType = kind->trackType;
    return makeSampleEntryBox(record);
}
