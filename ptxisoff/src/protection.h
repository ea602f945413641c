#pragma once

// Protection signalling: "sinf" with "frma", "schm" and "schi" (ISO/IEC 14496-12, 8.12), the
// ISMACryp 1.1 boxes "iKMS", "iSFM", "iSLT" and the OMA DRM 2 boxes "odkm", "osfm", "ohdr".

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <memory>

#include "box.h"

enum DRMType : int { kDRMNone = 0, kDRMISMACryp = 1, kDRMOMAPDCF = 2 };

struct OMACommonHeaders {
    std::uint8_t encryptionMethod = 0;
    std::uint8_t paddingScheme = 0;
    std::uint64_t plaintextLength = 0;
    std::vector<std::uint8_t> contentId;                             ///< with its terminating zero when set
    std::vector<std::uint8_t> rightsIssuerUrl;                       ///< with its terminating zero when set
    std::vector<std::pair<std::string, std::string>> textualHeaders; ///< name with colon, value
};

struct ProtectionInfo {
    static constexpr std::size_t kMaxTextualHeaders = 64;

    std::uint32_t originalFormat = 0;
    std::uint32_t schemeType = 0x69414543; // "iAEC"
    std::uint32_t schemeVersion = 1;
    std::uint32_t schemeFlags = 0;
    std::vector<std::uint8_t> schemeUri; ///< with its terminating zero
    int drmType = kDRMNone;

    // ISMACryp
    std::uint32_t kmsId = 0;
    std::uint32_t kmsVersion = 0;
    std::vector<std::uint8_t> kmsUri;              ///< with its terminating zero
    std::array<std::uint8_t, 3> sampleFormat = {}; ///< selective encryption bit, key indicator length, IV length
    std::array<std::uint8_t, 8> salt = {};
    OMACommonHeaders headers;
};

/// A box whose fields are part of the protection record of a sample entry.
template <class Base>
class CISOProtectionPart : public Base {
public:
    template <class... Args>
    explicit CISOProtectionPart(ProtectionInfo& record, Args&&... args)
        : Base(std::forward<Args>(args)...), info(record)
    {
    }

protected:
    ProtectionInfo& info;
};

/// A container of protection boxes: it owns every child it read or made; when written it makes
/// its children afresh from the record (Compose).
class CISOProtectionContainer : public CISOProtectionPart<CISOBox> {
public:
    CISOProtectionContainer(ProtectionInfo& record, std::uint32_t type) : CISOProtectionPart(record, type) {}

protected:
    template <class Box, class... Args>
    Box& adopt(Args&&... args)
    {
        auto box = std::make_unique<Box>(info, std::forward<Args>(args)...);
        Box& made = *box;
        children_.push_back(std::move(box));
        return made;
    }
    virtual void Compose() = 0;

    bool read_ = false;

private:
    std::uint64_t PayloadSize() final;
    void WritePayload(BoxWriter& out) final;

    std::vector<std::unique_ptr<CISOBox>> children_;
};

/// "frma": the format of the entry before it was protected.
class CISOOriginalFormat final : public CISOProtectionPart<CISOBox> {
public:
    CISOOriginalFormat(ProtectionInfo& record) : CISOProtectionPart(record, fourcc("frma")) {}
    void Read(BoxCursor& in) override { info.originalFormat = in.u32(); }

private:
    std::uint64_t PayloadSize() override { return 4; }
    void WritePayload(BoxWriter& out) override { out.u32(info.originalFormat); }
};

/// "schm": scheme type and version, and its URI when flag 1 is set.
class CISOSchemeType final : public CISOProtectionPart<CISOFullBox> {
public:
    CISOSchemeType(ProtectionInfo& record) : CISOProtectionPart(record, fourcc("schm"), 0, 0) {}

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "iKMS" (ISMACryp 1.1): key management system ID, version and URI.
class CISMACrypKMS final : public CISOProtectionPart<CISOFullBox> {
public:
    CISMACrypKMS(ProtectionInfo& record) : CISOProtectionPart(record, fourcc("iKMS"), 0, 0) {}

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "iSFM" (ISMACryp), and the base of the OMA DRM access-unit format: the sample format.
class CISMACrypSampleFormat : public CISOProtectionPart<CISOFullBox> {
public:
    explicit CISMACrypSampleFormat(ProtectionInfo& record, std::uint32_t type = fourcc("iSFM"))
        : CISOProtectionPart(record, type, 0, 0)
    {
    }

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return info.sampleFormat.size(); }
    void WriteFields(BoxWriter& out) override { out.bytes(info.sampleFormat); }
};

/// The OMA DRM 2 access-unit format, with the layout of "iSFM", under the type "osfm".
class COMADRMAUFormat final : public CISMACrypSampleFormat {
public:
    explicit COMADRMAUFormat(ProtectionInfo& record) : CISMACrypSampleFormat(record, fourcc("osfm")) {}
};

/// "iSLT" (ISMACryp): the salt, a format field.
class CISMACrypSalt final : public CISOProtectionPart<CISOBox> {
public:
    CISMACrypSalt(ProtectionInfo& record) : CISOProtectionPart(record, fourcc("iSLT")) {}
    void Read(BoxCursor& in) override;

private:
    std::uint64_t PayloadSize() override { return info.salt.size(); }
    void WritePayload(BoxWriter& out) override { out.bytes(info.salt); }
};

/// "ohdr" (OMA DRM 2): the common headers.
class COMADRMCommonHeaders final : public CISOProtectionPart<CISOFullBox> {
public:
    COMADRMCommonHeaders(ProtectionInfo& record) : CISOProtectionPart(record, fourcc("ohdr"), 0, 0) {}

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
    std::vector<std::uint8_t> textualHeaders() const;
};

/// "odkm" (OMA DRM 2): its sample format and common headers.
class COMADRMKMS final : public CISOProtectionPart<CISOFullBox> {
public:
    COMADRMKMS(ProtectionInfo& record) : CISOProtectionPart(record, fourcc("odkm"), 0, 0) {}

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;

    std::vector<std::unique_ptr<CISOBox>> children_;
};

/// "schi": the boxes of the scheme.
class CISOSchemeInformation final : public CISOProtectionContainer {
public:
    CISOSchemeInformation(ProtectionInfo& record) : CISOProtectionContainer(record, fourcc("schi")) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose() override;
};

/// "sinf": original format, scheme type and scheme information.
class CISOProtectionInformation final : public CISOProtectionContainer {
public:
    CISOProtectionInformation(ProtectionInfo& record) : CISOProtectionContainer(record, fourcc("sinf")) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose() override;
};
