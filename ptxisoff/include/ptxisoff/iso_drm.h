#pragma once

// Protection signalling of a track: the scheme ("schm"), ISMACryp 1.1 parameters and OMA DRM 2
// (PDCF) headers. The library only signals protection; it neither encrypts nor decrypts samples.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// A textual header of OMA DRM: name (with its trailing colon) and value.
using ISOTextualHeader = std::pair<std::string, std::string>;

/// Getters answer 0 or empty while the track has no protected entry; setters then do nothing.
class DRMInterfaceBase {
public:
    virtual ~DRMInterfaceBase() = default;
    virtual std::uint32_t GetSchemeType() = 0;
    virtual std::uint32_t GetSchemeVersion() = 0;
    /// The URI bytes with their terminating zero (empty without one).
    virtual std::vector<std::uint8_t> GetSchemeURI() = 0;
    virtual void SetSchemeType(std::uint32_t type) = 0;
    virtual void SetSchemeVersion(std::uint32_t version) = 0;
    virtual void SetSchemeURI(const std::string& uri) = 0;
    virtual int GetDRMType() = 0; ///< 1 ISMACryp, 2 OMA PDCF
    virtual void SetDRMType(int type) = 0;
};

/// The sample format ("iSFM" or "osfm") and the OMA common headers, shared by both schemes.
class DRMInterfaceSampleFormat : public DRMInterfaceBase {
public:
    virtual int GetSelectiveEncryption() = 0;
    virtual std::uint8_t GetKeyIndicatorLength() = 0;
    virtual std::uint8_t GetIVLength() = 0;
    virtual void SetSelectiveEncryption(int on) = 0;
    virtual void SetKeyIndicatorLength(std::uint8_t length) = 0;
    virtual void SetIVLength(std::uint8_t length) = 0;
    virtual std::uint8_t GetEncryptionMethod() = 0;
    virtual std::uint8_t GetPaddingScheme() = 0;
    virtual std::uint64_t GetPlaintextLength() = 0;
    virtual std::vector<std::uint8_t> GetContentID() = 0;       ///< with its terminating zero
    virtual std::vector<std::uint8_t> GetRightsIssuerURL() = 0; ///< with its terminating zero
    virtual std::vector<ISOTextualHeader> GetTextualHeaders() = 0;
    virtual void SetEncryptionMethod(std::uint8_t method) = 0;
    virtual void SetPlaintextLength(std::uint64_t length) = 0;
    virtual void SetContentID(const std::string& id) = 0;
    virtual void SetRightsIssuerURL(const std::string& url) = 0;
    /// Up to 64 pairs are kept.
    virtual void SetTextualHeaders(const std::vector<ISOTextualHeader>& headers) = 0;
};

class DRMInterfaceISMACryp : public DRMInterfaceSampleFormat {
public:
    virtual std::vector<std::uint8_t> GetKMSURI() = 0; ///< with its terminating zero
    virtual std::uint32_t GetKMSID() = 0;
    virtual std::uint32_t GetKMSVersion() = 0;
    virtual void SetKMSURI(const std::string& uri) = 0;
    virtual void SetKMSID(std::uint32_t id) = 0;
    virtual void SetKMSVersion(std::uint32_t version) = 0;
    /// The 8 salt bytes; empty without a salt box.
    virtual std::vector<std::uint8_t> GetSalt() = 0;
    virtual void SetSalt(const std::uint8_t* salt) = 0; ///< 8 bytes; none does nothing
};

class DRMInterfaceOMAPDCF : public DRMInterfaceSampleFormat {};
