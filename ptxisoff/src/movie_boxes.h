#pragma once

// Movie-level boxes (ISO/IEC 14496-12, 4.3, 8.2, 8.10, 8.11): file type, movie, movie header,
// object descriptor, user data with copyright, metadata with XML, and the boxes kept as raw bytes.

#include <deque>
#include <optional>
#include <vector>

#include "box.h"
#include "descriptors.h"
#include "fragment_boxes.h"
#include "track_boxes.h"
#include "track_data.h"

/// "ftyp".
class CISOFile final : public CISOBox {
public:
    CISOFile() : CISOBox(fourcc("ftyp")) {}
    void Read(BoxCursor& payload) override;

    std::uint32_t majorBrand = fourcc("mp42");
    std::uint32_t minorVersion = 0;
    std::vector<std::uint32_t> compatibleBrands = {fourcc("mp42"), fourcc("isom")};

private:
    std::uint64_t PayloadSize() override { return 8 + 4 * std::uint64_t(compatibleBrands.size()); }
    void WritePayload(BoxWriter& out) override;
};

/// A box kept as its payload bytes.
class CISOGenericContainerBox : public CISOBox {
public:
    using CISOBox::CISOBox;
    void Read(BoxCursor& payload) override { bytes = payload.bytes(payload.remaining()); }
    std::vector<std::uint8_t> bytes;

private:
    std::uint64_t PayloadSize() override { return bytes.size(); }
    void WritePayload(BoxWriter& out) override { out.bytes(bytes); }
};

/// "free" (a top-level "skip", "uuid" or "udta" is held as one).
class CISOFreeSpaceBox final : public CISOGenericContainerBox {
public:
    CISOFreeSpaceBox() : CISOGenericContainerBox(fourcc("free")) {}
};

/// "wide": room for a 64-bit "mdat" header.
class CQTPlaceholderAtom final : public CISOGenericContainerBox {
public:
    CQTPlaceholderAtom() : CISOGenericContainerBox(fourcc("wide")) {}
};

/// "mdat" of a read file: its payload, the sample data, is read by the tracks, not by the box.
class CISOMediaData final : public CISOBox {
public:
    CISOMediaData() : CISOBox(fourcc("mdat")) {}
    void Read(BoxCursor&) override {}

private:
    std::uint64_t PayloadSize() override { return 0; }
    void WritePayload(BoxWriter&) override {}
};

/// "mvhd".
class CISOMovieHeader final : public CISOFullBox {
public:
    explicit CISOMovieHeader(CMediator* mediator = nullptr);

    std::uint32_t creationTime = 0;
    std::uint32_t modificationTime = 0;
    std::uint32_t timeScale = 600;
    std::uint64_t duration = 0;
    std::uint32_t nextTrackId = 1;

private:
    void ReadFields(BoxCursor& in) override;
    /// Version 1 only when the duration needs 64 bits.
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "iods": an initial object descriptor (or a plain one), or none.
class CISOObjectDescriptorAtom final : public CISOFullBox {
public:
    explicit CISOObjectDescriptorAtom(CMediator* mediator = nullptr);

    /// Sets the five profile levels (OD, scene, audio, visual, graphics) of the initial descriptor.
    void SetProfileLevels(const std::array<std::uint8_t, 5>& levels);
    /// One ES_ID_Inc per ID in the free slots; IDs beyond the 255th are dropped.
    void AddTrackIDs(std::span<const std::uint32_t> ids);
    /// The Track_ID of each ES_ID_Inc; throws code 4 without a descriptor.
    std::vector<std::uint32_t> GetTrackIDs() const;

    std::optional<CMp4ObjectDescriptor> descriptor;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return descriptor ? descriptor->totalSize() : 0; }
    void WriteFields(BoxWriter& out) override;
};

/// "cprt": a copyright notice; no terminator is added.
class CISOCopyRightBox final : public CISOFullBox {
public:
    explicit CISOCopyRightBox(CMediator* mediator = nullptr);

    std::uint16_t language = 0x15C7; ///< pad bit and "eng"
    std::vector<std::uint8_t> notice;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 2 + notice.size(); }
    void WriteFields(BoxWriter& out) override;
};

/// "udta" of the movie: a copyright notice and raw entries of any other type.
class CISOUserDataBox final : public CISOBox {
public:
    explicit CISOUserDataBox(CMediator* mediator = nullptr) : CISOBox(fourcc("udta"), mediator) {}
    void Read(BoxCursor& payload) override;

    /// The last notice read or made; none without one.
    CISOCopyRightBox* copyright() { return copyrights_.empty() ? nullptr : &copyrights_.back(); }
    CISOCopyRightBox& addCopyright();

    std::vector<UserDataEntry> entries;

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;

    std::deque<CISOCopyRightBox> copyrights_;
};

/// "hdlr" of a metadata box.
class CISOHandler final : public CISOFullBox {
public:
    explicit CISOHandler(CMediator* mediator = nullptr);
    std::uint32_t handlerType = 0;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 20; }
    void WriteFields(BoxWriter& out) override;
};

/// "xml ": the text, given back with a terminating zero.
class CISOxmlBox final : public CISOFullBox {
public:
    explicit CISOxmlBox(CMediator* mediator = nullptr);
    std::optional<std::vector<char>> text;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return text ? text->size() - 1 : 0; }
    void WriteFields(BoxWriter& out) override;
};

/// "meta" at file level: its handler and XML.
class CISOMetaBox final : public CISOFullBox {
public:
    explicit CISOMetaBox(CMediator* mediator = nullptr);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;

    std::deque<CISOHandler> handlers_;
    std::deque<CISOxmlBox> xml_;
};

/// "moov": the movie header, the object descriptor, the tracks, the user data and the movie
/// extends. Of a repeated child the last one counts; all stay owned.
class CISOMovie final : public CISOBox {
public:
    explicit CISOMovie(CMediator* mediator = nullptr);
    void Read(BoxCursor& payload) override;

    CISOMovieHeader& header() { return headers_.back(); }
    CISOObjectDescriptorAtom* objectDescriptor() { return iods_.empty() ? nullptr : &iods_.back(); }
    CISOObjectDescriptorAtom& addObjectDescriptor();
    CISOUserDataBox* userData() { return userData_.empty() ? nullptr : &userData_.back(); }
    CISOUserDataBox& addUserData();
    CISOMovieExtends* movieExtends() { return extends_.empty() ? nullptr : &extends_.back(); }
    CISOMovieExtends& addMovieExtends();
    CISOTrack& addTrack();

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;

    std::deque<CISOMovieHeader> headers_;
    std::deque<CISOObjectDescriptorAtom> iods_;
    std::deque<CISOTrack> tracks_;
    std::deque<CISOUserDataBox> userData_;
    std::deque<CISOMovieExtends> extends_;
};
