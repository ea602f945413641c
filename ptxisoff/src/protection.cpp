#include "protection.h"

#include <algorithm>

#include "box_tree.h"
#include "box_types.h"

namespace {

void readCommonHeaders(BoxCursor& in, OMACommonHeaders& h)
{
    in.u32(); // version and flags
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
    in.skipRest();
}

void writeCommonHeaders(BoxWriter& out, const OMACommonHeaders& h)
{
    std::vector<std::uint8_t> text;
    for (const auto& [name, value] : h.textualHeaders) {
        text.insert(text.end(), name.begin(), name.end());
        text.insert(text.end(), value.begin(), value.end());
        text.push_back(0);
    }
    out.beginFull(fourcc("ohdr"), 0, 0);
    out.u8(h.encryptionMethod);
    out.u8(h.paddingScheme);
    out.u64(h.plaintextLength);
    out.u16(std::uint32_t(h.contentId.size()));
    out.u16(std::uint32_t(h.rightsIssuerUrl.size()));
    out.u16(std::uint32_t(text.size()));
    out.bytes(h.contentId);
    out.bytes(h.rightsIssuerUrl);
    out.bytes(text);
    out.end();
}

std::vector<std::uint8_t> terminated(std::vector<std::uint8_t> text)
{
    if (text.empty() || text.back() != 0)
        text.push_back(0);
    return text;
}

void readSchemeInformation(BoxCursor& in, ProtectionInfo& info, CISONode* node)
{
    while (auto child = readChildHeader(in)) {
        BoxCursor payload(in.source(), child->payload, child->end);
        CISONode* childNode = node ? node->AddDetached(child->type, child->payload, child->payloadSize()) : nullptr;
        switch (child->type) {
        case fourcc("iKMS"): {
            info.drmType = kDRMISMACryp;
            const std::uint8_t version = payload.u8();
            payload.u24();
            if (version == 1) {
                info.kmsId = payload.u32();
                info.kmsVersion = payload.u32();
            }
            if (version <= 1)
                info.kmsUri = terminated(payload.bytes(payload.remaining()));
            break;
        }
        case fourcc("iSFM"):
            payload.u32();
            for (std::uint8_t& b : info.sampleFormat)
                b = payload.u8();
            break;
        case fourcc("iSLT"):
            for (std::uint8_t& b : info.salt)
                b = payload.u8();
            break;
        case fourcc("ohdr"):
            readCommonHeaders(payload, info.headers);
            break;
        case fourcc("odkm"): {
            info.drmType = kDRMOMAPDCF;
            payload.u32();
            while (auto inner = readChildHeader(payload)) {
                BoxCursor innerPayload(in.source(), inner->payload, inner->end);
                if (childNode)
                    childNode->AddDetached(inner->type, inner->payload, inner->payloadSize());
                if (inner->type == fourcc("osfm")) {
                    innerPayload.u32();
                    for (std::uint8_t& b : info.sampleFormat)
                        b = innerPayload.u8();
                } else if (inner->type == fourcc("ohdr")) {
                    readCommonHeaders(innerPayload, info.headers);
                }
                payload.seek(inner->end);
            }
            break;
        }
        default:
            break;
        }
        in.seek(child->end);
    }
}

} // namespace

void readProtectionInfo(BoxCursor& in, ProtectionInfo& info, CISONode* node)
{
    while (auto child = readChildHeader(in)) {
        BoxCursor payload(in.source(), child->payload, child->end);
        CISONode* childNode = node ? node->AddDetached(child->type, child->payload, child->payloadSize()) : nullptr;
        switch (child->type) {
        case fourcc("frma"):
            info.originalFormat = payload.u32();
            break;
        case fourcc("schm"):
            payload.u8();
            info.schemeFlags = payload.u24();
            info.schemeType = payload.u32();
            info.schemeVersion = payload.u32();
            if (info.schemeFlags & 1)
                info.schemeUri = terminated(payload.bytes(payload.remaining()));
            break;
        case fourcc("schi"):
            readSchemeInformation(payload, info, childNode);
            break;
        default:
            break;
        }
        in.seek(child->end);
    }
}

void writeProtectionInfo(BoxWriter& out, const ProtectionInfo& info)
{
    out.begin(fourcc("sinf"));
    out.begin(fourcc("frma"));
    out.u32(info.originalFormat);
    out.end();
    out.beginFull(fourcc("schm"), 0, info.schemeFlags);
    out.u32(info.schemeType);
    out.u32(info.schemeVersion);
    if (info.schemeFlags & 1)
        out.bytes(info.schemeUri);
    out.end();
    out.begin(fourcc("schi"));
    if (info.drmType == kDRMISMACryp) {
        const bool version1 = info.kmsId || info.kmsVersion;
        out.beginFull(fourcc("iKMS"), version1 ? 1 : 0, 0);
        if (version1) {
            out.u32(info.kmsId);
            out.u32(info.kmsVersion);
        }
        if (info.kmsUri.empty())
            out.u8(0);
        else
            out.bytes(info.kmsUri);
        out.end();
        if (!info.headers.contentId.empty())
            writeCommonHeaders(out, info.headers);
        out.beginFull(fourcc("iSFM"), 0, 0);
        out.bytes(info.sampleFormat);
        out.end();
        if (std::any_of(info.salt.begin(), info.salt.end(), [](std::uint8_t b) { return b != 0; })) {
            out.begin(fourcc("iSLT"));
            out.bytes(info.salt);
            out.end();
        }
    } else if (info.drmType == kDRMOMAPDCF) {
        out.beginFull(fourcc("odkm"), 0, 0);
        out.beginFull(fourcc("osfm"), 0, 0);
        out.bytes(info.sampleFormat);
        out.end();
        writeCommonHeaders(out, info.headers);
        out.end();
    }
    out.end();
    out.end();
}
