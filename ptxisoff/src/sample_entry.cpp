#include "sample_entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "box_tree.h"
#include "box_types.h"
#include "descriptor_interfaces.h"

namespace {

constexpr EntryKind kEntryKinds[] = {
    {100, fourcc("mp4a"), fourcc("mp4a"), EntryClass::MP4Audio, 3, 101},
    {101, fourcc("enca"), fourcc("mp4a"), EntryClass::MP4Audio, 3, 0},
    {102, fourcc("m4ae"), fourcc("m4ae"), EntryClass::MP4Audio, 3, 0},
    {110, fourcc("samr"), fourcc("samr"), EntryClass::AMR, 3, 111},
    {111, fourcc("enca"), fourcc("samr"), EntryClass::AMR, 3, 0},
    {112, fourcc("sawb"), fourcc("sawb"), EntryClass::AMR, 3, 113},
    {113, fourcc("enca"), fourcc("sawb"), EntryClass::AMR, 3, 0},
    {114, fourcc("sawp"), fourcc("sawp"), EntryClass::AMRWP, 3, 115},
    {115, fourcc("enca"), fourcc("sawp"), EntryClass::AMRWP, 3, 0},
    {150, fourcc("twos"), fourcc("twos"), EntryClass::QTAudio, 3, 0},
    {151, fourcc("sowt"), fourcc("sowt"), EntryClass::QTAudio, 3, 0},
    {152, fourcc("fl32"), fourcc("fl32"), EntryClass::QTAudio, 3, 0},
    {153, fourcc("fl64"), fourcc("fl64"), EntryClass::QTAudio, 3, 0},
    {154, fourcc("in24"), fourcc("in24"), EntryClass::QTAudio, 3, 0},
    {155, fourcc("in32"), fourcc("in32"), EntryClass::QTAudio, 3, 0},
    {156, fourcc("lpcm"), fourcc("lpcm"), EntryClass::QTAudio, 3, 0},
    {200, fourcc("mp4v"), fourcc("mp4v"), EntryClass::MP4Visual, 4, 201},
    {201, fourcc("encv"), fourcc("mp4v"), EntryClass::MP4Visual, 4, 0},
    {210, fourcc("avc1"), fourcc("avc1"), EntryClass::AVC, 4, 212},
    {211, fourcc("encv"), fourcc("264b"), EntryClass::AVC, 4, 0},
    {212, fourcc("encv"), fourcc("avc1"), EntryClass::AVC, 4, 0},
    {220, fourcc("s263"), fourcc("s263"), EntryClass::H263, 4, 221},
    {221, fourcc("encv"), fourcc("s263"), EntryClass::H263, 4, 0},
    {250, fourcc("2vuy"), fourcc("2vuy"), EntryClass::QTVideo, 4, 0},
    {251, fourcc("yuv2"), fourcc("yuv2"), EntryClass::QTVideo, 4, 0},
    {252, fourcc("v308"), fourcc("v308"), EntryClass::QTVideo, 4, 0},
    {253, fourcc("v408"), fourcc("v408"), EntryClass::QTVideo, 4, 0},
    {254, fourcc("v216"), fourcc("v216"), EntryClass::QTVideo, 4, 0},
    {255, fourcc("v410"), fourcc("v410"), EntryClass::QTVideo, 4, 0},
    {256, fourcc("v210"), fourcc("v210"), EntryClass::QTVideo, 4, 0},
    {300, fourcc("mp4s"), fourcc("mp4s"), EntryClass::Mpeg, 1, 0},
    {400, fourcc("mp4s"), fourcc("mp4s"), EntryClass::Mpeg, 2, 0},
    {900, 0, 0, EntryClass::Hint, 6, 0},
    {1100, fourcc("href"), fourcc("href"), EntryClass::Href, 9, 0},
};

/// Entry classes by box type when reading; the sample entry's track type beside them.
struct ReadKind {
    std::uint32_t boxType;
    EntryClass entryClass;
    int trackType;
};

constexpr ReadKind kReadKinds[] = {
    {fourcc("mp4a"), EntryClass::MP4Audio, 3},  {fourcc("m4ae"), EntryClass::MP4Audio, 3},
    {fourcc("mp4v"), EntryClass::MP4Visual, 4}, {fourcc("mp4s"), EntryClass::Mpeg, 7},
    {fourcc("rtp "), EntryClass::Hint, 6},      {fourcc("srtp"), EntryClass::Hint, 6},
    {fourcc("avc1"), EntryClass::AVC, 4},       {fourcc("twos"), EntryClass::QTAudio, 3},
    {fourcc("sowt"), EntryClass::QTAudio, 3},   {fourcc("fl32"), EntryClass::QTAudio, 3},
    {fourcc("fl64"), EntryClass::QTAudio, 3},   {fourcc("in24"), EntryClass::QTAudio, 3},
    {fourcc("in32"), EntryClass::QTAudio, 3},   {fourcc("lpcm"), EntryClass::QTAudio, 3},
    {fourcc("2vuy"), EntryClass::QTVideo, 4},   {fourcc("yuv2"), EntryClass::QTVideo, 4},
    {fourcc("v308"), EntryClass::QTVideo, 4},   {fourcc("v408"), EntryClass::QTVideo, 4},
    {fourcc("v216"), EntryClass::QTVideo, 4},   {fourcc("v410"), EntryClass::QTVideo, 4},
    {fourcc("v210"), EntryClass::QTVideo, 4},   {fourcc("s263"), EntryClass::H263, 4},
    {fourcc("samr"), EntryClass::AMR, 3},       {fourcc("sawb"), EntryClass::AMR, 3},
    {fourcc("sawp"), EntryClass::AMRWP, 3},     {fourcc("href"), EntryClass::Href, 9},
};

/// Original formats that a protected entry ("enca", "encv") may carry, and the class each makes.
struct ProtectedKind {
    std::uint32_t protectedType;
    std::uint32_t originalFormat;
    EntryClass entryClass;
};

constexpr ProtectedKind kProtectedKinds[] = {
    {fourcc("enca"), fourcc("mp4a"), EntryClass::MP4Audio},  {fourcc("enca"), fourcc("samr"), EntryClass::AMR},
    {fourcc("enca"), fourcc("sawb"), EntryClass::AMR},       {fourcc("enca"), fourcc("sawp"), EntryClass::AMRWP},
    {fourcc("encv"), fourcc("avc1"), EntryClass::AVC},       {fourcc("encv"), fourcc("264b"), EntryClass::AVC},
    {fourcc("encv"), fourcc("mp4v"), EntryClass::MP4Visual}, {fourcc("encv"), fourcc("s263"), EntryClass::H263},
};

} // namespace

bool isAudio(EntryClass c)
{
    return c == EntryClass::MP4Audio || c == EntryClass::AMR || c == EntryClass::AMRWP || c == EntryClass::QTAudio;
}

bool isVisual(EntryClass c)
{
    return c == EntryClass::MP4Visual || c == EntryClass::AVC || c == EntryClass::H263 || c == EntryClass::QTVideo;
}

void writeEntryBase(BoxWriter& out, const SampleEntry& e)
{
    out.zeros(6);
    out.u16(e.dataReferenceIndex);
}

void writeAudioFields(BoxWriter& out, const SampleEntry& e)
{
    writeEntryBase(out, e);
    out.u32(0);
    out.u32(0);
    out.u16(e.channelCount);
    out.u16(e.sampleSize);
    out.u16(e.audioPreDefined);
    out.u16(e.audioReserved);
    out.u16(e.sampleRate > 0xFFFF ? 0 : e.sampleRate);
    out.u16(e.sampleRateFraction);
}

void writeVisualFields(BoxWriter& out, const SampleEntry& e)
{
    writeEntryBase(out, e);
    const VisualEntryFields& v = e.visual;
    out.u16(v.preDefined);
    out.u16(v.reserved);
    for (std::uint32_t word : v.preDefinedWords)
        out.u32(word);
    out.u16(e.width);
    out.u16(e.height);
    out.u32(v.horizontalResolution);
    out.u32(v.verticalResolution);
    out.u32(v.reservedWord);
    out.u16(v.frameCount);
    out.bytes(v.compressorName);
    out.u16(v.depth);
    out.u16(v.lastPreDefined);
}

void readAudioFields(BoxCursor& in, SampleEntry& e)
{
    in.skip(6);
    e.dataReferenceIndex = in.u16();
    const std::uint32_t versionWord = in.u32();
    in.u32();
    e.channelCount = in.u16();
    e.sampleSize = in.u16();
    e.audioPreDefined = in.u16();
    e.audioReserved = in.u16();
    const std::uint32_t fixedRate = in.u32(); // 16.16
    e.sampleRate = fixedRate >> 16;
    e.sampleRateFraction = std::uint16_t(fixedRate);
    const std::uint32_t version = versionWord >> 16;
    if (version == 1) {
        in.u32();
        in.u32();
        e.bytesPerFrame = in.u32();
        in.u32();
    } else if (version == 2) {
        const std::uint32_t structSize = in.u32();
        const std::uint64_t rateBits = in.u64();
        double rate = 0;
        std::memcpy(&rate, &rateBits, sizeof rate);
        const std::uint32_t channels = in.u32();
        in.u32();
        const std::uint32_t bits = in.u32();
        const std::uint32_t flags = in.u32();
        in.u32();
        in.u32();
        if (structSize > 72)
            in.skip(structSize - 72);
        e.channelCount = std::uint16_t(channels);
        e.sampleRate = std::isfinite(rate) && rate >= 0 && rate < 4.0e9 ? std::uint32_t(rate) : 0;
        if (e.boxType == fourcc("lpcm")) {
            if (flags & 1) {
                if (bits == 32)
                    e.format = fourcc("fl32");
                else if (bits == 64)
                    e.format = fourcc("fl64");
            } else if (flags & 4) {
                if (bits == 16)
                    e.format = (flags & 2) ? fourcc("twos") : fourcc("sowt");
                else if (bits == 24)
                    e.format = fourcc("in24");
                else if (bits == 32)
                    e.format = fourcc("in32");
            }
        }
    }
}

void readVisualFields(BoxCursor& in, SampleEntry& e)
{
    in.skip(6);
    e.dataReferenceIndex = in.u16();
    VisualEntryFields& v = e.visual;
    v.preDefined = in.u16();
    v.reserved = in.u16();
    for (std::uint32_t& word : v.preDefinedWords)
        word = in.u32();
    e.width = in.u16();
    e.height = in.u16();
    v.horizontalResolution = in.u32();
    v.verticalResolution = in.u32();
    v.reservedWord = in.u32();
    v.frameCount = in.u16();
    for (std::uint8_t& byte : v.compressorName)
        byte = in.u8();
    v.depth = in.u16();
    v.lastPreDefined = in.u16();
}

namespace {

/// Looks through a protected entry's children for "sinf" starting with "frma".
std::uint32_t originalFormatOf(BoxCursor in, EntryClass base)
{
    SampleEntry scratch;
    if (base == EntryClass::MP4Audio)
        readAudioFields(in, scratch);
    else
        readVisualFields(in, scratch);
    while (auto child = readChildHeader(in)) {
        if (child->type == fourcc("sinf")) {
            BoxCursor sinf(in.source(), child->payload, child->end);
            if (auto first = readChildHeader(sinf); first && first->type == fourcc("frma") && sinf.remaining() >= 4)
                return sinf.u32();
            return 0;
        }
        in.seek(child->end);
    }
    return 0;
}

} // namespace

void readChannelLayout(BoxCursor& in, SampleEntry& e)
{
    in.u32();
    e.channelLayoutTag = in.u32();
    e.channelBitmap = in.u32();
    // A count beyond the payload is cut to the descriptions that it holds.
    constexpr std::uint64_t kDescriptionBytes = 20;
    const auto count = std::uint32_t(std::min<std::uint64_t>(in.u32(), in.remaining() / kDescriptionBytes));
    e.channelLabels.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        e.channelLabels.push_back(in.u32());
        in.skip(16);
    }
}

const EntryKind* entryKind(std::int32_t type)
{
    for (const EntryKind& kind : kEntryKinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

std::optional<HintEntry> GetHintEntry(std::span<const SampleEntry> entries, std::size_t index)
{
    if (index >= entries.size() || entries[index].entryClass != EntryClass::Hint || entries[index].trackType != 6)
        return std::nullopt;
    return HintEntry{entries[index].boxType, entries[index].data};
}

std::uint32_t SampleEntry::GetChannelLayoutTag() const
{
    std::uint32_t tag = 0;
    if (channelLayoutTag && *channelLayoutTag) {
        tag = *channelLayoutTag;
    } else if (channelLayoutTag) {
        // Derived from the channel descriptions.
        struct Layout {
            std::vector<std::uint32_t> labels;
            std::uint32_t tag;
        };
        static const Layout kLayouts[] = {{{1, 2, 3, 4, 5, 6}, 0x00790006},
                                          {{1, 2, 5, 6, 3, 4}, 0x007A0006},
                                          {{1, 3, 2, 5, 6, 4}, 0x007B0006},
                                          {{3, 1, 2, 5, 6, 4}, 0x007C0006}};
        if (channelLabels.size() == 1)
            tag = 0x00640001;
        else if (channelLabels.size() == 2)
            tag = 0x00650002;
        for (const Layout& layout : kLayouts)
            if (layout.labels == channelLabels)
                tag = layout.tag;
    } else {
        tag = channelCount == 1 ? 0x00640001 : channelCount == 2 ? 0x00650002 : channelCount == 6 ? 0x00790006 : 0;
    }
    return tag;
}

CMp4ES_Descriptor* SampleEntry::dsiSource()
{
    if (waveEsds)
        return &*waveEsds;
    return esds ? &*esds : nullptr;
}

void AVCConfig::ParseConfigurationRecord(const std::vector<std::uint8_t>& r)
{
    sequenceParameterSets.clear();
    pictureParameterSets.clear();
    trailing.clear();
    if (r.size() < 6)
        return;
    configurationVersion = r[0];
    profile = r[1];
    compatibility = r[2];
    level = r[3];
    reserved6 = r[4] >> 2;
    lengthSizeMinusOne = r[4] & 3;
    reserved3 = r[5] >> 5;
    std::size_t at = 6;
    auto takeSets = [&](std::size_t count, std::vector<std::vector<std::uint8_t>>& sets) {
        for (std::size_t i = 0; i < count; ++i) {
            if (at + 2 > r.size())
                return false;
            const std::size_t length = std::size_t(r[at] << 8 | r[at + 1]);
            if (at + 2 + length > r.size())
                return false;
            sets.emplace_back(r.begin() + std::ptrdiff_t(at + 2), r.begin() + std::ptrdiff_t(at + 2 + length));
            at += 2 + length;
        }
        return true;
    };
    if (!takeSets(r[5] & 0x1F, sequenceParameterSets) || at >= r.size())
        return;
    const std::size_t ppsCount = r[at++];
    if (takeSets(ppsCount, pictureParameterSets))
        trailing.assign(r.begin() + std::ptrdiff_t(at), r.end());
}

void AVCConfig::write(BoxWriter& out) const
{
    out.begin(fourcc("avcC"));
    out.u8(configurationVersion);
    out.u8(profile);
    out.u8(compatibility);
    out.u8(level);
    out.u8(std::uint32_t(reserved6) << 2 | lengthSizeMinusOne);
    out.u8(std::uint32_t(reserved3) << 5 | std::uint32_t(sequenceParameterSets.size() & 0x1F));
    for (const auto& sps : sequenceParameterSets) {
        out.u16(std::uint32_t(sps.size()));
        out.bytes(sps);
    }
    out.u8(std::uint32_t(pictureParameterSets.size()));
    for (const auto& pps : pictureParameterSets) {
        out.u16(std::uint32_t(pps.size()));
        out.bytes(pps);
    }
    out.bytes(trailing);
    out.end();
}

SampleEntry makeSampleEntry(const ISOSampleDescriptionParams& p)
{
    const EntryKind* kind = entryKind(p.type);
    SampleEntry e;
    if (!kind)
        return e;
    e.entryClass = kind->entryClass;
    e.boxType = kind->entryClass == EntryClass::Hint ? p.hintType : kind->boxType;
    e.format = kind->entryClass == EntryClass::Hint ? p.hintType : kind->format;
    e.trackType = kind->trackType;
    if (e.boxType == fourcc("enca") || e.boxType == fourcc("encv")) {
        e.sinf.emplace();
        e.sinf->originalFormat = kind->format;
    }
    // The ES descriptor of an "esds": the record's bit rates and buffer size, its stream type when it
    // names one, and its configuration as decoder specific information.
    auto makeEs = [&](std::uint8_t oti, std::uint8_t streamType) {
        MP4ObjectDescriptorManager manager;
        std::unique_ptr<MP4ES_DescriptorImpl> es =
            manager.CreateESDescriptor(oti, streamType, std::uint32_t(p.bufferSizeDB), std::uint32_t(p.maximumBitrate),
                                       std::uint32_t(p.averageBitrate));
        es->SetStreamType(p.streamType);
        if (!p.decoderConfig.empty())
            es->SetDecoderSpecificInfo(p.decoderConfig.data(), std::uint32_t(p.decoderConfig.size()));
        return *es->GetDescriptor();
    };
    switch (kind->entryClass) {
    case EntryClass::MP4Audio:
        e.sampleRate = std::uint32_t(p.sampleRate);
        e.esds = makeEs(p.objectTypeIndication, 5);
        break;
    case EntryClass::AMR:
    case EntryClass::AMRWP:
        e.sampleRate = std::uint32_t(p.sampleRate);
        e.vendor = p.vendor;
        e.decoderVersion = p.decoderVersion;
        e.modeSet = p.modeSet;
        e.modeChangePeriod = p.modeChangePeriod;
        e.framesPerSample = p.framesPerSample;
        break;
    case EntryClass::QTAudio:
        e.sampleRate = std::uint32_t(p.sampleRate);
        e.channelCount = p.channelCount;
        e.flagByte = p.flagByte;
        e.SetChannelLayoutTag(p.channelLayoutTag);
        break;
    case EntryClass::MP4Visual:
        e.width = std::uint16_t(p.width);
        e.height = std::uint16_t(p.height);
        e.esds = makeEs(0x20, 4);
        break;
    case EntryClass::AVC:
        e.width = std::uint16_t(p.width);
        e.height = std::uint16_t(p.height);
        e.avcC.emplace();
        e.avcC->ParseConfigurationRecord(p.decoderConfig);
        e.btrtBufferSizeDB = 0; // the buffer size travels in the hidden ES descriptor only
        e.btrtMaxBitrate = std::uint32_t(p.maximumBitrate);
        e.btrtAvgBitrate = std::uint32_t(p.averageBitrate);
        e.esds = makeEs(0x21, 4);
        break;
    case EntryClass::H263:
        e.width = std::uint16_t(p.width);
        e.height = std::uint16_t(p.height);
        e.vendor = p.vendor;
        e.decoderVersion = p.decoderVersion;
        e.h263Level = p.h263Level;
        e.h263Profile = p.h263Profile;
        if (p.averageBitrate || p.maximumBitrate)
            e.bitr = std::array<std::uint32_t, 2>{std::uint32_t(p.averageBitrate), std::uint32_t(p.maximumBitrate)};
        break;
    case EntryClass::QTVideo:
        e.width = std::uint16_t(p.width);
        e.height = std::uint16_t(p.height);
        break;
    case EntryClass::Mpeg:
        e.esds = makeEs(0, 4);
        break;
    case EntryClass::Hint:
        e.data = p.data;
        break;
    case EntryClass::Href:
        e.data = p.data;
        e.hasBaseUrl = !p.data.empty();
        break;
    }
    return e;
}

std::optional<EntryClassOf> readKindOf(BoxCursor payload, std::uint32_t type)
{
    std::optional<EntryClassOf> found;
    for (const ReadKind& kind : kReadKinds)
        if (kind.boxType == type)
            found = EntryClassOf{kind.entryClass, kind.trackType};
    if (type == fourcc("enca") || type == fourcc("encv")) {
        const EntryClass base = type == fourcc("enca") ? EntryClass::MP4Audio : EntryClass::MP4Visual;
        const std::uint32_t original = originalFormatOf(payload, base);
        for (const ProtectedKind& kind : kProtectedKinds)
            if (kind.protectedType == type && kind.originalFormat == original)
                found = EntryClassOf{kind.entryClass, base == EntryClass::MP4Audio ? 3 : 4};
    }
    return found;
}
