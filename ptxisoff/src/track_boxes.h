#pragma once

// The boxes of a track (ISO/IEC 14496-12, 8.3 to 8.7): track header, media, media information,
// data information, sample table with its tables, track reference, edits and user data. Each leaf
// box holds its own fields; the track's record (TrackData) holds the boxes and names their fields
// for the track object, its reader and its writer.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "box.h"
#include "sample_entry_boxes.h"
#include "track_data.h"

struct TrackData;

/// "tkhd".
class CISOTrackHeader final : public CISOFullBox {
public:
    CISOTrackHeader() : CISOFullBox(fourcc("tkhd"), 0, 7) {}

    std::uint32_t creationTime = 0;
    std::uint32_t modificationTime = 0;
    std::uint32_t trackId = 0;
    std::uint32_t tkhdFlags = 7; ///< enabled, in movie, in preview
    std::uint64_t trackDuration = 90000;
    std::int16_t layer = 0;
    std::int16_t alternateGroup = 0;
    std::int16_t volume = 0x0100;
    /// The transformation of ISO/IEC 14496-12, 8.3.2: unity when made, else as read.
    std::array<std::int32_t, 9> matrix = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    std::uint32_t width = 0; ///< 16.16
    std::uint32_t height = 0;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "mdhd".
class CISOMediaHeader final : public CISOFullBox {
public:
    CISOMediaHeader() : CISOFullBox(fourcc("mdhd"), 0, 0) {}

    std::uint32_t mediaCreationTime = 0;
    std::uint32_t mediaModificationTime = 0;
    std::uint32_t timeScale = 0;
    std::uint64_t mediaDuration = 0;
    std::uint16_t language = (21 << 10) | (14 << 5) | 4; ///< "und"

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "hdlr" of a track; a handler type this library names is written with its name.
class CISOTrackHandler final : public CISOFullBox {
public:
    CISOTrackHandler() : CISOFullBox(fourcc("hdlr"), 0, 0) {}
    std::uint32_t handlerType = 0;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "smhd", "vmhd", "hmhd" or "nmhd": the media header of the track type.
class CISOMediaInformationHeader : public CISOFullBox {
public:
    /// The header box of a track type: 3 "smhd", 4 "vmhd", 6 "hmhd", 7 and 9 "nmhd"; 0 for none.
    static std::uint32_t TypeFor(int trackType);
    CISOMediaInformationHeader() : CISOFullBox(fourcc("nmhd"), 0, 0) {}
    /// The header of a track type, with its type and flags (1 for "vmhd").
    explicit CISOMediaInformationHeader(int trackType)
        : CISOFullBox(TypeFor(trackType), 0, trackType == 4 ? 1 : 0), mediaHeaderType(trackType)
    {
    }
    /// Takes the type of a header read from a file.
    void SetReadType(std::uint32_t type) { SetType(type); }

    int mediaHeaderType = 0; ///< track type of the header: 3, 4, 6, 7 or 9; 0 without one
    std::uint16_t hintMaxPdu = 0;
    std::uint16_t hintAvgPdu = 0;
    std::uint32_t hintMaxBitrate = 0;
    std::uint32_t hintAvgBitrate = 0;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "smhd" (ISO/IEC 14496-12, 12.2.2): balance and reserved, both 0.
class CISOSoundMediaHeaderAtom final : public CISOMediaInformationHeader {
public:
    CISOSoundMediaHeaderAtom() : CISOMediaInformationHeader(3) {}
};

/// "vmhd" (ISO/IEC 14496-12, 12.1.2): flags 1, graphics mode and opcolor 0.
class CISOVideoMediaHeaderAtom final : public CISOMediaInformationHeader {
public:
    CISOVideoMediaHeaderAtom() : CISOMediaInformationHeader(4) {}
};

/// "hmhd" (ISO/IEC 14496-12, 12.4.2): the PDU sizes and bit rates of a hint track.
class CISOHintMediaHeaderAtom final : public CISOMediaInformationHeader {
public:
    struct Values {
        std::uint16_t maxPduSize;
        std::uint16_t avgPduSize;
        std::uint32_t maxBitrate;
        std::uint32_t avgBitrate;
    };
    CISOHintMediaHeaderAtom() : CISOMediaInformationHeader(6) {}
    Values GetValues() const { return {hintMaxPdu, hintAvgPdu, hintMaxBitrate, hintAvgBitrate}; }
};

/// "nmhd" as read from a file or made for an MPEG-4 stream track.
class CISOMpeg4MediaHeaderAtom final : public CISOMediaInformationHeader {
public:
    CISOMpeg4MediaHeaderAtom() : CISOMediaInformationHeader(7) {}
};

/// "nmhd" (ISO/IEC 14496-12, 8.4.5.2) of a track without a header of its own.
class CISONullMediaHeaderAtom final : public CISOMediaInformationHeader {
public:
    CISONullMediaHeaderAtom() : CISOMediaInformationHeader(9) {}
};

/// "url ": where a track's media data is (ISO/IEC 14496-12, 8.7.2); flag 1 means this file.
class CISODateEntry final : public CISOFullBox {
public:
    explicit CISODateEntry(std::uint32_t flags = 0) : CISOFullBox(fourcc("url "), 0, flags) {}
    /// The location without its terminating zero; none for an entry without one.
    std::optional<std::string> location;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return location ? location->size() : 0; }
    void WriteFields(BoxWriter& out) override;
};

/// "dref": its "url " entries, "alis" ones read as "url " ones.
class CISODataReference final : public CISOFullBox {
public:
    CISODataReference() : CISOFullBox(fourcc("dref"), 0, 0) {}
    /// Replaces the entries by count entries of that location and flags.
    void SetEntries(std::uint32_t count, const std::optional<std::string>& location, std::uint32_t flags);
    std::vector<std::unique_ptr<CISODateEntry>> entries;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "elst"; the entries of a version 1 list are skipped.
class CISOEditList final : public CISOFullBox {
public:
    CISOEditList() : CISOFullBox(fourcc("elst"), 0, 0) {}
    bool hasEditList = false;
    std::vector<EditEntry> edits;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 4 + 12 * std::uint64_t(edits.size()); }
    void WriteFields(BoxWriter& out) override;
};

/// "tref" with the track IDs of its first reference type.
/// A typed reference inside "tref": the IDs of the tracks referred to, kept by the "tref".
class CISOTrackReferenceTypeAtom final : public CISOBox {
public:
    CISOTrackReferenceTypeAtom(std::uint32_t type, std::vector<std::uint32_t>& ids) : CISOBox(type), ids_(ids) {}
    /// Appends the IDs the payload holds.
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return 4 * std::uint64_t(ids_.size()); }
    void WritePayload(BoxWriter& out) override;

    std::vector<std::uint32_t>& ids_;
};

class CISOTrackReferenceAtom final : public CISOBox {
public:
    CISOTrackReferenceAtom() : CISOBox(fourcc("tref")) {}
    void Read(BoxCursor& payload) override;

    std::optional<std::uint32_t> referenceType; ///< 0: a "tref" of no known type
    std::vector<std::uint32_t> referenceIds;

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;

    /// The typed children read; the IDs of all of them go to the one list.
    std::vector<std::unique_ptr<CISOTrackReferenceTypeAtom>> typed_;
    /// The one typed child written.
    std::unique_ptr<CISOTrackReferenceTypeAtom> written_;
};

/// "udta" of a track.
class CISOTrackUserData final : public CISOBox {
public:
    CISOTrackUserData() : CISOBox(fourcc("udta")) {}
    void Read(BoxCursor& payload) override;
    std::optional<UserData> userData;

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;
};

/// "stsd": the sample entries.
class CISOSampleDescription final : public CISOFullBox {
public:
    CISOSampleDescription() : CISOFullBox(fourcc("stsd"), 0, 0) {}
    std::vector<SampleEntry> entries;

    /// Each appends the entry that a record of its kind makes and answers the entry's index; a
    /// record of another kind is refused with code 5.
    std::size_t AddMP4AudioEntry(const ISOSampleDescriptionParams& params);
    std::size_t AddAMREntry(const ISOSampleDescriptionParams& params);
    std::size_t AddAMRWPEntry(const ISOSampleDescriptionParams& params);
    std::size_t AddQTAudioEntry(const ISOSampleDescriptionParams& params);
    std::size_t AddMP4VisualEntry(const ISOSampleDescriptionParams& params);
    std::size_t AddAVCEntry(const ISOSampleDescriptionParams& params);
    std::size_t AddH263Entry(const ISOSampleDescriptionParams& params);
    std::size_t AddQTVideoEntry(const ISOSampleDescriptionParams& params);
    std::size_t AddHintEntry(const ISOSampleDescriptionParams& params);
    std::size_t AddMpegEntry(const ISOSampleDescriptionParams& params);
    std::size_t AddHrefEntry(const ISOSampleDescriptionParams& params);
    /// The add operation of the record's kind; code 5 for an unknown type code.
    std::size_t AddEntry(const ISOSampleDescriptionParams& params);

private:
    std::size_t Add(EntryClass entryClass, const ISOSampleDescriptionParams& params);

    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;

    std::vector<std::unique_ptr<CISOSampleEntry>> entryBoxes_;
};

/// "stts", and the base of "ctts": runs of equal values.
class CISOTimeToSample : public CISOFullBox {
public:
    explicit CISOTimeToSample(std::uint32_t type = fourcc("stts")) : CISOFullBox(type, 0, 0) {}
    bool present = false; ///< "ctts": read or to be written
    std::vector<TimeRun> runs;

    /// "stts": the 0-based index of the sample whose span holds the time in milliseconds, reckoned in
    /// single precision with the media time scale; 0 at or before 0, the sample count at or beyond
    /// the end.
    std::uint32_t sampleAtMilliseconds(float milliseconds, std::uint32_t timeScale) const;

protected:
    void ReadFields(BoxCursor& in) override;

private:
    std::uint64_t FieldsSize() override { return 4 + 8 * std::uint64_t(runs.size()); }
    void WriteFields(BoxWriter& out) override;
};

/// "ctts": composition offsets, in runs as the decoding times. Read in mode 1, a table of more than
/// 4,096 runs keeps one page of them (a run as count << 32 | offset) and the first sample of each page.
class CISOCompositionTimeToSample final : public CISOTimeToSample {
public:
    CISOCompositionTimeToSample() : CISOTimeToSample(fourcc("ctts")) {}

    /// The composition offset of sample n (0-based); 0 beyond the table.
    std::uint32_t offsetOf(std::uint64_t n);
    bool paged() const { return pagedRuns_.paged(); }
    /// The runs of a paged table, each as count << 32 | offset.
    TableColumn<std::uint64_t>& pagedRuns() { return pagedRuns_; }
    /// The runs held in memory: all of them, or the page held.
    std::size_t runsHeld() const { return paged() ? pagedRuns_.values.size() : runs.size(); }

private:
    void ReadFields(BoxCursor& in) override;

    TableColumn<std::uint64_t> pagedRuns_;
    std::vector<std::uint64_t> pageFirstSample_;
};

/// "stsc".
class CISOSampleToChunk final : public CISOFullBox {
public:
    CISOSampleToChunk() : CISOFullBox(fourcc("stsc"), 0, 0) {}
    std::vector<ChunkRun> runs;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 4 + 12 * std::uint64_t(runs.size()); }
    void WriteFields(BoxWriter& out) override;
};

/// "stsz", or the compact "stz2" when read; written with one constant size when all are equal.
class CISOSampleSize final : public CISOFullBox {
public:
    CISOSampleSize() : CISOFullBox(fourcc("stsz"), 0, 0) {}
    /// Reads the compact form next.
    void SetCompact() { SetType(fourcc("stz2")); }

    std::uint32_t constantSize = 0; ///< 0 when the sizes differ
    std::uint32_t sampleCount = 0;
    std::uint32_t maxSampleSize = 0;
    TableColumn<std::uint32_t> sizes;

private:
    void ReadFields(BoxCursor& in) override;
    void readCompact(BoxCursor& in);
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;

    std::uint32_t written_ = 0; ///< the constant size written, 0 for a list
};

/// "stco", or "co64" when an offset needs 64 bits or the writer asked for it.
class CISOChunkOffset final : public CISOFullBox {
public:
    CISOChunkOffset() : CISOFullBox(fourcc("stco"), 0, 0) {}
    /// The width of the offsets read next, or written: 4 or 8 bytes.
    void SetLarge(bool large) { SetType(large ? fourcc("co64") : fourcc("stco")); }

    TableColumn<std::uint64_t> chunkOffsets;
    bool largeOffsets = false;

private:
    int width() const { return GetType() == fourcc("co64") ? 8 : 4; }
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "stss".
class CISOSyncSample final : public CISOFullBox {
public:
    CISOSyncSample() : CISOFullBox(fourcc("stss"), 0, 0) {}
    bool hasStss = false;
    TableColumn<std::uint32_t> syncSamples;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 4 + 4 * std::uint64_t(syncSamples.values.size()); }
    void WriteFields(BoxWriter& out) override;
};

/// "subs": read in either version, written as version 1.
class CISOSubSampleInformation final : public CISOFullBox {
public:
    CISOSubSampleInformation() : CISOFullBox(fourcc("subs"), 1, 0) {}
    std::vector<SubSampleEntry> subSamples;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "padb".
class CISOPaddingBits final : public CISOFullBox {
public:
    CISOPaddingBits() : CISOFullBox(fourcc("padb"), 0, 0) {}
    bool present = false; ///< read or to be written
    PaddingBits bits;

    /// Sets the sample count; the padding values of new pairs are 0.
    void SetSampleCount(std::uint32_t count);

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 4 + std::uint64_t(bits.pad1.size()); }
    void WriteFields(BoxWriter& out) override;
};

/// A container of a track: its children are boxes of the track's record. When written it lists the
/// children that the record calls for (Compose).
class CISOTrackContainer : public CISOBox {
public:
    CISOTrackContainer(TrackData& track, std::uint32_t type, CMediator* mediator = nullptr)
        : CISOBox(type, mediator), t(track)
    {
    }

protected:
    /// Lists the children to write, in file order.
    virtual void Compose(std::vector<CISOBox*>& children) = 0;

    TrackData& t;

private:
    std::uint64_t PayloadSize() final;
    void WritePayload(BoxWriter& out) final;

    std::vector<CISOBox*> children_;
};

/// "stbl".
class CISOSampleTable final : public CISOTrackContainer {
public:
    explicit CISOSampleTable(TrackData& track) : CISOTrackContainer(track, fourcc("stbl")) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose(std::vector<CISOBox*>& children) override;
};

/// "dinf".
class CISODataInformation final : public CISOTrackContainer {
public:
    explicit CISODataInformation(TrackData& track) : CISOTrackContainer(track, fourcc("dinf")) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose(std::vector<CISOBox*>& children) override;
};

/// "minf".
class CISOMediaInformation final : public CISOTrackContainer {
public:
    explicit CISOMediaInformation(TrackData& track) : CISOTrackContainer(track, fourcc("minf")) {}
    void Read(BoxCursor& payload) override;

private:
    /// The media header box, of the type read (one of four).
    static CISOBox& header(CISOMediaInformation& b, std::uint32_t type);
    void Compose(std::vector<CISOBox*>& children) override;
};

/// "mdia".
class CISOMedia final : public CISOTrackContainer {
public:
    explicit CISOMedia(TrackData& track) : CISOTrackContainer(track, fourcc("mdia")) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose(std::vector<CISOBox*>& children) override;
};

/// "edts".
class CISOEdit final : public CISOTrackContainer {
public:
    explicit CISOEdit(TrackData& track) : CISOTrackContainer(track, fourcc("edts")) {}
    void Read(BoxCursor& payload) override;

private:
    void Compose(std::vector<CISOBox*>& children) override;
};

/// The boxes of a track, and their fields under the names that the track's parts use. Of a box read
/// twice the later values count.
struct TrackData {
    TrackData() = default;
    TrackData(const TrackData&) = delete;
    TrackData& operator=(const TrackData&) = delete;

    CISOTrackHeader trackHeader;
    CISOMedia media{*this};
    CISOMediaHeader mediaHeaderBox;
    CISOTrackHandler handler;
    CISOMediaInformation mediaInformation{*this};
    CISOMediaInformationHeader mediaInformationHeader;
    CISODataInformation dataInformation{*this};
    CISODataReference dataReference;
    CISOSampleTable sampleTable{*this};
    CISOSampleDescription sampleDescription;
    CISOTimeToSample timeToSample;
    CISOCompositionTimeToSample compositionOffsets;
    CISOSampleToChunk sampleToChunk;
    CISOSampleSize sampleSize;
    CISOChunkOffset chunkOffset;
    CISOSyncSample syncSample;
    CISOSubSampleInformation subSampleInformation;
    CISOPaddingBits paddingBits;
    CISOTrackReferenceAtom trackReference;
    CISOEdit edit{*this};
    CISOEditList editList;
    CISOTrackUserData trackUserData;

    // "tkhd"
    std::uint32_t& creationTime = trackHeader.creationTime;
    std::uint32_t& modificationTime = trackHeader.modificationTime;
    std::uint32_t& trackId = trackHeader.trackId;
    std::uint32_t& tkhdFlags = trackHeader.tkhdFlags;
    std::uint64_t& trackDuration = trackHeader.trackDuration;
    std::int16_t& layer = trackHeader.layer;
    std::int16_t& alternateGroup = trackHeader.alternateGroup;
    std::int16_t& volume = trackHeader.volume;
    std::uint32_t& width = trackHeader.width;
    std::uint32_t& height = trackHeader.height;
    // "mdhd"
    std::uint32_t& mediaCreationTime = mediaHeaderBox.mediaCreationTime;
    std::uint32_t& mediaModificationTime = mediaHeaderBox.mediaModificationTime;
    std::uint32_t& timeScale = mediaHeaderBox.timeScale;
    std::uint64_t& mediaDuration = mediaHeaderBox.mediaDuration;
    std::uint16_t& language = mediaHeaderBox.language;
    // "hdlr" and the media header of "minf"
    std::uint32_t& handlerType = handler.handlerType;
    int& mediaHeaderType = mediaInformationHeader.mediaHeaderType;
    std::uint16_t& hintMaxPdu = mediaInformationHeader.hintMaxPdu;
    std::uint16_t& hintAvgPdu = mediaInformationHeader.hintAvgPdu;
    std::uint32_t& hintMaxBitrate = mediaInformationHeader.hintMaxBitrate;
    std::uint32_t& hintAvgBitrate = mediaInformationHeader.hintAvgBitrate;
    // "edts", "tref", "udta", "dref"
    bool& hasEditList = editList.hasEditList;
    std::vector<EditEntry>& edits = editList.edits;
    std::optional<std::uint32_t>& referenceType = trackReference.referenceType;
    std::vector<std::uint32_t>& referenceIds = trackReference.referenceIds;
    std::optional<UserData>& userData = trackUserData.userData;
    // "stbl"
    std::vector<SampleEntry>& entries = sampleDescription.entries;
    std::vector<TimeRun>& stts = timeToSample.runs;
    bool& hasCtts = compositionOffsets.present;
    std::vector<TimeRun>& ctts = compositionOffsets.runs;
    std::vector<ChunkRun>& stsc = sampleToChunk.runs;
    std::uint32_t& constantSize = sampleSize.constantSize;
    std::uint32_t& sampleCount = sampleSize.sampleCount;
    std::uint32_t& maxSampleSize = sampleSize.maxSampleSize;
    TableColumn<std::uint32_t>& sizes = sampleSize.sizes;
    TableColumn<std::uint64_t>& chunkOffsets = chunkOffset.chunkOffsets;
    bool& largeOffsets = chunkOffset.largeOffsets;
    bool& hasStss = syncSample.hasStss;
    TableColumn<std::uint32_t>& syncSamples = syncSample.syncSamples;
    std::vector<SubSampleEntry>& subSamples = subSampleInformation.subSamples;

    // Lookups of the reader, prepared after reading.
    std::vector<std::uint64_t> stscFirstSample; ///< first sample of each run
    std::vector<std::uint64_t> sttsFirstSample;
    std::vector<std::uint64_t> cttsFirstSample;
};

struct TrackRecord {
    TrackData data;
};

/// "trak": owns the track's boxes.
class CISOTrack final : private TrackRecord, public CISOTrackContainer {
public:
    explicit CISOTrack(CMediator* mediator = nullptr) : CISOTrackContainer(data, fourcc("trak"), mediator) {}
    using TrackRecord::data;
    /// Reads the track and tells the mediator that it has been met.
    void Read(BoxCursor& payload) override;

private:
    void Compose(std::vector<CISOBox*>& children) override;
};
