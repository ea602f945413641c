#pragma once

// Movie extends and movie fragment boxes (ISO/IEC 14496-12, 8.8).

#include <deque>
#include <optional>
#include <vector>

#include "box.h"

/// Flags of "tfhd" and "trun" (ISO/IEC 14496-12, 8.8.7 and 8.8.8).
constexpr std::uint32_t kBaseDataOffsetPresent = 0x000001;
constexpr std::uint32_t kDescriptionIndexPresent = 0x000002;
constexpr std::uint32_t kDefaultDurationPresent = 0x000008;
constexpr std::uint32_t kDefaultSizePresent = 0x000010;
constexpr std::uint32_t kDefaultFlagsPresent = 0x000020;
constexpr std::uint32_t kDefaultBaseIsMoof = 0x020000;
constexpr std::uint32_t kDataOffsetPresent = 0x000001;
constexpr std::uint32_t kFirstSampleFlagsPresent = 0x000004;
constexpr std::uint32_t kSampleDurationPresent = 0x000100;
constexpr std::uint32_t kSampleSizePresent = 0x000200;
constexpr std::uint32_t kSampleFlagsPresent = 0x000400;
constexpr std::uint32_t kSampleCompositionOffsetPresent = 0x000800;

/// "mehd": the duration of the whole fragmented movie. Version 1 holds 64 bits; a header of version 0
/// moves to version 1 when the duration needs more than 32 bits.
class CISOMovieExtendsHeader final : public CISOFullBox {
public:
    explicit CISOMovieExtendsHeader(CMediator* mediator = nullptr, std::uint8_t version = 0);
    std::uint64_t fragmentDuration = 0;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "trex": the defaults of a track's fragments.
class CISOTrackExtends final : public CISOFullBox {
public:
    explicit CISOTrackExtends(CMediator* mediator = nullptr, std::uint32_t id = 0);
    std::uint32_t trackId = 0;
    std::uint32_t descriptionIndex = 1;
    std::uint32_t duration = 0;
    std::uint32_t size = 0;
    std::uint32_t sampleFlags = 0;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override { return 20; }
    void WriteFields(BoxWriter& out) override;
};

/// "mvex": its header, when it has one, and one "trex" per track.
class CISOMovieExtends final : public CISOBox {
public:
    explicit CISOMovieExtends(CMediator* mediator = nullptr);
    void Read(BoxCursor& payload) override;
    /// The last header read or set, none without one.
    const CISOMovieExtendsHeader* header() const { return headers_.empty() ? nullptr : &headers_.back(); }
    /// Sets the duration of the whole movie, in the movie time scale, making a 64-bit header when
    /// there is none.
    void setFragmentDuration(std::uint64_t duration);
    CISOTrackExtends& addTrackExtends(std::uint32_t trackId);
    const std::deque<CISOTrackExtends>& trackExtends() const { return trackExtends_; }

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;

    std::deque<CISOMovieExtendsHeader> headers_; ///< every one read: the last counts
    std::deque<CISOTrackExtends> trackExtends_;
};

/// "mfhd".
class CISOMovieFragmentHeader final : public CISOFullBox {
public:
    explicit CISOMovieFragmentHeader(CMediator* mediator = nullptr);
    std::uint32_t sequenceNumber = 0;

private:
    void ReadFields(BoxCursor& in) override { sequenceNumber = in.u32(); }
    std::uint64_t FieldsSize() override { return 4; }
    void WriteFields(BoxWriter& out) override { out.u32(sequenceNumber); }
};

/// "tfhd": the track a fragment belongs to and the defaults of its runs.
class CISOTrackFragmentHeader final : public CISOFullBox {
public:
    explicit CISOTrackFragmentHeader(CMediator* mediator = nullptr, std::uint32_t id = 0);
    std::uint32_t trackId = 0;
    std::uint64_t baseDataOffset = 0;
    std::uint32_t descriptionIndex = 0;
    std::uint32_t defaultDuration = 0;
    std::uint32_t defaultSize = 0;
    std::uint32_t defaultFlags = 0;

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "trun": one run of samples.
class CISOTrackFragmentRun final : public CISOFullBox {
public:
    explicit CISOTrackFragmentRun(CMediator* mediator = nullptr, std::uint32_t flags = 0);
    std::uint32_t sampleCount = 0;
    std::int32_t dataOffset = 0;
    std::uint32_t firstSampleFlags = 0;
    std::vector<std::uint32_t> durations; ///< per sample, with kSampleDurationPresent
    std::vector<std::uint32_t> sizes;     ///< per sample, with kSampleSizePresent
    std::vector<std::uint32_t> sampleFlags;
    std::vector<std::uint32_t> compositionOffsets;
    std::uint64_t dataStart = 0; ///< file position of its first sample (when read)

private:
    void ReadFields(BoxCursor& in) override;
    std::uint64_t FieldsSize() override;
    void WriteFields(BoxWriter& out) override;
};

/// "traf": its header and runs. Tells the mediator when it has been read, so that the track it
/// belongs to can take it.
class CISOTrackFragment final : public CISOBox {
public:
    explicit CISOTrackFragment(CMediator* mediator = nullptr, std::uint32_t trackId = 0);
    void Read(BoxCursor& payload) override;
    /// The last header read (one made with the box when none was).
    CISOTrackFragmentHeader& header() { return headers_.back(); }
    const CISOTrackFragmentHeader& header() const { return headers_.back(); }
    CISOTrackFragmentRun& addRun(std::uint32_t flags) { return runs.emplace_back(GetMediator(), flags); }

    std::deque<CISOTrackFragmentRun> runs;

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;

    std::deque<CISOTrackFragmentHeader> headers_;
};

/// "moof": its header and track fragments.
class CISOMovieFragment final : public CISOBox {
public:
    explicit CISOMovieFragment(CMediator* mediator = nullptr, std::uint64_t start = 0);
    void Read(BoxCursor& payload) override;
    std::uint32_t sequenceNumber() const { return headers_.back().sequenceNumber; }
    void setSequenceNumber(std::uint32_t n) { headers_.back().sequenceNumber = n; }
    CISOTrackFragment& addTrackFragment(std::uint32_t trackId)
    {
        return trackFragments.emplace_back(GetMediator(), trackId);
    }
    /// Places every run in the file (ISO/IEC 14496-12, 8.8.7 and 8.8.8); trex gives the default
    /// sizes of tracks whose "tfhd" has none.
    void placeRuns(const std::deque<CISOTrackExtends>* trex);

    std::uint64_t start; ///< file position of the "moof" header
    std::deque<CISOTrackFragment> trackFragments;

private:
    std::uint64_t PayloadSize() override;
    void WritePayload(BoxWriter& out) override;

    std::deque<CISOMovieFragmentHeader> headers_;
};
