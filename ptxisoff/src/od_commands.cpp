#include "od_commands.h"

std::uint32_t ODCommand::payloadSize() const
{
    if (tag != kCommandObjectDescriptorUpdate)
        return std::uint32_t(payload.size());
    std::uint32_t size = 0;
    for (const CMp4ObjectDescriptor& od : descriptors)
        size += 1 + std::uint32_t(sizeFieldBytes(od.payloadSize())) + od.payloadSize();
    return size;
}

void ODCommand::write(CISOBitBuffer& out) const
{
    writeDescriptorHeader(out, tag, payloadSize());
    if (tag != kCommandObjectDescriptorUpdate) {
        out.WriteBytes(payload);
        return;
    }
    for (const CMp4ObjectDescriptor& od : descriptors)
        od.write(out);
}

std::vector<ODCommand> readODCommands(std::span<const std::uint8_t> unit)
{
    CISOBitBuffer in(unit);
    std::vector<ODCommand> commands;
    while (in.GetBitsAvailable() >= 16) {
        std::uint8_t tag = 0;
        std::uint32_t size = 0;
        if (!readDescriptorHeader(in, tag, size))
            break;
        const std::uint64_t end = in.GetReadPosition() + std::uint64_t(size) * 8;
        if (tag == kCommandObjectDescriptorUpdate) {
            ODCommand command;
            while (in.GetReadPosition() + 16 <= end && command.descriptors.size() < ODCommand::kMaxDescriptors) {
                const std::uint32_t next = in.ReadBits(8);
                in.SkipBits(-8);
                if (next != kTagMP4ObjectDescriptor)
                    break;
                CMp4ObjectDescriptor od;
                if (!od.read(in) || in.GetReadPosition() > end)
                    break;
                command.descriptors.push_back(std::move(od));
            }
            commands.push_back(std::move(command));
        } else if (tag == kCommandIPMPDescriptorUpdate) {
            ODCommand command;
            command.tag = tag;
            command.payload.resize(size);
            in.ReadBytes(command.payload.data(), size);
            commands.push_back(std::move(command));
        }
        in.SkipBits(std::int64_t(end), true);
    }
    return commands;
}

std::vector<std::uint8_t> RewriteODAccessUnit(std::span<const std::uint8_t> unit, const ESReferenceResolver& resolve)
{
    std::vector<ODCommand> commands = readODCommands(unit);
    for (ODCommand& command : commands) {
        std::vector<CMp4ObjectDescriptor> kept;
        for (CMp4ObjectDescriptor& od : command.descriptors) {
            bool resolved = true;
            for (std::uint16_t index : od.esIdRefs) {
                std::optional<CMp4ES_Descriptor> es = resolve(index);
                if (!es) {
                    resolved = false;
                    break;
                }
                od.esDescriptors.push_back(std::move(*es));
            }
            if (!resolved)
                continue;
            od.esIdRefs.clear();
            kept.push_back(std::move(od));
        }
        command.descriptors = std::move(kept);
    }
    CISOBitBuffer out;
    for (const ODCommand& command : commands)
        command.write(out);
    return out.Bytes();
}
