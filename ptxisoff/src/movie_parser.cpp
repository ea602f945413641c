#include "movie_parser.h"

#include <algorithm>
#include <span>

#include "box_types.h"
#include "mediator.h"

namespace {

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
            read(out.mediaData.emplace_back());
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
