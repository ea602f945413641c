#include "box_serializer.h"

#include "box_types.h"

namespace {

constexpr std::int32_t kUnityMatrix[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
constexpr std::uint64_t k32BitMax = 0xFFFFFFFFu;

void writeMatrix(BoxWriter& out)
{
    for (std::int32_t v : kUnityMatrix)
        out.u32(std::uint32_t(v));
}

/// Writes the times and duration in version 0, or version 1 when the duration needs 64 bits.
void writeTimes(BoxWriter& out, bool version1, std::uint32_t creation, std::uint32_t modification)
{
    if (version1) {
        out.u64(creation);
        out.u64(modification);
    } else {
        out.u32(creation);
        out.u32(modification);
    }
}

void writeTrackHeader(BoxWriter& out, const TrackData& t)
{
    const bool v1 = t.trackDuration > k32BitMax;
    out.beginFull(fourcc("tkhd"), v1 ? 1 : 0, t.tkhdFlags);
    writeTimes(out, v1, t.creationTime, t.modificationTime);
    out.u32(t.trackId);
    out.u32(0);
    if (v1)
        out.u64(t.trackDuration);
    else
        out.u32(std::uint32_t(t.trackDuration));
    out.zeros(8);
    out.u16(std::uint16_t(t.layer));
    out.u16(std::uint16_t(t.alternateGroup));
    out.u16(std::uint16_t(t.volume));
    out.u16(0);
    writeMatrix(out);
    out.u32(t.width);
    out.u32(t.height);
    out.end();
}

void writeMediaHeader(BoxWriter& out, const TrackData& t)
{
    const bool v1 = t.mediaDuration > k32BitMax;
    out.beginFull(fourcc("mdhd"), v1 ? 1 : 0, 0);
    writeTimes(out, v1, t.mediaCreationTime, t.mediaModificationTime);
    out.u32(t.timeScale);
    if (v1)
        out.u64(t.mediaDuration);
    else
        out.u32(std::uint32_t(t.mediaDuration));
    out.u16(t.language & 0x7FFF);
    out.u16(0);
    out.end();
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

void writeHandler(BoxWriter& out, std::uint32_t handlerType)
{
    const char* name = nullptr;
    for (const HandlerRow& row : kHandlers)
        if (row.handler == handlerType && row.name)
            name = row.name;
    out.beginFull(fourcc("hdlr"), 0, 0);
    out.u32(0);
    out.u32(name ? handlerType : 0);
    out.zeros(12);
    if (name) {
        for (const char* c = name; *c; ++c)
            out.u8(std::uint8_t(*c));
        out.u8(0);
    }
    out.end();
}

void writeMediaInformationHeader(BoxWriter& out, const TrackData& t)
{
    switch (t.mediaHeaderType) {
    case 3:
        out.beginFull(fourcc("smhd"), 0, 0);
        out.u32(0);
        out.end();
        break;
    case 4:
        out.beginFull(fourcc("vmhd"), 0, 1);
        out.zeros(8);
        out.end();
        break;
    case 6:
        out.beginFull(fourcc("hmhd"), 0, 0);
        out.u16(t.hintMaxPdu);
        out.u16(t.hintAvgPdu);
        out.u32(t.hintMaxBitrate);
        out.u32(t.hintAvgBitrate);
        out.u32(0);
        out.end();
        break;
    case 7:
    case 9:
        out.beginFull(fourcc("nmhd"), 0, 0);
        out.end();
        break;
    default:
        break;
    }
}

void writeRuns(BoxWriter& out, std::uint32_t type, const std::vector<TimeRun>& runs)
{
    out.beginFull(type, 0, 0);
    out.u32(std::uint32_t(runs.size()));
    for (const TimeRun& run : runs) {
        out.u32(run.count);
        out.u32(run.value);
    }
    out.end();
}

void writeSampleTable(BoxWriter& out, TrackData& t)
{
    out.begin(fourcc("stbl"));
    out.beginFull(fourcc("stsd"), 0, 0);
    out.u32(std::uint32_t(t.entries.size()));
    for (const SampleEntry& entry : t.entries)
        writeSampleEntry(out, entry);
    out.end();
    writeRuns(out, fourcc("stts"), t.stts);
    out.beginFull(fourcc("stsc"), 0, 0);
    out.u32(std::uint32_t(t.stsc.size()));
    for (const ChunkRun& run : t.stsc) {
        out.u32(run.firstChunk);
        out.u32(run.samplesPerChunk);
        out.u32(run.descriptionIndex);
    }
    out.end();

    // Sample sizes: one constant size when all are equal (1 for an empty table).
    std::vector<std::uint32_t>& sizes = t.sizes.values;
    std::uint32_t constant = sizes.empty() ? 1 : sizes.front();
    for (std::uint32_t size : sizes)
        if (size != constant) {
            constant = 0;
            break;
        }
    out.beginFull(fourcc("stsz"), 0, 0);
    out.u32(constant);
    out.u32(std::uint32_t(sizes.size()));
    if (constant == 0) {
        std::vector<std::uint8_t>& raw = out.data();
        const std::size_t at = raw.size();
        raw.resize(at + sizes.size() * 4);
        std::uint8_t* p = raw.data() + at;
        for (std::uint32_t size : sizes) {
            p[0] = std::uint8_t(size >> 24);
            p[1] = std::uint8_t(size >> 16);
            p[2] = std::uint8_t(size >> 8);
            p[3] = std::uint8_t(size);
            p += 4;
        }
    }
    out.end();

    // Chunk offsets: "co64" when the writer asked for it or an offset needs it.
    bool large = t.largeOffsets;
    for (std::uint64_t offset : t.chunkOffsets.values)
        large = large || offset > k32BitMax;
    out.beginFull(large ? fourcc("co64") : fourcc("stco"), 0, 0);
    out.u32(std::uint32_t(t.chunkOffsets.values.size()));
    for (std::uint64_t offset : t.chunkOffsets.values) {
        if (large)
            out.u64(offset);
        else
            out.u32(std::uint32_t(offset));
    }
    out.end();

    if (t.hasStss) {
        out.beginFull(fourcc("stss"), 0, 0);
        out.u32(std::uint32_t(t.syncSamples.values.size()));
        for (std::uint32_t n : t.syncSamples.values)
            out.u32(n);
        out.end();
    }
    if (t.hasCtts)
        writeRuns(out, fourcc("ctts"), t.ctts);
    if (!t.subSamples.empty()) {
        out.beginFull(fourcc("subs"), 1, 0);
        out.u32(std::uint32_t(t.subSamples.size()));
        std::uint32_t previous = 0;
        for (const SubSampleEntry& entry : t.subSamples) {
            out.u32(entry.sampleNumber - previous);
            previous = entry.sampleNumber;
            out.u16(std::uint32_t(entry.sizes.size()));
            for (std::uint32_t size : entry.sizes) {
                out.u32(size);
                out.u8(0);
                out.u8(0);
                out.u32(0);
            }
        }
        out.end();
    }
    out.end();
}

void writeUserData(BoxWriter& out, const UserData& u)
{
    out.begin(fourcc("udta"));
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
    out.end();
}

} // namespace

void writeTrackChildren(BoxWriter& out, TrackData& t)
{
    writeTrackHeader(out, t);
    out.begin(fourcc("mdia"));
    writeMediaHeader(out, t);
    writeHandler(out, t.handlerType);
    out.begin(fourcc("minf"));
    writeMediaInformationHeader(out, t);
    out.begin(fourcc("dinf"));
    out.beginFull(fourcc("dref"), 0, 0);
    out.u32(t.hasDataReference ? 1 : 0);
    if (t.hasDataReference) {
        out.beginFull(fourcc("url "), 0, 1);
        out.end();
    }
    out.end();
    out.end();
    writeSampleTable(out, t);
    out.end();
    out.end();
    if (t.referenceType) {
        out.begin(fourcc("tref"));
        if (*t.referenceType) {
            out.begin(*t.referenceType);
            for (std::uint32_t id : t.referenceIds)
                out.u32(id);
            out.end();
        }
        out.end();
    }
    if (t.hasEditList) {
        out.begin(fourcc("edts"));
        out.beginFull(fourcc("elst"), 0, 0);
        out.u32(std::uint32_t(t.edits.size()));
        for (const EditEntry& edit : t.edits) {
            out.u32(std::uint32_t(edit.segmentDuration));
            out.u32(std::uint32_t(edit.mediaTime));
            out.u16(std::uint16_t(edit.rateInteger));
            out.u16(std::uint16_t(edit.rateFraction));
        }
        out.end();
        out.end();
    }
    if (t.userData)
        writeUserData(out, *t.userData);
}
