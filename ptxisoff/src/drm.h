#pragma once

#include <vector>

#include "protection.h"
#include "ptxisoff/iso_drm.h"

/// The operations both schemes share, on the protection boxes of a track's entry (none until the
/// track has a protected entry).
template <class Interface>
class DRMInterfaceImpl : public Interface {
public:
    explicit DRMInterfaceImpl(int type) : type_(type) {}
    void attach(ProtectionInfo* info)
    {
        info_ = info;
        if (info_)
            info_->drmType = type_;
    }
    ProtectionInfo* info() const { return info_; }

    std::uint32_t GetSchemeType() override { return info_ ? info_->schemeType : 0; }
    std::uint32_t GetSchemeVersion() override { return info_ ? info_->schemeVersion : 0; }
    std::vector<std::uint8_t> GetSchemeURI() override { return info_ ? info_->schemeUri : std::vector<std::uint8_t>{}; }
    void SetSchemeType(std::uint32_t type) override
    {
        if (info_)
            info_->schemeType = type;
    }
    void SetSchemeVersion(std::uint32_t version) override
    {
        if (info_)
            info_->schemeVersion = version;
    }
    void SetSchemeURI(const std::string& uri) override
    {
        if (!info_)
            return;
        info_->schemeUri = terminated(uri);
        info_->schemeFlags |= 1;
    }
    int GetDRMType() override { return type_; }
    void SetDRMType(int type) override
    {
        type_ = type;
        if (info_)
            info_->drmType = type;
    }

    int GetSelectiveEncryption() override { return info_ ? info_->sampleFormat[0] >> 7 : 0; }
    std::uint8_t GetKeyIndicatorLength() override { return info_ ? info_->sampleFormat[1] : 0; }
    std::uint8_t GetIVLength() override { return info_ ? info_->sampleFormat[2] : 0; }
    void SetSelectiveEncryption(int on) override
    {
        if (info_)
            info_->sampleFormat[0] = on ? 0x80 : 0;
    }
    void SetKeyIndicatorLength(std::uint8_t length) override
    {
        if (info_)
            info_->sampleFormat[1] = length;
    }
    void SetIVLength(std::uint8_t length) override
    {
        if (info_)
            info_->sampleFormat[2] = length;
    }
    std::uint8_t GetEncryptionMethod() override { return info_ ? info_->headers.encryptionMethod : 0; }
    std::uint8_t GetPaddingScheme() override { return info_ ? info_->headers.paddingScheme : 0; }
    std::uint64_t GetPlaintextLength() override { return info_ ? info_->headers.plaintextLength : 0; }
    std::vector<std::uint8_t> GetContentID() override
    {
        return info_ ? info_->headers.contentId : std::vector<std::uint8_t>{};
    }
    std::vector<std::uint8_t> GetRightsIssuerURL() override
    {
        return info_ ? info_->headers.rightsIssuerUrl : std::vector<std::uint8_t>{};
    }
    std::vector<ISOTextualHeader> GetTextualHeaders() override
    {
        return info_ ? info_->headers.textualHeaders : std::vector<ISOTextualHeader>{};
    }
    void SetEncryptionMethod(std::uint8_t method) override
    {
        if (info_)
            info_->headers.encryptionMethod = method;
    }
    void SetPlaintextLength(std::uint64_t length) override
    {
        if (info_)
            info_->headers.plaintextLength = length;
    }
    void SetContentID(const std::string& id) override
    {
        if (info_)
            info_->headers.contentId = terminated(id);
    }
    void SetRightsIssuerURL(const std::string& url) override
    {
        if (info_)
            info_->headers.rightsIssuerUrl = terminated(url);
    }
    void SetTextualHeaders(const std::vector<ISOTextualHeader>& headers) override
    {
        if (!info_)
            return;
        info_->headers.textualHeaders.assign(
            headers.begin(),
            headers.begin() + std::ptrdiff_t(std::min(headers.size(), ProtectionInfo::kMaxTextualHeaders)));
    }

protected:
    static std::vector<std::uint8_t> terminated(const std::string& text)
    {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        return bytes;
    }

    int type_;
    ProtectionInfo* info_ = nullptr;
};

class DRMInterfaceISMACrypImpl : public DRMInterfaceImpl<DRMInterfaceISMACryp> {
public:
    DRMInterfaceISMACrypImpl() : DRMInterfaceImpl(kDRMISMACryp) {}

    std::vector<std::uint8_t> GetKMSURI() override { return info_ ? info_->kmsUri : std::vector<std::uint8_t>{}; }
    std::uint32_t GetKMSID() override { return info_ ? info_->kmsId : 0; }
    std::uint32_t GetKMSVersion() override { return info_ ? info_->kmsVersion : 0; }
    void SetKMSURI(const std::string& uri) override
    {
        if (info_)
            info_->kmsUri = terminated(uri);
    }
    void SetKMSID(std::uint32_t id) override
    {
        if (info_)
            info_->kmsId = id;
    }
    void SetKMSVersion(std::uint32_t version) override
    {
        if (info_)
            info_->kmsVersion = version;
    }
    std::vector<std::uint8_t> GetSalt() override
    {
        return info_ ? std::vector<std::uint8_t>(info_->salt.begin(), info_->salt.end()) : std::vector<std::uint8_t>{};
    }
    void SetSalt(const std::uint8_t* salt) override
    {
        if (info_ && salt)
            std::copy(salt, salt + 8, info_->salt.begin());
    }
};

class DRMInterfaceOMAPDCFImpl : public DRMInterfaceImpl<DRMInterfaceOMAPDCF> {
public:
    DRMInterfaceOMAPDCFImpl() : DRMInterfaceImpl(kDRMOMAPDCF) {}
};
