#pragma once

#include <ostream>

#include "fragment_boxes.h"
#include "track_data.h"

/// Text dumps of the fragment boxes, a debugging aid; every line ends with a line break.
void dumpMovieFragment(std::ostream& out, const CISOMovieFragment& moof);
void dumpTrackFragmentRun(std::ostream& out, const CISOTrackFragmentRun& run);
void dumpTrackExtends(std::ostream& out, const CISOTrackExtends& trex);
