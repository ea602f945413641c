#pragma once

// Reader and writer of ISO base media files (ISO/IEC 14496-12) and MP4 files (ISO/IEC 14496-14).
// A movie, its tracks and its stream are used by one thread at a time; the library takes no locks.
//
// Writing an audio recording:
//     ISOMovie* movie = ISOMovie_Create(&stream, kISOWriteDirect, nullptr);
//     ISOTrack* track = movie->AddTrack(0);
//     ISOSampleDescriptionParams params;           // type 100: MPEG-4 audio
//     params.decoderConfig = audioSpecificConfig;  // none for Layer II, with
//     params.objectTypeIndication = 0x6B;          //   0x6B (48 kHz) or 0x69 (24 kHz)
//     params.averageBitrate = params.maximumBitrate = bitRate;
//     params.sampleRate = outputSampleRate;        // the media time scale
//     track->AddSampleDescription(&params);
//     track->GetWriter()->WriteSample(unit, length, frameSamples, 0, 0, nullptr); // per access unit;
//                                                  // throws CISOException when the data cannot be written
//     movie->Finish();                             // 0, or -1 on failure; call it also after a failure
//     ISOMovie_Release(movie);                     // then close the stream
// Reading: ISOMovie_Create with kISORead, GetTrack(i), GetSampleDescription, GetReader, ReadSample.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "ptxisoff/iso_exception.h"
#include "ptxisoff/iso_params.h"
#include "ptxisoff/iso_stream.h"

class DRMInterfaceISMACryp;
class DRMInterfaceOMAPDCF;

/// Open modes of ISOMovie_Create.
enum ISOOpenMode : std::int32_t {
    kISORead = 0,           ///< sample tables read whole
    kISOReadPaged = 1,      ///< large sample tables kept in pages of 4,096 entries
    kISOWriteSpooled = 2,   ///< "ftyp", "moov", "mdat": sample data spooled to a temporary file
    kISOWriteDirect = 3,    ///< "ftyp", "wide", "mdat", "moov": sample data straight to the stream
    kISOWriteFragmented = 4 ///< as 2, then movie fragments
};

/// One user-data entry: its size and four-character type.
struct ISOUserDataEntry {
    std::uint32_t size;
    std::uint32_t type;
};

/// Size, type and offset of a box as the view shows it.
struct ISOBoxDescription {
    std::uint64_t size = 0; ///< payload size (total size for a top-level box with a 64-bit size)
    char type[4] = {};
    std::uint64_t offset = 0; ///< payload position in the parent's payload (top level: in the stream)
};

/// A snapshot of the box tree of a read file; the caller owns the root.
class ISOBoxNode {
public:
    virtual ~ISOBoxNode() = default;
    virtual const ISOBoxDescription& GetDescription() const = 0;
    virtual std::uint64_t GetAbsoluteOffset() const = 0;
    virtual ISOBoxNode* GetFirstChild() = 0;
    virtual ISOBoxNode* GetLastChild() = 0;
    virtual ISOBoxNode* GetNextChild(std::uint32_t& cursor) = 0;
    virtual ISOBoxNode* GetNextChildByCursor() = 0;
    virtual bool HasNextChild() const = 0;
    virtual ISOBoxNode* GetPreviousChild(std::uint32_t& cursor) = 0;
    virtual ISOBoxNode* GetPreviousChildByCursor() = 0;
    virtual ISOBoxNode* GetParent() = 0;
    virtual ISOBoxNode* GetFirstSibling() = 0;
    virtual ISOBoxNode* GetLastSibling() = 0;
    virtual ISOBoxNode* GetNextSibling() = 0;
    virtual ISOBoxNode* GetPreviousSibling() = 0;
    virtual bool HasChildren() const = 0;
    virtual bool HasNextSibling() const = 0;
    virtual bool HasPreviousSibling() const = 0;
    virtual void ResetChildCursor() = 0;
    virtual void ResetSiblingCursor() = 0;
    virtual std::uint32_t GetDepth() const = 0;
};

/// Describes one chunk of a track being read.
class ISOChunkInformation {
public:
    virtual ~ISOChunkInformation() = default;
    virtual std::uint32_t GetChunkNumber() const = 0; ///< 1-based
    virtual std::uint32_t GetChunkSize() const = 0;
    virtual std::uint32_t GetChunkSampleCount() const = 0;
    virtual std::uint32_t GetRemainingSamples() const = 0;
    virtual std::uint32_t GetFirstSample() const = 0; ///< 0-based
    virtual std::uint32_t GetBufferSize() const = 0;
    virtual bool IsChunkMode() const = 0;
    virtual const std::uint8_t* GetBuffer() const = 0;
};

/// Reads the samples of a track of a movie opened in mode 0 or 1. Sample indices start at 0.
class ISOTrackReader {
public:
    static constexpr std::uint32_t kCurrentSample = 0xFFFFFFFF;

    virtual ~ISOTrackReader() = default;
    /// The bytes read (0 without a buffer); -1 when the data lies outside the file or a chunk cannot be
    /// loaded, -2 when the sample does not exist, -3 when the buffer is too small.
    virtual std::int32_t ReadSample(std::uint32_t index, std::uint32_t& duration, std::uint32_t& compositionOffset,
                                    std::uint32_t& size, std::uint8_t& sync, std::uint8_t* buffer,
                                    std::uint32_t capacity, std::uint64_t* position) = 0;
    /// The next sample of the sample tables (fragments are not reached); -1 beyond them.
    virtual std::int32_t ReadNextSample(std::uint8_t* buffer, std::uint32_t capacity, std::uint64_t* position) = 0;
    virtual std::int32_t SetChunkMode(bool on) = 0;
    virtual ISOChunkInformation* GetChunkInformation() = 0;
    virtual std::unique_ptr<ISOChunkInformation> CreateChunkInformation(std::uint32_t chunk) = 0;
    /// Offset of a chunk near the given sample; moves the index to the chunk's first sample.
    virtual std::uint64_t SeekChunk(std::uint32_t& sampleIndex, std::uint32_t& chunk, std::uint32_t percentage,
                                    bool backwards) = 0;
    virtual bool HasSyncSamples() = 0;
    virtual bool IsSyncSample(std::uint32_t sampleNumber) = 0; ///< 1-based
    virtual std::uint32_t GetMaxSampleSize() = 0;
    virtual std::uint32_t GetSampleCount() = 0;
};

/// One object-descriptor command for WriteODSample: its tag and the track IDs it names.
struct ISOODCommandRecord {
    std::uint32_t tag = 1;
    std::vector<std::uint32_t> trackIds;
};

/// Adds samples to a track of a movie opened in mode 2, 3 or 4.
class ISOTrackWriter {
public:
    virtual ~ISOTrackWriter() = default;
    /// subSampleSizes: none, or up to 32 sizes ending at the first 0. Returns 1; a failed write of
    /// the sample data throws CISOException code 3.
    virtual std::int32_t WriteSample(const std::uint8_t* data, std::uint32_t length, std::uint32_t duration,
                                     std::uint32_t compositionOffset, std::uint8_t sync,
                                     const std::uint32_t* subSampleSizes) = 0;
    virtual std::int32_t WriteODSample(const std::vector<ISOODCommandRecord>& records, std::uint32_t duration) = 0;
    virtual std::uint32_t SetMaxSamplesPerChunk(std::uint32_t samples) = 0;
    virtual std::uint32_t SetMaxChunkSize(std::uint32_t bytes) = 0;
    virtual std::int32_t GetNextChunkNumber(std::uint32_t sampleLength, bool forceNewChunk) = 0;
};

/// One elementary stream of a movie; made and deleted by the movie.
class ISOTrack {
public:
    virtual ~ISOTrack() = default;
    virtual std::int32_t GetSampleDescriptionType() = 0;
    /// 0 without a "tref"; else 1 with its IDs and type (1 "hint" ... 6 "cdsc", 0 other).
    virtual std::int32_t GetTrackReference(std::vector<std::uint32_t>& ids, std::int32_t& type) = 0;
    virtual void GetDimensions(std::uint32_t& width, std::uint32_t& height) = 0;
    virtual std::uint32_t GetTimeScale() = 0;
    virtual std::uint64_t GetMediaDuration() = 0;
    virtual std::uint32_t GetFirstSampleDuration() = 0;
    virtual std::uint64_t GetSampleTime(std::uint32_t sample) = 0;
    virtual std::uint32_t GetSampleAtTime(std::uint64_t time) = 0;
    virtual std::uint32_t GetSampleCount() = 0;
    virtual std::uint32_t GetTrackID() = 0;
    virtual std::uint8_t GetObjectTypeIndication() = 0;
    virtual std::int16_t GetAlternateGroup() = 0;
    virtual std::uint32_t GetEditCount() = 0;
    virtual bool GetEdit(std::uint32_t index, std::uint64_t& segmentDuration, std::int64_t& mediaTime,
                         std::int16_t& rateInteger, std::int16_t& rateFraction) = 0;
    virtual const ISOSampleDescriptionParams* GetSampleDescription() = 0;
    virtual bool GetReservedFlag() = 0;
    virtual ISOTrackReader* GetReader() = 0;
    virtual std::unique_ptr<ISOBoxNode> GetBoxTree() = 0;
    /// Copies the payload of the entry of that type; 1, or 0 without one or when capacity is short.
    virtual std::int32_t GetUserData(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& length,
                                     std::uint32_t type) = 0;
    virtual std::int32_t GetUserDataList(std::vector<ISOUserDataEntry>& list) = 0;
    virtual std::int32_t GetProtectionScheme() = 0;
    virtual DRMInterfaceOMAPDCF* GetOMADCFInterface() = 0;
    virtual DRMInterfaceISMACryp* GetISMACrypInterface() = 0;
    virtual ISOTrackWriter* GetWriter() = 0;
    /// scheme: 0 none, 1 ISMACryp, 2 OMA DCF.
    virtual void SetMediaType(std::int32_t type, std::int32_t scheme) = 0;
    virtual void AddSampleDescription(const ISOSampleDescriptionParams* params) = 0;
    virtual void SetDimensions(std::uint32_t width, std::uint32_t height) = 0;
    /// type: 0 automatic, 1 "hint", 2 "dpnd", 3 "ipir", 4 "mpod", 5 "sync", 6 "cdsc".
    virtual void AddTrackReference(const std::vector<std::uint32_t>& ids, std::int32_t type) = 0;
    virtual void SetTimeScale(std::uint32_t timeScale) = 0;
    virtual void SetAlternateGroup(std::int16_t group) = 0;
    virtual bool AddEdit(std::uint64_t segmentDuration, std::int64_t mediaTime, std::int16_t rateInteger,
                         std::int16_t rateFraction) = 0;
    virtual bool AddUserData(const std::uint8_t* data, std::uint32_t length, std::uint32_t type) = 0;
};

/// A movie: one file being read or written.
class ISOMovie {
public:
    virtual ~ISOMovie() = default;
    virtual std::int32_t GetTrackCount() = 0;
    virtual ISOTrack* GetTrack(std::uint32_t index) = 0;
    virtual std::uint32_t GetTimeScale() = 0;
    virtual std::uint64_t GetDuration() = 0;
    virtual bool GetProfileLevels(std::uint8_t& od, std::uint8_t& scene, std::uint8_t& audio, std::uint8_t& visual,
                                  std::uint8_t& graphics) = 0;
    virtual std::int32_t GetSceneDescriptionTrackID() = 0;
    virtual std::int32_t GetObjectDescriptorTrackID() = 0;
    virtual std::int32_t GetReservedValue() = 0;
    virtual std::int32_t GetUserData(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& length,
                                     std::uint32_t type) = 0;
    /// Sizes count the entry's 8-byte header.
    virtual std::int32_t GetUserDataList(std::vector<ISOUserDataEntry>& list) = 0;
    virtual const std::uint8_t* GetCopyright(std::uint32_t& length) = 0;
    virtual void GetXML(const char*& text, std::uint32_t& length) = 0;
    virtual std::unique_ptr<ISOBoxNode> GetBoxTree() = 0;
    virtual bool GetTrackSequence(std::vector<std::uint32_t>& indices, std::int32_t type) = 0;
    /// id 0: the largest ID in use + 1. None on failure (a duplicate ID among them).
    virtual ISOTrack* AddTrack(std::uint32_t id) = 0;
    /// 0, or -1 on failure (a failed write included).
    virtual std::int32_t Finish() = 0;
    virtual void CreateIOD(std::uint8_t od, std::uint8_t scene, std::uint8_t audio, std::uint8_t visual,
                           std::uint8_t graphics) = 0;
    virtual void SetMajorBrand(std::uint32_t brand, std::uint32_t minorVersion) = 0;
    virtual void AddCompatibleBrand(std::uint32_t brand) = 0;
    virtual void AddIODTrackID(std::uint32_t id) = 0;
    virtual std::int32_t SetFreeSpaceData(const std::uint8_t* data, std::uint32_t length) = 0;
    virtual std::int32_t AddUserData(const std::uint8_t* data, std::uint32_t length, std::uint32_t type) = 0;
    virtual std::int32_t SetCopyrightData(const std::uint8_t* data, std::uint32_t length) = 0;
    /// Mode 4, after Finish, one fragment at a time; throws CISOException (code 6) on failure and
    /// when the header is not yet written or the last fragment not yet written.
    virtual void StartFragment() = 0;
    /// 0, or -1 on failure; a fragment that fails stays open, with its samples, to be written again.
    virtual std::int32_t WriteFragment() = 0;
    virtual bool AddTrackSequence(std::vector<std::uint32_t> ids) = 0;
};

/// Opens (modes 0, 1) or creates (modes 2, 3, 4) a movie on the stream; none on failure.
/// brands: compatible brands appended after "mp42" and "isom" when writing; may be none.
ISOMovie* ISOMovie_Create(ISOGenericStream* stream, std::int32_t mode, const std::vector<std::uint32_t>* brands);

/// Deletes the movie and everything it made, never the stream; none is ignored.
void ISOMovie_Release(ISOMovie* movie);

/// A debugging aid: the text dump of the track extends boxes of a read movie and then of its movie
/// fragments in file order (ISO/IEC 14496-12, 8.8); nothing for none.
void ISOMovie_DumpFragments(ISOMovie* movie, std::ostream& out);
