#include "track_boxes.h"

#include <algorithm>
#include <bit>

#include "mediator.h"
#include "sample_entry_boxes.h"
#include "track_reader.h"

namespace {

constexpr std::uint64_t k32BitMax = 0xFFFFFFFFu;

// Times and durations of "tkhd" and "mdhd": 64 bits in version 1 (times keep their low half).
void readTimes(BoxCursor& in, std::uint8_t version, std::uint32_t& creation, std::uint32_t& modification)
{
    creation = version == 1 ? std::uint32_t(in.u64()) : in.u32();
    modification = version == 1 ? std::uint32_t(in.u64()) : in.u32();
}

void writeTimes(BoxWriter& out, std::uint8_t version, std::uint32_t creation, std::uint32_t modification)
{
    if (version == 1) {
        out.u64(creation);
        out.u64(modification);
    } else {
        out.u32(creation);
        out.u32(modification);
    }
}

/// Handler types and names by track type.
struct HandlerRow {
    int trackType;
    std::uint32_t handler;
    const char* name; ///< none: the type cannot be set
};

constexpr HandlerRow kHandlers[] = {
    {1, fourcc("odsm"), "odsm"},  {2, fourcc("sdsm"), "sdsm"},  {3, fourcc("soun"), "soun"},
    {4, fourcc("vide"), "vide"},  {5, fourcc("ipsm"), nullptr}, {6, fourcc("hint"), "hint"},
    {7, fourcc("mpeg"), nullptr}, {8, fourcc("mp21"), nullptr}, {9, fourcc("cntl"), "cntl"},
};

const char* handlerName(std::uint32_t handlerType)
{
    const char* name = nullptr;
    for (const HandlerRow& row : kHandlers)
        if (row.handler == handlerType && row.name)
            name = row.name;
    return name;
}

/// Reads count big-endian entries of width bytes into a column, whole or paged; max gets the largest.
template <class T>
void readColumn(BoxCursor& in, TableColumn<T>& column, std::uint32_t count, int width, bool paged, std::uint32_t* max)
{
    in.requireEntries(count, std::uint64_t(width));
    if (paged && count > TableColumn<T>::kPageEntries)
        column.page(in.source(), in.position(), width, count);
    else
        column.values.reserve(count);
    std::uint64_t left = count;
    std::vector<std::uint8_t> raw;
    while (left) {
        const std::uint64_t n = std::min<std::uint64_t>(left, 65536);
        raw = in.bytes(n * std::uint64_t(width));
        for (std::size_t k = 0; k < n; ++k) {
            std::uint64_t v = 0;
            for (int b = 0; b < width; ++b)
                v = v << 8 | raw[k * std::size_t(width) + std::size_t(b)];
            if (max)
                *max = std::max(*max, std::uint32_t(v));
            if (!column.paged())
                column.values.push_back(T(v));
        }
        left -= n;
    }
    if (!column.paged())
        column.holdWhole();
}

} // namespace

std::uint64_t CISOTrackContainer::PayloadSize()
{
    children_.clear();
    Compose(children_);
    std::uint64_t size = 0;
    for (CISOBox* child : children_)
        size += child->Size();
    return size;
}

void CISOTrackContainer::WritePayload(BoxWriter& out)
{
    for (CISOBox* child : children_)
        child->WriteSized(out);
}

void CISOTrackHeader::ReadFields(BoxCursor& in)
{
    tkhdFlags = flags_;
    readTimes(in, version_, creationTime, modificationTime);
    trackId = in.u32();
    in.u32();
    trackDuration = version_ == 1 ? in.u64() : in.u32();
    in.skip(8);
    layer = std::int16_t(in.u16());
    alternateGroup = std::int16_t(in.u16());
    volume = std::int16_t(in.u16());
    in.skip(2);
    for (std::int32_t& value : matrix)
        value = std::int32_t(in.u32());
    width = in.u32();
    height = in.u32();
}

std::uint64_t CISOTrackHeader::FieldsSize()
{
    version_ = trackDuration > k32BitMax ? 1 : 0;
    flags_ = tkhdFlags & 0xFFFFFF;
    return version_ ? 92 : 80;
}

void CISOTrackHeader::WriteFields(BoxWriter& out)
{
    writeTimes(out, version_, creationTime, modificationTime);
    out.u32(trackId);
    out.u32(0);
    if (version_)
        out.u64(trackDuration);
    else
        out.u32(std::uint32_t(trackDuration));
    out.zeros(8);
    out.u16(std::uint16_t(layer));
    out.u16(std::uint16_t(alternateGroup));
    // The track's mediator sets the volume and the dimensions from the media before they go out.
    if (GetMediator())
        GetMediator()->Notify(*this, kEventWriting);
    out.u16(std::uint16_t(volume));
    out.u16(0);
    for (std::int32_t value : matrix)
        out.u32(std::uint32_t(value));
    out.u32(width);
    out.u32(height);
}

void CISOMediaHeader::ReadFields(BoxCursor& in)
{
    readTimes(in, version_, mediaCreationTime, mediaModificationTime);
    timeScale = in.u32();
    mediaDuration = version_ == 1 ? in.u64() : in.u32();
    language = in.u16() & 0x7FFF;
}

std::uint64_t CISOMediaHeader::FieldsSize()
{
    version_ = mediaDuration > k32BitMax ? 1 : 0;
    return version_ ? 32 : 20;
}

void CISOMediaHeader::WriteFields(BoxWriter& out)
{
    writeTimes(out, version_, mediaCreationTime, mediaModificationTime);
    out.u32(timeScale);
    if (version_)
        out.u64(mediaDuration);
    else
        out.u32(std::uint32_t(mediaDuration));
    out.u16(language & 0x7FFF);
    out.u16(0);
}

void CISOTrackHandler::ReadFields(BoxCursor& in)
{
    if (version_ != 0)
        return;
    in.u32();
    handlerType = in.u32();
}

std::uint64_t CISOTrackHandler::FieldsSize()
{
    const char* name = handlerName(handlerType);
    return 20 + (name ? std::char_traits<char>::length(name) + 1 : 0);
}

void CISOTrackHandler::WriteFields(BoxWriter& out)
{
    const char* name = handlerName(handlerType);
    out.u32(0);
    out.u32(name ? handlerType : 0);
    out.zeros(12);
    if (name) {
        for (const char* c = name; *c; ++c)
            out.u8(std::uint8_t(*c));
        out.u8(0);
    }
}

std::uint32_t CISOMediaInformationHeader::TypeFor(int trackType)
{
    switch (trackType) {
    case 3:
        return fourcc("smhd");
    case 4:
        return fourcc("vmhd");
    case 6:
        return fourcc("hmhd");
    case 7:
    case 9:
        return fourcc("nmhd");
    default:
        return 0;
    }
}

void CISOMediaInformationHeader::ReadFields(BoxCursor& in)
{
    switch (GetType()) {
    case fourcc("smhd"):
        mediaHeaderType = 3;
        break;
    case fourcc("vmhd"):
        mediaHeaderType = 4;
        break;
    case fourcc("nmhd"):
        mediaHeaderType = 7;
        break;
    case fourcc("hmhd"):
        mediaHeaderType = 6;
        if (in.remaining() != 16)
            return;
        hintMaxPdu = in.u16();
        hintAvgPdu = in.u16();
        hintMaxBitrate = in.u32();
        hintAvgBitrate = in.u32();
        break;
    default:
        break;
    }
}

std::uint64_t CISOMediaInformationHeader::FieldsSize()
{
    SetType(TypeFor(mediaHeaderType));
    flags_ = GetType() == fourcc("vmhd") ? 1 : 0;
    switch (GetType()) {
    case fourcc("smhd"):
        return 4;
    case fourcc("vmhd"):
        return 8;
    case fourcc("hmhd"):
        return 16;
    default:
        return 0;
    }
}

void CISOMediaInformationHeader::WriteFields(BoxWriter& out)
{
    switch (GetType()) {
    case fourcc("smhd"):
        out.u32(0);
        break;
    case fourcc("vmhd"):
        out.zeros(8);
        break;
    case fourcc("hmhd"):
        out.u16(hintMaxPdu);
        out.u16(hintAvgPdu);
        out.u32(hintMaxBitrate);
        out.u32(hintAvgBitrate);
        out.u32(0);
        break;
    default:
        break;
    }
}

void CISODateEntry::ReadFields(BoxCursor& in)
{
    location.reset();
    if (in.remaining() == 0)
        return;
    // Up to the first zero byte or the end of the payload; the rest is skipped.
    const std::vector<std::uint8_t> bytes = in.bytes(in.remaining());
    const auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    location.emplace(bytes.begin(), zero);
}

void CISODateEntry::WriteFields(BoxWriter& out)
{
    if (location)
        for (char c : *location)
            out.u8(std::uint8_t(c));
}

void CISODataReference::SetEntries(std::uint32_t count, const std::optional<std::string>& location, std::uint32_t flags)
{
    entries.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        entries.push_back(std::make_unique<CISODateEntry>(flags));
        entries.back()->location = location;
    }
}

void CISODataReference::ReadFields(BoxCursor& in)
{
    const std::uint32_t count = in.u32();
    entries.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        BoxHeader child;
        if (!CheckRemaining(in) || ReadHeader(in, child) == kBoxTypeInvalid)
            break;
        // An alias entry is read as a "url " entry.
        if (child.type == fourcc("url ") || child.type == fourcc("alis")) {
            auto entry = std::make_unique<CISODateEntry>();
            AddChild(entry.get(), child.type, child.payload, child.payloadSize());
            BoxCursor payload(in.source(), child.payload, child.end);
            entry->Read(payload);
            entries.push_back(std::move(entry));
        }
        in.seek(child.end);
    }
}

std::uint64_t CISODataReference::FieldsSize()
{
    std::uint64_t size = 4;
    for (const auto& entry : entries)
        size += entry->Size();
    return size;
}

void CISODataReference::WriteFields(BoxWriter& out)
{
    out.u32(std::uint32_t(entries.size()));
    for (const auto& entry : entries)
        entry->WriteSized(out);
}

void CISOEditList::ReadFields(BoxCursor& in)
{
    hasEditList = true;
    if (version_ != 0)
        return;
    const std::uint32_t count = in.u32();
    in.requireEntries(count, 12);
    edits.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        EditEntry e;
        e.segmentDuration = in.u32();
        e.mediaTime = std::int32_t(in.u32());
        e.rateInteger = std::int16_t(in.u16());
        e.rateFraction = std::int16_t(in.u16());
        edits.push_back(e);
    }
}

void CISOEditList::WriteFields(BoxWriter& out)
{
    out.u32(std::uint32_t(edits.size()));
    for (const EditEntry& edit : edits) {
        out.u32(std::uint32_t(edit.segmentDuration));
        out.u32(std::uint32_t(edit.mediaTime));
        out.u16(std::uint16_t(edit.rateInteger));
        out.u16(std::uint16_t(edit.rateFraction));
    }
}

void CISOTrackReferenceTypeAtom::Read(BoxCursor& in)
{
    while (in.remaining() >= 4)
        ids_.push_back(in.u32());
    in.skipRest();
}

void CISOTrackReferenceTypeAtom::WritePayload(BoxWriter& out)
{
    for (std::uint32_t id : ids_)
        out.u32(id);
}

void CISOTrackReferenceAtom::Read(BoxCursor& in)
{
    constexpr std::uint32_t kTypes[] = {fourcc("hint"), fourcc("dpnd"), fourcc("ipir"),
                                        fourcc("mpod"), fourcc("sync"), fourcc("cdsc")};
    referenceType = 0;
    BoxHeader child;
    while (CheckRemaining(in) && ReadHeader(in, child) != kBoxTypeInvalid) {
        if (std::find(std::begin(kTypes), std::end(kTypes), child.type) != std::end(kTypes)) {
            auto typed = std::make_unique<CISOTrackReferenceTypeAtom>(child.type, referenceIds);
            AddChild(typed.get(), child.type, child.payload, child.payloadSize());
            if (*referenceType == 0)
                referenceType = child.type;
            BoxCursor ids(in.source(), child.payload, child.end);
            typed->Read(ids);
            typed_.push_back(std::move(typed));
        }
        in.seek(child.end);
    }
}

std::uint64_t CISOTrackReferenceAtom::PayloadSize()
{
    if (!referenceType || !*referenceType)
        return 0;
    written_ = std::make_unique<CISOTrackReferenceTypeAtom>(*referenceType, referenceIds);
    return written_->Size();
}

void CISOTrackReferenceAtom::WritePayload(BoxWriter& out)
{
    if (!referenceType || !*referenceType)
        return;
    if (!written_)
        PayloadSize();
    written_->WriteSized(out);
}

void CISOTrackUserData::Read(BoxCursor& in)
{
    UserData& u = userData.emplace();
    BoxHeader child;
    while (CheckRemaining(in) && ReadHeader(in, child) != kBoxTypeInvalid) {
        BoxCursor payload(in.source(), child.payload, child.end);
        switch (child.type) {
        case fourcc("uuid"):
        case fourcc("udta"):
        case fourcc("free"):
        case fourcc("skip"):
            break;
        case fourcc("cprt"):
            if (payload.u8() == 0) {
                payload.u24();
                u.hasCopyright = true;
                u.copyrightLanguage = payload.u16();
                u.copyrightNotice = payload.bytes(payload.remaining());
            }
            break;
        default:
            u.entries.push_back({child.type, payload.bytes(payload.remaining())});
            break;
        }
        in.seek(child.end);
    }
}

std::uint64_t CISOTrackUserData::PayloadSize()
{
    if (!userData)
        return 0;
    std::uint64_t size = userData->hasCopyright ? 14 + userData->copyrightNotice.size() : 0;
    for (const UserDataEntry& entry : userData->entries)
        size += 8 + entry.payload.size();
    return size;
}

void CISOTrackUserData::WritePayload(BoxWriter& out)
{
    if (!userData)
        return;
    const UserData& u = *userData;
    if (u.hasCopyright) {
        out.beginFull(fourcc("cprt"), 0, 0);
        out.u16(u.copyrightLanguage);
        out.bytes(u.copyrightNotice);
        out.end();
    }
    for (const UserDataEntry& entry : u.entries) {
        out.begin(entry.type);
        out.bytes(entry.payload);
        out.end();
    }
}

void CISOSampleDescription::ReadFields(BoxCursor& in)
{
    in.u32(); // the entry count; the entries held are what counts
    BoxHeader child;
    while (CheckRemaining(in) && ReadHeader(in, child) != kBoxTypeInvalid) {
        BoxCursor payload(in.source(), child.payload, child.end);
        // An entry of a kind this library does not keep is skipped.
        if (std::unique_ptr<CISOSampleEntry> entry = makeSampleEntryBox(payload, child.type)) {
            AddChild(entry.get(), child.type, child.payload, child.payloadSize());
            entry->Read(payload);
            entries.push_back(entry->entry);
            entryBoxes_.push_back(std::move(entry));
        }
        in.seek(child.end);
    }
}

std::size_t CISOSampleDescription::Add(EntryClass entryClass, const ISOSampleDescriptionParams& params)
{
    const EntryKind* kind = entryKind(params.type);
    if (!kind || kind->entryClass != entryClass)
        ISO_THROW(kISOUnsupported);
    entries.push_back(makeSampleEntry(params));
    return entries.size() - 1;
}

std::size_t CISOSampleDescription::AddMP4AudioEntry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::MP4Audio, params);
}

std::size_t CISOSampleDescription::AddAMREntry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::AMR, params);
}

std::size_t CISOSampleDescription::AddAMRWPEntry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::AMRWP, params);
}

std::size_t CISOSampleDescription::AddQTAudioEntry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::QTAudio, params);
}

std::size_t CISOSampleDescription::AddMP4VisualEntry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::MP4Visual, params);
}

std::size_t CISOSampleDescription::AddAVCEntry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::AVC, params);
}

std::size_t CISOSampleDescription::AddH263Entry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::H263, params);
}

std::size_t CISOSampleDescription::AddQTVideoEntry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::QTVideo, params);
}

std::size_t CISOSampleDescription::AddHintEntry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::Hint, params);
}

std::size_t CISOSampleDescription::AddMpegEntry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::Mpeg, params);
}

std::size_t CISOSampleDescription::AddHrefEntry(const ISOSampleDescriptionParams& params)
{
    return Add(EntryClass::Href, params);
}

std::size_t CISOSampleDescription::AddEntry(const ISOSampleDescriptionParams& params)
{
    const EntryKind* kind = entryKind(params.type);
    if (!kind)
        ISO_THROW(kISOUnsupported);
    switch (kind->entryClass) {
    case EntryClass::MP4Audio:
        return AddMP4AudioEntry(params);
    case EntryClass::AMR:
        return AddAMREntry(params);
    case EntryClass::AMRWP:
        return AddAMRWPEntry(params);
    case EntryClass::QTAudio:
        return AddQTAudioEntry(params);
    case EntryClass::MP4Visual:
        return AddMP4VisualEntry(params);
    case EntryClass::AVC:
        return AddAVCEntry(params);
    case EntryClass::H263:
        return AddH263Entry(params);
    case EntryClass::QTVideo:
        return AddQTVideoEntry(params);
    case EntryClass::Hint:
        return AddHintEntry(params);
    case EntryClass::Mpeg:
        return AddMpegEntry(params);
    case EntryClass::Href:
        return AddHrefEntry(params);
    }
    ISO_THROW(kISOUnsupported);
}

std::uint64_t CISOSampleDescription::FieldsSize()
{
    entryBoxes_.clear();
    std::uint64_t size = 4;
    for (const SampleEntry& record : entries)
        if (std::unique_ptr<CISOSampleEntry> entry = makeSampleEntryBox(record)) {
            size += entry->Size();
            entryBoxes_.push_back(std::move(entry));
        }
    return size;
}

void CISOSampleDescription::WriteFields(BoxWriter& out)
{
    out.u32(std::uint32_t(entryBoxes_.size()));
    for (const auto& entry : entryBoxes_)
        entry->WriteSized(out);
}

void CISOTimeToSample::ReadFields(BoxCursor& in)
{
    present = true;
    const std::uint32_t count = in.u32();
    in.requireEntries(count, 8);
    const std::vector<std::uint8_t> raw = in.bytes(std::uint64_t(count) * 8);
    std::vector<TimeRun>& list = runs;
    list.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* b = raw.data() + i * 8;
        list[i].count = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
        list[i].value = std::uint32_t(b[4]) << 24 | std::uint32_t(b[5]) << 16 | std::uint32_t(b[6]) << 8 | b[7];
    }
}

std::uint32_t CISOTimeToSample::sampleAtMilliseconds(float milliseconds, std::uint32_t timeScale) const
{
    if (milliseconds <= 0 || timeScale == 0)
        return 0;
    const float ticksPerMillisecond = float(timeScale) / 1000.0f;
    float total = 0;
    std::uint64_t samples = 0;
    for (const TimeRun& run : runs) {
        const float sample = float(run.value) / ticksPerMillisecond;
        total += sample * float(run.count);
        samples += run.count;
        if (total < milliseconds)
            continue;
        // Back to the sample whose span holds the time.
        for (std::uint32_t k = 0; k < run.count && milliseconds < total; ++k) {
            total -= sample;
            --samples;
        }
        break;
    }
    return std::uint32_t(samples);
}

void CISOCompositionTimeToSample::ReadFields(BoxCursor& in)
{
    constexpr std::uint32_t kPage = TableColumn<std::uint64_t>::kPageEntries;
    constexpr std::uint64_t kRunBytes = 8;
    // Of two tables read, the later counts.
    pagedRuns_.clear();
    pageFirstSample_.clear();
    runs.clear();
    const std::uint64_t start = in.position();
    const std::uint32_t count = in.u32();
    if (GetAccessMode() != 1 || count <= kPage) {
        in.seek(start);
        CISOTimeToSample::ReadFields(in);
        return;
    }
    present = true;
    in.requireEntries(count, kRunBytes);
    pagedRuns_.page(in.source(), in.position(), int(kRunBytes), count);
    std::uint64_t first = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i % kPage == 0)
            pageFirstSample_.push_back(first);
        first += in.u32();
        in.u32();
    }
}

std::uint32_t CISOCompositionTimeToSample::offsetOf(std::uint64_t n)
{
    constexpr std::uint32_t kPage = TableColumn<std::uint64_t>::kPageEntries;
    std::uint64_t first = 0;
    std::uint32_t i = 0;
    std::uint32_t end = std::uint32_t(runs.size());
    if (paged()) {
        // The page whose runs start at or before the sample, then its runs.
        const auto page = std::upper_bound(pageFirstSample_.begin(), pageFirstSample_.end(), n);
        if (page == pageFirstSample_.begin())
            return 0;
        const auto index = std::uint32_t(page - pageFirstSample_.begin() - 1);
        first = *(page - 1);
        i = index * kPage;
        end = std::min(pagedRuns_.count, i + kPage);
    }
    for (; i < end; ++i) {
        const std::uint64_t run = paged() ? pagedRuns_.at(i) : (std::uint64_t(runs[i].count) << 32 | runs[i].value);
        first += run >> 32;
        if (n < first)
            return std::uint32_t(run);
    }
    return 0;
}

void CISOTimeToSample::WriteFields(BoxWriter& out)
{
    out.u32(std::uint32_t(runs.size()));
    for (const TimeRun& run : runs) {
        out.u32(run.count);
        out.u32(run.value);
    }
}

void CISOSampleToChunk::ReadFields(BoxCursor& in)
{
    const std::uint32_t count = in.u32();
    in.requireEntries(count, 12);
    runs.resize(count);
    for (ChunkRun& run : runs) {
        run.firstChunk = in.u32();
        run.samplesPerChunk = in.u32();
        run.descriptionIndex = in.u32();
    }
}

void CISOSampleToChunk::WriteFields(BoxWriter& out)
{
    out.u32(std::uint32_t(runs.size()));
    for (const ChunkRun& run : runs) {
        out.u32(run.firstChunk);
        out.u32(run.samplesPerChunk);
        out.u32(run.descriptionIndex);
    }
}

void CISOSampleSize::ReadFields(BoxCursor& in)
{
    if (GetType() == fourcc("stz2")) {
        readCompact(in);
        return;
    }
    constantSize = in.u32();
    sampleCount = in.u32();
    if (constantSize) {
        // Every sample takes at least a byte of the file.
        if (sampleCount > in.source().size() / std::min<std::uint32_t>(constantSize, 1u << 20))
            ISO_THROW(kISOBadBoxSize);
        maxSampleSize = constantSize;
        return;
    }
    readColumn(in, sizes, sampleCount, 4, GetAccessMode() == 1, &maxSampleSize);
}

void CISOSampleSize::readCompact(BoxCursor& in)
{
    in.u24();
    const std::uint8_t field = in.u8();
    if (field != 4 && field != 8 && field != 16)
        ISO_THROW(kISOBadBoxSize);
    constantSize = 0;
    sampleCount = in.u32();
    if (std::uint64_t(sampleCount) * field > in.remaining() * 8)
        ISO_THROW(kISOBadBoxSize);
    sizes.values.clear();
    std::uint8_t byte = 0;
    for (std::uint32_t i = 0; i < sampleCount; ++i) {
        std::uint32_t size = 0;
        if (field == 4) {
            if (i % 2 == 0)
                byte = in.u8();
            size = i % 2 == 0 ? byte >> 4 : byte & 0xF;
        } else {
            size = field == 8 ? in.u8() : in.u16();
        }
        sizes.values.push_back(size);
        maxSampleSize = std::max(maxSampleSize, size);
    }
    sizes.holdWhole();
}

std::uint64_t CISOSampleSize::FieldsSize()
{
    // One constant size when all are equal (1 for an empty table).
    SetType(fourcc("stsz"));
    const std::vector<std::uint32_t>& list = sizes.values;
    written_ = list.empty() ? 1 : list.front();
    for (std::uint32_t size : list)
        if (size != written_) {
            written_ = 0;
            break;
        }
    return 8 + (written_ == 0 ? 4 * std::uint64_t(list.size()) : 0);
}

void CISOSampleSize::WriteFields(BoxWriter& out)
{
    const std::vector<std::uint32_t>& list = sizes.values;
    out.u32(written_);
    out.u32(std::uint32_t(list.size()));
    if (written_ != 0)
        return;
    std::vector<std::uint8_t>& raw = out.data();
    const std::size_t at = raw.size();
    raw.resize(at + list.size() * 4);
    std::uint8_t* p = raw.data() + at;
    for (std::uint32_t size : list) {
        p[0] = std::uint8_t(size >> 24);
        p[1] = std::uint8_t(size >> 16);
        p[2] = std::uint8_t(size >> 8);
        p[3] = std::uint8_t(size);
        p += 4;
    }
}

void CISOChunkOffset::ReadFields(BoxCursor& in)
{
    const std::uint32_t count = in.u32();
    chunkOffsets = {};
    readColumn(in, chunkOffsets, count, width(), GetAccessMode() == 1, nullptr);
    chunkOffsets.count = count;
}

std::uint64_t CISOChunkOffset::FieldsSize()
{
    bool large = largeOffsets;
    for (std::uint64_t offset : chunkOffsets.values)
        large = large || offset > k32BitMax;
    SetLarge(large);
    return 4 + std::uint64_t(width()) * chunkOffsets.values.size();
}

void CISOChunkOffset::WriteFields(BoxWriter& out)
{
    out.u32(std::uint32_t(chunkOffsets.values.size()));
    for (std::uint64_t offset : chunkOffsets.values) {
        if (width() == 8)
            out.u64(offset);
        else
            out.u32(std::uint32_t(offset));
    }
}

void CISOSyncSample::ReadFields(BoxCursor& in)
{
    const std::uint32_t count = in.u32();
    hasStss = true;
    syncSamples = {};
    readColumn(in, syncSamples, count, 4, GetAccessMode() == 1, nullptr);
    syncSamples.count = count;
}

void CISOSyncSample::WriteFields(BoxWriter& out)
{
    out.u32(std::uint32_t(syncSamples.values.size()));
    for (std::uint32_t n : syncSamples.values)
        out.u32(n);
}

std::uint64_t CISOSubSampleInformation::FieldsSize()
{
    std::uint64_t size = 4;
    version_ = 1;
    for (const SubSampleEntry& entry : subSamples)
        size += 6 + 10 * std::uint64_t(entry.subSamples.size());
    return size;
}

void CISOSubSampleInformation::WriteFields(BoxWriter& out)
{
    out.u32(std::uint32_t(subSamples.size()));
    std::uint32_t previous = 0;
    for (const SubSampleEntry& entry : subSamples) {
        out.u32(entry.sampleNumber - previous);
        previous = entry.sampleNumber;
        out.u16(std::uint32_t(entry.subSamples.size()));
        for (const SubSample& sub : entry.subSamples) {
            out.u32(sub.size); // version 1: 32-bit sizes
            out.u8(sub.priority);
            out.u8(sub.discardable);
            out.u32(sub.reserved);
        }
    }
}

void CISOSubSampleInformation::ReadFields(BoxCursor& in)
{
    const int sizeBytes = GetVersion() == 1 ? 4 : 2;
    const std::uint32_t count = in.u32();
    in.requireEntries(count, 6);
    subSamples.clear();
    std::uint32_t sampleNumber = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        sampleNumber += in.u32();
        const std::uint32_t parts = in.u16();
        in.requireEntries(parts, std::uint64_t(sizeBytes) + 6);
        SubSampleEntry entry{sampleNumber, {}};
        entry.subSamples.resize(parts);
        for (SubSample& sub : entry.subSamples) {
            sub.size = sizeBytes == 4 ? in.u32() : in.u16();
            sub.priority = in.u8();
            sub.discardable = in.u8();
            sub.reserved = in.u32();
        }
        subSamples.push_back(std::move(entry));
    }
}

void CISOPaddingBits::SetSampleCount(std::uint32_t count)
{
    present = true;
    bits.sampleCount = count;
    if (count == 0 || count == 0xFFFFFFFF)
        return;
    const std::size_t pairs = (std::size_t(count) + 1) / 2;
    for (std::vector<std::uint8_t>* field : {&bits.reserved1, &bits.pad1, &bits.reserved2, &bits.pad2})
        field->resize(std::max(field->size(), pairs), 0);
}

void CISOPaddingBits::ReadFields(BoxCursor& in)
{
    present = true;
    bits = {};
    bits.sampleCount = in.u32();
    if (bits.sampleCount == 0 || bits.sampleCount == 0xFFFFFFFF)
        return;
    const std::uint64_t pairs = (std::uint64_t(bits.sampleCount) + 1) / 2;
    in.requireEntries(pairs, 1);
    for (std::uint64_t i = 0; i < pairs; ++i) {
        const std::uint8_t b = in.u8();
        bits.reserved1.push_back(b >> 7);
        bits.pad1.push_back((b >> 4) & 7);
        bits.reserved2.push_back((b >> 3) & 1);
        bits.pad2.push_back(b & 7);
    }
}

void CISOPaddingBits::WriteFields(BoxWriter& out)
{
    out.u32(bits.sampleCount);
    for (std::size_t i = 0; i < bits.pad1.size(); ++i)
        out.u8(std::uint32_t((bits.reserved1[i] & 1) << 7 | (bits.pad1[i] & 7) << 4 | (bits.reserved2[i] & 1) << 3 |
                             (bits.pad2[i] & 7)));
}

void CISOSampleTable::Read(BoxCursor& payload)
{
    using Kind = ChildKind<CISOSampleTable>;
    static constexpr Kind kChildren[] = {
        {fourcc("stsd"), [](CISOSampleTable& b) -> CISOBox& { return b.t.sampleDescription; }, false},
        {fourcc("stts"), [](CISOSampleTable& b) -> CISOBox& { return b.t.timeToSample; }, false},
        {fourcc("ctts"), [](CISOSampleTable& b) -> CISOBox& { return b.t.compositionOffsets; }, false},
        {fourcc("stsc"), [](CISOSampleTable& b) -> CISOBox& { return b.t.sampleToChunk; }, false},
        {fourcc("stsz"), [](CISOSampleTable& b) -> CISOBox& { return b.t.sampleSize; }, false},
        {fourcc("stz2"),
         [](CISOSampleTable& b) -> CISOBox& {
             b.t.sampleSize.SetCompact();
             return b.t.sampleSize;
         },
         false},
        {fourcc("stco"),
         [](CISOSampleTable& b) -> CISOBox& {
             b.t.chunkOffset.SetLarge(false);
             return b.t.chunkOffset;
         },
         false},
        {fourcc("co64"),
         [](CISOSampleTable& b) -> CISOBox& {
             b.t.chunkOffset.SetLarge(true);
             return b.t.chunkOffset;
         },
         false},
        {fourcc("stss"), [](CISOSampleTable& b) -> CISOBox& { return b.t.syncSample; }, false},
        {fourcc("padb"), [](CISOSampleTable& b) -> CISOBox& { return b.t.paddingBits; }, false},
        {fourcc("subs"), [](CISOSampleTable& b) -> CISOBox& { return b.t.subSampleInformation; }, false},
    };
    ReadChildren<CISOSampleTable>(payload, kChildren);
}

void CISOSampleTable::Compose(std::vector<CISOBox*>& children)
{
    children = {&t.sampleDescription, &t.timeToSample, &t.sampleToChunk, &t.sampleSize, &t.chunkOffset};
    if (t.hasStss)
        children.push_back(&t.syncSample);
    if (t.hasCtts)
        children.push_back(&t.compositionOffsets);
    if (t.paddingBits.present)
        children.push_back(&t.paddingBits);
    if (!t.subSamples.empty())
        children.push_back(&t.subSampleInformation);
}

void CISODataInformation::Read(BoxCursor& payload)
{
    static constexpr ChildKind<CISODataInformation> kChildren[] = {
        {fourcc("dref"), [](CISODataInformation& b) -> CISOBox& { return b.t.dataReference; }, true},
    };
    ReadChildren<CISODataInformation>(payload, kChildren);
}

void CISODataInformation::Compose(std::vector<CISOBox*>& children)
{
    children = {&t.dataReference};
}

CISOBox& CISOMediaInformation::header(CISOMediaInformation& b, std::uint32_t type)
{
    b.t.mediaInformationHeader.SetReadType(type);
    return b.t.mediaInformationHeader;
}

void CISOMediaInformation::Read(BoxCursor& payload)
{
    using Kind = ChildKind<CISOMediaInformation>;
    static constexpr Kind kChildren[] = {
        {fourcc("smhd"), [](CISOMediaInformation& b) -> CISOBox& { return header(b, fourcc("smhd")); }, false},
        {fourcc("vmhd"), [](CISOMediaInformation& b) -> CISOBox& { return header(b, fourcc("vmhd")); }, false},
        {fourcc("nmhd"), [](CISOMediaInformation& b) -> CISOBox& { return header(b, fourcc("nmhd")); }, false},
        {fourcc("hmhd"), [](CISOMediaInformation& b) -> CISOBox& { return header(b, fourcc("hmhd")); }, false},
        {fourcc("dinf"), [](CISOMediaInformation& b) -> CISOBox& { return b.t.dataInformation; }, true},
        {fourcc("stbl"), [](CISOMediaInformation& b) -> CISOBox& { return b.t.sampleTable; }, true},
    };
    ReadChildren<CISOMediaInformation>(payload, kChildren);
}

void CISOMediaInformation::Compose(std::vector<CISOBox*>& children)
{
    children.clear();
    if (CISOMediaInformationHeader::TypeFor(t.mediaHeaderType))
        children.push_back(&t.mediaInformationHeader);
    children.push_back(&t.dataInformation);
    children.push_back(&t.sampleTable);
}

void CISOMedia::Read(BoxCursor& payload)
{
    static constexpr ChildKind<CISOMedia> kChildren[] = {
        {fourcc("mdhd"), [](CISOMedia& b) -> CISOBox& { return b.t.mediaHeaderBox; }, true},
        {fourcc("hdlr"), [](CISOMedia& b) -> CISOBox& { return b.t.handler; }, true},
        {fourcc("minf"), [](CISOMedia& b) -> CISOBox& { return b.t.mediaInformation; }, true},
    };
    ReadChildren<CISOMedia>(payload, kChildren);
}

void CISOMedia::Compose(std::vector<CISOBox*>& children)
{
    children = {&t.mediaHeaderBox, &t.handler, &t.mediaInformation};
}

void CISOEdit::Read(BoxCursor& payload)
{
    if (payload.remaining() < 8)
        return;
    static constexpr ChildKind<CISOEdit> kChildren[] = {
        {fourcc("elst"), [](CISOEdit& b) -> CISOBox& { return b.t.editList; }, false},
    };
    ReadChildren<CISOEdit>(payload, kChildren);
}

void CISOEdit::Compose(std::vector<CISOBox*>& children)
{
    children = {&t.editList};
}

void CISOTrack::Read(BoxCursor& payload)
{
    // What a file leaves out is 0, not the defaults of a track made for writing.
    data.trackDuration = 0;
    data.tkhdFlags = 0;
    data.volume = 0;
    using Kind = ChildKind<CISOTrack>;
    static constexpr Kind kChildren[] = {
        {fourcc("tkhd"), [](CISOTrack& b) -> CISOBox& { return b.t.trackHeader; }, true},
        {fourcc("mdia"), [](CISOTrack& b) -> CISOBox& { return b.t.media; }, true},
        {fourcc("tref"), [](CISOTrack& b) -> CISOBox& { return b.t.trackReference; }, false},
        {fourcc("edts"), [](CISOTrack& b) -> CISOBox& { return b.t.edit; }, false},
        {fourcc("udta"), [](CISOTrack& b) -> CISOBox& { return b.t.trackUserData; }, false},
    };
    ReadChildren<CISOTrack>(payload, kChildren);
    prepareLookups(data);
    if (GetMediator())
        GetMediator()->Notify(*this, kEventTrackMet);
}

void CISOTrack::Compose(std::vector<CISOBox*>& children)
{
    // "mdia" before "tref" and "edts".
    children = {&t.trackHeader, &t.media};
    if (t.referenceType)
        children.push_back(&t.trackReference);
    if (t.hasEditList)
        children.push_back(&t.edit);
    if (t.userData)
        children.push_back(&t.trackUserData);
}
