#pragma once

// The descriptor objects through which boxes, tracks and the object-descriptor rewrite use the
// descriptors of ISO/IEC 14496-1: an interface object forwards to the descriptor it holds.

#include <cstdint>
#include <memory>
#include <span>

#include "descriptors.h"

class MP4DescriptorBase {
public:
    virtual ~MP4DescriptorBase() = default;
    virtual void Write(CISOBitBuffer& out) = 0;
    /// Whole descriptor in bytes, header included.
    virtual std::uint32_t GetSize() = 0;
    /// Reads the held descriptor with its header; the bytes read.
    virtual std::uint32_t Read(CISOBitBuffer& in) = 0;
    /// Appends the payload bits of a held decoder specific information; their number (0 otherwise).
    virtual std::uint32_t CopyPayloadBits(CISOBitBuffer& out) = 0;
};

/// An ES descriptor (tag 0x03), or the decoder specific information that one holds. Everything
/// below CopyPayloadBits acts on an ES descriptor only and otherwise does nothing and answers 0.
class MP4ES_Descriptor : public virtual MP4DescriptorBase {
public:
    virtual std::int32_t GetStreamType() = 0;
    /// 0 is not set.
    virtual void SetStreamType(std::int32_t type) = 0;
    virtual std::uint8_t GetObjectTypeIndication() = 0;
    /// Throws code 5 for predefined 3 to 255.
    virtual void SetSLConfig(std::uint8_t predefined, const SLConfigDescriptor::Parameters& custom) = 0;
    /// Appends the bytes to the decoder specific information.
    virtual void SetDecoderSpecificInfo(const std::uint8_t* data, std::uint32_t length) = 0;
    virtual void SetBufferSizeDB(std::uint32_t size) = 0;
    /// 1 and an object for the decoder specific information (owned by this one, replaced by the next
    /// call); 0 and none without it.
    virtual std::int32_t GetDecoderSpecificInfo(MP4ES_Descriptor*& info) = 0;
    virtual std::int32_t GetBitrates(std::uint32_t& average, std::uint32_t& maximum) = 0;
    virtual std::uint32_t GetBufferSizeDB() = 0;
    /// The ES descriptor held; none for a decoder specific information.
    virtual const CMp4ES_Descriptor* GetDescriptor() const = 0;
};

/// An object descriptor (tag 0x11) or initial object descriptor (tag 0x10).
class MP4ObjectDescriptor : public virtual MP4DescriptorBase {
public:
    /// Replaces an occupied slot of a plain object descriptor by a copy of the ES descriptor; the copy,
    /// or none when nothing was done.
    virtual const CMp4ES_Descriptor* SetESDescriptor(std::size_t index, const MP4ES_Descriptor& es) = 0;
};

class MP4ES_DescriptorImpl final : public MP4ES_Descriptor {
public:
    /// Holds (and owns) an ES descriptor.
    explicit MP4ES_DescriptorImpl(std::unique_ptr<CMp4ES_Descriptor> descriptor);
    /// Refers to an ES descriptor that another object owns.
    explicit MP4ES_DescriptorImpl(CMp4ES_Descriptor& descriptor);
    /// Refers to the decoder specific information of an ES descriptor.
    explicit MP4ES_DescriptorImpl(std::vector<std::uint8_t>& info) : info_(&info) {}

    void Write(CISOBitBuffer& out) override;
    std::uint32_t GetSize() override;
    std::uint32_t Read(CISOBitBuffer& in) override;
    std::uint32_t CopyPayloadBits(CISOBitBuffer& out) override;
    std::int32_t GetStreamType() override;
    void SetStreamType(std::int32_t type) override;
    std::uint8_t GetObjectTypeIndication() override;
    void SetSLConfig(std::uint8_t predefined, const SLConfigDescriptor::Parameters& custom) override;
    void SetDecoderSpecificInfo(const std::uint8_t* data, std::uint32_t length) override;
    void SetBufferSizeDB(std::uint32_t size) override;
    std::int32_t GetDecoderSpecificInfo(MP4ES_Descriptor*& info) override;
    std::int32_t GetBitrates(std::uint32_t& average, std::uint32_t& maximum) override;
    std::uint32_t GetBufferSizeDB() override;
    const CMp4ES_Descriptor* GetDescriptor() const override { return es_; }

private:
    std::unique_ptr<CMp4ES_Descriptor> owned_;
    CMp4ES_Descriptor* es_ = nullptr;
    std::vector<std::uint8_t>* info_ = nullptr;
    std::unique_ptr<MP4ES_DescriptorImpl> child_;
};

/// A plain descriptor object over an object descriptor, initial or not.
class MP4DescriptorBaseImpl final : public MP4DescriptorBase {
public:
    explicit MP4DescriptorBaseImpl(CMp4ObjectDescriptor& descriptor) : od_(&descriptor) {}

    void Write(CISOBitBuffer& out) override { od_->Write(out); }
    std::uint32_t GetSize() override { return od_->GetSize(); }
    std::uint32_t Read(CISOBitBuffer& in) override;
    std::uint32_t CopyPayloadBits(CISOBitBuffer&) override { return 0; }

private:
    CMp4ObjectDescriptor* od_;
};

class MP4ObjectDescriptorImpl final : public MP4ObjectDescriptor {
public:
    explicit MP4ObjectDescriptorImpl(std::unique_ptr<CMp4ObjectDescriptor> descriptor);
    explicit MP4ObjectDescriptorImpl(CMp4ObjectDescriptor& descriptor) : od_(&descriptor) {}

    void Write(CISOBitBuffer& out) override { od_->write(out); }
    std::uint32_t GetSize() override { return od_->totalSize(); }
    std::uint32_t Read(CISOBitBuffer& in) override;
    std::uint32_t CopyPayloadBits(CISOBitBuffer&) override { return 0; }
    const CMp4ES_Descriptor* SetESDescriptor(std::size_t index, const MP4ES_Descriptor& es) override;

    CMp4ObjectDescriptor& descriptor() { return *od_; }
    /// Hands the owned descriptor over (none when it is only referred to).
    std::unique_ptr<CMp4ObjectDescriptor> release() { return std::move(owned_); }

private:
    std::unique_ptr<CMp4ObjectDescriptor> owned_;
    CMp4ObjectDescriptor* od_;
};

/// Builds descriptors together with their interface objects; the caller owns what it gets.
class MP4ObjectDescriptorManager {
public:
    /// An ES descriptor with a decoder configuration (upStream 0, no decoder specific information) and
    /// the built SL configuration.
    std::unique_ptr<MP4ES_DescriptorImpl> CreateESDescriptor(std::uint8_t objectTypeIndication, std::uint8_t streamType,
                                                             std::uint32_t bufferSizeDB, std::uint32_t maxBitrate,
                                                             std::uint32_t avgBitrate);
    /// An object descriptor (tag 0x11, ObjectDescriptorID 1) holding one ES_ID_Ref with that value.
    std::unique_ptr<MP4ObjectDescriptorImpl> CreateObjectDescriptor(std::uint16_t esId);
};
