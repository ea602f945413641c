#pragma once

// The box model of ISO/IEC 14496-12 (4.2): every box the library keeps is an object of a class
// derived from CISOBox. The base classes hold what all boxes share: the node that places a box in
// the tree of a read file, the header as read and written, the child loop of containers, and the
// size check of every write.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "box_reader.h"
#include "box_types.h"
#include "box_writer.h"
#include "ptxisoff/iso_movie.h"

class CMediator;

/// The root of the library's object classes.
class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

/// A node of the tree of a read file: where a box sits in its parent and which boxes it holds.
/// The children list refers to its children; a node made for a box that is shown but not kept as
/// an object of its own (AddDetached) is owned by its parent node.
class CISONode : public CObject {
public:
    CISONode* GetParent() const { return parent_; }
    const ISOBoxDescription& GetDescription() const { return description_; }
    std::uint32_t GetDepth() const;
    /// The payload position in the stream: the sum of the offsets of this node and its ancestors.
    std::uint64_t GetAbsoluteOffset() const;
    std::uint64_t GetPayloadEnd() const { return description_.offset + description_.size; }
    std::size_t GetChildCount() const { return children_.size(); }
    CISONode* GetChild(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    CISONode* GetFirstChild() const { return GetChild(0); }
    CISONode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
    /// The child after (before) the cursor, which moves to it; none at the end (start).
    CISONode* GetNextChild() { return GetNextChild(cursor_); }
    CISONode* GetPreviousChild() { return GetPreviousChild(cursor_); }
    CISONode* GetNextChild(std::uint32_t& cursor) const;
    CISONode* GetPreviousChild(std::uint32_t& cursor) const;
    bool HasNextChild() const { return std::size_t(cursor_) + 1 < children_.size(); }
    bool HasChildren() const { return !children_.empty(); }
    void ResetChildCursor() { cursor_ = 0; }

    /// Links a child whose payload starts at the stream position payload; its offset is relative to
    /// this node's payload (absolute below the root). Throws code 1 for a missing child.
    void AddChild(CISONode* child, std::uint32_t type, std::uint64_t payload, std::uint64_t size);
    /// The same for a child node that this node owns.
    CISONode* AddDetached(std::uint32_t type, std::uint64_t payload, std::uint64_t size);
    /// Unlinks the last child (an entry that turned out not to be kept).
    void RemoveLastChild();

private:
    CISONode* parent_ = nullptr;
    std::vector<CISONode*> children_;
    std::vector<std::unique_ptr<CISONode>> detached_;
    std::uint32_t cursor_ = 0;
    ISOBoxDescription description_;
};

class CISOBoxNode : public CISONode {};

/// A box: its type from the table of known types, reading of its payload, its size and its write.
class CISOBox : public CISOBoxNode {
public:
    /// A box of a type in the table of known types; its index there is its type index.
    explicit CISOBox(std::uint32_t type, CMediator* mediator = nullptr);
    virtual ~CISOBox() = default;

    int GetTypeIndex() const { return typeIndex_; }
    std::uint32_t GetType() const { return type_; }
    CMediator* GetMediator() const { return mediator_; }
    void SetMediator(CMediator* mediator);

    /// Reads the payload through a cursor bounded by it; what the box leaves unread is skipped.
    virtual void Read(BoxCursor& payload) = 0;
    /// Header and payload in bytes, computed from the current contents.
    std::uint64_t Size();
    /// Writes header and payload; throws code 3 when the bytes written differ from Size.
    void Write(BoxWriter& out);
    /// The same with the size that the last Size computed (a container sizes its children first).
    void WriteSized(BoxWriter& out);
    /// 8, or 16 when the size needs 64 bits.
    std::uint32_t GetHeaderSize() const { return size_ > 0xFFFFFFFFu ? 16 : 8; }
    /// The total size that the header gives; Size stores the one it computes here.
    void SetSize(std::uint64_t size) { size_ = size; }
    /// Writes the header for the stored size: 32-bit size and type, or 1, type and a 64-bit size.
    void WriteHeader(BoxWriter& out) const;

    /// Reads the header of this container's next child into child and answers the child's type
    /// index: 0 for a type outside the table, 1 ("INVD") when no valid header follows, in which
    /// case the cursor is at the end of this payload.
    int ReadHeader(BoxCursor& payload, BoxHeader& child, bool zeroIsTerminator = false) const;
    /// True when a further child header fits in what remains of the payload; fewer than 8 bytes are
    /// skipped. Throws code 1 when more than the payload has been consumed.
    bool CheckRemaining(BoxCursor& payload) const;
    /// Skips count bytes of the payload; false when fewer remained (what remained is skipped).
    bool SkipBytes(BoxCursor& payload, std::uint64_t count) const;
    /// Registers the box with its mediator, when it has one.
    void announce();
    /// 2, or 1 when large sample tables are kept in pages; children take their parent's.
    int GetAccessMode() const { return accessMode_; }
    void SetAccessMode(int mode) { accessMode_ = mode; }

protected:
    virtual std::uint64_t PayloadSize() = 0;
    virtual void WritePayload(BoxWriter& out) = 0;
    /// The header that WriteSized writes before the payload: the box header, for a full box also
    /// version and flags.
    virtual void WriteBoxHeader(BoxWriter& out) { WriteHeader(out); }
    /// For a box whose type follows its contents ("stco" or "co64", the media header of a track).
    void SetType(std::uint32_t type)
    {
        type_ = type;
        typeIndex_ = boxTypeIndex(type);
    }

    /// One kind of child that a container keeps: its type, where it is made (the container's own
    /// slot for it), and whether the container needs one.
    template <class Container>
    struct ChildKind {
        std::uint32_t type;
        CISOBox& (*make)(Container& container);
        bool required;
    };

    /// The child loop of every container: each child of a kind in the table is made, linked below
    /// this box's node and read inside its own payload; other children are skipped. A missing
    /// required child throws code 2.
    template <class Container>
    void ReadChildren(BoxCursor& payload, std::span<const ChildKind<Container>> kinds);

private:
    int typeIndex_;
    std::uint32_t type_;
    CMediator* mediator_;
    int accessMode_ = 2;
    std::uint64_t size_ = 0;
};

/// A box with version and flags (ISO/IEC 14496-12, 4.2).
class CISOFullBox : public CISOBox {
public:
    CISOFullBox(std::uint32_t type, std::uint8_t version, std::uint32_t flags, CMediator* mediator = nullptr)
        : CISOBox(type, mediator), version_(version), flags_(flags & 0xFFFFFF)
    {
    }

    std::uint8_t GetVersion() const { return version_; }
    std::uint32_t GetFlags() const { return flags_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags & 0xFFFFFF; }

    void Read(BoxCursor& payload) final;

    /// Version (8 bits) and flags (24 bits) at the start of the payload.
    void ReadVersion(BoxCursor& payload) { version_ = payload.u8(); }
    void ReadFlags(BoxCursor& payload) { flags_ = payload.u24(); }
    /// The box header followed by version and flags.
    void WriteFullHeader(BoxWriter& out) const;
    /// The box header and the 4 bytes of version and flags.
    std::uint32_t GetFullHeaderSize() const { return GetHeaderSize() + 4; }

protected:
    /// Reads the fields after version and flags.
    virtual void ReadFields(BoxCursor& payload) = 0;
    /// Bytes of the fields after version and flags; may choose the version to write.
    virtual std::uint64_t FieldsSize() = 0;
    virtual void WriteFields(BoxWriter& out) = 0;

    std::uint8_t version_;
    std::uint32_t flags_;

private:
    std::uint64_t PayloadSize() final { return 4 + FieldsSize(); }
    void WriteBoxHeader(BoxWriter& out) final { WriteFullHeader(out); }
    void WritePayload(BoxWriter& out) final { WriteFields(out); }
};

template <class Container>
void CISOBox::ReadChildren(BoxCursor& payload, std::span<const ChildKind<Container>> kinds)
{
    std::uint64_t found = 0; // one bit per kind
    BoxHeader child;
    while (CheckRemaining(payload) && ReadHeader(payload, child) != kBoxTypeInvalid) {
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i].type != child.type)
                continue;
            found |= std::uint64_t(1) << i;
            CISOBox& box = kinds[i].make(static_cast<Container&>(*this));
            AddChild(&box, child.type, child.payload, child.payloadSize());
            box.SetAccessMode(accessMode_);
            box.announce();
            BoxCursor childPayload(payload.source(), child.payload, child.end);
            box.Read(childPayload);
            break;
        }
        payload.seek(child.end);
    }
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].required && !(found & (std::uint64_t(1) << i)))
            ISO_THROW(kISOMissingBox);
}
