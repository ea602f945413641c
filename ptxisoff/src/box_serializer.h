#pragma once

#include "box_writer.h"
#include "track_data.h"

/// The children of a track's "trak": header, media, reference, edits and user data.
void writeTrackChildren(BoxWriter& out, TrackData& track);
