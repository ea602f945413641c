#include "protection.h"

#include <algorithm>

#include "box_tree.h"
#include "box_types.h"

namespace {

std::vector<std::uint8_t> terminated(std::vector<std::uint8_t> text)
{
    if (text.empty() || text.back() != 0)
        text.push_back(0);
    return text;
}

/// The first scheme box read decides the scheme: "iKMS", "iSFM" or "iSLT" ISMACryp, "odkm" OMA DRM.
void claimScheme(ProtectionInfo& info, DRMType type)
{
    if (info.drmType == kDRMNone)
        info.drmType = type;
}

} // namespace

std::uint64_t CISOProtectionContainer::PayloadSize()
{
    if (!read_) {
        children_.clear();
        Compose();
    }
    std::uint64_t size = 0;
    for (const auto& child : children_)
        size += child->Size();
    return size;
}

void CISOProtectionContainer::WritePayload(BoxWriter& out)
{
    for (const auto& child : children_)
        child->WriteSized(out);
}

void CISOSchemeType::ReadFields(BoxCursor& in)
{
    info.schemeFlags = flags_;
    info.schemeType = in.u32();
    info.schemeVersion = in.u32();
    if (info.schemeFlags & 1)
        info.schemeUri = terminated(in.bytes(in.remaining()));
}

std::uint64_t CISOSchemeType::FieldsSize()
{
    flags_ = info.schemeFlags & 0xFFFFFF;
    return 8 + ((info.schemeFlags & 1) ? info.schemeUri.size() : 0);
}

void CISOSchemeType::WriteFields(BoxWriter& out)
{
    out.u32(info.schemeType);
    out.u32(info.schemeVersion);
    if (info.schemeFlags & 1)
        out.bytes(info.schemeUri);
}

void CISMACrypKMS::ReadFields(BoxCursor& in)
{
    claimScheme(info, kDRMISMACryp);
    if (version_ == 1) {
        info.kmsId = in.u32();
        info.kmsVersion = in.u32();
    }
    if (version_ <= 1)
        info.kmsUri = terminated(in.bytes(in.remaining()));
}

std::uint64_t CISMACrypKMS::FieldsSize()
{
    version_ = info.kmsId || info.kmsVersion ? 1 : 0;
    return (version_ ? 8 : 0) + std::max<std::uint64_t>(info.kmsUri.size(), 1);
}

void CISMACrypKMS::WriteFields(BoxWriter& out)
{
    if (version_) {
        out.u32(info.kmsId);
        out.u32(info.kmsVersion);
    }
    if (info.kmsUri.empty())
        out.u8(0);
    else
        out.bytes(info.kmsUri);
}

void CISMACrypSampleFormat::ReadFields(BoxCursor& in)
{
    if (GetType() == fourcc("iSFM"))
        claimScheme(info, kDRMISMACryp);
    for (std::uint8_t& b : info.sampleFormat)
        b = in.u8();
}

void CISMACrypSalt::Read(BoxCursor& in)
{
    claimScheme(info, kDRMISMACryp);
    for (std::uint8_t& b : info.salt)
        b = in.u8();
}

void COMADRMCommonHeaders::ReadFields(BoxCursor& in)
{
    OMACommonHeaders& h = info.headers;
    h.encryptionMethod = in.u8();
    h.paddingScheme = in.u8();
    h.plaintextLength = in.u64();
    const std::uint16_t contentIdLength = in.u16();
    const std::uint16_t urlLength = in.u16();
    const std::uint16_t textualLength = in.u16();
    h.contentId = in.bytes(contentIdLength);
    h.rightsIssuerUrl = in.bytes(urlLength);
    const std::vector<std::uint8_t> text = in.bytes(textualLength);
    h.textualHeaders.clear();
    std::size_t at = 0;
    while (at < text.size() && h.textualHeaders.size() < ProtectionInfo::kMaxTextualHeaders) {
        const auto colon = std::find(text.begin() + std::ptrdiff_t(at), text.end(), ':');
        if (colon == text.end())
            break;
        std::string name(text.begin() + std::ptrdiff_t(at), colon + 1);
        const auto zero = std::find(colon + 1, text.end(), 0);
        std::string value(colon + 1, zero);
        h.textualHeaders.emplace_back(std::move(name), std::move(value));
        if (zero == text.end())
            break;
        at = std::size_t(zero - text.begin()) + 1;
    }
}

std::vector<std::uint8_t> COMADRMCommonHeaders::textualHeaders() const
{
    std::vector<std::uint8_t> text;
    for (const auto& [name, value] : info.headers.textualHeaders) {
        text.insert(text.end(), name.begin(), name.end());
        text.insert(text.end(), value.begin(), value.end());
        text.push_back(0);
    }
    return text;
}

std::uint64_t COMADRMCommonHeaders::FieldsSize()
{
    const OMACommonHeaders& h = info.headers;
    return 16 + h.contentId.size() + h.rightsIssuerUrl.size() + textualHeaders().size();
}

void COMADRMCommonHeaders::WriteFields(BoxWriter& out)
{
    const OMACommonHeaders& h = info.headers;
    const std::vector<std::uint8_t> text = textualHeaders();
    out.u8(h.encryptionMethod);
    out.u8(h.paddingScheme);
    out.u64(h.plaintextLength);
    out.u16(std::uint32_t(h.contentId.size()));
    out.u16(std::uint32_t(h.rightsIssuerUrl.size()));
    out.u16(std::uint32_t(text.size()));
    out.bytes(h.contentId);
    out.bytes(h.rightsIssuerUrl);
    out.bytes(text);
}

void COMADRMKMS::ReadFields(BoxCursor& in)
{
    claimScheme(info, kDRMOMAPDCF);
    BoxHeader child;
    while (CheckRemaining(in) && ReadHeader(in, child) != kBoxTypeInvalid) {
        std::unique_ptr<CISOBox> box;
        if (child.type == fourcc("osfm"))
            box = std::make_unique<COMADRMAUFormat>(info);
        else if (child.type == fourcc("ohdr"))
            box = std::make_unique<COMADRMCommonHeaders>(info);
        if (box) {
            AddChild(box.get(), child.type, child.payload, child.payloadSize());
            BoxCursor payload(in.source(), child.payload, child.end);
            box->Read(payload);
            children_.push_back(std::move(box));
        }
        in.seek(child.end);
    }
}

std::uint64_t COMADRMKMS::FieldsSize()
{
    children_.clear();
    children_.push_back(std::make_unique<COMADRMAUFormat>(info));
    children_.push_back(std::make_unique<COMADRMCommonHeaders>(info));
    std::uint64_t size = 0;
    for (const auto& child : children_)
        size += child->Size();
    return size;
}

void COMADRMKMS::WriteFields(BoxWriter& out)
{
    for (const auto& child : children_)
        child->WriteSized(out);
}

void CISOSchemeInformation::Read(BoxCursor& payload)
{
    read_ = true;
    using Kind = ChildKind<CISOSchemeInformation>;
    static constexpr Kind kChildren[] = {
        {fourcc("iKMS"), [](CISOSchemeInformation& b) -> CISOBox& { return b.adopt<CISMACrypKMS>(); }, false},
        {fourcc("iSFM"),
         [](CISOSchemeInformation& b) -> CISOBox& { return b.adopt<CISMACrypSampleFormat>(fourcc("iSFM")); }, false},
        {fourcc("iSLT"), [](CISOSchemeInformation& b) -> CISOBox& { return b.adopt<CISMACrypSalt>(); }, false},
        {fourcc("ohdr"), [](CISOSchemeInformation& b) -> CISOBox& { return b.adopt<COMADRMCommonHeaders>(); }, false},
        {fourcc("odkm"), [](CISOSchemeInformation& b) -> CISOBox& { return b.adopt<COMADRMKMS>(); }, false},
    };
    ReadChildren<CISOSchemeInformation>(payload, kChildren);
}

void CISOSchemeInformation::Compose()
{
    if (info.drmType == kDRMISMACryp) {
        adopt<CISMACrypKMS>();
        if (!info.headers.contentId.empty())
            adopt<COMADRMCommonHeaders>();
        adopt<CISMACrypSampleFormat>(fourcc("iSFM"));
        if (std::any_of(info.salt.begin(), info.salt.end(), [](std::uint8_t b) { return b != 0; }))
            adopt<CISMACrypSalt>();
    } else if (info.drmType == kDRMOMAPDCF) {
        adopt<COMADRMKMS>();
    }
}

void CISOProtectionInformation::Read(BoxCursor& payload)
{
    read_ = true;
    using Kind = ChildKind<CISOProtectionInformation>;
    static constexpr Kind kChildren[] = {
        {fourcc("frma"), [](CISOProtectionInformation& b) -> CISOBox& { return b.adopt<CISOOriginalFormat>(); }, false},
        {fourcc("schm"), [](CISOProtectionInformation& b) -> CISOBox& { return b.adopt<CISOSchemeType>(); }, false},
        {fourcc("schi"), [](CISOProtectionInformation& b) -> CISOBox& { return b.adopt<CISOSchemeInformation>(); },
         false},
    };
    ReadChildren<CISOProtectionInformation>(payload, kChildren);
}

void CISOProtectionInformation::Compose()
{
    adopt<CISOOriginalFormat>();
    adopt<CISOSchemeType>();
    adopt<CISOSchemeInformation>();
}
