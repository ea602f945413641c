#pragma once

// The boxes below "trak" (ISO/IEC 14496-12, 8.3 to 8.7): track header, media, media information,
// data information, sample table with its tables, track reference, edits and user data. Their
// fields live in the track's record, which the track object, its reader and its writer use; each
// box reads them from the file and writes them back.

#include <memory>
#include <vector>

#include "box.h"
#include "track_data.h"

#include "sample_entry_boxes.h"

/// A box whose fields are part of a track's record.
template <class Base>
class CISOTrackPart : public Base {
public:
    template <class... Args>
    explicit CISOTrackPart(TrackData& track, Args&&... args) : Base(std::forward<Args>(args)...), t(track)
    {
    }

protected:
    TrackData& t;
};

/// A container of the track's tree: it owns every child it read or made. When written it makes its
/// children afresh from the record (Compose).
class CISOTrackContainer : public CISOTrackPart<CISOBox> {
public:
    CISOTrackContainer(TrackData& track, std::uint32_t type, CMediator* mediator)
        : CISOTrackPart<CISOBox>(track, type, mediator)
    {
    }

protected:
    template <class Box, class... Args>
    Box& adopt(Args&&... args)
    {
        auto box = std::make_unique<Box>(t, std::forward<Args>(args)...);
        Box& made = *box;
        children_.push_back(std::move(box));
        return made;
    }
    /// Makes the children that the record calls for, in file order.
    virtual void Compose() = 0;

    bool read_ = false; ///< read from a file: its children are those the file holds

private:
    std::uint64_t PayloadSize() final;
    void WritePayload(BoxWriter& out) final;

    std::vector<std::unique_ptr<CISOBox>> children_;
};

/// "tkhd".
class CISOTrackHeader final : public CISOTrackPart<CISOFullBox> {
public:
    CISOTrackHeader(TrackData& track);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "mdhd".
class CISOMediaHeader final : public CISOTrackPart<CISOFullBox> {
public:
    CISOMediaHeader(TrackData& track);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "hdlr" of a track: its type from the record; a type this library names is written with its name.
class CISOTrackHandler final : public CISOTrackPart<CISOFullBox> {
public:
    CISOTrackHandler(TrackData& track);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "smhd", "vmhd", "hmhd" and "nmhd": the media header of a track type.
class CISOMediaInformationHeader final : public CISOTrackPart<CISOFullBox> {
public:
    /// The header box of a track type: 3 "smhd", 4 "vmhd", 6 "hmhd", 7 and 9 "nmhd".
    static std::uint32_t TypeFor(int trackType);
    CISOMediaInformationHeader(TrackData& track, std::uint32_t type);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "dref" with its entries; "url " and "alis" entries are shown, one self-contained "url " written.
class CISODataReference final : public CISOTrackPart<CISOFullBox> {
public:
    CISODataReference(TrackData& track);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 4 + (t.hasDataReference ? 12 : 0); }
    void WriteFields(BoxWriter& out) override;
};

/// "elst"; version 1 lists are skipped.
class CISOEditList final : public CISOTrackPart<CISOFullBox> {
public:
    CISOEditList(TrackData& track);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 4 + 12 * std::uint64_t(t.edits.size()); }
    void WriteFields(BoxWriter& out) override;
};

/// "tref" with the track IDs of its first reference type.
class CISOTrackReferenceAtom final : public CISOTrackPart<CISOBox> {
public:
    CISOTrackReferenceAtom(TrackData& track);
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;
};

/// "udta" of a track.
class CISOTrackUserData final : public CISOTrackPart<CISOBox> {
public:
    CISOTrackUserData(TrackData& track);
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;
};

/// "stsd": the sample entries.
class CISOSampleDescription final : public CISOTrackPart<CISOFullBox> {
public:
    CISOSampleDescription(TrackData& track);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;

    std::vector<std::unique_ptr<CISOSampleEntry>> entries_;
};

/// "stts" and "ctts": runs of equal values.
class CISOTimeToSample final : public CISOTrackPart<CISOFullBox> {
public:
    CISOTimeToSample(TrackData& track, std::uint32_t type);

private:
    std::vector<TimeRun>& runs() { return GetType() == fourcc("ctts") ? t.ctts : t.stts; }
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 4 + 8 * std::uint64_t(runs().size()); }
    void WriteFields(BoxWriter& out) override;
};

/// "stsc".
class CISOSampleToChunk final : public CISOTrackPart<CISOFullBox> {
public:
    CISOSampleToChunk(TrackData& track);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 4 + 12 * std::uint64_t(t.stsc.size()); }
    void WriteFields(BoxWriter& out) override;
};

/// "stsz", or the compact "stz2" (read only); one constant size when all are equal.
class CISOSampleSize final : public CISOTrackPart<CISOFullBox> {
public:
    CISOSampleSize(TrackData& track, std::uint32_t type);

private:
    void ReadFields(BoxCursor& in) override;
    void readCompact(BoxCursor& in);
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;

    std::uint32_t constant_ = 0;
};

/// "stco", or "co64" when an offset needs 64 bits.
class CISOChunkOffset final : public CISOTrackPart<CISOFullBox> {
public:
    CISOChunkOffset(TrackData& track, std::uint32_t type);

private:
    int width() const { return GetType() == fourcc("co64") ? 8 : 4; }
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "stss".
class CISOSyncSample final : public CISOTrackPart<CISOFullBox> {
public:
    CISOSyncSample(TrackData& track);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 4 + 4 * std::uint64_t(t.syncSamples.values.size()); }
    void WriteFields(BoxWriter& out) override;
};

/// "subs" (written only, version 1).
class CISOSubSampleInformation final : public CISOTrackPart<CISOFullBox> {
public:
    CISOSubSampleInformation(TrackData& track);

private:
    void ReadFields(BoxCursor&) override {}
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "stbl".
class CISOSampleTable final : public CISOTrackContainer {
public:
    CISOSampleTable(TrackData& track) : CISOTrackContainer(track, fourcc("stbl"), nullptr) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose() override;
};

/// "dinf".
class CISODataInformation final : public CISOTrackContainer {
public:
    CISODataInformation(TrackData& track) : CISOTrackContainer(track, fourcc("dinf"), nullptr) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose() override;
};

/// "minf".
class CISOMediaInformation final : public CISOTrackContainer {
public:
    CISOMediaInformation(TrackData& track) : CISOTrackContainer(track, fourcc("minf"), nullptr) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose() override;
};

/// "mdia".
class CISOMedia final : public CISOTrackContainer {
public:
    CISOMedia(TrackData& track) : CISOTrackContainer(track, fourcc("mdia"), nullptr) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose() override;
};

/// "edts".
class CISOEdit final : public CISOTrackContainer {
public:
    CISOEdit(TrackData& track) : CISOTrackContainer(track, fourcc("edts"), nullptr) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose() override;
};

struct TrackRecord {
    TrackData data;
};

/// "trak": owns the track's record.
class CISOTrack final : private TrackRecord, public CISOTrackContainer {
public:
    explicit CISOTrack(CMediator* mediator = nullptr, TrackData record = {});
    using TrackRecord::data;
    /// Reads the track and tells the mediator that it has been met.
    void Read(BoxCursor& payload) override;

private:
    void Compose() override;
};
