#pragma once

#include <memory>
#include <vector>

#include "box_reader.h"
#include "fragment_boxes.h"
#include "ptxisoff/iso_movie.h"
#include "track_boxes.h"

/// The description of one chunk, filled by the reader.
class CISOChunkInformation : public ISOChunkInformation {
public:
    std::uint32_t GetChunkNumber() const override { return chunkNumber; }
    std::uint32_t GetChunkSize() const override { return chunkSize; }
    std::uint32_t GetChunkSampleCount() const override { return sampleCount; }
    std::uint32_t GetRemainingSamples() const override { return remainingSamples; }
    std::uint32_t GetFirstSample() const override { return firstSample; }
    std::uint32_t GetBufferSize() const override { return bufferCapacity; }
    bool IsChunkMode() const override { return chunkMode; }
    const std::uint8_t* GetBuffer() const override { return buffer; }

    std::uint32_t chunkNumber = 0;
    std::uint32_t bufferCapacity = 0;
    bool chunkMode = false;
    std::uint32_t chunkSize = 0;
    std::uint32_t sampleCount = 0;
    std::uint32_t firstSample = 0;
    std::uint32_t remainingSamples = 0;
    const std::uint8_t* buffer = nullptr;
};

/// The chunk information that the reader fills: its own, and each one it makes for a caller.
class CISOChunkInformationWriter final : public CISOChunkInformation {};

/// Where a sample of the sample tables lies.
struct SampleLocation {
    std::uint32_t chunk = 0; ///< 1-based
    std::uint32_t indexInChunk = 0;
    std::uint64_t position = 0;
    std::uint32_t size = 0;
};

/// Locates and reads the samples of a track: those of the sample tables, then those of its fragments.
class ISOTrackReaderImpl : public ISOTrackReader {
public:
    ISOTrackReaderImpl(TrackData& track, SourceStream& source, std::vector<const CISOTrackFragment*> fragments,
                       const CISOTrackExtends* trex);

    std::int32_t ReadSample(std::uint32_t index, std::uint32_t& duration, std::uint32_t& compositionOffset,
                            std::uint32_t& size, std::uint8_t& sync, std::uint8_t* buffer, std::uint32_t capacity,
                            std::uint64_t* position) override;
    std::int32_t ReadNextSample(std::uint8_t* buffer, std::uint32_t capacity, std::uint64_t* position) override;
    std::int32_t SetChunkMode(bool on) override;
    ISOChunkInformation* GetChunkInformation() override { return &information_; }
    std::unique_ptr<ISOChunkInformation> CreateChunkInformation(std::uint32_t chunk) override;
    std::uint64_t SeekChunk(std::uint32_t& sampleIndex, std::uint32_t& chunk, std::uint32_t percentage,
                            bool backwards) override;
    bool HasSyncSamples() override;
    bool IsSyncSample(std::uint32_t sampleNumber) override;
    std::uint32_t GetMaxSampleSize() override;
    std::uint32_t GetSampleCount() override;

private:
    struct FragmentRun {
        std::uint64_t firstSample; ///< counted from the end of the sample tables
        const CISOTrackFragment* fragment;
        const CISOTrackFragmentRun* run;
    };

    /// Size of sample n in bytes: its size in the sample-size table scaled by the entry's bytes per frame.
    std::uint32_t sampleSize(std::uint32_t n);
    /// A listed size times the bytes per frame, at most 0xFFFFFFFF.
    std::uint32_t framesToBytes(std::uint32_t size) const;
    bool locate(std::uint32_t n, SampleLocation& location);
    /// First sample and sample count of chunk k; false when the chunk does not exist.
    bool chunkSamples(std::uint32_t chunk, std::uint32_t& first, std::uint32_t& count);
    bool chunkExtent(std::uint32_t chunk, std::uint32_t& first, std::uint32_t& count, std::uint64_t& offset,
                     std::uint32_t& bytes);
    bool loadChunk(std::uint32_t chunk);
    std::int32_t readTableSample(std::uint32_t n, std::uint8_t* buffer, std::uint32_t capacity, std::uint64_t* position,
                                 bool reportPositionInChunkMode);
    std::int32_t readBytes(std::uint64_t position, std::uint32_t size, std::uint8_t* buffer, std::uint32_t capacity);
    std::uint32_t fragmentDefaultSize(const CISOTrackFragment& fragment) const;
    std::uint32_t fragmentDefaultDuration(const CISOTrackFragment& fragment) const;

    TrackData& track_;
    SourceStream& source_;
    std::vector<const CISOTrackFragment*> fragments_;
    const CISOTrackExtends* trex_;
    std::vector<FragmentRun> runs_;
    std::uint64_t fragmentSamples_ = 0;
    std::uint32_t bytesPerFrame_ = 1;
    std::uint32_t current_ = 0;
    CISOChunkInformationWriter information_;
    std::vector<std::uint8_t> chunkBuffer_;
    std::uint64_t chunkOffset_ = 0;
    bool chunkMode_ = false;
    bool chunkHeld_ = false;
    std::uint32_t heldChunk_ = 0;
    // The last sample located, so that reading in order costs no walk through its chunk.
    bool haveLast_ = false;
    std::uint32_t lastSample_ = 0;
    SampleLocation last_;
    const CISOTrackFragmentRun* lastRun_ = nullptr;
    std::uint32_t lastRunIndex_ = 0;
    std::uint64_t lastRunPosition_ = 0;
};

/// Prepares the run tables of the lookups after a track was read (first samples of runs).
void prepareLookups(TrackData& track);
/// Decoding delta and composition offset of sample n (0 without a table).
std::uint32_t sampleDelta(const TrackData& track, std::uint32_t n);
std::uint32_t compositionOffset(TrackData& track, std::uint32_t n);
