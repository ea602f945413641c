#include "box_tree.h"

#include <cstring>

namespace {

class ISOBoxNodeImpl : public ISOBoxNode {
public:
    explicit ISOBoxNodeImpl(const ISOBoxDescription& description) : description_(description) {}

    const ISOBoxDescription& GetDescription() const override { return description_; }
    std::uint64_t GetAbsoluteOffset() const override
    {
        std::uint64_t offset = 0;
        for (const ISOBoxNodeImpl* n = this; n && n->parent_; n = n->parent_)
            offset += n->description_.offset;
        return offset;
    }
    ISOBoxNode* GetFirstChild() override { return children_.empty() ? nullptr : children_.front().get(); }
    ISOBoxNode* GetLastChild() override { return children_.empty() ? nullptr : children_.back().get(); }
    ISOBoxNode* GetNextChild(std::uint32_t& cursor) override
    {
        if (std::size_t(cursor) + 1 >= children_.size())
            return nullptr;
        return children_[++cursor].get();
    }
    ISOBoxNode* GetNextChildByCursor() override
    {
        if (childCursor_ >= children_.size())
            return nullptr;
        return children_[childCursor_++].get();
    }
    bool HasNextChild() const override { return std::size_t(childCursor_) + 1 < children_.size(); }
    ISOBoxNode* GetPreviousChild(std::uint32_t& cursor) override
    {
        if (cursor == 0 || cursor > children_.size())
            return nullptr;
        return children_[--cursor].get();
    }
    ISOBoxNode* GetPreviousChildByCursor() override { return GetPreviousChild(childCursor_); }
    ISOBoxNode* GetParent() override { return parent_; }
    ISOBoxNode* GetFirstSibling() override { return parent_ ? parent_->GetFirstChild() : nullptr; }
    ISOBoxNode* GetLastSibling() override { return parent_ ? parent_->GetLastChild() : nullptr; }
    ISOBoxNode* GetNextSibling() override { return parent_ ? parent_->GetNextChild(siblingCursor_) : nullptr; }
    ISOBoxNode* GetPreviousSibling() override { return parent_ ? parent_->GetPreviousChild(siblingCursor_) : nullptr; }
    bool HasChildren() const override { return !children_.empty(); }
    bool HasNextSibling() const override
    {
        return parent_ && std::size_t(siblingCursor_) + 1 < parent_->children_.size();
    }
    bool HasPreviousSibling() const override
    {
        return parent_ && siblingCursor_ > 0 && siblingCursor_ <= parent_->children_.size();
    }
    void ResetChildCursor() override { childCursor_ = 0; }
    void ResetSiblingCursor() override { siblingCursor_ = 0; }
    std::uint32_t GetDepth() const override
    {
        std::uint32_t depth = 0;
        for (const ISOBoxNodeImpl* n = parent_; n; n = n->parent_)
            ++depth;
        return depth;
    }

    ISOBoxNodeImpl* add(std::unique_ptr<ISOBoxNodeImpl> child)
    {
        child->parent_ = this;
        children_.push_back(std::move(child));
        return children_.back().get();
    }

private:
    ISOBoxDescription description_;
    ISOBoxNodeImpl* parent_ = nullptr;
    std::vector<std::unique_ptr<ISOBoxNodeImpl>> children_;
    std::uint32_t childCursor_ = 0;
    std::uint32_t siblingCursor_ = 0;
};

void copyChildren(const CISONode& from, ISOBoxNodeImpl& to, std::uint64_t shift)
{
    for (std::size_t i = 0; i < from.GetChildCount(); ++i) {
        const CISONode& child = *from.GetChild(i);
        ISOBoxDescription description = child.GetDescription();
        description.offset += shift;
        ISOBoxNodeImpl* view = to.add(std::make_unique<ISOBoxNodeImpl>(description));
        copyChildren(child, *view, 0);
    }
}

} // namespace

std::unique_ptr<ISOBoxNode> makeBoxTreeView(const CISONode* node)
{
    // The root of a box below the file's root stands at that box's payload in the stream.
    ISOBoxDescription description;
    const std::uint64_t at = node && node->GetParent() ? node->GetAbsoluteOffset() : 0;
    description.offset = at;
    auto root = std::make_unique<ISOBoxNodeImpl>(description);
    if (node)
        copyChildren(*node, *root, at);
    return root;
}
