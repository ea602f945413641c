#pragma once

// MPEG-4 descriptors of ISO/IEC 14496-1 (clause 7.2.6) as MP4 files carry them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "bit_buffer.h"
#include "descriptor_base.h"

/// Descriptor tags (ISO/IEC 14496-1, table 1).
enum DescriptorTag : std::uint8_t {
    kTagObjectDescriptor = 0x01,
    kTagInitialObjectDescriptor = 0x02,
    kTagESDescriptor = 0x03,
    kTagDecoderConfig = 0x04,
    kTagDecoderSpecificInfo = 0x05,
    kTagSLConfig = 0x06,
    kTagESIDInc = 0x0E,
    kTagESIDRef = 0x0F,
    kTagMP4InitialObjectDescriptor = 0x10,
    kTagMP4ObjectDescriptor = 0x11,
};

/// Number of bytes of the expandable size field for a payload size (7 bits per byte).
int sizeFieldBytes(std::uint32_t payload);
void writeDescriptorHeader(CISOBitBuffer& out, std::uint8_t tag, std::uint32_t payload);
/// Reads a tag and size; false when the size field is malformed or larger than what remains.
bool readDescriptorHeader(CISOBitBuffer& in, std::uint8_t& tag, std::uint32_t& payload);

/// SL configuration (ISO/IEC 14496-1, 7.3.2.3). Only the predefined byte is written; the ten
/// custom parameters are kept in memory as the two sets below.
struct SLConfigDescriptor : CMp4BaseDescriptor {
    SLConfigDescriptor() : CMp4BaseDescriptor(0x06) {}
    using Parameters = std::array<std::uint32_t, 10>;
    /// The parameters of a configuration built by this library.
    static constexpr Parameters kBuiltParameters = {0, 256, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0};
    /// The parameters that predefined 1 and 2 stand for.
    static constexpr Parameters kPredefinedParameters = {0, 0, 1000, 0xFFFFFFFF, 65312, 0, 0, 0, 0, 0};

    std::uint8_t predefined = 2;
    Parameters parameters = kBuiltParameters;

    /// Predefined 0 takes the given values, 1 and 2 their fixed set; 3 to 255 throw code 5.
    void Set(std::uint8_t value, const Parameters& custom);

private:
    std::uint32_t ComputePayloadSize() override { return 1; }
    void WriteFields(CISOBitBuffer& out) override { out.WriteBits(predefined, 8); }
    void ReadFields(CISOBitBuffer& in, std::uint32_t payload) override;
};

struct DecoderConfigDescriptor : CMp4BaseDescriptor {
    DecoderConfigDescriptor() : CMp4BaseDescriptor(0x04) {}
    std::uint8_t objectTypeIndication = 0x40;
    std::uint8_t streamType = 5;
    bool upStream = false;
    std::uint32_t bufferSizeDB = 0;
    std::uint32_t maxBitrate = 0;
    std::uint32_t avgBitrate = 0;
    std::optional<std::vector<std::uint8_t>> decoderSpecificInfo;

    bool Read(CISOBitBuffer& in) override;

private:
    std::uint32_t ComputePayloadSize() override;
    void WriteFields(CISOBitBuffer& out) override;
};

/// What an ES descriptor is built from; a null record stands for all zeros.
struct ESDescriptorParams {
    int reserved = 0;
    int streamType = 0;
    std::uint32_t bufferSizeDB = 0;
    std::uint32_t maxBitrate = 0;
    std::uint32_t avgBitrate = 0;
    std::uint16_t esId = 0;
    std::uint16_t reserved2 = 0;
    std::uint16_t dependsOnEsId = 0;
    std::uint8_t objectTypeIndication = 0;
    std::uint8_t streamDependenceFlag = 0;
    std::uint8_t urlFlag = 0;
    std::uint8_t ocrStreamFlag = 0;
    std::uint8_t streamPriority = 0;
    std::uint8_t urlLength = 0;
};

/// An ES descriptor (tag 0x03).
struct CMp4ES_Descriptor : CMp4BaseDescriptor {
    CMp4ES_Descriptor() : CMp4BaseDescriptor(kTagESDescriptor) {}
    /// Built from a record: its identification, flags and decoder configuration (upStream 0, no
    /// decoder specific information); the SL configuration as built.
    explicit CMp4ES_Descriptor(const ESDescriptorParams* params);
    std::uint16_t esId = 0;
    bool streamDependence = false;
    bool urlFlag = false;
    bool ocrStream = false;
    std::uint8_t streamPriority = 0;
    std::uint16_t dependsOnEsId = 0;
    std::vector<std::uint8_t> url;
    std::uint16_t ocrEsId = 0;
    DecoderConfigDescriptor decoderConfig;
    SLConfigDescriptor slConfig;
    // The optional descriptors after the SL configuration, each list filled from its first slot
    // and written in this order. Extension descriptors are written but never read: a tag that is not
    // one of the others ends the descriptor.
    static constexpr std::size_t kPairSlots = 2;   ///< IPI pointers, QoS, registration
    static constexpr std::size_t kListSlots = 256; ///< the other lists
    std::vector<IPI_DescrPointer> ipiPointers;
    std::vector<IP_IdentificationDataSet> identificationDataSets;
    std::vector<IPMP_DescriptorPointer> ipmpPointers;
    std::vector<LanguageDescriptor> languages;
    std::vector<QoS_Descriptor> qosDescriptors;
    std::vector<RegistrationDescriptor> registrations;
    std::vector<ExtensionDescriptor> extensions;

    std::uint32_t payloadSize() const;
    std::uint32_t totalSize() const;
    void write(CISOBitBuffer& out) const;
    /// Reads the descriptor with its header; false when it is not an ES descriptor or is malformed.
    bool read(CISOBitBuffer& in);
    /// Reads an optional descriptor of that tag, at the read position, into its next free slot (one
    /// whose slots are taken is skipped by the caller); false for a tag that is not optional here.
    bool readOptionalDescriptor(CISOBitBuffer& in, std::uint8_t tag);
    /// Appends the bytes to the decoder specific information, made on first use.
    void SetDecoderSpecificInfo(std::span<const std::uint8_t> bytes);

    void Write(CISOBitBuffer& out) override
    {
        GetSize();
        write(out);
    }
    std::uint32_t GetSize() override
    {
        SetPayloadSize(payloadSize());
        return totalSize();
    }
    bool Read(CISOBitBuffer& in) override { return read(in); }
};

/// What object descriptors share: the ES_IDs of the streams they describe.
class CMp4ObjectDescriptorBase : public CMp4BaseDescriptor {
public:
    using CMp4BaseDescriptor::CMp4BaseDescriptor;
    virtual std::vector<std::uint16_t> GetESIDs() const = 0;
};

/// The object descriptor of an "iods" box: an initial one (tag 0x10) or a plain one (tag 0x11).
struct CMp4ObjectDescriptor : CMp4ObjectDescriptorBase {
    CMp4ObjectDescriptor() : CMp4ObjectDescriptorBase(kTagMP4InitialObjectDescriptor) {}
    std::uint8_t tag = kTagMP4InitialObjectDescriptor;
    std::uint16_t objectDescriptorId = 1;
    bool urlFlag = false;
    bool includeInlineProfileLevel = false;
    std::vector<std::uint8_t> url;
    std::array<std::uint8_t, 5> profileLevels = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; ///< OD, scene, audio, visual, graphics
    /// A child of an object descriptor: an ES_ID_Ref, or a full ES descriptor in its place.
    using Child = std::variant<ES_ID_Ref, CMp4ES_Descriptor>;
    static constexpr std::size_t kMaxChildren = 255;

    std::vector<ES_ID_Inc> esIdIncs; ///< the tracks of an initial object descriptor, at most 255
    std::vector<Child> children;     ///< object descriptor, at most 255

    std::uint32_t payloadSize() const;
    std::uint32_t totalSize() const;
    void write(CISOBitBuffer& out) const;
    bool read(CISOBitBuffer& in);
    /// Adds an ES_ID_Ref in the first free slot; false when all are taken.
    bool AddESIDRef(std::uint16_t index);
    /// The reference index of each ES_ID_Ref, the ES_ID of each ES descriptor; empty for an initial one.
    std::vector<std::uint16_t> GetESIDs() const override;
    /// Puts a copy of es into an occupied slot of a plain object descriptor; none when nothing was done.
    const CMp4ES_Descriptor* SetESDescriptor(std::size_t index, const CMp4ES_Descriptor& es);

    void Write(CISOBitBuffer& out) override
    {
        GetSize();
        write(out);
    }
    std::uint32_t GetSize() override
    {
        tag_ = tag;
        SetPayloadSize(payloadSize());
        return totalSize();
    }
    bool Read(CISOBitBuffer& in) override
    {
        const bool ok = read(in);
        tag_ = tag;
        return ok;
    }
};

/// The initial object descriptor (tag 0x10) that an "iods" carries.
struct InitialCMp4ObjectDescriptor final : CMp4ObjectDescriptor {
    InitialCMp4ObjectDescriptor() { tag = kTagMP4InitialObjectDescriptor; }
};
