#pragma once

#include <deque>

#include "box_reader.h"
#include "movie_boxes.h"

class CISOMovieMediator;

/// The top-level boxes of a file, in the order they were met within each kind. Of repeated
/// "moov", "free" or "wide" boxes the last one counts; all stay owned until the movie is released.
struct TopLevelBoxes {
    CISONode root;
    CISOFile fileType;
    std::deque<CISOMovie> movies;
    std::deque<CISOFreeSpaceBox> freeSpace;
    std::deque<CQTPlaceholderAtom> placeholders;
    std::deque<CISOMediaData> mediaData;
    std::deque<CISOMetaBox> metadata;
    std::deque<CISOMovieFragment> fragments;
};

/// Finds the first "ftyp" or "moov" and reads the top-level boxes. False when the file has no
/// movie box; malformed boxes throw CISOException. accessMode 1 keeps large tables in pages.
bool parseFile(SourceStream& source, CISOMovieMediator& mediator, int accessMode, TopLevelBoxes& out);
