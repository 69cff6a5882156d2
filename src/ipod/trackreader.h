#pragma once
// Reads the track list data set into the song table, starting at the cursor left by the header
// check and leaving it behind the last track read.

#include "core/songmodel.h"
#include "ipod/parsecontext.h"

class FieldRenderer;

// Returns false on a missing or damaged track list and when the last track read was damaged.
// iPodRoot is the mount root that song locations are resolved below.
bool ReadTracks(ParseContext& ctx, SongTable& songs, const FieldRenderer& renderer, const QString& iPodRoot);
