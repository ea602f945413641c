#include "movie_parser.h"

#include <algorithm>
#include <span>

#include "box_types.h"
#include "track_reader.h"

namespace {

struct Parser;
using Handler = void (*)(Parser&, BoxCursor&, BoxNode*);

/// A child box a container reads: its type, the reader, and whether the container needs it.
struct ChildRule {
    std::uint32_t type;
    Handler read;
    bool required;
};

struct Parser {
    SourceStream& source;
    bool paged;
    ParsedFile& out;
    TrackData* track = nullptr;
    MovieFragment* fragment = nullptr;
    TrackFragment* trackFragment = nullptr;
};

/// The child loop of every container: each child is read inside its own payload, whatever its
/// reader consumes; children not in the table are skipped.
void readChildren(Parser& p, BoxCursor& in, BoxNode* node, std::span<const ChildRule> rules)
{
    std::vector<bool> found(rules.size(), false);
    while (auto child = readChildHeader(in)) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (rules[i].type != child->type)
                continue;
            found[i] = true;
            BoxCursor payload(p.source, child->payload, child->end);
            rules[i].read(p, payload, node->add(child->type, child->payload, child->payloadSize()));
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

void readMovieHeader(Parser& p, BoxCursor& in, BoxNode*)
{
    MovieData& m = p.out.movie;
    const std::uint8_t version = CISOFullBox::read(in).version;
    if (version <= 1) {
        const HeaderTimes times = readTimes(in, version);
        m.creationTime = times.creation;
        m.modificationTime = times.modification;
        m.timeScale = in.u32();
        m.duration = version == 1 ? in.u64() : in.u32();
    }
    in.skip(4 + 2 + 2 + 8 + 36 + 24);
    m.nextTrackId = in.u32();
    m.hasMovieHeader = true;
}

void readObjectDescriptorBox(Parser& p, BoxCursor& in, BoxNode*)
{
    in.u32();
    MovieData& m = p.out.movie;
    m.hasIodsBox = true;
    m.iods.reset();
    std::vector<std::uint8_t> bytes = in.bytes(in.remaining());
    if (bytes.empty() || (bytes[0] != kTagMP4InitialObjectDescriptor && bytes[0] != kTagMP4ObjectDescriptor))
        return;
    CISOBitBuffer bits(bytes);
    CMp4ObjectDescriptor od;
    if (od.read(bits))
        m.iods = std::move(od);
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

void readMovieUserData(Parser& p, BoxCursor& in, BoxNode*)
{
    readUserDataBox(in, p.out.movie.userData.emplace());
}

void readTrackUserData(Parser& p, BoxCursor& in, BoxNode*)
{
    readUserDataBox(in, p.track->userData.emplace());
}

void readTrackHeader(Parser& p, BoxCursor& in, BoxNode*)
{
    TrackData& t = *p.track;
    const CISOFullBox full = CISOFullBox::read(in);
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

void readMediaHeader(Parser& p, BoxCursor& in, BoxNode*)
{
    TrackData& t = *p.track;
    const std::uint8_t version = CISOFullBox::read(in).version;
    const HeaderTimes times = readTimes(in, version);
    t.mediaCreationTime = times.creation;
    t.mediaModificationTime = times.modification;
    t.timeScale = in.u32();
    t.mediaDuration = version == 1 ? in.u64() : in.u32();
    t.language = in.u16() & 0x7FFF;
}

void readHandler(Parser& p, BoxCursor& in, BoxNode*)
{
    if (CISOFullBox::read(in).version != 0)
        return;
    in.u32();
    p.track->handlerType = in.u32();
}

void readSoundHeader(Parser& p, BoxCursor&, BoxNode*)
{
    p.track->mediaHeaderType = 3;
}

void readVideoHeader(Parser& p, BoxCursor&, BoxNode*)
{
    p.track->mediaHeaderType = 4;
}

void readNullHeader(Parser& p, BoxCursor&, BoxNode*)
{
    p.track->mediaHeaderType = 7;
}

void readHintHeader(Parser& p, BoxCursor& in, BoxNode*)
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

void readDataReference(Parser& p, BoxCursor& in, BoxNode* node)
{
    in.u32();
    const std::uint32_t count = in.u32();
    p.track->hasDataReference = count > 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto child = readChildHeader(in);
        if (!child)
            break;
        if (child->type == fourcc("url ") || child->type == fourcc("alis"))
            node->add(child->type, child->payload, child->payloadSize());
        in.seek(child->end);
    }
}

constexpr ChildRule kDataInformation[] = {{fourcc("dref"), readDataReference, true}};

void readDataInformation(Parser& p, BoxCursor& in, BoxNode* node)
{
    readChildren(p, in, node, kDataInformation);
}

void readEditList(Parser& p, BoxCursor& in, BoxNode*)
{
    TrackData& t = *p.track;
    t.hasEditList = true;
    if (CISOFullBox::read(in).version != 0)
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

void readEdit(Parser& p, BoxCursor& in, BoxNode* node)
{
    if (in.remaining() >= 8)
        readChildren(p, in, node, kEdit);
}

void readTrackReference(Parser& p, BoxCursor& in, BoxNode* node)
{
    TrackData& t = *p.track;
    t.referenceType = 0;
    while (auto child = readChildHeader(in)) {
        constexpr std::uint32_t kTypes[] = {fourcc("hint"), fourcc("dpnd"), fourcc("ipir"),
                                            fourcc("mpod"), fourcc("sync"), fourcc("cdsc")};
        if (std::find(std::begin(kTypes), std::end(kTypes), child->type) != std::end(kTypes)) {
            node->add(child->type, child->payload, child->payloadSize());
            if (*t.referenceType == 0)
                t.referenceType = child->type;
            BoxCursor ids(in.source(), child->payload, child->end);
            while (ids.remaining() >= 4)
                t.referenceIds.push_back(ids.u32());
        }
        in.seek(child->end);
    }
}

void readSampleDescription(Parser& p, BoxCursor& in, BoxNode* node)
{
    in.u32();
    in.u32(); // the entry count; the entries held are what counts
    while (auto child = readChildHeader(in)) {
        BoxCursor payload(p.source, child->payload, child->end);
        SampleEntry entry;
        BoxNode* entryNode = node->add(child->type, child->payload, child->payloadSize());
        if (readSampleEntry(payload, *child, entry, entryNode))
            p.track->entries.push_back(std::move(entry));
        else
            node->children.pop_back(); // an entry this library does not keep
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

void readTimeToSample(Parser& p, BoxCursor& in, BoxNode*)
{
    readTimeRuns(in, p.track->stts);
}

void readCompositionOffsets(Parser& p, BoxCursor& in, BoxNode*)
{
    p.track->hasCtts = true;
    readTimeRuns(in, p.track->ctts);
}

void readSampleToChunk(Parser& p, BoxCursor& in, BoxNode*)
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

void readSampleSize(Parser& p, BoxCursor& in, BoxNode*)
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

void readCompactSampleSize(Parser& p, BoxCursor& in, BoxNode*)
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

void readChunkOffsets32(Parser& p, BoxCursor& in, BoxNode*)
{
    readChunkOffsets(p, in, 4);
}

void readChunkOffsets64(Parser& p, BoxCursor& in, BoxNode*)
{
    readChunkOffsets(p, in, 8);
}

void readSyncSamples(Parser& p, BoxCursor& in, BoxNode*)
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

void readSampleTable(Parser& p, BoxCursor& in, BoxNode* node)
{
    readChildren(p, in, node, kSampleTable);
}

constexpr ChildRule kMediaInformation[] = {
    {fourcc("smhd"), readSoundHeader, false},    {fourcc("vmhd"), readVideoHeader, false},
    {fourcc("nmhd"), readNullHeader, false},     {fourcc("hmhd"), readHintHeader, false},
    {fourcc("dinf"), readDataInformation, true}, {fourcc("stbl"), readSampleTable, true},
};

void readMediaInformation(Parser& p, BoxCursor& in, BoxNode* node)
{
    readChildren(p, in, node, kMediaInformation);
}

constexpr ChildRule kMedia[] = {
    {fourcc("mdhd"), readMediaHeader, true},
    {fourcc("hdlr"), readHandler, true},
    {fourcc("minf"), readMediaInformation, true},
};

void readMedia(Parser& p, BoxCursor& in, BoxNode* node)
{
    readChildren(p, in, node, kMedia);
}

constexpr ChildRule kTrack[] = {
    {fourcc("tkhd"), readTrackHeader, true},     {fourcc("mdia"), readMedia, true},
    {fourcc("tref"), readTrackReference, false}, {fourcc("edts"), readEdit, false},
    {fourcc("udta"), readTrackUserData, false},
};

void readTrack(Parser& p, BoxCursor& in, BoxNode* node)
{
    TrackData data;
    data.trackDuration = 0;
    data.tkhdFlags = 0;
    data.volume = 0;
    p.track = &data;
    readChildren(p, in, node, kTrack);
    p.track = nullptr;
    prepareLookups(data);
    p.out.tracks.push_back(std::move(data));
    p.out.trackNodes.push_back(node);
}

void readMovieExtendsHeader(Parser& p, BoxCursor& in, BoxNode*)
{
    const std::uint8_t version = CISOFullBox::read(in).version;
    if (version == 0)
        p.out.movie.fragmentDuration = in.u32();
    else if (version == 1)
        p.out.movie.fragmentDuration = in.u64();
}

void readTrackExtends(Parser& p, BoxCursor& in, BoxNode*)
{
    in.u32();
    TrackExtends trex;
    trex.trackId = in.u32();
    trex.descriptionIndex = in.u32();
    trex.duration = in.u32();
    trex.size = in.u32();
    trex.flags = in.u32();
    p.out.movie.trackExtends.push_back(trex);
}

constexpr ChildRule kMovieExtends[] = {
    {fourcc("mehd"), readMovieExtendsHeader, false},
    {fourcc("trex"), readTrackExtends, false},
};

void readMovieExtends(Parser& p, BoxCursor& in, BoxNode* node)
{
    p.out.movie.hasMovieExtends = true;
    readChildren(p, in, node, kMovieExtends);
}

constexpr ChildRule kMovie[] = {
    {fourcc("mvhd"), readMovieHeader, true},   {fourcc("iods"), readObjectDescriptorBox, false},
    {fourcc("trak"), readTrack, false},        {fourcc("udta"), readMovieUserData, false},
    {fourcc("mvex"), readMovieExtends, false},
};

void readFragmentHeader(Parser& p, BoxCursor& in, BoxNode*)
{
    in.u32();
    p.fragment->sequenceNumber = in.u32();
}

void readTrackFragmentHeader(Parser& p, BoxCursor& in, BoxNode*)
{
    TrackFragment& f = *p.trackFragment;
    f.flags = CISOFullBox::read(in).flags;
    f.trackId = in.u32();
    if (f.flags & 0x000001)
        f.baseDataOffset = in.u64();
    if (f.flags & 0x000002)
        f.descriptionIndex = in.u32();
    if (f.flags & 0x000008)
        f.defaultDuration = in.u32();
    if (f.flags & 0x000010)
        f.defaultSize = in.u32();
    if (f.flags & 0x000020)
        f.defaultFlags = in.u32();
}

void readTrackRun(Parser& p, BoxCursor& in, BoxNode*)
{
    TrackRun run;
    run.flags = CISOFullBox::read(in).flags;
    run.sampleCount = in.u32();
    if (run.flags & 0x000001)
        run.dataOffset = std::int32_t(in.u32());
    if (run.flags & 0x000004)
        run.firstSampleFlags = in.u32();
    const int fields =
        ((run.flags >> 8) & 1) + ((run.flags >> 9) & 1) + ((run.flags >> 10) & 1) + ((run.flags >> 11) & 1);
    // A run without per-sample fields keeps only its count, which cannot exceed the file's bytes.
    in.requireEntries(fields ? run.sampleCount : 0, std::uint64_t(fields) * 4);
    if (run.sampleCount > p.source.size())
        ISO_THROW(kISOBadBoxSize);
    for (std::uint32_t i = 0; fields && i < run.sampleCount; ++i) {
        if (run.flags & 0x000100)
            run.durations.push_back(in.u32());
        if (run.flags & 0x000200)
            run.sizes.push_back(in.u32());
        if (run.flags & 0x000400)
            run.sampleFlags.push_back(in.u32());
        if (run.flags & 0x000800)
            run.compositionOffsets.push_back(in.u32());
    }
    p.trackFragment->runs.push_back(std::move(run));
}

constexpr ChildRule kTrackFragment[] = {
    {fourcc("tfhd"), readTrackFragmentHeader, false},
    {fourcc("trun"), readTrackRun, false},
};

void readTrackFragment(Parser& p, BoxCursor& in, BoxNode* node)
{
    p.fragment->trackFragments.emplace_back();
    p.trackFragment = &p.fragment->trackFragments.back();
    readChildren(p, in, node, kTrackFragment);
    p.trackFragment = nullptr;
}

constexpr ChildRule kMovieFragment[] = {
    {fourcc("mfhd"), readFragmentHeader, false},
    {fourcc("traf"), readTrackFragment, false},
};

/// Places every run of a fragment in the file (ISO/IEC 14496-12, 8.8.7 and 8.8.8).
void placeRuns(MovieFragment& moof, const MovieData& movie)
{
    std::uint64_t previousEnd = moof.start;
    bool first = true;
    for (TrackFragment& traf : moof.trackFragments) {
        std::uint32_t defaultSize = (traf.flags & 0x000010) ? traf.defaultSize : 0;
        if (!(traf.flags & 0x000010))
            for (const TrackExtends& trex : movie.trackExtends)
                if (trex.trackId == traf.trackId) {
                    defaultSize = trex.size;
                    break;
                }
        std::uint64_t base = previousEnd;
        if (traf.flags & 0x000001)
            base = traf.baseDataOffset;
        else if ((traf.flags & 0x020000) || first)
            base = moof.start;
        std::uint64_t next = base;
        for (TrackRun& run : traf.runs) {
            run.dataStart = (run.flags & 0x000001) ? base + std::uint64_t(std::int64_t(run.dataOffset)) : next;
            std::uint64_t bytes = 0;
            if (run.flags & 0x000200)
                for (std::uint32_t s : run.sizes)
                    bytes += s;
            else
                bytes = std::uint64_t(run.sampleCount) * defaultSize;
            next = run.dataStart + bytes;
        }
        previousEnd = next;
        first = false;
    }
}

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

bool parseFile(SourceStream& source, bool paged, ParsedFile& out)
{
    if (source.size() == 0)
        ISO_THROW(kISOMissingBox);
    const auto start = scan(source);
    if (!start)
        return false;
    Parser p{source, paged, out};
    bool movieRead = false;
    std::uint64_t position = *start;
    while (position < source.size()) {
        const auto h = readTopHeader(source, position);
        if (!h || h->end > source.size())
            break;
        const std::uint64_t nodeSize = h->largeSize ? h->end - h->start : h->end - h->payload;
        const std::uint64_t nodeOffset = h->largeSize ? h->start : h->payload;
        BoxCursor in(source, h->payload, h->end);
        auto node = [&] { return out.root->add(h->type, nodeOffset, nodeSize); };
        switch (h->type) {
        case fourcc("ftyp"): {
            node();
            out.movie.majorBrand = in.u32();
            out.movie.minorVersion = in.u32();
            while (in.remaining() >= 4)
                out.movie.compatibleBrands.push_back(in.u32());
            break;
        }
        case fourcc("moov"): {
            // A later movie box replaces an earlier one.
            MovieData fresh;
            fresh.majorBrand = out.movie.majorBrand;
            fresh.minorVersion = out.movie.minorVersion;
            fresh.compatibleBrands = out.movie.compatibleBrands;
            out.movie = std::move(fresh);
            out.tracks.clear();
            out.trackNodes.clear();
            readChildren(p, in, node(), kMovie);
            movieRead = true;
            break;
        }
        case fourcc("uuid"):
        case fourcc("udta"):
        case fourcc("free"):
        case fourcc("skip"):
            node();
            out.freeSpace = in.bytes(in.remaining());
            break;
        case fourcc("mdat"):
        case fourcc("wide"):
            node();
            break;
        case fourcc("meta"): {
            BoxNode* meta = node();
            in.u32();
            while (auto child = readChildHeader(in)) {
                if (child->type == fourcc("xml ") || child->type == fourcc("hdlr"))
                    meta->add(child->type, child->payload, child->payloadSize());
                if (child->type == fourcc("xml ") && child->payloadSize() >= 4) {
                    BoxCursor xml(source, child->payload + 4, child->end);
                    const std::vector<std::uint8_t> text = xml.bytes(xml.remaining());
                    std::vector<char> terminatedText(text.begin(), text.end());
                    terminatedText.push_back(0);
                    out.movie.xml = std::move(terminatedText);
                }
                in.seek(child->end);
            }
            break;
        }
        case fourcc("moof"): {
            out.fragments.emplace_back();
            p.fragment = &out.fragments.back();
            p.fragment->start = h->start;
            readChildren(p, in, node(), kMovieFragment);
            placeRuns(*p.fragment, out.movie);
            p.fragment = nullptr;
            break;
        }
        default:
            break;
        }
        if (h->end <= position)
            break;
        position = h->end;
    }
    if (!movieRead)
        return false;
    if (!out.movie.hasMovieHeader)
        ISO_THROW(kISOMissingBox);
    return true;
}
