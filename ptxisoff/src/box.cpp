#include "box.h"

#include "mediator.h"

std::uint32_t CISONode::GetDepth() const
{
    std::uint32_t depth = 0;
    for (const CISONode* n = parent_; n; n = n->parent_)
        ++depth;
    return depth;
}

std::uint64_t CISONode::GetAbsoluteOffset() const
{
    std::uint64_t position = 0;
    for (const CISONode* n = this; n && n->parent_; n = n->parent_)
        position += n->description_.offset;
    return position;
}

CISONode* CISONode::GetNextChild(std::uint32_t& cursor) const
{
    if (std::size_t(cursor) + 1 >= children_.size())
        return nullptr;
    return children_[++cursor];
}

CISONode* CISONode::GetPreviousChild(std::uint32_t& cursor) const
{
    if (cursor == 0 || cursor > children_.size())
        return nullptr;
    return children_[--cursor];
}

void CISONode::AddChild(CISONode* child, std::uint32_t type, std::uint64_t payload, std::uint64_t size)
{
    if (!child)
        ISO_THROW(kISOBadBoxSize);
    child->parent_ = this;
    child->description_.size = size;
    for (int i = 0; i < 4; ++i)
        child->description_.type[i] = char((type >> (24 - 8 * i)) & 0xFF);
    // Below the file's root a box's offset is its stream position, below any other box its
    // position in the parent's payload.
    child->description_.offset = parent_ ? payload - GetAbsoluteOffset() : payload;
    children_.push_back(child);
}

CISONode* CISONode::AddDetached(std::uint32_t type, std::uint64_t payload, std::uint64_t size)
{
    detached_.push_back(std::make_unique<CISONode>());
    AddChild(detached_.back().get(), type, payload, size);
    return detached_.back().get();
}

void CISONode::RemoveLastChild()
{
    if (children_.empty())
        return;
    if (!detached_.empty() && detached_.back().get() == children_.back())
        detached_.pop_back();
    children_.pop_back();
}

CISOBox::CISOBox(std::uint32_t type, CMediator* mediator)
    : typeIndex_(boxTypeIndex(type)), type_(type), mediator_(mediator)
{
}

void CISOBox::SetMediator(CMediator* mediator)
{
    if (mediator)
        mediator_ = mediator;
}

void CISOBox::announce()
{
    if (mediator_)
        mediator_->RegisterNode(*this);
}

std::uint64_t CISOBox::Size()
{
    const std::uint64_t payload = PayloadSize();
    size_ = payload + 8;
    if (size_ > 0xFFFFFFFFu)
        size_ += 8;
    return size_;
}

void CISOBox::Write(BoxWriter& out)
{
    Size();
    WriteSized(out);
}

void CISOBox::WriteSized(BoxWriter& out)
{
    const std::uint64_t size = size_;
    const std::size_t start = out.size();
    if (GetHeaderSize() == 16) {
        out.u32(1);
        out.u32(type_);
        out.u64(size);
    } else {
        out.u32(std::uint32_t(size));
        out.u32(type_);
    }
    WritePayload(out);
    if (out.size() - start != size)
        ISO_THROW(kISOWriteMismatch);
}

void CISOFullBox::Read(BoxCursor& payload)
{
    const VersionAndFlags header = readVersionAndFlags(payload);
    version_ = header.version;
    flags_ = header.flags;
    ReadFields(payload);
}

void CISOFullBox::WritePayload(BoxWriter& out)
{
    out.u8(version_);
    out.u24(flags_);
    WriteFields(out);
}
