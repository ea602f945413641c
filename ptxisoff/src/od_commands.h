#pragma once

// Object-descriptor commands of ISO/IEC 14496-1 (clause 7.2.5.2) as an object-descriptor stream
// carries them, and the rewriting of ES_ID references (ISO/IEC 14496-14, 3.1.2) into full ES
// descriptors.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "descriptor_interfaces.h"

enum ODCommandTag : std::uint8_t {
    kCommandObjectDescriptorUpdate = 0x01,
    kCommandIPMPDescriptorUpdate = 0x05,
};

using ESIDLists = std::vector<std::vector<std::uint16_t>>;

/// A command: its tag and expandable size field, as for descriptors.
class CMp4BaseCommand {
public:
    static constexpr std::size_t kSlots = 256;

    explicit CMp4BaseCommand(std::uint8_t tag) : tag_(tag) {}
    virtual ~CMp4BaseCommand() = default;

    std::uint8_t tag() const { return tag_; }
    virtual void Write(CISOBitBuffer& out) const = 0;
    /// Header and payload in bytes.
    virtual std::uint32_t GetSize() const = 0;
    /// Reads the command with its header; the bytes read, 0 when its header is malformed.
    virtual std::uint32_t Read(CISOBitBuffer& in) = 0;
    virtual ESIDLists GetESIDLists() const { return {}; }
    virtual CMp4ObjectDescriptor* GetObjectDescriptor(std::size_t) { return nullptr; }
    virtual void RemoveObjectDescriptor(std::size_t) {}
    /// The slot it went into; kSlots - 1 when nothing was stored.
    virtual std::size_t AddObjectDescriptor(std::unique_ptr<CMp4ObjectDescriptor>) { return kSlots - 1; }

private:
    std::uint8_t tag_;
};

/// Object descriptor update (tag 0x01): up to 256 object descriptors (tag 0x11), slots filled from 0.
class CMp4ObjectDescriptorUpdate final : public CMp4BaseCommand {
public:
    CMp4ObjectDescriptorUpdate() : CMp4BaseCommand(kCommandObjectDescriptorUpdate) {}

    void Write(CISOBitBuffer& out) const override;
    std::uint32_t GetSize() const override;
    std::uint32_t Read(CISOBitBuffer& in) override;
    ESIDLists GetESIDLists() const override;
    CMp4ObjectDescriptor* GetObjectDescriptor(std::size_t index) override;
    /// Deletes the descriptor in the slot; the following ones move down by one.
    void RemoveObjectDescriptor(std::size_t index) override;
    /// Only slots 0 to 254 are filled: a 256th descriptor is refused.
    std::size_t AddObjectDescriptor(std::unique_ptr<CMp4ObjectDescriptor> od) override;

private:
    std::uint32_t payloadSize() const;

    std::vector<std::unique_ptr<CMp4ObjectDescriptor>> slots_;
};

/// IPMP descriptor update (tag 0x05): its IPMP descriptors are carried through as they stand.
class IPMP_DescriptorUpdate final : public CMp4BaseCommand {
public:
    IPMP_DescriptorUpdate() : CMp4BaseCommand(kCommandIPMPDescriptorUpdate) {}

    void Write(CISOBitBuffer& out) const override;
    std::uint32_t GetSize() const override;
    std::uint32_t Read(CISOBitBuffer& in) override;

private:
    std::vector<std::uint8_t> payload_;
};

class MP4ObjectDescriptorCommand {
public:
    virtual ~MP4ObjectDescriptorCommand() = default;
    /// Tag 1 makes an empty object descriptor update, tag 5 an empty IPMP descriptor update; any
    /// other tag leaves the interface without a command.
    virtual MP4ObjectDescriptorCommand& Create(std::uint8_t tag) = 0;
    virtual void Write(CISOBitBuffer& out) = 0;
    virtual std::uint32_t GetSize() = 0;
    /// The bytes read; without a command the whole command is skipped and its size returned.
    virtual std::uint32_t Read(CISOBitBuffer& in) = 0;
    virtual void GetESIDLists(ESIDLists& lists) = 0;
    /// An object for the descriptor in that slot, held by this command; none for an empty slot.
    virtual MP4ObjectDescriptor* GetObjectDescriptor(std::size_t index) = 0;
    virtual void RemoveObjectDescriptor(std::size_t index) = 0;
};

class MP4ObjectDescriptorCommandImpl final : public MP4ObjectDescriptorCommand {
public:
    MP4ObjectDescriptorCommand& Create(std::uint8_t tag) override;
    void Write(CISOBitBuffer& out) override;
    std::uint32_t GetSize() override;
    std::uint32_t Read(CISOBitBuffer& in) override;
    void GetESIDLists(ESIDLists& lists) override;
    MP4ObjectDescriptor* GetObjectDescriptor(std::size_t index) override;
    void RemoveObjectDescriptor(std::size_t index) override;

    /// Stores the descriptor in the update; the slot, or 255 when it was not stored.
    std::size_t AddObjectDescriptor(std::unique_ptr<CMp4ObjectDescriptor> od);

private:
    std::unique_ptr<CMp4BaseCommand> command_;
    std::vector<std::unique_ptr<MP4ObjectDescriptorImpl>> handedOut_;
};

/// The commands of one access unit, in order.
class MP4ObjectDescriptorCommandList {
public:
    /// Appends a new command interface made with Create(tag).
    MP4ObjectDescriptorCommandImpl& AddCommand(std::uint8_t tag);
    void Write(CISOBitBuffer& out);

private:
    std::vector<std::unique_ptr<MP4ObjectDescriptorCommandImpl>> commands_;
};

/// Reads the next command's tag and size (header included) and puts the buffer back; false when the
/// header is malformed.
bool PeekCommandHeader(CISOBitBuffer& in, std::uint8_t& tag, std::uint32_t& size);

/// Answers the ES descriptor of the track named by a 1-based "mpod" reference index, or none.
using ESReferenceResolver = std::function<const MP4ES_Descriptor*(std::uint16_t)>;

/// Replaces every ES_ID reference by the referenced ES descriptor; an object descriptor with a
/// reference that cannot be resolved is removed, commands of other tags are dropped. Returns the
/// rewritten unit.
std::vector<std::uint8_t> RewriteODAccessUnit(std::span<const std::uint8_t> unit, const ESReferenceResolver& resolve);
