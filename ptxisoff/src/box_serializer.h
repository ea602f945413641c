#pragma once

#include <vector>

#include "box_writer.h"
#include "movie_data.h"

void writeFileType(BoxWriter& out, const MovieData& movie);
/// "moov" with its tracks; the chunk offsets of the tracks are written as they stand.
void writeMovieBox(BoxWriter& out, const MovieData& movie, const std::vector<TrackData*>& tracks);
void writeMovieFragment(BoxWriter& out, const MovieFragment& fragment);
void writeUserData(BoxWriter& out, const UserData& userData);
