#include "box.h"

#include <algorithm>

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
    std::uint64_t size = payload + 8;
    if (size > 0xFFFFFFFFu)
        size += 8;
    SetSize(size);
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
    WriteBoxHeader(out);
    WritePayload(out);
    if (out.size() - start != size)
        ISO_THROW(kISOWriteMismatch);
}

void CISOBox::WriteHeader(BoxWriter& out) const
{
    if (GetHeaderSize() == 16) {
        out.u32(1);
        out.u32(type_);
        out.u64(size_);
    } else {
        out.u32(std::uint32_t(size_));
        out.u32(type_);
    }
}

int CISOBox::ReadHeader(BoxCursor& payload, BoxHeader& child, bool zeroIsTerminator) const
{
    const auto header = readChildHeader(payload, zeroIsTerminator);
    if (!header)
        return kBoxTypeInvalid;
    child = *header;
    // Index 1 stands for an invalid header only; a box that is really typed so is unknown.
    const int index = boxTypeIndex(child.type);
    return index == kBoxTypeInvalid ? kBoxTypeNone : index;
}

bool CISOBox::CheckRemaining(BoxCursor& payload) const
{
    if (payload.position() > payload.end())
        ISO_THROW(kISOBadBoxSize);
    if (payload.remaining() < 8) {
        SkipBytes(payload, payload.remaining());
        return false;
    }
    return true;
}

bool CISOBox::SkipBytes(BoxCursor& payload, std::uint64_t count) const
{
    const std::uint64_t remaining = payload.remaining();
    payload.seek(payload.position() + std::min(count, remaining));
    return count <= remaining;
}

void CISOFullBox::Read(BoxCursor& payload)
{
    ReadVersion(payload);
    ReadFlags(payload);
    ReadFields(payload);
}

void CISOFullBox::WriteFullHeader(BoxWriter& out) const
{
    WriteHeader(out);
    out.u8(version_);
    out.u24(flags_);
}
