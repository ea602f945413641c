#pragma once

// Sample entries of the sample description box "stsd": MPEG-4 (ISO/IEC 14496-14), AVC
// (ISO/IEC 14496-15), 3GPP (3GPP TS 26.244), QuickTime sound and image descriptions, hint and "href".

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "box_reader.h"
#include "box_writer.h"
#include "descriptors.h"
#include "protection.h"
#include "ptxisoff/iso_params.h"

class CISONode;

enum class EntryClass {
    MP4Audio,
    AMR,
    AMRWP,
    QTAudio,
    MP4Visual,
    AVC,
    H263,
    QTVideo,
    Mpeg,
    Hint,
    Href,
};

/// An AVCDecoderConfigurationRecord (ISO/IEC 14496-15, 5.2.4.1).
struct AVCConfig {
    std::uint8_t configurationVersion = 1;
    std::uint8_t profile = 0;
    std::uint8_t compatibility = 0;
    std::uint8_t level = 0;
    std::uint8_t reserved6 = 0x3F;
    std::uint8_t lengthSizeMinusOne = 3;
    std::uint8_t reserved3 = 0x7;
    std::vector<std::vector<std::uint8_t>> sequenceParameterSets;
    std::vector<std::vector<std::uint8_t>> pictureParameterSets;
    std::vector<std::uint8_t> trailing; ///< bytes after the parameter sets (profile extensions)

    /// Parses a record held in memory; parameter sets that run past its end are not kept.
    void ParseConfigurationRecord(const std::vector<std::uint8_t>& record);
    void write(BoxWriter& out) const;
};

/// The QuickTime image-description extensions an image entry keeps when read (its entry writes none).
struct QTImageExtensions {
    std::optional<float> gamma;                              ///< "gama"
    std::optional<std::array<std::uint8_t, 2>> fields;       ///< "fiel": field count, field ordering
    bool cleanAperture = false;                              ///< "clap" (its values are not kept)
    std::optional<std::uint32_t> colorParameterType;         ///< "colr"
    std::optional<std::array<std::uint32_t, 2>> pixelAspect; ///< "pasp": horizontal, vertical spacing
};

/// The fields of a visual sample entry after its data reference index (ISO/IEC 14496-12, 8.5.2),
/// as made for writing or as read.
struct VisualEntryFields {
    std::uint16_t preDefined = 0;
    std::uint16_t reserved = 0;
    std::array<std::uint32_t, 3> preDefinedWords{};
    std::uint32_t horizontalResolution = 0x00480000; ///< 72 dpi, 16.16
    std::uint32_t verticalResolution = 0x00480000;
    std::uint32_t reservedWord = 0;
    std::uint16_t frameCount = 1;
    std::array<std::uint8_t, 32> compressorName{};
    std::uint16_t depth = 0x0018;
    std::uint16_t lastPreDefined = 0xFFFF;
};

struct SampleEntry {
    EntryClass entryClass = EntryClass::MP4Audio;
    std::uint32_t boxType = 0; ///< type of the box ("enca" for a protected MP4 audio entry)
    std::uint32_t format = 0;  ///< the entry's own format ("mp4a", or "sowt" for a version 2 "lpcm")
    int trackType = 3;
    std::uint16_t dataReferenceIndex = 1;

    // Audio entries.
    std::uint16_t channelCount = 2;
    std::uint16_t sampleSize = 16;
    std::uint32_t sampleRate = 0; ///< integer part
    std::uint16_t sampleRateFraction = 0;
    std::uint16_t audioPreDefined = 0; ///< QuickTime compression ID
    std::uint16_t audioReserved = 0;   ///< QuickTime packet size
    std::uint32_t bytesPerFrame = 0;   ///< QuickTime version 1
    std::uint8_t flagByte = 0;
    std::optional<std::uint32_t> channelLayoutTag;
    std::vector<std::uint32_t> channelLabels;
    std::uint32_t channelBitmap = 3;

    // Visual entries.
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    VisualEntryFields visual;

    std::optional<CMp4ES_Descriptor> esds;
    std::optional<CMp4ES_Descriptor> waveEsds; ///< QuickTime "wave" inside "mp4a"
    std::optional<ProtectionInfo> sinf;

    std::optional<AVCConfig> avcC;
    std::vector<std::uint8_t> avcCRaw;
    std::uint32_t btrtBufferSizeDB = 0;
    std::uint32_t btrtMaxBitrate = 0;
    std::uint32_t btrtAvgBitrate = 0;

    // 3GPP
    std::uint32_t vendor = 0;
    std::uint8_t decoderVersion = 0;
    std::uint16_t modeSet = 0;
    std::uint8_t modeChangePeriod = 0;
    std::uint8_t framesPerSample = 0;
    std::uint8_t h263Level = 0;
    std::uint8_t h263Profile = 0;
    std::optional<std::array<std::uint32_t, 2>> bitr; ///< average, maximum

    QTImageExtensions image;

    std::vector<std::uint8_t> data; ///< hint data bytes, or "burl" bytes of "href"
    bool hasBaseUrl = false;

    /// QuickTime version 1 bytes per frame, else 1.
    std::uint32_t GetBytesPerFrame() const { return bytesPerFrame ? bytesPerFrame : 1; }
    /// QuickTime sound: the "chan" tag, else derived from its channel descriptions, else from the
    /// channel count; 0 for a layout without a tag of its own.
    std::uint32_t GetChannelLayoutTag() const;
    /// QuickTime sound: makes the "chan" when there is none (stereo tag, bitmap 3), then sets its tag.
    void SetChannelLayoutTag(std::uint32_t tag)
    {
        if (!channelLayoutTag)
            channelBitmap = 3;
        channelLayoutTag = tag;
    }
    /// The decoder specific information: from "wave" when there is one, else from "esds".
    CMp4ES_Descriptor* dsiSource();
};

struct EntryKind {
    std::int32_t type;
    std::uint32_t boxType;
    std::uint32_t format;
    EntryClass entryClass;
    int trackType;              ///< track type of the handler: 3 audio, 4 video, 1 od, 2 scene, 6 hint, 9 cntl
    std::int32_t protectedType; ///< 0 when the type has no protected form
};

/// The row of a sample-description type code; none for an unknown code.
const EntryKind* entryKind(std::int32_t type);

/// A hint entry's four-character type and data bytes.
struct HintEntry {
    std::uint32_t type;
    std::span<const std::uint8_t> data;
};

/// The entry at that index when it exists and is a hint entry (track type 6); else none.
std::optional<HintEntry> GetHintEntry(std::span<const SampleEntry> entries, std::size_t index);

/// The entry a record makes (with the settings the track applies to a new entry).
SampleEntry makeSampleEntry(const ISOSampleDescriptionParams& params);

// The fields of the entry kinds (ISO/IEC 14496-12, 8.5.2; QuickTime sound description versions 1
// and 2 are read).
bool isAudio(EntryClass c);
bool isVisual(EntryClass c);
void writeEntryBase(BoxWriter& out, const SampleEntry& e);
void writeAudioFields(BoxWriter& out, const SampleEntry& e);
void writeVisualFields(BoxWriter& out, const SampleEntry& e);
void readAudioFields(BoxCursor& in, SampleEntry& e);
void readVisualFields(BoxCursor& in, SampleEntry& e);
void readChannelLayout(BoxCursor& in, SampleEntry& e);

struct EntryClassOf {
    EntryClass entryClass;
    int trackType;
};
/// The class of an entry of this type, read from its payload (a protected entry by its "frma");
/// none for a type this library does not keep.
std::optional<EntryClassOf> readKindOf(BoxCursor payload, std::uint32_t type);
