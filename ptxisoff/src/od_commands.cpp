#include "od_commands.h"

std::uint32_t CMp4ObjectDescriptorUpdate::payloadSize() const
{
    std::uint32_t size = 0;
    for (const auto& od : slots_)
        size += od->totalSize();
    return size;
}

std::uint32_t CMp4ObjectDescriptorUpdate::GetSize() const
{
    const std::uint32_t payload = payloadSize();
    return 1 + std::uint32_t(sizeFieldBytes(payload)) + payload;
}

void CMp4ObjectDescriptorUpdate::Write(CISOBitBuffer& out) const
{
    writeDescriptorHeader(out, tag(), payloadSize());
    for (const auto& od : slots_)
        od->write(out);
}

std::uint32_t CMp4ObjectDescriptorUpdate::Read(CISOBitBuffer& in)
{
    const std::uint64_t start = in.GetReadPosition();
    std::uint8_t readTag = 0;
    std::uint32_t size = 0;
    if (!readDescriptorHeader(in, readTag, size))
        return 0;
    const std::uint64_t end = in.GetReadPosition() + std::uint64_t(size) * 8;
    slots_.clear();
    while (in.GetReadPosition() + 16 <= end && slots_.size() < kSlots) {
        const std::uint32_t next = in.ReadBits(8);
        in.SkipBits(-8);
        if (next != kTagMP4ObjectDescriptor)
            break;
        auto od = std::make_unique<CMp4ObjectDescriptor>();
        if (!od->read(in) || in.GetReadPosition() > end)
            break;
        slots_.push_back(std::move(od));
    }
    in.SkipBits(std::int64_t(end), true);
    return std::uint32_t((end - start) / 8);
}

ESIDLists CMp4ObjectDescriptorUpdate::GetESIDLists() const
{
    ESIDLists lists;
    for (const auto& od : slots_)
        lists.push_back(od->GetESIDs());
    return lists;
}

CMp4ObjectDescriptor* CMp4ObjectDescriptorUpdate::GetObjectDescriptor(std::size_t index)
{
    return index < slots_.size() ? slots_[index].get() : nullptr;
}

void CMp4ObjectDescriptorUpdate::RemoveObjectDescriptor(std::size_t index)
{
    if (index < slots_.size())
        slots_.erase(slots_.begin() + std::ptrdiff_t(index));
}

std::size_t CMp4ObjectDescriptorUpdate::AddObjectDescriptor(std::unique_ptr<CMp4ObjectDescriptor> od)
{
    if (!od || slots_.size() >= kSlots - 1)
        return kSlots - 1;
    slots_.push_back(std::move(od));
    return slots_.size() - 1;
}

void IPMP_DescriptorUpdate::Write(CISOBitBuffer& out) const
{
    writeDescriptorHeader(out, tag(), std::uint32_t(payload_.size()));
    out.WriteBytes(payload_);
}

std::uint32_t IPMP_DescriptorUpdate::GetSize() const
{
    const auto payload = std::uint32_t(payload_.size());
    return 1 + std::uint32_t(sizeFieldBytes(payload)) + payload;
}

std::uint32_t IPMP_DescriptorUpdate::Read(CISOBitBuffer& in)
{
    const std::uint64_t start = in.GetReadPosition();
    std::uint8_t readTag = 0;
    std::uint32_t size = 0;
    if (!readDescriptorHeader(in, readTag, size))
        return 0;
    payload_.assign(size, 0);
    in.ReadBytes(payload_.data(), size);
    return std::uint32_t((in.GetReadPosition() - start) / 8);
}

MP4ObjectDescriptorCommand& MP4ObjectDescriptorCommandImpl::Create(std::uint8_t tag)
{
    handedOut_.clear();
    if (tag == kCommandObjectDescriptorUpdate)
        command_ = std::make_unique<CMp4ObjectDescriptorUpdate>();
    else if (tag == kCommandIPMPDescriptorUpdate)
        command_ = std::make_unique<IPMP_DescriptorUpdate>();
    else
        command_.reset();
    return *this;
}

void MP4ObjectDescriptorCommandImpl::Write(CISOBitBuffer& out)
{
    if (command_)
        command_->Write(out);
}

std::uint32_t MP4ObjectDescriptorCommandImpl::GetSize()
{
    return command_ ? command_->GetSize() : 0;
}

std::uint32_t MP4ObjectDescriptorCommandImpl::Read(CISOBitBuffer& in)
{
    if (command_)
        return command_->Read(in);
    std::uint8_t tag = 0;
    std::uint32_t size = 0;
    if (!PeekCommandHeader(in, tag, size))
        return 0;
    in.SkipBits(std::int64_t(size) * 8);
    return size;
}

void MP4ObjectDescriptorCommandImpl::GetESIDLists(ESIDLists& lists)
{
    lists = command_ ? command_->GetESIDLists() : ESIDLists{};
}

MP4ObjectDescriptor* MP4ObjectDescriptorCommandImpl::GetObjectDescriptor(std::size_t index)
{
    CMp4ObjectDescriptor* od = command_ ? command_->GetObjectDescriptor(index) : nullptr;
    if (!od)
        return nullptr;
    handedOut_.push_back(std::make_unique<MP4ObjectDescriptorImpl>(*od));
    return handedOut_.back().get();
}

void MP4ObjectDescriptorCommandImpl::RemoveObjectDescriptor(std::size_t index)
{
    if (command_)
        command_->RemoveObjectDescriptor(index);
}

std::size_t MP4ObjectDescriptorCommandImpl::AddObjectDescriptor(std::unique_ptr<CMp4ObjectDescriptor> od)
{
    return command_ ? command_->AddObjectDescriptor(std::move(od)) : CMp4BaseCommand::kSlots - 1;
}

MP4ObjectDescriptorCommandImpl& MP4ObjectDescriptorCommandList::AddCommand(std::uint8_t tag)
{
    commands_.push_back(std::make_unique<MP4ObjectDescriptorCommandImpl>());
    commands_.back()->Create(tag);
    return *commands_.back();
}

void MP4ObjectDescriptorCommandList::Write(CISOBitBuffer& out)
{
    for (const auto& command : commands_)
        command->Write(out);
}

bool PeekCommandHeader(CISOBitBuffer& in, std::uint8_t& tag, std::uint32_t& size)
{
    const std::uint64_t start = in.GetReadPosition();
    std::uint32_t payload = 0;
    const bool valid = readDescriptorHeader(in, tag, payload);
    size = std::uint32_t((in.GetReadPosition() - start) / 8) + payload;
    in.SkipBits(std::int64_t(start), true);
    return valid;
}

namespace {

/// Resolves the references of every object descriptor of an update; one that holds a reference that
/// cannot be resolved is removed, and the next one takes its slot.
void resolveReferences(MP4ObjectDescriptorCommand& command, const ESReferenceResolver& resolve)
{
    ESIDLists lists;
    command.GetESIDLists(lists);
    std::size_t slot = 0;
    for (const std::vector<std::uint16_t>& references : lists) {
        MP4ObjectDescriptor* od = command.GetObjectDescriptor(slot);
        bool resolved = od != nullptr;
        for (std::size_t k = 0; resolved && k < references.size(); ++k) {
            const MP4ES_Descriptor* es = resolve(references[k]);
            resolved = es && od->SetESDescriptor(k, *es);
        }
        if (resolved)
            ++slot;
        else
            command.RemoveObjectDescriptor(slot);
    }
}

} // namespace

std::vector<std::uint8_t> RewriteODAccessUnit(std::span<const std::uint8_t> unit, const ESReferenceResolver& resolve)
{
    CISOBitBuffer in(unit);
    CISOBitBuffer out;
    MP4ObjectDescriptorCommandList commands;
    std::uint64_t processed = 0;
    while (processed < unit.size()) {
        std::uint8_t tag = 0;
        std::uint32_t size = 0;
        if (!PeekCommandHeader(in, tag, size))
            break;
        const std::uint64_t start = in.GetReadPosition();
        MP4ObjectDescriptorCommandImpl& command = commands.AddCommand(tag);
        command.Read(in);
        in.SkipBits(std::int64_t(start + std::uint64_t(size) * 8), true);
        if (tag == kCommandObjectDescriptorUpdate)
            resolveReferences(command, resolve);
        processed += size;
    }
    commands.Write(out);
    out.AlignWrite();
    return out.Bytes();
}
