#include "fragment_boxes.h"

#include <bit>

#include "mediator.h"

CISOMovieExtendsHeader::CISOMovieExtendsHeader(CMediator* mediator, std::uint8_t version)
    : CISOFullBox(fourcc("mehd"), version, 0, mediator)
{
}

void CISOMovieExtendsHeader::ReadFields(BoxCursor& in)
{
    if (version_ == 0)
        fragmentDuration = in.u32();
    else if (version_ == 1)
        fragmentDuration = in.u64();
}

std::uint64_t CISOMovieExtendsHeader::FieldsSize()
{
    if (fragmentDuration > 0xFFFFFFFFu)
        version_ = 1;
    return version_ ? 8 : 4;
}

void CISOMovieExtendsHeader::WriteFields(BoxWriter& out)
{
    if (version_)
        out.u64(fragmentDuration);
    else
        out.u32(std::uint32_t(fragmentDuration));
}

CISOTrackExtends::CISOTrackExtends(CMediator* mediator, std::uint32_t id)
    : CISOFullBox(fourcc("trex"), 0, 0, mediator), trackId(id)
{
}

void CISOTrackExtends::ReadFields(BoxCursor& in)
{
    trackId = in.u32();
    descriptionIndex = in.u32();
    duration = in.u32();
    size = in.u32();
    sampleFlags = in.u32();
    if (GetMediator())
        GetMediator()->Notify(*this, kEventTrackExtends);
}

void CISOTrackExtends::WriteFields(BoxWriter& out)
{
    out.u32(trackId);
    out.u32(descriptionIndex);
    out.u32(duration);
    out.u32(size);
    out.u32(sampleFlags);
}

CISOMovieExtends::CISOMovieExtends(CMediator* mediator) : CISOBox(fourcc("mvex"), mediator) {}

void CISOMovieExtends::Read(BoxCursor& payload)
{
    static constexpr ChildKind<CISOMovieExtends> kChildren[] = {
        {fourcc("mehd"), [](CISOMovieExtends& b) -> CISOBox& { return b.headers_.emplace_back(b.GetMediator()); },
         false},
        {fourcc("trex"), [](CISOMovieExtends& b) -> CISOBox& { return b.trackExtends_.emplace_back(b.GetMediator()); },
         false},
    };
    ReadChildren<CISOMovieExtends>(payload, kChildren);
}

CISOTrackExtends& CISOMovieExtends::addTrackExtends(std::uint32_t trackId)
{
    CISOTrackExtends& trex = trackExtends_.emplace_back(GetMediator(), trackId);
    trex.announce();
    return trex;
}

void CISOMovieExtends::setFragmentDuration(std::uint64_t duration)
{
    if (headers_.empty())
        headers_.emplace_back(GetMediator(), 1).announce();
    headers_.back().fragmentDuration = duration;
}

std::uint64_t CISOMovieExtends::PayloadSize()
{
    std::uint64_t size = headers_.empty() ? 0 : headers_.back().Size();
    for (CISOTrackExtends& trex : trackExtends_)
        size += trex.Size();
    return size;
}

void CISOMovieExtends::WritePayload(BoxWriter& out)
{
    if (!headers_.empty())
        headers_.back().WriteSized(out);
    for (CISOTrackExtends& trex : trackExtends_)
        trex.WriteSized(out);
}

CISOMovieFragmentHeader::CISOMovieFragmentHeader(CMediator* mediator) : CISOFullBox(fourcc("mfhd"), 0, 0, mediator) {}

CISOTrackFragmentHeader::CISOTrackFragmentHeader(CMediator* mediator, std::uint32_t id)
    : CISOFullBox(fourcc("tfhd"), 0, 0, mediator), trackId(id)
{
}

void CISOTrackFragmentHeader::ReadFields(BoxCursor& in)
{
    trackId = in.u32();
    if (flags_ & kBaseDataOffsetPresent)
        baseDataOffset = in.u64();
    if (flags_ & kDescriptionIndexPresent)
        descriptionIndex = in.u32();
    if (flags_ & kDefaultDurationPresent)
        defaultDuration = in.u32();
    if (flags_ & kDefaultSizePresent)
        defaultSize = in.u32();
    if (flags_ & kDefaultFlagsPresent)
        defaultFlags = in.u32();
}

std::uint64_t CISOTrackFragmentHeader::FieldsSize()
{
    const std::uint32_t words =
        kDescriptionIndexPresent | kDefaultDurationPresent | kDefaultSizePresent | kDefaultFlagsPresent;
    return 4 + ((flags_ & kBaseDataOffsetPresent) ? 8 : 0) + 4 * std::uint64_t(std::popcount(flags_ & words));
}

void CISOTrackFragmentHeader::WriteFields(BoxWriter& out)
{
    out.u32(trackId);
    if (flags_ & kBaseDataOffsetPresent)
        out.u64(baseDataOffset);
    if (flags_ & kDescriptionIndexPresent)
        out.u32(descriptionIndex);
    if (flags_ & kDefaultDurationPresent)
        out.u32(defaultDuration);
    if (flags_ & kDefaultSizePresent)
        out.u32(defaultSize);
    if (flags_ & kDefaultFlagsPresent)
        out.u32(defaultFlags);
}

CISOTrackFragmentRun::CISOTrackFragmentRun(CMediator* mediator, std::uint32_t flags)
    : CISOFullBox(fourcc("trun"), 0, flags, mediator)
{
}

namespace {

constexpr std::uint32_t kPerSampleFields =
    kSampleDurationPresent | kSampleSizePresent | kSampleFlagsPresent | kSampleCompositionOffsetPresent;

} // namespace

void CISOTrackFragmentRun::ReadFields(BoxCursor& in)
{
    sampleCount = in.u32();
    if (flags_ & kDataOffsetPresent)
        dataOffset = std::int32_t(in.u32());
    if (flags_ & kFirstSampleFlagsPresent)
        firstSampleFlags = in.u32();
    const int fields = std::popcount(flags_ & kPerSampleFields);
    // A run without per-sample fields keeps only its count, which cannot exceed the file's bytes.
    in.requireEntries(fields ? sampleCount : 0, std::uint64_t(fields) * 4);
    if (sampleCount > in.source().size())
        ISO_THROW(kISOBadBoxSize);
    for (std::uint32_t i = 0; fields && i < sampleCount; ++i) {
        if (flags_ & kSampleDurationPresent)
            durations.push_back(in.u32());
        if (flags_ & kSampleSizePresent)
            sizes.push_back(in.u32());
        if (flags_ & kSampleFlagsPresent)
            sampleFlags.push_back(in.u32());
        if (flags_ & kSampleCompositionOffsetPresent)
            compositionOffsets.push_back(in.u32());
    }
}

std::uint64_t CISOTrackFragmentRun::FieldsSize()
{
    std::uint64_t size = 4 + ((flags_ & kDataOffsetPresent) ? 4 : 0) + ((flags_ & kFirstSampleFlagsPresent) ? 4 : 0);
    return size + std::uint64_t(sampleCount) * 4 * std::uint64_t(std::popcount(flags_ & kPerSampleFields));
}

void CISOTrackFragmentRun::WriteFields(BoxWriter& out)
{
    out.u32(sampleCount);
    if (flags_ & kDataOffsetPresent)
        out.u32(std::uint32_t(dataOffset));
    if (flags_ & kFirstSampleFlagsPresent)
        out.u32(firstSampleFlags);
    for (std::uint32_t i = 0; i < sampleCount; ++i) {
        if (flags_ & kSampleDurationPresent)
            out.u32(durations[i]);
        if (flags_ & kSampleSizePresent)
            out.u32(sizes[i]);
        if (flags_ & kSampleFlagsPresent)
            out.u32(sampleFlags[i]);
        if (flags_ & kSampleCompositionOffsetPresent)
            out.u32(compositionOffsets[i]);
    }
}

CISOTrackFragment::CISOTrackFragment(CMediator* mediator, std::uint32_t trackId) : CISOBox(fourcc("traf"), mediator)
{
    headers_.emplace_back(mediator, trackId);
}

void CISOTrackFragment::Read(BoxCursor& payload)
{
    static constexpr ChildKind<CISOTrackFragment> kChildren[] = {
        {fourcc("tfhd"), [](CISOTrackFragment& b) -> CISOBox& { return b.headers_.emplace_back(b.GetMediator()); },
         false},
        {fourcc("trun"), [](CISOTrackFragment& b) -> CISOBox& { return b.runs.emplace_back(b.GetMediator()); }, false},
    };
    ReadChildren<CISOTrackFragment>(payload, kChildren);
    if (GetMediator())
        GetMediator()->Notify(*this, kEventTrackFragment);
}

std::uint64_t CISOTrackFragment::PayloadSize()
{
    std::uint64_t size = header().Size();
    for (CISOTrackFragmentRun& run : runs)
        size += run.Size();
    return size;
}

void CISOTrackFragment::WritePayload(BoxWriter& out)
{
    header().WriteSized(out);
    for (CISOTrackFragmentRun& run : runs)
        run.WriteSized(out);
}

CISOMovieFragment::CISOMovieFragment(CMediator* mediator, std::uint64_t startPosition)
    : CISOBox(fourcc("moof"), mediator), start(startPosition)
{
    headers_.emplace_back(mediator);
}

void CISOMovieFragment::Read(BoxCursor& payload)
{
    static constexpr ChildKind<CISOMovieFragment> kChildren[] = {
        {fourcc("mfhd"), [](CISOMovieFragment& b) -> CISOBox& { return b.headers_.emplace_back(b.GetMediator()); },
         false},
        {fourcc("traf"),
         [](CISOMovieFragment& b) -> CISOBox& { return b.trackFragments.emplace_back(b.GetMediator()); }, false},
    };
    ReadChildren<CISOMovieFragment>(payload, kChildren);
}

void CISOMovieFragment::placeRuns(const std::deque<CISOTrackExtends>* trex)
{
    std::uint64_t previousEnd = start;
    bool first = true;
    for (CISOTrackFragment& traf : trackFragments) {
        const CISOTrackFragmentHeader& tfhd = traf.header();
        const std::uint32_t flags = tfhd.GetFlags();
        std::uint32_t defaultSize = (flags & kDefaultSizePresent) ? tfhd.defaultSize : 0;
        if (!(flags & kDefaultSizePresent) && trex)
            for (const CISOTrackExtends& t : *trex)
                if (t.trackId == tfhd.trackId) {
                    defaultSize = t.size;
                    break;
                }
        std::uint64_t base = previousEnd;
        if (flags & kBaseDataOffsetPresent)
            base = tfhd.baseDataOffset;
        else if ((flags & kDefaultBaseIsMoof) || first)
            base = start;
        std::uint64_t next = base;
        for (CISOTrackFragmentRun& run : traf.runs) {
            const std::uint32_t runFlags = run.GetFlags();
            run.dataStart = (runFlags & kDataOffsetPresent) ? base + std::uint64_t(std::int64_t(run.dataOffset)) : next;
            std::uint64_t bytes = 0;
            if (runFlags & kSampleSizePresent)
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

std::uint64_t CISOMovieFragment::PayloadSize()
{
    std::uint64_t size = headers_.back().Size();
    for (CISOTrackFragment& traf : trackFragments)
        size += traf.Size();
    return size;
}

void CISOMovieFragment::WritePayload(BoxWriter& out)
{
    headers_.back().WriteSized(out);
    for (CISOTrackFragment& traf : trackFragments)
        traf.WriteSized(out);
}
