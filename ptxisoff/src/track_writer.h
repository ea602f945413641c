#pragma once

#include <vector>

#include "fragment_boxes.h"
#include "media_data.h"
#include "ptxisoff/iso_movie.h"
#include "track_boxes.h"

class ISOTrackImpl;

/// Gathers samples in chunks of 20 and writes them to the media data and the track's tables, or in
/// mode 4 after the movie's header to a run of the current track fragment.
class ISOTrackWriterImpl : public ISOTrackWriter {
public:
    ISOTrackWriterImpl(int mode, ISOTrackImpl& track, TrackData& data);

    std::int32_t WriteSample(const std::uint8_t* data, std::uint32_t length, std::uint32_t duration,
                             std::uint32_t compositionOffset, std::uint8_t sync,
                             const std::uint32_t* subSampleSizes) override;
    std::int32_t WriteODSample(const std::vector<ISOODCommandRecord>& records, std::uint32_t duration) override;
    std::uint32_t SetMaxSamplesPerChunk(std::uint32_t samples) override;
    std::uint32_t SetMaxChunkSize(std::uint32_t bytes) override;
    std::int32_t GetNextChunkNumber(std::uint32_t sampleLength, bool forceNewChunk) override;

    void setMediaData(MediaData* media) { media_ = media; }
    /// Mode 4: the fragment that runs go to (none between fragments); after the movie's header.
    void setFragment(CISOTrackFragment* fragment) { fragment_ = fragment; }
    void setHeaderWritten() { headerWritten_ = true; }

    /// Writes the pending samples as one chunk; throws code 3 when the data cannot be written.
    void flush();
    /// Flushes and completes the sample tables and the media duration.
    void finish();
    /// Track duration in the movie time scale and the final chunk offsets (+ base).
    void complete(std::uint64_t base, std::uint32_t movieTimeScale);

private:
    struct Pending {
        std::uint32_t length;
        std::uint32_t duration;
        std::uint32_t compositionOffset;
        std::uint8_t sync;
        std::vector<std::uint32_t> subSamples;
    };

    void recordSample(const Pending& sample, std::uint32_t index);
    void writeRun(std::uint64_t offset);

    int mode_;
    ISOTrackImpl& track_;
    TrackData& data_;
    MediaData* media_ = nullptr;
    CISOTrackFragment* fragment_ = nullptr;
    bool headerWritten_ = false;
    std::vector<Pending> pending_;
    std::vector<std::uint8_t> pendingBytes_;
    std::uint32_t maxSamplesPerChunk_ = 20;
    std::uint32_t maxChunkSize_ = 20000;
    std::uint32_t chunkCount_ = 0;
    std::uint32_t samplesWritten_ = 0;
    std::uint32_t samplesInTables_ = 0;
    bool composition_ = false;
};
