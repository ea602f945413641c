#pragma once

// Object-descriptor commands of ISO/IEC 14496-1 (clause 7.2.5.2) as an object-descriptor stream
// carries them, and the rewriting of ES_ID references (ISO/IEC 14496-14, 3.1.2) into full ES
// descriptors.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "descriptors.h"

enum ODCommandTag : std::uint8_t {
    kCommandObjectDescriptorUpdate = 0x01,
    kCommandIPMPDescriptorUpdate = 0x05,
};

/// One command of an access unit: an object descriptor update keeps its descriptors; an IPMP
/// descriptor update keeps its payload as it stands.
struct ODCommand {
    static constexpr std::size_t kMaxDescriptors = 256;

    std::uint8_t tag = kCommandObjectDescriptorUpdate;
    std::vector<CMp4ObjectDescriptor> descriptors;
    std::vector<std::uint8_t> payload;

    std::uint32_t payloadSize() const;
    void write(CISOBitBuffer& out) const;
};

/// Reads the commands of an access unit; commands of other tags are consumed and dropped.
std::vector<ODCommand> readODCommands(std::span<const std::uint8_t> unit);

/// Answers the ES descriptor of the track named by a 1-based "mpod" reference index, or none.
using ESReferenceResolver = std::function<std::optional<CMp4ES_Descriptor>(std::uint16_t)>;

/// Replaces every ES_ID reference by the referenced ES descriptor; an object descriptor with a
/// reference that cannot be resolved is removed. Returns the rewritten unit.
std::vector<std::uint8_t> RewriteODAccessUnit(std::span<const std::uint8_t> unit, const ESReferenceResolver& resolve);
