#include "movie_boxes.h"

#include "mediator.h"

namespace {

constexpr std::int32_t kUnityMatrix[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
constexpr std::uint64_t k32BitMax = 0xFFFFFFFFu;

} // namespace

void CISOFile::Read(BoxCursor& in)
{
    majorBrand = in.u32();
    minorVersion = in.u32();
    compatibleBrands.clear();
    while (in.remaining() >= 4)
        compatibleBrands.push_back(in.u32());
}

void CISOFile::WritePayload(BoxWriter& out)
{
    out.u32(majorBrand);
    out.u32(minorVersion);
    for (std::uint32_t brand : compatibleBrands)
        out.u32(brand);
}

CISOMovieHeader::CISOMovieHeader(CMediator* mediator) : CISOFullBox(fourcc("mvhd"), 0, 0, mediator) {}

void CISOMovieHeader::ReadFields(BoxCursor& in)
{
    // Version 1: creation and modification times and the duration in 64 bits (times keep their low half).
    if (version_ == 1) {
        creationTime = std::uint32_t(in.u64());
        modificationTime = std::uint32_t(in.u64());
        timeScale = in.u32();
        duration = in.u64();
    } else if (version_ == 0) {
        creationTime = in.u32();
        modificationTime = in.u32();
        timeScale = in.u32();
        duration = in.u32();
    }
    in.skip(4 + 2 + 2 + 8 + 36 + 24);
    nextTrackId = in.u32();
}

std::uint64_t CISOMovieHeader::FieldsSize()
{
    version_ = duration > k32BitMax ? 1 : 0;
    return version_ ? 108 : 96;
}

void CISOMovieHeader::WriteFields(BoxWriter& out)
{
    if (version_) {
        out.u64(creationTime);
        out.u64(modificationTime);
        out.u32(timeScale);
        out.u64(duration);
    } else {
        out.u32(creationTime);
        out.u32(modificationTime);
        out.u32(timeScale);
        out.u32(std::uint32_t(duration));
    }
    out.u32(0x00010000); // rate 1.0
    out.u16(0x0100);     // volume 1.0
    out.zeros(2 + 8);
    for (std::int32_t v : kUnityMatrix)
        out.u32(std::uint32_t(v));
    out.zeros(24);
    out.u32(nextTrackId);
}

CISOObjectDescriptorAtom::CISOObjectDescriptorAtom(CMediator* mediator) : CISOFullBox(fourcc("iods"), 0, 0, mediator) {}

void CISOObjectDescriptorAtom::ReadFields(BoxCursor& in)
{
    descriptor.reset();
    const std::vector<std::uint8_t> bytes = in.bytes(in.remaining());
    if (bytes.empty() || (bytes[0] != kTagMP4InitialObjectDescriptor && bytes[0] != kTagMP4ObjectDescriptor))
        return;
    CISOBitBuffer bits(bytes);
    CMp4ObjectDescriptor od;
    if (od.read(bits))
        descriptor = std::move(od);
}

void CISOObjectDescriptorAtom::WriteFields(BoxWriter& out)
{
    if (!descriptor)
        return;
    CISOBitBuffer bits;
    descriptor->write(bits);
    out.bytes(bits.Bytes());
}

void CISOObjectDescriptorAtom::SetProfileLevels(const std::array<std::uint8_t, 5>& levels)
{
    if (!descriptor)
        descriptor.emplace();
    descriptor->urlFlag = false;
    descriptor->includeInlineProfileLevel = false;
    descriptor->profileLevels = levels;
}

void CISOObjectDescriptorAtom::AddTrackIDs(std::span<const std::uint32_t> ids)
{
    if (!descriptor)
        descriptor.emplace();
    for (std::uint32_t id : ids)
        if (descriptor->esIdIncs.size() < CMp4ObjectDescriptor::kMaxChildren)
            descriptor->esIdIncs.emplace_back(id);
}

std::vector<std::uint32_t> CISOObjectDescriptorAtom::GetTrackIDs() const
{
    if (!descriptor)
        ISO_THROW(kISONoData);
    std::vector<std::uint32_t> ids;
    for (const ES_ID_Inc& inc : descriptor->esIdIncs)
        ids.push_back(inc.trackId);
    return ids;
}

CISOCopyRightBox::CISOCopyRightBox(CMediator* mediator) : CISOFullBox(fourcc("cprt"), 0, 0, mediator) {}

void CISOCopyRightBox::ReadFields(BoxCursor& in)
{
    language = in.u16();
    notice = in.bytes(in.remaining());
}

void CISOCopyRightBox::WriteFields(BoxWriter& out)
{
    out.u16(language);
    out.bytes(notice);
}

void CISOUserDataBox::Read(BoxCursor& in)
{
    // A type with a byte outside printable ASCII ends the box (an invalid header).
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
            // Only version 0 is known.
            if (payload.remaining() && payload.u8() == 0) {
                payload.seek(child.payload);
                CISOCopyRightBox& cprt = copyrights_.emplace_back(GetMediator());
                AddChild(&cprt, child.type, child.payload, child.payloadSize());
                cprt.announce();
                cprt.Read(payload);
            }
            break;
        default:
            entries.push_back({child.type, payload.bytes(payload.remaining())});
            break;
        }
        in.seek(child.end);
    }
}

CISOCopyRightBox& CISOUserDataBox::addCopyright()
{
    CISOCopyRightBox& cprt = copyrights_.emplace_back(GetMediator());
    cprt.announce();
    return cprt;
}

std::uint64_t CISOUserDataBox::PayloadSize()
{
    std::uint64_t size = copyrights_.empty() ? 0 : copyrights_.back().Size();
    for (const UserDataEntry& entry : entries)
        size += 8 + entry.payload.size();
    return size;
}

void CISOUserDataBox::WritePayload(BoxWriter& out)
{
    if (!copyrights_.empty())
        copyrights_.back().WriteSized(out);
    for (const UserDataEntry& entry : entries) {
        out.begin(entry.type);
        out.bytes(entry.payload);
        out.end();
    }
}

CISOHandler::CISOHandler(CMediator* mediator) : CISOFullBox(fourcc("hdlr"), 0, 0, mediator) {}

void CISOHandler::ReadFields(BoxCursor& in)
{
    if (version_ != 0)
        return;
    in.u32();
    handlerType = in.u32();
}

void CISOHandler::WriteFields(BoxWriter& out)
{
    out.u32(0);
    out.u32(handlerType);
    out.zeros(12);
}

CISOxmlBox::CISOxmlBox(CMediator* mediator) : CISOFullBox(fourcc("xml "), 0, 0, mediator) {}

void CISOxmlBox::ReadFields(BoxCursor& in)
{
    if (in.overrun())
        return; // not even version and flags
    const std::vector<std::uint8_t> bytes = in.bytes(in.remaining());
    std::vector<char> terminated(bytes.begin(), bytes.end());
    terminated.push_back(0);
    text = std::move(terminated);
}

void CISOxmlBox::WriteFields(BoxWriter& out)
{
    if (text)
        for (std::size_t i = 0; i + 1 < text->size(); ++i)
            out.u8(std::uint8_t((*text)[i]));
}

CISOMetaBox::CISOMetaBox(CMediator* mediator) : CISOFullBox(fourcc("meta"), 0, 0, mediator) {}

void CISOMetaBox::ReadFields(BoxCursor& in)
{
    static constexpr ChildKind<CISOMetaBox> kChildren[] = {
        {fourcc("hdlr"), [](CISOMetaBox& b) -> CISOBox& { return b.handlers_.emplace_back(b.GetMediator()); }, false},
        {fourcc("xml "), [](CISOMetaBox& b) -> CISOBox& { return b.xml_.emplace_back(b.GetMediator()); }, false},
    };
    ReadChildren<CISOMetaBox>(in, kChildren);
}

std::uint64_t CISOMetaBox::FieldsSize()
{
    std::uint64_t size = 0;
    if (!handlers_.empty())
        size += handlers_.back().Size();
    if (!xml_.empty())
        size += xml_.back().Size();
    return size;
}

void CISOMetaBox::WriteFields(BoxWriter& out)
{
    if (!handlers_.empty())
        handlers_.back().WriteSized(out);
    if (!xml_.empty())
        xml_.back().WriteSized(out);
}

CISOMovie::CISOMovie(CMediator* mediator) : CISOBox(fourcc("moov"), mediator)
{
    headers_.emplace_back(mediator);
}

void CISOMovie::Read(BoxCursor& payload)
{
    using Kind = ChildKind<CISOMovie>;
    static constexpr Kind kChildren[] = {
        {fourcc("mvhd"), [](CISOMovie& b) -> CISOBox& { return b.headers_.emplace_back(b.GetMediator()); }, true},
        {fourcc("iods"), [](CISOMovie& b) -> CISOBox& { return b.iods_.emplace_back(b.GetMediator()); }, false},
        {fourcc("trak"), [](CISOMovie& b) -> CISOBox& { return b.tracks_.emplace_back(b.GetMediator()); }, false},
        {fourcc("udta"), [](CISOMovie& b) -> CISOBox& { return b.userData_.emplace_back(b.GetMediator()); }, false},
        {fourcc("mvex"), [](CISOMovie& b) -> CISOBox& { return b.extends_.emplace_back(b.GetMediator()); }, false},
    };
    ReadChildren<CISOMovie>(payload, kChildren);
}

CISOObjectDescriptorAtom& CISOMovie::addObjectDescriptor()
{
    CISOObjectDescriptorAtom& iods = iods_.emplace_back(GetMediator());
    iods.announce();
    return iods;
}

CISOUserDataBox& CISOMovie::addUserData()
{
    CISOUserDataBox& udta = userData_.emplace_back(GetMediator());
    udta.announce();
    return udta;
}

CISOMovieExtends& CISOMovie::addMovieExtends()
{
    CISOMovieExtends& mvex = extends_.emplace_back(GetMediator());
    mvex.announce();
    return mvex;
}

CISOTrack& CISOMovie::addTrack()
{
    CISOTrack& trak = tracks_.emplace_back(GetMediator());
    trak.announce();
    return trak;
}

std::uint64_t CISOMovie::PayloadSize()
{
    // The next track ID is one more than the largest in use.
    std::uint32_t next = 1;
    for (const CISOTrack& trak : tracks_)
        next = std::max(next, trak.data.trackId + 1);
    headers_.back().nextTrackId = next;
    std::uint64_t size = headers_.back().Size();
    for (CISOObjectDescriptorAtom& iods : iods_)
        size += iods.Size();
    for (CISOTrack& trak : tracks_)
        size += trak.Size();
    if (!userData_.empty())
        size += userData_.back().Size();
    if (!extends_.empty())
        size += extends_.back().Size();
    return size;
}

void CISOMovie::WritePayload(BoxWriter& out)
{
    headers_.back().WriteSized(out);
    for (CISOObjectDescriptorAtom& iods : iods_)
        iods.WriteSized(out);
    for (CISOTrack& trak : tracks_)
        trak.WriteSized(out);
    if (!userData_.empty())
        userData_.back().WriteSized(out);
    if (!extends_.empty())
        extends_.back().WriteSized(out);
}
