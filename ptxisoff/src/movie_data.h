#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "descriptors.h"
#include "track_data.h"

/// "trex": the defaults of a track's fragments.
struct TrackExtends {
    std::uint32_t trackId = 0;
    std::uint32_t descriptionIndex = 1;
    std::uint32_t duration = 0;
    std::uint32_t size = 0;
    std::uint32_t flags = 0;
};

/// "trun": one run of samples of a track fragment.
struct TrackRun {
    std::uint32_t flags = 0;
    std::uint32_t sampleCount = 0;
    std::int32_t dataOffset = 0;
    std::uint32_t firstSampleFlags = 0;
    std::vector<std::uint32_t> durations; ///< per sample, when flag 0x000100
    std::vector<std::uint32_t> sizes;     ///< per sample, when flag 0x000200
    std::vector<std::uint32_t> sampleFlags;
    std::vector<std::uint32_t> compositionOffsets;
    std::uint64_t dataStart = 0; ///< file position of its first sample (when read)
};

/// "traf" with its "tfhd".
struct TrackFragment {
    std::uint32_t trackId = 0;
    std::uint32_t flags = 0;
    std::uint64_t baseDataOffset = 0;
    std::uint32_t descriptionIndex = 0;
    std::uint32_t defaultDuration = 0;
    std::uint32_t defaultSize = 0;
    std::uint32_t defaultFlags = 0;
    std::vector<TrackRun> runs;
};

/// "moof" with its "mfhd".
struct MovieFragment {
    std::uint32_t sequenceNumber = 0;
    std::uint64_t start = 0; ///< file position of the "moof" header
    std::vector<TrackFragment> trackFragments;
};

/// Movie-level boxes: "ftyp", "mvhd", "iods", "udta", "mvex", "meta" with "xml ".
struct MovieData {
    std::uint32_t majorBrand = 0x6D703432; // "mp42"
    std::uint32_t minorVersion = 0;
    std::vector<std::uint32_t> compatibleBrands = {0x6D703432, 0x69736F6D}; // "mp42", "isom"

    bool hasMovieHeader = false;
    std::uint32_t creationTime = 0;
    std::uint32_t modificationTime = 0;
    std::uint32_t timeScale = 600;
    std::uint64_t duration = 0;
    std::uint32_t nextTrackId = 1;

    std::optional<CMp4ObjectDescriptor> iods;
    bool hasIodsBox = false;
    std::optional<UserData> userData;
    bool hasMovieExtends = false;
    std::optional<std::uint64_t> fragmentDuration;
    std::vector<TrackExtends> trackExtends;
    std::optional<std::vector<char>> xml; ///< text with a terminating zero
};
