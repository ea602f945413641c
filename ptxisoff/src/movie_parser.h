#pragma once

#include <memory>
#include <vector>

#include "box_reader.h"
#include "box_tree.h"
#include "movie_data.h"

/// What the top-level parse of a file found.
struct ParsedFile {
    MovieData movie;
    std::vector<TrackData> tracks;
    std::vector<BoxNode*> trackNodes;
    std::vector<MovieFragment> fragments;
    std::unique_ptr<BoxNode> root = std::make_unique<BoxNode>();
    std::vector<std::uint8_t> freeSpace; ///< payload of the last top-level "free", "skip", "uuid" or "udta"
};

/// Finds the first "ftyp" or "moov" and parses the top-level boxes. False when the file has no
/// movie box; malformed boxes throw CISOException. paged: large tables are kept in pages.
bool parseFile(SourceStream& source, bool paged, ParsedFile& out);
