#pragma once

// The boxes of "stsd": one class per kind of sample entry, and the boxes that the entries hold.
// An entry box owns its record; its child boxes read into and write from that record.

#include <memory>
#include <vector>

#include "box.h"
#include "descriptor_interfaces.h"
#include "sample_entry.h"

/// A box whose fields are part of a sample entry's record.
template <class Base>
class CISOEntryPart : public Base {
public:
    template <class... Args>
    explicit CISOEntryPart(SampleEntry& entry, Args&&... args) : Base(std::forward<Args>(args)...), e(entry)
    {
    }

protected:
    SampleEntry& e;
};

/// A sample entry: the fields of its kind, then its children. Of the kinds that can be protected,
/// a "sinf" is read and written first.
class CISOSampleEntry : public CISOBox {
public:
    explicit CISOSampleEntry(SampleEntry record);
    void Read(BoxCursor& payload) final;

    SampleEntry entry;

protected:
    template <class Box, class... Args>
    Box& adopt(Args&&... args)
    {
        auto box = std::make_unique<Box>(entry, std::forward<Args>(args)...);
        Box& made = *box;
        children_.push_back(std::move(box));
        return made;
    }
    /// The child of that kind made earlier, else a new one (for the children an entry keeps once).
    template <class Box>
    Box& adoptOnce()
    {
        for (const auto& child : children_)
            if (auto* made = dynamic_cast<Box*>(child.get()))
                return *made;
        return adopt<Box>();
    }
    /// The protection box over the record's protection (made when missing).
    CISOBox& adoptProtection()
    {
        if (!entry.sinf)
            entry.sinf.emplace();
        children_.push_back(std::make_unique<CISOProtectionInformation>(*entry.sinf));
        return *children_.back();
    }
    /// Reads the children of the kind; the base reads none.
    virtual void ReadChildBoxes(BoxCursor&) {}
    /// Makes the children that the record calls for, after "sinf", in file order.
    virtual void Compose() {}

private:
    std::uint64_t PayloadSize() final;
    void WritePayload(BoxWriter& out) final;
    void readFields(BoxCursor& in);
    void writeFields(BoxWriter& out) const;

    std::vector<std::unique_ptr<CISOBox>> children_;
    bool read_ = false;
};

/// The entry box for a record (for writing), or for a box read from a file (none for a kind this
/// library does not keep).
std::unique_ptr<CISOSampleEntry> makeSampleEntryBox(const SampleEntry& record);
std::unique_ptr<CISOSampleEntry> makeSampleEntryBox(BoxCursor payload, std::uint32_t type);

/// "esds": an ES descriptor in the entry's own slot (or in that of its "wave"). The first one read
/// is kept.
class CISOESDAtom final : public CISOEntryPart<CISOFullBox> {
public:
    CISOESDAtom(SampleEntry& entry, bool inWave = false);
    /// The ES descriptor object over the descriptor held; none without one.
    std::unique_ptr<MP4ES_DescriptorImpl> GetESDescriptor();

private:
    std::optional<CMp4ES_Descriptor>& slot() { return inWave_ ? e.waveEsds : e.esds; }
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;

    bool inWave_;
    std::vector<std::uint8_t> encoded_;
};

/// "wave" of a QuickTime MP4 audio entry: its "esds" is read; it is never written.
class CQTAudioWaveHeaderChunk final : public CISOEntryPart<CISOBox> {
public:
    CQTAudioWaveHeaderChunk(SampleEntry& entry) : CISOEntryPart(entry, fourcc("wave")) {}
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return 0; }
    void WritePayload(BoxWriter&) override {}

    std::vector<std::unique_ptr<CISOESDAtom>> esds_;
};

/// "avcC": the AVC decoder configuration record, and a raw copy of the payload read.
class CISOAVCConfigBox final : public CISOEntryPart<CISOBox> {
public:
    CISOAVCConfigBox(SampleEntry& entry) : CISOEntryPart(entry, fourcc("avcC")) {}
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;

    std::vector<std::uint8_t> encoded_;
};

/// "btrt".
class CMPEG4BitrateBox final : public CISOEntryPart<CISOBox> {
public:
    CMPEG4BitrateBox(SampleEntry& entry) : CISOEntryPart(entry, fourcc("btrt")) {}
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return 12; }
    void WritePayload(BoxWriter& out) override;
};

/// "chan": the QuickTime channel layout.
class CQTAudioChannelLayout final : public CISOEntryPart<CISOBox> {
public:
    CQTAudioChannelLayout(SampleEntry& entry) : CISOEntryPart(entry, fourcc("chan")) {}
    void Read(BoxCursor& payload) override { readChannelLayout(payload, e); }

private:
    std::uint64_t PayloadSize() override { return 16; }
    void WritePayload(BoxWriter& out) override;
};

/// "damr" and "dawp" (3GPP TS 26.244): the AMR decoder configuration.
class C3GPAMRSpecificBox final : public CISOEntryPart<CISOBox> {
public:
    explicit C3GPAMRSpecificBox(SampleEntry& entry) : CISOEntryPart(entry, fourcc("damr")) {}
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return 9; }
    void WritePayload(BoxWriter& out) override;
};

/// "dawp" (3GPP TS 26.244): vendor and decoder version of an AMR-WB+ stream.
class C3GPAMRWPSpecificBox final : public CISOEntryPart<CISOBox> {
public:
    explicit C3GPAMRWPSpecificBox(SampleEntry& entry) : CISOEntryPart(entry, fourcc("dawp")) {}
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return 5; }
    void WritePayload(BoxWriter& out) override;
};

/// "bitr" (3GPP TS 26.244): average and maximum bit rate.
class C3GPBitrateBox final : public CISOEntryPart<CISOBox> {
public:
    C3GPBitrateBox(SampleEntry& entry) : CISOEntryPart(entry, fourcc("bitr")) {}
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return 8; }
    void WritePayload(BoxWriter& out) override;
};

/// "d263" (3GPP TS 26.244) with its optional "bitr".
class C3GPH263SpecificBox final : public CISOEntryPart<CISOBox> {
public:
    C3GPH263SpecificBox(SampleEntry& entry) : CISOEntryPart(entry, fourcc("d263")) {}
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;

    std::vector<std::unique_ptr<C3GPBitrateBox>> bitr_;
};

/// "burl": the base URL of an "href" entry.
class CISOHrefBaseUrlBox final : public CISOEntryPart<CISOBox> {
public:
    CISOHrefBaseUrlBox(SampleEntry& entry) : CISOEntryPart(entry, fourcc("burl")) {}
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return e.data.size(); }
    void WritePayload(BoxWriter& out) override { out.bytes(e.data); }
};

// The QuickTime image-description extensions. An image entry keeps them when read and writes none;
// each box writes itself with the values it holds. A box made for reading starts with the defaults
// of its kind.

/// "gama": gamma in 16.16 fixed point, the fraction counted in 65535ths.
class CQTVideoGamma final : public CISOEntryPart<CISOBox> {
public:
    explicit CQTVideoGamma(SampleEntry& entry);
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return 4; }
    void WritePayload(BoxWriter& out) override;
};

/// "fiel": field count and field ordering.
class CQTVideoFieldHandling final : public CISOEntryPart<CISOBox> {
public:
    explicit CQTVideoFieldHandling(SampleEntry& entry);
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return 2; }
    void WritePayload(BoxWriter& out) override;
};

/// "clap": the eight values of the clean aperture are read and dropped; written as zeros.
class CQTVideoCleanAperture final : public CISOEntryPart<CISOBox> {
public:
    explicit CQTVideoCleanAperture(SampleEntry& entry);
    void Read(BoxCursor& payload) override;

private:
    static constexpr int kValues = 8;
    std::uint64_t PayloadSize() override { return 4 * kValues; }
    void WritePayload(BoxWriter& out) override { out.zeros(4 * kValues); }
};

/// "colr": the colour parameter type; the three 16-bit indexes after it are dropped and written as 0.
class CQTVideoColor final : public CISOEntryPart<CISOBox> {
public:
    explicit CQTVideoColor(SampleEntry& entry);
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return 10; }
    void WritePayload(BoxWriter& out) override;
};

/// "pasp": horizontal and vertical pixel spacing.
class CQTVideoPixel final : public CISOEntryPart<CISOBox> {
public:
    explicit CQTVideoPixel(SampleEntry& entry);
    void Read(BoxCursor& payload) override;

private:
    std::uint64_t PayloadSize() override { return 8; }
    void WritePayload(BoxWriter& out) override;
};

/// "m4ds" of an AVC entry: linked when read, its payload skipped; it is never written.
class CMPEG4ExtensionDescriptorsBox final : public CISOEntryPart<CISOBox> {
public:
    explicit CMPEG4ExtensionDescriptorsBox(SampleEntry& entry) : CISOEntryPart(entry, fourcc("m4ds")) {}
    void Read(BoxCursor& payload) override { payload.skipRest(); }

private:
    std::uint64_t PayloadSize() override { return 0; }
    void WritePayload(BoxWriter&) override {}
};

/// The entries of audio tracks: the audio fields follow the common ones.
class CISOAudioSampleEntry : public CISOSampleEntry {
public:
    using CISOSampleEntry::CISOSampleEntry;
};

/// The entries of visual tracks: the visual fields follow the common ones.
class CISOVisualSampleEntry : public CISOSampleEntry {
public:
    using CISOSampleEntry::CISOSampleEntry;
};

class CISOMP4AudioSampleEntry final : public CISOAudioSampleEntry {
public:
    using CISOAudioSampleEntry::CISOAudioSampleEntry;

private:
    void ReadChildBoxes(BoxCursor& payload) override;
    void Compose() override;
};

class C3GPAMRSampleEntry final : public CISOAudioSampleEntry {
public:
    using CISOAudioSampleEntry::CISOAudioSampleEntry;

private:
    void ReadChildBoxes(BoxCursor& payload) override;
    void Compose() override;
};

class C3GPAMRWPSampleEntry final : public CISOAudioSampleEntry {
public:
    using CISOAudioSampleEntry::CISOAudioSampleEntry;

private:
    void ReadChildBoxes(BoxCursor& payload) override;
    void Compose() override;
};

/// "rtp " and "srtp": the hint entry keeps its data bytes.
class CISOHintSampleEntry final : public CISOSampleEntry {
public:
    using CISOSampleEntry::CISOSampleEntry;
};

class CQTAudioSampleEntry final : public CISOAudioSampleEntry {
public:
    using CISOAudioSampleEntry::CISOAudioSampleEntry;
    void SetChannelLayoutTag(std::uint32_t tag) { entry.SetChannelLayoutTag(tag); }
    std::uint32_t GetChannelLayoutTag() const { return entry.GetChannelLayoutTag(); }

private:
    void ReadChildBoxes(BoxCursor& payload) override;
    void Compose() override;
};

class CISOMP4VisualSampleEntry final : public CISOVisualSampleEntry {
public:
    using CISOVisualSampleEntry::CISOVisualSampleEntry;

private:
    void ReadChildBoxes(BoxCursor& payload) override;
    void Compose() override;
};

/// "avc1": after reading, its hidden ES descriptor carries the "avcC" payload.
class CISOAVCSampleEntry final : public CISOVisualSampleEntry {
public:
    using CISOVisualSampleEntry::CISOVisualSampleEntry;

private:
    void ReadChildBoxes(BoxCursor& payload) override;
    void Compose() override;
};

class C3GPH263SampleEntry final : public CISOVisualSampleEntry {
public:
    using CISOVisualSampleEntry::CISOVisualSampleEntry;

private:
    void ReadChildBoxes(BoxCursor& payload) override;
    void Compose() override;
};

class CQTVideoSampleEntry final : public CISOVisualSampleEntry {
public:
    using CISOVisualSampleEntry::CISOVisualSampleEntry;

private:
    void ReadChildBoxes(BoxCursor& payload) override;
};

/// "mp4s" of object-descriptor and scene-description streams.
class CISOMpegSampleEntry final : public CISOSampleEntry {
public:
    using CISOSampleEntry::CISOSampleEntry;

private:
    void ReadChildBoxes(BoxCursor& payload) override;
    void Compose() override;
};

class CISOHrefSampleEntry final : public CISOSampleEntry {
public:
    using CISOSampleEntry::CISOSampleEntry;

private:
    void ReadChildBoxes(BoxCursor& payload) override;
    void Compose() override;
};
