#pragma once

// The descriptor classes of ISO/IEC 14496-1 (clause 7.2.6): the expandable base with its size field,
// the descriptor base with its tag, and one class for each descriptor that an ES or object
// descriptor may carry beside its configuration.

#include <cstdint>
#include <vector>

#include "bit_buffer.h"

/// What every descriptor shares: the expandable size field and the counts of reading.
class CMp4BaseExpandable {
public:
    /// Bytes consumed so far while reading, header included.
    std::uint32_t GetBytesRead() const { return bytesRead_; }
    /// Bits of the tag and size field last read.
    std::uint32_t GetHeaderBits() const { return headerBits_; }
    /// A built descriptor's payload size; after a header was read, payload and header.
    std::uint32_t GetExpandableSize() const { return size_; }
    /// Bytes of the size field, 0 until a size is set.
    std::uint8_t GetSizeBytes() const { return sizeBytes_; }

protected:
    std::uint32_t bytesRead_ = 0;
    std::uint32_t headerBits_ = 0;
    std::uint32_t size_ = 0;
    std::uint8_t sizeBytes_ = 0;
};

/// A descriptor: its tag, then its payload size in 7-bit groups.
class CMp4BaseDescriptor : public CMp4BaseExpandable {
public:
    explicit CMp4BaseDescriptor(std::uint8_t tag) : tag_(tag) {}
    CMp4BaseDescriptor(const CMp4BaseDescriptor&) = default;
    CMp4BaseDescriptor& operator=(const CMp4BaseDescriptor&) = default;
    virtual ~CMp4BaseDescriptor() = default;

    std::uint8_t GetTag() const { return tag_; }

    /// Writes the header; a descriptor with fields writes them after it.
    virtual void Write(CISOBitBuffer& out);
    /// The whole descriptor in bytes; sets the payload size so that Write is ready.
    virtual std::uint32_t GetSize();
    /// Stores the payload size and the fewest 7-bit groups that hold it.
    virtual void SetPayloadSize(std::uint32_t payload);
    /// Reads tag and size; answers the header bytes, 0 when the size field runs past 0xFFFFFF.
    virtual std::uint32_t ReadTagAndSize(CISOBitBuffer& in);
    /// Reads the whole descriptor, header included; false when it is malformed.
    virtual bool Read(CISOBitBuffer& in);

protected:
    /// Payload bytes of the fields.
    virtual std::uint32_t ComputePayloadSize() { return 0; }
    virtual void WriteFields(CISOBitBuffer&) {}
    /// Reads the fields of a payload of that many bytes.
    virtual void ReadFields(CISOBitBuffer& in, std::uint32_t payload);

    std::uint8_t tag_;
};

/// Decoder specific information (tag 0x05).
class DecoderSpecificInfo : public CMp4BaseDescriptor {
public:
    DecoderSpecificInfo() : CMp4BaseDescriptor(0x05) {}
    /// Appends what remains to be read of the bit buffer to the information.
    virtual void AppendBits(CISOBitBuffer& in) = 0;
};

/// Decoder specific information whose payload bits are kept as they are; written padded with zero
/// bits to a whole byte.
class GenericDecoderSpecificInfo final : public DecoderSpecificInfo {
public:
    void AppendBits(CISOBitBuffer& in) override;
    const CISOBitBuffer& GetBits() const { return bits_; }

private:
    std::uint32_t ComputePayloadSize() override { return std::uint32_t((bits_.GetWritePosition() + 7) / 8); }
    void WriteFields(CISOBitBuffer& out) override;
    void ReadFields(CISOBitBuffer& in, std::uint32_t payload) override;

    CISOBitBuffer bits_;
};

/// Identification data sets (tags 0x07 and 0x08). Their fields are not interpreted; the payload is
/// kept as read so that the set is written back whole rather than as an empty, malformed one.
class IP_IdentificationDataSet final : public CMp4BaseDescriptor {
public:
    explicit IP_IdentificationDataSet(std::uint8_t tag = 0x07) : CMp4BaseDescriptor(tag) {}
    std::vector<std::uint8_t> payload;

private:
    std::uint32_t ComputePayloadSize() override { return std::uint32_t(payload.size()); }
    void WriteFields(CISOBitBuffer& out) override { out.WriteBytes(payload); }
    void ReadFields(CISOBitBuffer& in, std::uint32_t size) override;
};

/// Tag 0x09.
class IPI_DescrPointer final : public CMp4BaseDescriptor {
public:
    IPI_DescrPointer() : CMp4BaseDescriptor(0x09) {}
    std::uint16_t ipiEsId = 0;

private:
    std::uint32_t ComputePayloadSize() override { return 2; }
    void WriteFields(CISOBitBuffer& out) override { out.WriteBits(ipiEsId, 16); }
    void ReadFields(CISOBitBuffer& in, std::uint32_t payload) override;
};

/// Tag 0x0A.
class IPMP_DescriptorPointer final : public CMp4BaseDescriptor {
public:
    IPMP_DescriptorPointer() : CMp4BaseDescriptor(0x0A) {}
    std::uint8_t ipmpDescriptorId = 0;

private:
    std::uint32_t ComputePayloadSize() override { return 1; }
    void WriteFields(CISOBitBuffer& out) override { out.WriteBits(ipmpDescriptorId, 8); }
    void ReadFields(CISOBitBuffer& in, std::uint32_t payload) override;
};

/// Tag 0x0B: a URL when the type is 0, IPMP data otherwise.
class IPMP_Descriptor final : public CMp4BaseDescriptor {
public:
    IPMP_Descriptor() : CMp4BaseDescriptor(0x0B) {}
    std::uint8_t ipmpDescriptorId = 0;
    std::uint16_t ipmpsType = 0;
    std::vector<std::uint8_t> data;

private:
    std::uint32_t ComputePayloadSize() override { return 3 + std::uint32_t(data.size()); }
    void WriteFields(CISOBitBuffer& out) override;
    void ReadFields(CISOBitBuffer& in, std::uint32_t payload) override;
};

/// Tag 0x0C: only the predefined byte is kept.
class QoS_Descriptor final : public CMp4BaseDescriptor {
public:
    QoS_Descriptor() : CMp4BaseDescriptor(0x0C) {}
    std::uint8_t predefined = 0;

private:
    std::uint32_t ComputePayloadSize() override { return 1; }
    void WriteFields(CISOBitBuffer& out) override { out.WriteBits(predefined, 8); }
    void ReadFields(CISOBitBuffer& in, std::uint32_t payload) override;
};

/// Tag 0x0D.
class RegistrationDescriptor final : public CMp4BaseDescriptor {
public:
    RegistrationDescriptor() : CMp4BaseDescriptor(0x0D) {}
    std::uint32_t formatIdentifier = 0;
    std::vector<std::uint8_t> additionalIdentification;

private:
    std::uint32_t ComputePayloadSize() override { return 4 + std::uint32_t(additionalIdentification.size()); }
    void WriteFields(CISOBitBuffer& out) override;
    void ReadFields(CISOBitBuffer& in, std::uint32_t payload) override;
};

/// Tag 0x0E: a track of the initial object descriptor.
class ES_ID_Inc final : public CMp4BaseDescriptor {
public:
    explicit ES_ID_Inc(std::uint32_t id = 0) : CMp4BaseDescriptor(0x0E), trackId(id) {}
    std::uint32_t trackId;

private:
    std::uint32_t ComputePayloadSize() override { return 4; }
    void WriteFields(CISOBitBuffer& out) override { out.WriteBits(trackId, 32); }
    void ReadFields(CISOBitBuffer& in, std::uint32_t payload) override;
};

/// Tag 0x0F: an index into the track reference of the object descriptor stream.
class ES_ID_Ref final : public CMp4BaseDescriptor {
public:
    explicit ES_ID_Ref(std::uint16_t index = 0) : CMp4BaseDescriptor(0x0F), refIndex(index) {}
    std::uint16_t refIndex;

private:
    std::uint32_t ComputePayloadSize() override { return 2; }
    void WriteFields(CISOBitBuffer& out) override { out.WriteBits(refIndex, 16); }
    void ReadFields(CISOBitBuffer& in, std::uint32_t payload) override;
};

/// An object content information descriptor of any tag: header only.
class OCI_Descriptor : public CMp4BaseDescriptor {
public:
    explicit OCI_Descriptor(std::uint8_t tag) : CMp4BaseDescriptor(tag) {}
};

/// Tag 0x43.
class LanguageDescriptor final : public OCI_Descriptor {
public:
    LanguageDescriptor() : OCI_Descriptor(0x43) {}
    std::uint32_t languageCode = 0; ///< ISO 639-2 code in 24 bits

private:
    std::uint32_t ComputePayloadSize() override { return 3; }
    void WriteFields(CISOBitBuffer& out) override { out.WriteBits(languageCode, 24); }
    void ReadFields(CISOBitBuffer& in, std::uint32_t payload) override;
};

/// An extension descriptor of any tag: header only.
class ExtensionDescriptor final : public CMp4BaseDescriptor {
public:
    explicit ExtensionDescriptor(std::uint8_t tag) : CMp4BaseDescriptor(tag) {}
};
