#pragma once

#include <ostream>

#include "movie_data.h"

/// Text dumps of the fragment boxes, a debugging aid; every line ends with a line break.
void dumpMovieFragment(std::ostream& out, const MovieFragment& moof);
void dumpTrackFragmentRun(std::ostream& out, const TrackRun& run);
void dumpTrackExtends(std::ostream& out, const TrackExtends& trex);
