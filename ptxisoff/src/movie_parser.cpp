#include "movie_parser.h"

#include <algorithm>
#include <span>

#include "box_types.h"
#include "mediator.h"
#include "track_reader.h"

namespace {

struct Parser;
using Handler = void (*)(Parser&, BoxCursor&, CISONode*);

/// A child box a container reads: its type, the reader, and whether the container needs it.
struct ChildRule {
    std::uint32_t type;
    Handler read;
    bool required;
};

struct Parser {
    SourceStream& source;
    bool paged;
    TrackData* track = nullptr;
};

/// The child loop of every container: each child is read inside its own payload, whatever its
/// reader consumes; children not in the table are skipped.
void readChildren(Parser& p, BoxCursor& in, CISONode* node, std::span<const ChildRule> rules)
{
    std::vector<bool> found(rules.size(), false);
    while (auto child = readChildHeader(in)) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (rules[i].type != child->type)
                continue;
            found[i] = true;
            BoxCursor payload(p.source, child->payload, child->end);
            rules[i].read(p, payload, node->AddDetached(child->type, child->payload, child->payloadSize()));
            break;
        }
        in.seek(child->end);
    }
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (rules[i].required && !found[i])
            ISO_THROW(kISOMissingBox);
}

// Times and durations of "mvhd", "tkhd" and "mdhd": 64 bits in version 1 (times keep their low half).
struct HeaderTimes {
    std::uint32_t creation;
    std::uint32_t modification;
};

HeaderTimes readTimes(BoxCursor& in, std::uint8_t version)
{
    if (version == 1) {
        const auto creation = std::uint32_t(in.u64());
        return {creation, std::uint32_t(in.u64())};
    }
    const std::uint32_t creation = in.u32();
    return {creation, in.u32()};
}

void readUserDataBox(BoxCursor& in, UserData& u)
{
    u = UserData{};
    if (in.remaining() < 8)
        return;
    while (auto child = readChildHeader(in)) {
        BoxCursor payload(in.source(), child->payload, child->end);
        switch (child->type) {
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
            u.entries.push_back({child->type, payload.bytes(payload.remaining())});
            break;
        }
        in.seek(child->end);
    }
}

void readTrackUserData(Parser& p, BoxCursor& in, CISONode*)
{
    readUserDataBox(in, p.track->userData.emplace());
}

void readTrackHeader(Parser& p, BoxCursor& in, CISONode*)
{
    TrackData& t = *p.track;
    const VersionAndFlags full = readVersionAndFlags(in);
    const std::uint8_t version = full.version;
    t.tkhdFlags = full.flags;
    const HeaderTimes times = readTimes(in, version);
    t.creationTime = times.creation;
    t.modificationTime = times.modification;
    t.trackId = in.u32();
    in.u32();
    t.trackDuration = version == 1 ? in.u64() : in.u32();
    in.skip(8);
    t.layer = std::int16_t(in.u16());
    t.alternateGroup = std::int16_t(in.u16());
    t.volume = std::int16_t(in.u16());
    in.skip(2 + 36);
    t.width = in.u32();
    t.height = in.u32();
}

void readMediaHeader(Parser& p, BoxCursor& in, CISONode*)
{
    TrackData& t = *p.track;
    const std::uint8_t version = readVersionAndFlags(in).version;
    const HeaderTimes times = readTimes(in, version);
    t.mediaCreationTime = times.creation;
    t.mediaModificationTime = times.modification;
    t.timeScale = in.u32();
    t.mediaDuration = version == 1 ? in.u64() : in.u32();
    t.language = in.u16() & 0x7FFF;
}

void readHandler(Parser& p, BoxCursor& in, CISONode*)
{
    if (readVersionAndFlags(in).version != 0)
        return;
    in.u32();
    p.track->handlerType = in.u32();
}

void readSoundHeader(Parser& p, BoxCursor&, CISONode*)
{
    p.track->mediaHeaderType = 3;
}

void readVideoHeader(Parser& p, BoxCursor&, CISONode*)
{
    p.track->mediaHeaderType = 4;
}

void readNullHeader(Parser& p, BoxCursor&, CISONode*)
{
    p.track->mediaHeaderType = 7;
}

void readHintHeader(Parser& p, BoxCursor& in, CISONode*)
{
    TrackData& t = *p.track;
    t.mediaHeaderType = 6;
    if (in.remaining() != 20)
        return;
    in.u32();
    t.hintMaxPdu = in.u16();
    t.hintAvgPdu = in.u16();
    t.hintMaxBitrate = in.u32();
    t.hintAvgBitrate = in.u32();
}

void readDataReference(Parser& p, BoxCursor& in, CISONode* node)
{
    in.u32();
    const std::uint32_t count = in.u32();
    p.track->hasDataReference = count > 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto child = readChildHeader(in);
        if (!child)
            break;
        if (child->type == fourcc("url ") || child->type == fourcc("alis"))
            node->AddDetached(child->type, child->payload, child->payloadSize());
        in.seek(child->end);
    }
}

constexpr ChildRule kDataInformation[] = {{fourcc("dref"), readDataReference, true}};

void readDataInformation(Parser& p, BoxCursor& in, CISONode* node)
{
    readChildren(p, in, node, kDataInformation);
}

void readEditList(Parser& p, BoxCursor& in, CISONode*)
{
    TrackData& t = *p.track;
    t.hasEditList = true;
    if (readVersionAndFlags(in).version != 0)
        return;
    const std::uint32_t count = in.u32();
    in.requireEntries(count, 12);
    t.edits.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        EditEntry e;
        e.segmentDuration = in.u32();
        e.mediaTime = std::int32_t(in.u32());
        e.rateInteger = std::int16_t(in.u16());
        e.rateFraction = std::int16_t(in.u16());
        t.edits.push_back(e);
    }
}

constexpr ChildRule kEdit[] = {{fourcc("elst"), readEditList, false}};

void readEdit(Parser& p, BoxCursor& in, CISONode* node)
{
    if (in.remaining() >= 8)
        readChildren(p, in, node, kEdit);
}

void readTrackReference(Parser& p, BoxCursor& in, CISONode* node)
{
    TrackData& t = *p.track;
    t.referenceType = 0;
    while (auto child = readChildHeader(in)) {
        constexpr std::uint32_t kTypes[] = {fourcc("hint"), fourcc("dpnd"), fourcc("ipir"),
                                            fourcc("mpod"), fourcc("sync"), fourcc("cdsc")};
        if (std::find(std::begin(kTypes), std::end(kTypes), child->type) != std::end(kTypes)) {
            node->AddDetached(child->type, child->payload, child->payloadSize());
            if (*t.referenceType == 0)
                t.referenceType = child->type;
            BoxCursor ids(in.source(), child->payload, child->end);
            while (ids.remaining() >= 4)
                t.referenceIds.push_back(ids.u32());
        }
        in.seek(child->end);
    }
}

void readSampleDescription(Parser& p, BoxCursor& in, CISONode* node)
{
    in.u32();
    in.u32(); // the entry count; the entries held are what counts
    while (auto child = readChildHeader(in)) {
        BoxCursor payload(p.source, child->payload, child->end);
        SampleEntry entry;
        CISONode* entryNode = node->AddDetached(child->type, child->payload, child->payloadSize());
        if (readSampleEntry(payload, *child, entry, entryNode))
            p.track->entries.push_back(std::move(entry));
        else
            node->RemoveLastChild(); // an entry this library does not keep
        in.seek(child->end);
    }
}

void readTimeRuns(BoxCursor& in, std::vector<TimeRun>& runs)
{
    in.u32();
    const std::uint32_t count = in.u32();
    in.requireEntries(count, 8);
    const std::vector<std::uint8_t> raw = in.bytes(std::uint64_t(count) * 8);
    runs.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* b = raw.data() + i * 8;
        runs[i].count = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
        runs[i].value = std::uint32_t(b[4]) << 24 | std::uint32_t(b[5]) << 16 | std::uint32_t(b[6]) << 8 | b[7];
    }
}

void readTimeToSample(Parser& p, BoxCursor& in, CISONode*)
{
    readTimeRuns(in, p.track->stts);
}

void readCompositionOffsets(Parser& p, BoxCursor& in, CISONode*)
{
    p.track->hasCtts = true;
    readTimeRuns(in, p.track->ctts);
}

void readSampleToChunk(Parser& p, BoxCursor& in, CISONode*)
{
    in.u32();
    const std::uint32_t count = in.u32();
    in.requireEntries(count, 12);
    std::vector<ChunkRun>& runs = p.track->stsc;
    runs.resize(count);
    for (ChunkRun& run : runs) {
        run.firstChunk = in.u32();
        run.samplesPerChunk = in.u32();
        run.descriptionIndex = in.u32();
    }
}

/// Reads count big-endian entries of width bytes into a column, whole or paged; max gets the largest.
template <class T>
void readColumn(Parser& p, BoxCursor& in, TableColumn<T>& column, std::uint32_t count, int width, bool paged,
                std::uint32_t* max)
{
    in.requireEntries(count, std::uint64_t(width));
    if (paged && count > TableColumn<T>::kPageEntries)
        column.page(p.source, in.position(), width, count);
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

void readSampleSize(Parser& p, BoxCursor& in, CISONode*)
{
    TrackData& t = *p.track;
    in.u32();
    t.constantSize = in.u32();
    t.sampleCount = in.u32();
    if (t.constantSize) {
        // Every sample takes at least a byte of the file.
        if (t.sampleCount > p.source.size() / std::min<std::uint32_t>(t.constantSize, 1u << 20))
            ISO_THROW(kISOBadBoxSize);
        t.maxSampleSize = t.constantSize;
        return;
    }
    readColumn(p, in, t.sizes, t.sampleCount, 4, p.paged, &t.maxSampleSize);
}

void readCompactSampleSize(Parser& p, BoxCursor& in, CISONode*)
{
    TrackData& t = *p.track;
    in.u32();
    in.u24();
    const std::uint8_t field = in.u8();
    if (field != 4 && field != 8 && field != 16)
        ISO_THROW(kISOBadBoxSize);
    t.constantSize = 0;
    t.sampleCount = in.u32();
    if (std::uint64_t(t.sampleCount) * field > in.remaining() * 8)
        ISO_THROW(kISOBadBoxSize);
    t.sizes.values.clear();
    std::uint8_t byte = 0;
    for (std::uint32_t i = 0; i < t.sampleCount; ++i) {
        std::uint32_t size = 0;
        if (field == 4) {
            if (i % 2 == 0)
                byte = in.u8();
            size = i % 2 == 0 ? byte >> 4 : byte & 0xF;
        } else {
            size = field == 8 ? in.u8() : in.u16();
        }
        t.sizes.values.push_back(size);
        t.maxSampleSize = std::max(t.maxSampleSize, size);
    }
    t.sizes.holdWhole();
}

void readChunkOffsets(Parser& p, BoxCursor& in, int width)
{
    TrackData& t = *p.track;
    in.u32();
    const std::uint32_t count = in.u32();
    t.chunkOffsets = {};
    readColumn(p, in, t.chunkOffsets, count, width, p.paged, nullptr);
    t.chunkOffsets.count = count;
}

void readChunkOffsets32(Parser& p, BoxCursor& in, CISONode*)
{
    readChunkOffsets(p, in, 4);
}

void readChunkOffsets64(Parser& p, BoxCursor& in, CISONode*)
{
    readChunkOffsets(p, in, 8);
}

void readSyncSamples(Parser& p, BoxCursor& in, CISONode*)
{
    TrackData& t = *p.track;
    in.u32();
    const std::uint32_t count = in.u32();
    t.hasStss = true;
    t.syncSamples = {};
    readColumn(p, in, t.syncSamples, count, 4, p.paged, nullptr);
    t.syncSamples.count = count;
}

constexpr ChildRule kSampleTable[] = {
    {fourcc("stsd"), readSampleDescription, false},  {fourcc("stts"), readTimeToSample, false},
    {fourcc("ctts"), readCompositionOffsets, false}, {fourcc("stsc"), readSampleToChunk, false},
    {fourcc("stsz"), readSampleSize, false},         {fourcc("stz2"), readCompactSampleSize, false},
    {fourcc("stco"), readChunkOffsets32, false},     {fourcc("co64"), readChunkOffsets64, false},
    {fourcc("stss"), readSyncSamples, false},
};

void readSampleTable(Parser& p, BoxCursor& in, CISONode* node)
{
    readChildren(p, in, node, kSampleTable);
}

constexpr ChildRule kMediaInformation[] = {
    {fourcc("smhd"), readSoundHeader, false},    {fourcc("vmhd"), readVideoHeader, false},
    {fourcc("nmhd"), readNullHeader, false},     {fourcc("hmhd"), readHintHeader, false},
    {fourcc("dinf"), readDataInformation, true}, {fourcc("stbl"), readSampleTable, true},
};

void readMediaInformation(Parser& p, BoxCursor& in, CISONode* node)
{
    readChildren(p, in, node, kMediaInformation);
}

constexpr ChildRule kMedia[] = {
    {fourcc("mdhd"), readMediaHeader, true},
    {fourcc("hdlr"), readHandler, true},
    {fourcc("minf"), readMediaInformation, true},
};

void readMedia(Parser& p, BoxCursor& in, CISONode* node)
{
    readChildren(p, in, node, kMedia);
}

constexpr ChildRule kTrack[] = {
    {fourcc("tkhd"), readTrackHeader, true},     {fourcc("mdia"), readMedia, true},
    {fourcc("tref"), readTrackReference, false}, {fourcc("edts"), readEdit, false},
    {fourcc("udta"), readTrackUserData, false},
};

struct TopHeader {
    std::uint32_t type = 0;
    std::uint64_t start = 0;
    std::uint64_t payload = 0;
    std::uint64_t end = 0;
    bool largeSize = false;
};

/// A top-level header at position: size 0 reaches to the end of the file, size 1 is 64-bit.
std::optional<TopHeader> readTopHeader(SourceStream& source, std::uint64_t position)
{
    if (position > source.size() || source.size() - position < 8)
        return std::nullopt;
    BoxCursor in(source, position, source.size());
    TopHeader h;
    h.start = position;
    const std::uint32_t size32 = in.u32();
    h.type = in.u32();
    if (!isValidBoxType(h.type))
        return std::nullopt;
    std::uint64_t size = size32;
    if (size32 == 1) {
        if (in.remaining() < 8)
            return std::nullopt;
        size = in.u64();
        h.largeSize = true;
    } else if (size32 == 0) {
        size = source.size() - position;
    }
    h.payload = in.position();
    if (size < h.payload - position)
        return std::nullopt;
    h.end = position + size;
    return h;
}

/// The position of the first "ftyp" or "moov" (ISO/IEC 14496-12 puts "ftyp" first; some files
/// start with media data or free space). None when there is none.
std::optional<std::uint64_t> scan(SourceStream& source)
{
    constexpr std::uint64_t kBlock = SourceStream::kBlockSize;
    const std::uint64_t size = source.size();
    const std::uint64_t tries = std::min<std::uint64_t>(size, kBlock);
    std::uint64_t position = 0;
    for (std::uint64_t attempt = 0; tries > 8 && attempt < tries - 8; ++attempt) {
        const auto h = readTopHeader(source, position);
        if (h && (h->type == fourcc("ftyp") || h->type == fourcc("moov")))
            return position;
        if (h && (h->type == fourcc("mdat") || h->type == fourcc("free") || h->type == fourcc("skip") ||
                  h->type == fourcc("wide"))) {
            if (h->end >= size)
                return std::nullopt;
            position = h->end;
        } else {
            ++position;
        }
    }
    // A file of 64 KiB or more: look for "ftyp" near the end.
    if (size < 65536)
        return std::nullopt;
    for (std::uint64_t start = size - (size / 65536) * kBlock; start + 8 < size; start += kBlock)
        for (std::uint64_t at = start; at < std::min(start + kBlock, size - 8); ++at) {
            const auto h = readTopHeader(source, at);
            if (h && h->type == fourcc("ftyp"))
                return at;
        }
    return std::nullopt;
}

} // namespace

void readTrackChildren(BoxCursor& payload, CISONode& node, bool paged, TrackData& track)
{
    Parser p{payload.source(), paged, &track};
    readChildren(p, payload, &node, kTrack);
    prepareLookups(track);
}

bool parseFile(SourceStream& source, CISOMovieMediator& mediator, int accessMode, TopLevelBoxes& out)
{
    if (source.size() == 0)
        ISO_THROW(kISOMissingBox);
    const auto start = scan(source);
    if (!start)
        return false;
    bool movieRead = false;
    std::uint64_t position = *start;
    while (position < source.size()) {
        const auto h = readTopHeader(source, position);
        if (!h || h->end > source.size())
            break;
        // A box with a 64-bit size is described by its total size and start.
        const std::uint64_t nodeSize = h->largeSize ? h->end - h->start : h->end - h->payload;
        const std::uint64_t nodeOffset = h->largeSize ? h->start : h->payload;
        BoxCursor in(source, h->payload, h->end);
        auto read = [&](CISOBox& box) {
            out.root.AddChild(&box, h->type, nodeOffset, nodeSize);
            box.SetAccessMode(accessMode);
            box.announce();
            box.Read(in);
        };
        switch (h->type) {
        case fourcc("ftyp"):
            read(out.fileType);
            break;
        case fourcc("moov"):
            read(out.movies.emplace_back(&mediator));
            movieRead = true;
            break;
        case fourcc("uuid"):
        case fourcc("udta"):
        case fourcc("free"):
        case fourcc("skip"):
            read(out.freeSpace.emplace_back());
            break;
        case fourcc("wide"):
            read(out.placeholders.emplace_back());
            break;
        case fourcc("mdat"):
            out.root.AddDetached(h->type, nodeOffset, nodeSize);
            break;
        case fourcc("meta"):
            read(out.metadata.emplace_back(&mediator));
            break;
        case fourcc("moof"): {
            CISOMovieFragment& moof = out.fragments.emplace_back(&mediator, h->start);
            read(moof);
            CISOMovieExtends* mvex = out.movies.empty() ? nullptr : out.movies.back().movieExtends();
            moof.placeRuns(mvex ? &mvex->trackExtends() : nullptr);
            break;
        }
        default:
            break;
        }
        if (h->end <= position)
            break;
        position = h->end;
    }
    return movieRead;
}
